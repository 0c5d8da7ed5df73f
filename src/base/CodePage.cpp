// System code page, lead-byte tests and conversions to Unicode.
#include "base/CodePage.h"

#include <memory>
#include <string>

#include "base/Errors.h"
#include "platform/CodePages.h"
#include "platform/Utf.h"

namespace kv {

bool IsDoubleByteCodePage(int codePage) {
  return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

void CheckCodePage(int codePage) {
  if (codePage <= 0 || !os::TCodePageConverter(codePage, false).Valid()) {
    throw EConfigError("Code page " + std::to_string(codePage) + " is not supported");
  }
}

namespace {

std::array<bool, 256> LeadBytesIn(int first, int last, int secondFirst = 1, int secondLast = 0) {
  std::array<bool, 256> table{};
  for (int b = first; b <= last; ++b) table[static_cast<std::size_t>(b)] = true;
  for (int b = secondFirst; b <= secondLast; ++b) table[static_cast<std::size_t>(b)] = true;
  return table;
}

}  // namespace

const std::array<bool, 256>* LeadByteTable(int codePage) {
  static const std::array<bool, 256> ShiftJis = LeadBytesIn(0x81, 0x9F, 0xE0, 0xFC);
  static const std::array<bool, 256> Wide = LeadBytesIn(0x81, 0xFE);
  switch (codePage) {
    case 932:
      return &ShiftJis;
    case 936:
    case 949:
    case 950:
      return &Wide;
    default:
      return nullptr;
  }
}

bool IsLeadByte(int codePage, std::uint8_t byte) {
  const std::array<bool, 256>* table = LeadByteTable(codePage);
  return table != nullptr && (*table)[byte];
}

bool IsTrailByteAt(std::string_view text, std::size_t index, int codePage) {
  if (index >= text.size()) return false;
  // In UTF-8 every byte after the first of a character is a continuation byte 10xxxxxx.
  if (codePage == Utf8CodePage) return (static_cast<std::uint8_t>(text[index]) & 0xC0) == 0x80;
  if (!IsDoubleByteCodePage(codePage)) return false;
  std::size_t i = 0;
  while (i < index) {
    if (IsLeadByte(codePage, static_cast<std::uint8_t>(text[i])) && i + 1 < text.size()) {
      if (i + 1 == index) return true;
      i += 2;
    } else {
      i += 1;
    }
  }
  return false;
}

namespace {

// The converter of a code page and direction, kept by each thread from one conversion to the
// next (opening one costs more than converting a short text); every conversion leaves it in its
// initial state. It is a cache only: a conversion gives the same text whichever thread makes it.
struct TCachedConverter {
  int CodePage = 0;
  std::unique_ptr<os::TCodePageConverter> Conv;
  // True when the code page keeps the bytes 0 to 127 as they are (in this direction), so that an
  // ASCII text converts to itself without going through the converter.
  bool AsciiSame = false;
};

TCachedConverter& CachedConverter(int codePage, bool toCodePage) {
  thread_local TCachedConverter slots[2];
  TCachedConverter& slot = slots[toCodePage ? 1 : 0];
  if (!slot.Conv || slot.CodePage != codePage) {
    slot.Conv.reset();
    slot.Conv = std::make_unique<os::TCodePageConverter>(codePage, toCodePage);
    slot.CodePage = codePage;
    slot.AsciiSame = false;
    if (slot.Conv->Valid()) {
      char ascii[128];
      for (int b = 0; b < 128; ++b) ascii[b] = static_cast<char>(b);
      const std::string_view in(ascii, sizeof ascii);
      std::string converted;
      slot.AsciiSame = slot.Conv->Convert(in, converted) == in.size() && converted == in;
    }
  }
  return slot;
}

bool IsAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Converts text with the thread's converter. onInvalid is called at a sequence the conversion
// cannot take, with the remaining input; it appends its stand-in to out and returns how many input
// bytes to skip (at least one).
template <typename F>
std::string Convert(std::string_view text, int codePage, bool toCodePage, std::size_t reserve,
                    F onInvalid) {
  TCachedConverter& cached = CachedConverter(codePage, toCodePage);
  if (!cached.Conv->Valid()) {
    throw EConfigError("Code page " + std::to_string(codePage) + " is not supported");
  }
  // Most texts (names, messages) are plain ASCII.
  if (cached.AsciiSame && IsAscii(text)) return std::string(text);
  os::TCodePageConverter& conv = *cached.Conv;
  std::string out;
  out.reserve(reserve);
  std::size_t done = 0;
  while (done < text.size()) {
    done += conv.Convert(text.substr(done), out);
    if (done < text.size()) done += onInvalid(out, text.substr(done));
  }
  return out;
}

}  // namespace

std::string CodePageToUtf8(std::string_view text, int codePage) {
  // An undefined or incomplete byte sequence: U+FFFD for one byte, and go on.
  return Convert(text, codePage, false, text.size() * 2, [](std::string& out, std::string_view) {
    os::AppendUtf8(out, 0xFFFD);
    return std::size_t{1};
  });
}

std::string Utf8ToCodePage(std::string_view text, int codePage) {
  // A character the code page lacks, or malformed UTF-8: one "?" for the whole sequence.
  return Convert(text, codePage, true, text.size(), [](std::string& out, std::string_view rest) {
    out += '?';
    std::size_t skip = 1;
    while (skip < rest.size() && (static_cast<unsigned char>(rest[skip]) & 0xC0) == 0x80) ++skip;
    return skip;
  });
}

std::u16string Utf8ToUtf16(std::string_view text) {
  return os::Utf8ToUtf16<char16_t>(text, os::TSurrogates::Refused);
}

}  // namespace kv
