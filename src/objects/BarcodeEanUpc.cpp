// EAN-13, EAN-8, UPC-A, UPC-E and the two- and five-digit supplements: digits in the L, G and
// R codes of EAN, between guard bars.
#include "objects/BarcodeSymbologies.h"

namespace kv::barcode {

namespace {

// The digits in the L code (odd parity), four elements starting with a space, seven modules.
// The G code (even parity) is the L code reversed; the R code of the right half is the L code
// starting with a bar.
constexpr std::array<std::string_view, 10> EanLTable = {"3211", "2221", "2122", "1411", "1132",
                                                        "1231", "1114", "1312", "1213", "3112"};

std::string EanL(char digit) {
  return Elements(EanLTable[digit - '0'], false);
}
std::string EanG(char digit) {
  const std::string_view l = EanLTable[digit - '0'];
  return Elements(std::string(l.rbegin(), l.rend()), false);
}
std::string EanR(char digit) {
  return Elements(EanLTable[digit - '0'], true);
}
std::string EanLorG(char digit, char parity) {
  return parity == 'G' ? EanG(digit) : EanL(digit);
}

const std::string EanGuard = Elements("111", true);      // 101
const std::string EanCenter = Elements("11111", false);  // 01010

// The parities of the left six digits of EAN-13, chosen by the first digit.
constexpr std::array<std::string_view, 10> Ean13Parity = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL",
                                                          "LGLLGG", "LGGLLG", "LGGGLL", "LGLGLG",
                                                          "LGLGGL", "LGGLGL"};

// The parities of the six UPC-E digits for number system 0, chosen by the check digit; number
// system 1 uses the opposite parities.
constexpr std::array<std::string_view, 10> UpcE0Parity = {"GGGLLL", "GGLGLL", "GGLLGL", "GGLLLG",
                                                          "GLGGLL", "GLLGGL", "GLLLGG", "GLGLGL",
                                                          "GLGLLG", "GLLGLG"};

// The parities of the two-digit supplement by its value modulo 4.
constexpr std::array<std::string_view, 4> Supp2Parity = {"LL", "LG", "GL", "GG"};
// The parities of the five-digit supplement by its check value (the digits weighted 3, 9, 3,
// 9, 3, modulo 10).
constexpr std::array<std::string_view, 10> Supp5Parity = {
    "GGLLL", "GLGLL", "GLLGL", "GLLLG", "LGGLL", "LLGGL", "LLLGG", "LGLGL", "LGLLG", "LLGLG"};

// Start 1011, then the digits separated by 01.
std::string Supplement(std::string_view digits, std::string_view parity) {
  std::string pattern = Elements("112", true);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0) pattern += Elements("11", false);
    pattern += EanLorG(digits[i], parity[i]);
  }
  return pattern;
}

}  // namespace

std::string Code_EAN13(std::string_view digits) {
  if (digits.size() != 13) throw EBarcodeError("Invalid Text len (EAN13)");
  const std::string_view parity = Ean13Parity[digits[0] - '0'];
  std::string pattern = EanGuard;
  for (int i = 0; i < 6; ++i) pattern += EanLorG(digits[1 + i], parity[i]);
  pattern += EanCenter;
  for (int i = 7; i < 13; ++i) pattern += EanR(digits[i]);
  return pattern + EanGuard;
}

std::string Code_EAN8(std::string_view digits) {
  if (digits.size() != 8) throw EBarcodeError("Invalid Text len (EAN8)");
  std::string pattern = EanGuard;
  for (int i = 0; i < 4; ++i) pattern += EanL(digits[i]);
  pattern += EanCenter;
  for (int i = 4; i < 8; ++i) pattern += EanR(digits[i]);
  return pattern + EanGuard;
}

// UPC-A is EAN-13 with the leading digit 0: all six left digits in the L code.
std::string Code_UPC_A(std::string_view digits) {
  return Code_EAN13("0" + std::string(digits));
}

// The UPC-A digits (without check digit) of the six UPC-E digits, by the last of them.
std::string UpcEExpanded(std::string_view six, char numberSystem) {
  std::string a(1, numberSystem);
  const char last = six[5];
  if (last <= '2') {
    a += std::string(six.substr(0, 2)) + last + "0000" + std::string(six.substr(2, 3));
  } else if (last == '3') {
    a += std::string(six.substr(0, 3)) + "00000" + std::string(six.substr(3, 2));
  } else if (last == '4') {
    a += std::string(six.substr(0, 4)) + "00000" + six[4];
  } else {
    a += std::string(six.substr(0, 5)) + "0000" + last;
  }
  return a;
}

// Six digits and the check digit (seven in all); guard, the digits, the end guard 010101.
std::string Code_UPC_E(std::string_view digits, char numberSystem) {
  std::string parity(UpcE0Parity[digits[6] - '0']);
  if (numberSystem == '1') {
    for (char& p : parity) p = p == 'G' ? 'L' : 'G';
  }
  std::string pattern = EanGuard;
  for (int i = 0; i < 6; ++i) pattern += EanLorG(digits[i], parity[i]);
  return pattern + Elements("111111", false);
}

std::string Code_Supp2(std::string_view digits) {
  return Supplement(digits, Supp2Parity[((digits[0] - '0') * 10 + digits[1] - '0') % 4]);
}

std::string Code_Supp5(std::string_view digits) {
  int sum = 0;
  for (int i = 0; i < 5; ++i) sum += (digits[i] - '0') * (i % 2 == 0 ? 3 : 9);
  return Supplement(digits, Supp5Parity[sum % 10]);
}

}  // namespace kv::barcode
