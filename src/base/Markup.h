// Text for HTML and XML pages written by the program (the migration summary, page pictures): the
// characters that would end an element or a quoted attribute, or start a reference, are written
// as character references.
#pragma once

#include <string>
#include <string_view>

namespace kv {

// What becomes of control characters other than tab and line feed: HTML keeps them, XML does not
// allow them.
enum class TControlCharacters { Keep, AsSpaces };

// Appends text with & < > " and ' as references, for an element or an attribute quoted either way.
void AppendMarkupText(std::string& out, std::string_view text,
                      TControlCharacters controls = TControlCharacters::Keep);

inline std::string MarkupText(std::string_view text,
                              TControlCharacters controls = TControlCharacters::Keep) {
  std::string out;
  out.reserve(text.size());
  AppendMarkupText(out, text, controls);
  return out;
}

}  // namespace kv
