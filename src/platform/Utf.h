// UTF-8 and UTF-16 as the program and the systems it runs on hold text: reading a character,
// writing one, and whole strings from one form to the other. No system call; the code-page
// conversion of the program and the Windows side of this layer share it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kv::os {

// Appends cp as UTF-8. A surrogate (which only a lone one in a file name reaches here) takes
// three bytes, as any other character below U+10000.
inline void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Whether a surrogate (U+D800 to U+DFFF) written in UTF-8 counts as a character: not in text,
// where it is malformed; a lone one in a file name does, as Windows allows them there.
enum class TSurrogates { Refused, Kept };

// The character that starts at text[i] in UTF-8 of minimal forms up to U+10FFFF, and its length;
// length 0 when the sequence is malformed or cut off at the end.
inline char32_t DecodeUtf8(std::string_view text, std::size_t i, std::size_t& length,
                           TSurrogates surrogates = TSurrogates::Refused) {
  const auto byteAt = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char b = byteAt(i);
  length = 0;
  if (b < 0x80) {
    length = 1;
    return b;
  }
  char32_t cp = 0;
  std::size_t size = 0;
  char32_t least = 0;
  if ((b & 0xE0) == 0xC0) {
    cp = b & 0x1F, size = 2, least = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    cp = b & 0x0F, size = 3, least = 0x800;
  } else if ((b & 0xF8) == 0xF0) {
    cp = b & 0x07, size = 4, least = 0x10000;
  } else {
    return 0;
  }
  if (i + size > text.size()) return 0;
  for (std::size_t k = 1; k < size; ++k) {
    const unsigned char c = byteAt(i + k);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  if (cp < least || cp > 0x10FFFF) return 0;
  if (surrogates == TSurrogates::Refused && cp >= 0xD800 && cp <= 0xDFFF) return 0;
  length = size;
  return cp;
}

// UTF-8 as UTF-16 (Char: char16_t, or wchar_t on Windows): each byte of a malformed sequence
// becomes U+FFFD, and characters above U+FFFF a surrogate pair.
template <typename Char>
std::basic_string<Char> Utf8ToUtf16(std::string_view text,
                                    TSurrogates surrogates = TSurrogates::Refused) {
  std::basic_string<Char> out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t length = 0;
    char32_t cp = DecodeUtf8(text, i, length, surrogates);
    if (length == 0) {
      out += static_cast<Char>(0xFFFD);
      ++i;
      continue;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<Char>(0xD800 + (cp >> 10));
      out += static_cast<Char>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<Char>(cp);
    }
    i += length;
  }
  return out;
}

}  // namespace kv::os
