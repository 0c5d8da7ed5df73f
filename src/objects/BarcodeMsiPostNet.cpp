// MSI and PostNet: digits only, each code with a check digit of its own.
#include "objects/BarcodeSymbologies.h"

namespace kv::barcode {

// The MSI check digit (modulo 10 by the Luhn rule): from the rightmost digit on, every other
// digit is doubled and the digits of the products summed with the rest.
char MsiCheckDigit(std::string_view digits) {
  int sum = 0;
  bool doubled = true;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    int value = *it - '0';
    if (doubled) value = value * 2 > 9 ? value * 2 - 9 : value * 2;
    sum += value;
    doubled = !doubled;
  }
  return static_cast<char>('0' + (10 - sum % 10) % 10);
}

// Every digit as its four bits, most significant first: a 1 is a wide bar and a narrow space, a
// 0 a narrow bar and a wide space. Start: wide bar, narrow space; stop: narrow bar, wide space,
// narrow bar.
std::string Code_MSI(std::string_view digits) {
  std::string pattern = Elements("21", true);
  for (const char digit : digits) {
    const int value = digit - '0';
    for (int bit = 3; bit >= 0; --bit) pattern += Elements((value >> bit) & 1 ? "21" : "12", true);
  }
  return pattern + Elements("121", true);
}

namespace {

// Five bars per digit, two of them tall ("1") and three short ("0").
constexpr std::array<std::string_view, 10> PostNetTable = {
    "11000", "00011", "00101", "00110", "01001", "01010", "01100", "10001", "10010", "10100"};

}  // namespace

// A tall frame bar, the digits, the check digit that completes their sum to a multiple of 10,
// a tall frame bar. Bars are narrow, each followed by a wide space.
std::string Code_PostNet(std::string_view digits) {
  int sum = 0;
  for (const char digit : digits) sum += digit - '0';
  std::string bars = "1";
  for (const char digit : digits) bars += PostNetTable[digit - '0'];
  bars += PostNetTable[(10 - sum % 10) % 10];
  bars += "1";
  std::string pattern;
  for (const char bar : bars) pattern += {bar == '1' ? '5' : 'A', '1'};
  pattern.pop_back();
  return pattern;
}

}  // namespace kv::barcode
