// Choosing what a folded search looks for first.
#include "migrate/FoldedSearch.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace kv {

std::vector<std::string> UniqueUpperFinds(const std::vector<TPair>& pairs) {
  std::vector<std::string> patterns;
  std::unordered_map<std::string, std::size_t> index;
  for (const auto& pair : pairs) {
    std::string upper = AsciiUpper(pair.Find);
    if (index.emplace(upper, patterns.size()).second) patterns.push_back(std::move(upper));
  }
  return patterns;
}

namespace {

// How often a byte occurs in upper-cased Pascal code, roughly: 0 for the rarest. A search looks
// first for the rarest byte of its find text, so that it stops seldom.
std::uint8_t ByteCommonness(unsigned char c) {
  static const auto table = [] {
    std::array<std::uint8_t, 256> t{};
    // From the most common down; bytes not listed count as rare.
    const char* const common = " ETAOINSRLDCUMHFPG;.,()'=:BYW0V1_2K/-[]{}XJQZ3456789\t";
    const std::size_t n = std::strlen(common);
    for (std::size_t i = 0; i < n; ++i)
      t[static_cast<unsigned char>(common[i])] = static_cast<std::uint8_t>(n - i);
    return t;
  }();
  return table[c];
}

}  // namespace

std::size_t RareOffsetOf(std::string_view find) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < find.size(); ++i) {
    if (ByteCommonness(static_cast<unsigned char>(find[i])) <
        ByteCommonness(static_cast<unsigned char>(find[best])))
      best = i;
  }
  return best;
}

}  // namespace kv
