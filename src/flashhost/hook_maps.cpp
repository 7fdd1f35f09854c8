/*
 * Implements both hook maps as linear searches over vectors of pairs. The string map matches keys
 * without regard to ASCII case and overwrites a found value. The cardinal map appends on every
 * Add, so its Get finds the oldest pair for a key.
 */
#include "flashhost/hook_maps.h"

#include <algorithm>

namespace flashhost {

namespace {

// Only A to Z fold; every other byte, UTF-8 ones included, must match exactly.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

}  // namespace

void TMapString2String::Set(std::string_view key, std::string value) {
  const auto found = std::ranges::find_if(
      m_pairs, [key](const TStringPair& pair) { return EqualIgnoringAsciiCase(pair.key, key); });
  if (found != m_pairs.end()) {
    found->value = std::move(value);
  } else {
    // The key keeps the spelling of its first Set; a later Set in another case changes only the
    // value.
    m_pairs.push_back({std::string(key), std::move(value)});
  }
}

bool TMapString2String::Get(std::string_view key, std::string* value) const {
  const auto found = std::ranges::find_if(
      m_pairs, [key](const TStringPair& pair) { return EqualIgnoringAsciiCase(pair.key, key); });
  if (found == m_pairs.end()) return false;
  if (value) *value = found->value;
  return true;
}

void TMapCardinal2Cardinal::Add(std::uint64_t key, std::uint32_t value) {
  m_pairs.push_back({key, value});
}

bool TMapCardinal2Cardinal::Get(std::uint64_t key, std::uint32_t* value) const {
  const auto found =
      std::ranges::find_if(m_pairs, [key](const TCardinalPair& pair) { return pair.key == key; });
  if (found == m_pairs.end()) return false;
  if (value) *value = found->value;
  return true;
}

}  // namespace flashhost
