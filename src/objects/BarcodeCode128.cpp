// Code 128 in its three code sets, and EAN-128: Code 128 led by FNC1.
#include "objects/BarcodeSymbologies.h"

#include <vector>

namespace kv::barcode {

namespace {

// Six elements per symbol value 0 to 105, bar first, 11 modules (103 to 105 start the code sets
// A, B and C); value 106 is the stop, seven elements of 13 modules.
// clang-format off
constexpr std::array<std::string_view, 107> Code128Table = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312",  // 0-7
    "132212", "221213", "221312", "231212", "112232", "122132", "122231", "113222",  // 8-15
    "123122", "123221", "223211", "221132", "221231", "213212", "223112", "312131",  // 16-23
    "311222", "321122", "321221", "312212", "322112", "322211", "212123", "212321",  // 24-31
    "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",  // 32-39
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121",  // 40-47
    "313121", "211331", "231131", "213113", "213311", "213131", "311123", "311321",  // 48-55
    "331121", "312113", "312311", "332111", "314111", "221411", "431111", "111224",  // 56-63
    "111422", "121124", "121421", "141122", "141221", "112214", "112412", "122114",  // 64-71
    "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",  // 72-79
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112",  // 80-87
    "421211", "212141", "214121", "412121", "111143", "111341", "131141", "114113",  // 88-95
    "114311", "411113", "411311", "113141", "114131", "311141", "411131", "211412",  // 96-103
    "211214", "211232", "2331112",  // 104, 105 (start B, C), stop
};
// clang-format on
constexpr int Code128CodeB = 100;  // switches to code set B (in code set C)
constexpr int Code128Fnc1 = 102;
constexpr int Code128StartA = 103;
constexpr int Code128Stop = 106;

enum class TCode128Set { A, B, C };

// The symbol values of text in one code set. Set A holds ASCII 32 to 95 (values 0 to 63) and
// the control characters 0 to 31 (64 to 95); set B ASCII 32 to 127 (0 to 95); set C pairs of
// digits, a last single digit following a switch to set B.
void AppendCode128Values(std::string_view text, TCode128Set set, std::vector<int>& values) {
  const auto valueB = [](char c) {
    const int code = static_cast<unsigned char>(c);
    if (code < 32 || code > 127) BadData("Code128", c);
    return code - 32;
  };
  switch (set) {
    case TCode128Set::A:
      for (const char c : text) {
        const int code = static_cast<unsigned char>(c);
        if (code > 95) BadData("Code128", c);
        values.push_back(code >= 32 ? code - 32 : code + 64);
      }
      break;
    case TCode128Set::B:
      for (const char c : text) values.push_back(valueB(c));
      break;
    case TCode128Set::C:
      std::size_t i = 0;
      for (; i + 1 < text.size(); i += 2) {
        values.push_back((text[i] - '0') * 10 + (text[i + 1] - '0'));
      }
      if (i < text.size()) {
        values.push_back(Code128CodeB);
        values.push_back(valueB(text[i]));
      }
      break;
  }
}

}  // namespace

// Start of the code set, FNC1 for the EAN-128 types, the text, the modulo-103 check character
// (the start value plus each following value times its position) and the stop.
std::string Code_128(std::string_view text, TkvBarcodeType typ) {
  TCode128Set set;
  switch (typ) {
    case bcCode128A:
    case bcCodeEAN128A:
      set = TCode128Set::A;
      break;
    case bcCode128B:
    case bcCodeEAN128B:
      set = TCode128Set::B;
      break;
    case bcCode128C:
    case bcCodeEAN128C:
      set = TCode128Set::C;
      break;
    default:
      throw EBarcodeError(ClassMessage(": wrong BarcodeType in Code_128"));
  }
  std::vector<int> values{Code128StartA + static_cast<int>(set)};
  if (typ >= bcCodeEAN128A) values.push_back(Code128Fnc1);
  AppendCode128Values(text, set, values);
  long long sum = values.front();
  for (std::size_t i = 1; i < values.size(); ++i) sum += static_cast<long long>(i) * values[i];
  values.push_back(static_cast<int>(sum % 103));
  values.push_back(Code128Stop);
  std::string pattern;
  for (const int value : values) pattern += Elements(Code128Table[value], true);
  return pattern;
}

}  // namespace kv::barcode
