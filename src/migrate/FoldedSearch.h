// Searching find texts in text that is upper-cased as it is read (ASCII letters only), and
// choosing the byte of a find text such a search looks for first. Shared by the parts of the
// replacement engine; not part of its interface.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "base/Ascii.h"
#include "migrate/ConversionTable.h"

namespace kv {

// The distinct upper-cased find texts of pairs, in the order they first occur.
std::vector<std::string> UniqueUpperFinds(const std::vector<TPair>& pairs);

// Where the byte of find that is least likely to occur in code lies, which a search looks for
// first.
std::size_t RareOffsetOf(std::string_view find);

// Finds upperFind in text (upper-cased as it is read) from position from; npos when absent.
// Looks for the find text's byte at rare (its rarest, in either case when it is a letter), 16
// positions at a time, and compares the rest at each hit.
// Inline: the applier calls it for every place a pair may match.
inline std::size_t FindFolded(std::string_view text, std::string_view upperFind, std::size_t from,
                              std::size_t rare) {
  const std::size_t n = upperFind.size();
  if (from >= text.size() || n == 0 || n > text.size() - from) return std::string::npos;
  const char key = upperFind[rare];
  const char other = key >= 'A' && key <= 'Z' ? static_cast<char>(key + 32) : key;
  const char* const data = text.data();
  const char* const end = data + text.size();
  const char* const last = data + (text.size() - n) + rare;  // the last place of the key byte
  const char* p = data + from + rare;
  const auto matchAt = [&](const char* hit) {
    return EqualsUpper(hit - rare, upperFind.data(), n);
  };
#ifdef __SSE2__
  if (end - data >= 16) {
    const __m128i keys = _mm_set1_epi8(key);
    const __m128i others = _mm_set1_epi8(other);
    while (p <= last) {
      // The last block is the text's last 16 bytes, of which those before p are passed over.
      const char* const block = end - p >= 16 ? p : end - 16;
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
      auto mask = static_cast<unsigned>(_mm_movemask_epi8(
          _mm_or_si128(_mm_cmpeq_epi8(bytes, keys), _mm_cmpeq_epi8(bytes, others))));
      mask &= 0xFFFFu << (p - block);
      if (last - block < 15) mask &= (1u << (last - block + 1)) - 1;
      for (; mask != 0; mask &= mask - 1) {
        const char* const hit = block + __builtin_ctz(mask);
        if (matchAt(hit)) return static_cast<std::size_t>(hit - rare - data);
      }
      p = block + 16;
    }
    return std::string::npos;
  }
#endif
  for (; p <= last; ++p) {
    if ((*p == key || *p == other) && matchAt(p)) return static_cast<std::size_t>(p - rare - data);
  }
  return std::string::npos;
}

}  // namespace kv
