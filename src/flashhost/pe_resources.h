#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "flashhost/error.h"

namespace flashhost {

inline constexpr std::uint16_t kResourceTypeCursor = 1;
inline constexpr std::uint16_t kResourceTypeMenu = 4;
inline constexpr std::uint16_t kResourceTypeGroupCursor = 12;
inline constexpr std::uint16_t kResourceTypeVersion = 16;
inline constexpr std::uint16_t kLanguageNeutral = 0;
inline constexpr std::uint16_t kLanguageUsEnglish = 1033;

/// A resource type or name: an integer identifier (below 65536) or text.
class ResourceId {
 public:
  ResourceId() : m_id(0) {}
  ResourceId(std::uint16_t id) : m_id(id) {}
  ResourceId(std::u16string name) : m_name(std::move(name)) {}
  ResourceId(const char16_t* name) : m_name(name) {}

  bool IsId() const { return m_id.has_value(); }
  std::uint16_t id() const { return m_id.value_or(0); }
  const std::u16string& name() const { return m_name; }
  /// The identifier in decimal, or the name in UTF-8.
  std::string Text() const;

  bool operator==(const ResourceId&) const = default;

 private:
  std::optional<std::uint16_t> m_id;
  std::u16string m_name;
};

/// The languages a lookup in any language tries first, as Windows locale identifiers (LCIDs);
/// only their low 16 bits, the language, are compared.
class Locales {
 public:
  virtual ~Locales() = default;
  virtual std::uint32_t ThreadLocale() const = 0;
  virtual std::uint32_t SystemDefaultLocale() const = 0;
  virtual std::uint32_t UserDefaultLocale() const = 0;
};

/// Locales given once. Without arguments all three are the neutral language: the platforms
/// without Windows locales look up neutral, then US English.
class FixedLocales final : public Locales {
 public:
  FixedLocales(std::uint32_t thread = kLanguageNeutral, std::uint32_t system = kLanguageNeutral,
               std::uint32_t user = kLanguageNeutral)
      : m_thread(thread), m_system(system), m_user(user) {}

  std::uint32_t ThreadLocale() const override { return m_thread; }
  std::uint32_t SystemDefaultLocale() const override { return m_system; }
  std::uint32_t UserDefaultLocale() const override { return m_user; }

 private:
  std::uint32_t m_thread;
  std::uint32_t m_system;
  std::uint32_t m_user;
};

/// Finds the resource of `type`, `name` and `language` in the mapped `image`: in each directory
/// of the tree the first entry that matches wins (an identifier matches an identifier entry
/// with the same low 16 bits, text matches a named entry with exactly that text). True with its
/// bytes in `data`. False when there is none; *error is set only when the part of the tree the
/// search read is malformed, so that a caller can tell the two apart.
bool FindImageResource(std::span<const std::uint8_t> image, const ResourceId& type,
                       const ResourceId& name, std::uint16_t language,
                       std::span<const std::uint8_t>* data, Error* error = nullptr);

/// FindImageResource in these languages, until one is found: the thread's locale, the system's
/// default locale, the user's default locale, neutral, US English.
bool FindImageResourceAnyLanguage(std::span<const std::uint8_t> image, const ResourceId& type,
                                  const ResourceId& name, const Locales& locales,
                                  std::span<const std::uint8_t>* data, Error* error = nullptr);

/// Every resource of an image, for inspection: its types in stored order, each with its names
/// and each name with its languages.
struct ResourceName {
  ResourceId name;
  std::vector<std::uint16_t> languages;
};
struct ResourceType {
  ResourceId type;
  std::vector<ResourceName> names;
};
std::optional<std::vector<ResourceType>> ListImageResources(std::span<const std::uint8_t> image,
                                                            Error* error = nullptr);

}  // namespace flashhost
