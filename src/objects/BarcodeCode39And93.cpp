// Code 39 and Code 93, each with its full ASCII form; both spell the characters that they lack
// as the same two-character sequences.
#include "objects/BarcodeSymbologies.h"

namespace kv::barcode {

namespace {

// The characters of Code 39 in the order of their check values 0 to 42.
constexpr std::string_view Code39Chars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";

// Nine elements per character, bar first, three of them wide; indexed like Code39Chars, then
// the start and stop character "*".
constexpr std::array<std::string_view, 44> Code39Table = {
    "111221211", "211211112", "112211112", "212211111", "111221112",  // 0 1 2 3 4
    "211221111", "112221111", "111211212", "211211211", "112211211",  // 5 6 7 8 9
    "211112112", "112112112", "212112111", "111122112", "211122111",  // A B C D E
    "112122111", "111112212", "211112211", "112112211", "111122211",  // F G H I J
    "211111122", "112111122", "212111121", "111121122", "211121121",  // K L M N O
    "112121121", "111111222", "211111221", "112111221", "111121221",  // P Q R S T
    "221111112", "122111112", "222111111", "121121112", "221121111",  // U V W X Y
    "122121111", "121111212", "221111211", "122111211", "121212111",  // Z - . space $
    "121211121", "121112121", "111212121",                            // / + %
    "121121211",                                                      // * (start, stop)
};
constexpr std::size_t Code39StartStop = 43;

// A character and the narrow space that separates it from the next.
std::string Code39Char(std::size_t index) {
  return Elements(Code39Table[index], true) + "0";
}

// Full ASCII as two-character sequences of Code 39: "$", "%", "/" or "+" and a letter, or the
// character itself for the ones Code 39 has (digits, capitals, space, "-" and ".").
std::string FullAscii(char c) {
  const auto code = static_cast<unsigned char>(c);
  const auto shifted = [](char shift, int letter) {
    return std::string{shift, static_cast<char>('A' + letter)};
  };
  if (code >= 128) return {};
  if (IsDigit(c) || (c >= 'A' && c <= 'Z') || c == ' ' || c == '-' || c == '.') return {c};
  if (code == 0) return "%U";
  if (code <= 26) return shifted('$', code - 1);           // SOH to SUB: $A to $Z
  if (code <= 31) return shifted('%', code - 27);          // ESC to US: %A to %E
  if (c >= '!' && c <= ',') return shifted('/', c - '!');  // ! to , : /A to /L
  if (c == '/') return "/O";
  if (c == ':') return "/Z";
  if (c >= ';' && c <= '?') return shifted('%', 'F' - 'A' + c - ';');  // ; to ? : %F to %J
  if (c == '@') return "%V";
  if (c >= '[' && c <= '_') return shifted('%', 'K' - 'A' + c - '[');  // [ to _ : %K to %O
  if (c == '`') return "%W";
  if (c >= 'a' && c <= 'z') return shifted('+', c - 'a');  // +A to +Z
  return shifted('%', 'P' - 'A' + c - '{');                // { to DEL: %P to %T
}

// The characters of Code 93 with the values 0 to 42; the values 43 to 46 are the shift
// characters ($), (%), (/) and (+) of the full ASCII form.
constexpr std::string_view Code93Chars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
constexpr std::string_view Code93Shifts = "$%/+";

// Six elements per value 0 to 46, bar first, nine modules; then the start and stop character.
constexpr std::array<std::string_view, 48> Code93Table = {
    "131112", "111213", "111312", "111411", "121113", "121212", "121311", "111114",  // 0-7
    "131211", "141111", "211113", "211212", "211311", "221112", "221211", "231111",  // 8-F
    "112113", "112212", "112311", "122112", "132111", "111123", "111222", "111321",  // G-N
    "121122", "131121", "212112", "212211", "211122", "211221", "221121", "222111",  // O-V
    "112122", "112221", "122121", "123111", "121131", "311112", "311211", "321111",  // W-$
    "112131", "113121", "211131",                                                    // / + %
    "121221", "312111", "311121", "122211",  // ($) (%) (/) (+)
    "111141",                                // start and stop
};
constexpr std::size_t Code93StartStop = 47;

// The check value of values: each weighted by its position from the right, the weights running
// 1 to maxWeight and starting again, modulo 47.
int Code93Check(const std::vector<int>& values, int maxWeight) {
  long long sum = 0;
  int weight = 1;
  for (auto it = values.rbegin(); it != values.rend(); ++it) {
    sum += static_cast<long long>(weight) * *it;
    weight = weight == maxWeight ? 1 : weight + 1;
  }
  return static_cast<int>(sum % 47);
}

// Start, the values, the check characters C (weights up to 20) and K (weights up to 15, over
// the values and C), stop and the terminating bar.
std::string Code93Pattern(std::vector<int> values) {
  values.push_back(Code93Check(values, 20));
  values.push_back(Code93Check(values, 15));
  std::string pattern = Elements(Code93Table[Code93StartStop], true);
  for (const int value : values) pattern += Elements(Code93Table[value], true);
  return pattern + Elements(Code93Table[Code93StartStop], true) + Elements("1", true);
}

}  // namespace

// Start "*", the characters, the modulo-43 check character when asked for, stop "*".
std::string Code_39(std::string_view text, bool checksum) {
  std::string pattern = Code39Char(Code39StartStop);
  std::size_t sum = 0;
  for (const char c : text) {
    const std::size_t index = Code39Chars.find(c);
    if (index == std::string_view::npos) BadData("Code39", c);
    sum += index;
    pattern += Code39Char(index);
  }
  if (checksum) pattern += Code39Char(sum % 43);
  return pattern + Elements(Code39Table[Code39StartStop], true);
}

std::string Code_39Extended(std::string_view text, bool checksum) {
  std::string sequence;
  for (const char c : text) {
    const std::string pair = FullAscii(c);
    if (pair.empty()) BadData("Code39", c);
    sequence += pair;
  }
  return Code_39(sequence, checksum);
}

std::string Code_93(std::string_view text) {
  std::vector<int> values;
  for (const char c : text) {
    const std::size_t value = Code93Chars.find(c);
    if (value == std::string_view::npos) BadData("Code93", c);
    values.push_back(static_cast<int>(value));
  }
  return Code93Pattern(std::move(values));
}

// Full ASCII: the two-character sequences of Code 39's full ASCII with the shift characters of
// Code 93 in place of "$", "%", "/" and "+".
std::string Code_93Extended(std::string_view text) {
  std::vector<int> values;
  for (const char c : text) {
    const std::string pair = FullAscii(c);
    if (pair.empty()) BadData("Code93", c);
    if (pair.size() == 2) {
      values.push_back(43 + static_cast<int>(Code93Shifts.find(pair[0])));
      values.push_back(static_cast<int>(Code93Chars.find(pair[1])));
    } else {
      values.push_back(static_cast<int>(Code93Chars.find(pair[0])));
    }
  }
  return Code93Pattern(std::move(values));
}

}  // namespace kv::barcode
