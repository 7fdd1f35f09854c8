#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The two maps the Flash module's import hooks keep for the whole process. Both only grow:
// their pairs go when the map goes.
namespace flashhost {

/// Window-class name the Flash module asked for -> the name it was registered under. Keys are
/// compared without regard to ASCII letter case, as the system compares class names.
class TMapString2String {
 public:
  /// The first pair whose key equals `key` gets `value`; without one, a pair is appended.
  void Set(std::string_view key, std::string value);
  /// The value of the first pair whose key equals `key`; false when there is none.
  bool Get(std::string_view key, std::string* value) const;
  std::size_t Count() const { return m_pairs.size(); }

 private:
  struct TStringPair {
    std::string key;
    std::string value;
  };
  std::vector<TStringPair> m_pairs;
};

/// Wave-output device -> bytes per sample of the format it was opened with. The system may hand
/// out a closed device's handle again; such a handle finds its oldest pair. The key holds a
/// whole handle, 64 bits in a 64-bit process.
class TMapCardinal2Cardinal {
 public:
  /// Appends a pair, even when one with `key` exists.
  void Add(std::uint64_t key, std::uint32_t value);
  /// The value of the oldest pair with `key`; false when there is none.
  bool Get(std::uint64_t key, std::uint32_t* value) const;
  std::size_t Count() const { return m_pairs.size(); }

 private:
  struct TCardinalPair {
    std::uint64_t key;
    std::uint32_t value;
  };
  std::vector<TCardinalPair> m_pairs;
};

}  // namespace flashhost
