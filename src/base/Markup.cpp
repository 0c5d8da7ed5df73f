#include "base/Markup.h"

namespace kv {

void AppendMarkupText(std::string& out, std::string_view text, TControlCharacters controls) {
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        if (controls == TControlCharacters::AsSpaces && static_cast<unsigned char>(c) < 0x20 &&
            c != '\t' && c != '\n') {
          out += ' ';
        } else {
          out += c;
        }
    }
  }
}

}  // namespace kv
