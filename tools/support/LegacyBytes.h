// Builds the bytes of legacy report files in tests, value by value, in the file's little-endian
// encodings, so that readers are checked against the format rather than against our writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv::test {

struct TBytes {
  std::string Data;
  TBytes& Byte(int b) {
    Data += static_cast<char>(b);
    return *this;
  }
  TBytes& Word(int w) {
    Byte(w & 0xFF);
    return Byte((w >> 8) & 0xFF);
  }
  TBytes& Int(std::int32_t v) {
    for (int i = 0; i < 4; ++i) Byte((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
    return *this;
  }
  // A string of version 23 and later: word length, the bytes, one byte.
  TBytes& Str(const std::string& s) {
    Word(static_cast<int>(s.size()));
    Data += s;
    return Byte(0);
  }
  // A string or memo of versions 21 and 22: the bytes, then 0.
  TBytes& Zero(const std::string& s) {
    Data += s;
    return Byte(0);
  }
  TBytes& Raw(const std::string& s) {
    Data += s;
    return *this;
  }
  // A text of the file's version: with its length from version 23, zero-terminated before.
  TBytes& Text(int version, const std::string& s) { return version >= 23 ? Str(s) : Zero(s); }
  // Lines of text (a memo, a script): from version 23 their count, then each with its length and
  // a byte saying whether another follows (more, any but 0); before, one zero-terminated text
  // with CR between lines.
  TBytes& Lines(int version, const std::vector<std::string>& lines, int more = 1) {
    if (version < 23) {
      std::string joined;
      for (std::size_t i = 0; i < lines.size(); ++i) joined += (i ? "\r" : "") + lines[i];
      return Zero(joined);
    }
    Word(static_cast<int>(lines.size()));
    if (lines.empty()) return Byte(0);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      Word(static_cast<int>(lines[i].size())).Raw(lines[i]).Byte(i + 1 < lines.size() ? more : 0);
    }
    return *this;
  }
};

// The start of a version-25 report file: the version, two option words, the printer "\x01".
inline TBytes& ReportHeader25(TBytes& b) { return b.Byte(25).Word(0).Word(0).Str("\x01"); }

// A page record (A4, margins 10, 20, 30 and 40) without the layout mark, with the fields present
// in every version; from version 24 the page's form follows.
inline TBytes& PageRecord(TBytes& b, int version, int size = 9) {
  b.Byte(255).Int(size).Int(2100).Int(2970).Int(10).Int(20).Int(30).Int(40).Byte(0);
  if (version < 23) b.Raw(std::string(6, '\x7F'));
  if (version >= 24) b.Int(-1);
  b.Word(0).Word(0xFFFF).Int(2).Int(5);
  if (version >= 24) {
    b.Byte(0).Str("").Byte(3).Str("Form").Int(0).Int(0).Int(0).Int(0).Int(0).Byte(0);
  }
  return b;
}

// An object record of versions 24 and 25: its type code (for an add-in, 10, then its class
// name), its page, the offset in the file where it ends, its payload.
inline TBytes& ObjectRecord(TBytes& b, int type, const std::string& cls, int page,
                            const std::string& payload) {
  const std::size_t start = b.Data.size();
  b.Byte(type);
  if (type == 10) b.Str(cls);
  b.Byte(page);
  const std::size_t end = start + 1 + (type == 10 ? cls.size() + 3 : 0) + 1 + 4 + payload.size();
  return b.Int(static_cast<std::int32_t>(end)).Raw(payload);
}

// The common part of an object record, which every view's record starts with, as a file of a
// given version holds it. A test sets the fields it looks at; the others are those of a visible
// object without texts.
struct TCommonRecord {
  std::string Name{};        // from version 23
  int Major = 2, Minor = 0;  // the record's version, from file version 24
  std::int32_t Left = 8, Top = 16, Width = 100, Height = 40;
  int Flags = 0x0001, FrameTyp = 0;
  std::int32_t FrameWidth = 1, FrameColor = 0;
  int FrameStyle = 0;
  std::int32_t FillColor = 0x1FFFFFFF, FormatCode = 0x22E;
  std::string FormatText{};
  std::vector<std::string> Memo{}, Script{};  // the script from version 23
  int MoreLines = 1;                          // the byte between memo lines
  int Visible = 0xFFFF;                       // from version 23
  // From version 24: restrictions, tag, gaps, and for record versions after 1 the band alignment.
  int Restrictions = 0;
  std::string TagStr{};
  std::int32_t GapX = 2, GapY = 1;
  int BandAlign = 0;

  TBytes Bytes(int version) const {
    TBytes b;
    if (version >= 23) b.Str(Name);
    if (version >= 24) b.Byte(Major).Byte(Minor);
    b.Int(Left).Int(Top).Int(Width).Int(Height).Word(Flags).Word(FrameTyp);
    b.Int(FrameWidth).Int(FrameColor).Word(FrameStyle).Int(FillColor).Int(FormatCode);
    b.Text(version, FormatText).Lines(version, Memo, MoreLines);
    if (version >= 23) b.Lines(version, Script).Word(Visible);
    if (version >= 24) {
      b.Word(Restrictions).Str(TagStr).Int(GapX).Int(GapY);
      if (Major > 1) b.Byte(BandAlign);
    }
    return b;
  }
};

}  // namespace kv::test
