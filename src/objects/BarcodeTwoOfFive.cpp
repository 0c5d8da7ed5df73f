// The 2 of 5 codes: interleaved, industrial and matrix, all from one table of digits.
#include "objects/BarcodeSymbologies.h"

namespace kv::barcode {

namespace {

// The five elements of the digits 0 to 9 in every 2 of 5 code: two of them wide.
constexpr std::array<std::string_view, 10> TwoOfFive = {
    "11221", "21112", "12112", "22111", "11212", "21211", "12211", "11122", "21121", "12121"};

}  // namespace

// Interleaved: pairs of digits, the first in the bars, the second in the spaces between them;
// an odd count gets a leading zero. Start: narrow bar, space, bar, space; stop: wide bar, narrow
// space, narrow bar.
std::string Code_2_5_interleaved(std::string digits) {
  if (digits.size() % 2 != 0) digits.insert(digits.begin(), '0');
  std::string pattern = Elements("1111", true);
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    const std::string_view bars = TwoOfFive[digits[i] - '0'];
    const std::string_view spaces = TwoOfFive[digits[i + 1] - '0'];
    std::string widths;
    for (int k = 0; k < 5; ++k) widths += {bars[k], spaces[k]};
    pattern += Elements(widths, true);
  }
  return pattern + Elements("211", true);
}

// Industrial: every digit in five bars, each followed by a narrow space. Start: wide, wide and
// narrow bar; stop: wide, narrow and wide bar.
std::string Code_2_5_industrial(std::string_view digits) {
  const auto barsWithGaps = [](std::string_view bars) {
    std::string widths;
    for (const char bar : bars) widths += {bar, '1'};
    return widths;
  };
  std::string pattern = Elements(barsWithGaps("221"), true);
  for (const char digit : digits) pattern += Elements(barsWithGaps(TwoOfFive[digit - '0']), true);
  std::string stop = barsWithGaps("212");
  stop.pop_back();
  return pattern + Elements(stop, true);
}

// Matrix: every digit in three bars and the two spaces between them, then a narrow space.
// Start and stop: a wide bar and four narrow elements.
std::string Code_2_5_matrix(std::string_view digits) {
  std::string pattern = Elements("211111", true);
  for (const char digit : digits) {
    pattern += Elements(TwoOfFive[digit - '0'], true) + Elements("1", false);
  }
  return pattern + Elements("21111", true);
}

}  // namespace kv::barcode
