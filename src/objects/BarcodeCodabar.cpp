// Codabar: the text between start and stop characters of its own, with an optional check
// character.
#include "objects/BarcodeSymbologies.h"

#include <vector>

#include "base/Ascii.h"

namespace kv::barcode {

namespace {

// The characters of Codabar with their check values 0 to 19; "A" to "D" only start and stop.
constexpr std::string_view CodabarChars = "0123456789-$:/.+ABCD";

// Seven elements per character, bar first, two or three of them wide.
constexpr std::array<std::string_view, 20> CodabarTable = {
    "1111122", "1111221", "1112112", "2211111", "1121121",  // 0 1 2 3 4
    "2111121", "1211112", "1211211", "1221111", "2112111",  // 5 6 7 8 9
    "1112211", "1122111", "2111212", "2121112", "2121211",  // - $ : / .
    "1121212", "1122121", "1212112", "1112122", "1112221",  // + A B C D
};

bool IsCodabarStartStop(char c) {
  return c >= 'A' && c <= 'D';
}

}  // namespace

// The text between its own start and stop characters ("A" to "D", either case), or between "A"
// and "B"; with a check character (modulo 16 over all characters) before the stop. Characters
// are separated by a narrow space.
std::string Code_Codabar(std::string_view text, bool checksum) {
  std::string symbol;
  for (const char c : text) symbol += AsciiUpper(c);
  if (symbol.size() < 2 || !IsCodabarStartStop(symbol.front()) ||
      !IsCodabarStartStop(symbol.back())) {
    symbol = "A" + symbol + "B";
  }
  std::vector<std::size_t> values;
  for (std::size_t i = 0; i < symbol.size(); ++i) {
    const std::size_t value = CodabarChars.find(symbol[i]);
    const bool inner = i > 0 && i + 1 < symbol.size();
    if (value == std::string_view::npos || (inner && IsCodabarStartStop(symbol[i]))) {
      BadData("Codabar", symbol[i]);
    }
    values.push_back(value);
  }
  if (checksum) {
    std::size_t sum = 0;
    for (const std::size_t value : values) sum += value;
    values.insert(values.end() - 1, (16 - sum % 16) % 16);
  }
  std::string pattern;
  for (const std::size_t value : values) pattern += Elements(CodabarTable[value], true) + "0";
  pattern.pop_back();
  return pattern;
}

}  // namespace kv::barcode
