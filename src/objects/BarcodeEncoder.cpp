// The barcode encoder: the symbologies' names, the text rules, the dispatch to each family's
// pattern (BarcodeSymbologies.h), the element widths and the drawing.
#include "objects/BarcodeEncoder.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>
#include <vector>

#include "objects/BarcodeSymbologies.h"

namespace kv {

const std::array<TBCdata, BarcodeTypeCount> BCdata = {{
    {"2_5_interleaved", true},
    {"2_5_industrial", true},
    {"2_5_matrix", true},
    {"Code39", false},
    {"Code39 Extended", false},
    {"Code128A", false},
    {"Code128B", false},
    {"Code128C", true},
    {"Code93", false},
    {"Code93 Extended", false},
    {"MSI", true},
    {"PostNet", true},
    {"Codebar", false},
    {"EAN8", true},
    {"EAN13", true},
    {"UPC_A", true},
    {"UPC_E0", true},
    {"UPC_E1", true},
    {"UPC Supp2", true},
    {"UPC Supp5", true},
    {"EAN128A", false},
    {"EAN128B", false},
    {"EAN128C", true},
}};

namespace barcode {

std::string ClassMessage(std::string_view message) {
  return std::string(TkvBarcode::ClassName) + std::string(message);
}

[[noreturn]] void BadData(std::string_view symbology, char c) {
  throw EBarcodeError(ClassMessage(":") + std::string(symbology) + " bad Data <" +
                      std::string(1, c) + ">");
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Elements from module widths '1' to '4', bars and spaces alternating, the first a bar or a
// space.
std::string Elements(std::string_view widths, bool barFirst) {
  std::string pattern;
  bool bar = barFirst;
  for (const char width : widths) {
    pattern += static_cast<char>((bar ? '5' : '0') + (width - '1'));
    bar = !bar;
  }
  return pattern;
}

}  // namespace barcode

using namespace barcode;

namespace {

// The leading and trailing blanks (spaces and control characters) of text removed.
std::string Trimmed(std::string_view text) {
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

// The first count digits of text, or text with leading zeros up to count digits.
std::string FixedDigits(std::string_view digits, std::size_t count) {
  if (digits.size() >= count) return std::string(digits.substr(0, count));
  return std::string(count - digits.size(), '0') + std::string(digits);
}

// Round half to even, the rounding of the wide element width; limited to a width that a
// drawing can hold.
int RoundHalfEven(double value) {
  if (!(value > 0)) return 0;  // also NaN
  if (value > 1 << 16) return 1 << 16;
  double whole = std::floor(value);
  const double fraction = value - whole;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0)) whole += 1;
  return static_cast<int>(whole);
}

// Cosine and sine of an angle in degrees, exact for the multiples of 90.
std::pair<double, double> CosSin(double degrees) {
  const double turns = std::fmod(degrees, 360.0);
  if (turns == 0) return {1, 0};
  if (turns == 90 || turns == -270) return {0, 1};
  if (turns == 180 || turns == -180) return {-1, 0};
  if (turns == 270 || turns == -90) return {0, -1};
  const double radians = degrees * std::numbers::pi / 180.0;
  return {std::cos(radians), std::sin(radians)};
}

}  // namespace

char CheckDigitModulo10(std::string_view digits) {
  int sum = 0;
  int weight = 3;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (!IsDigit(*it)) continue;
    sum += (*it - '0') * weight;
    weight = 4 - weight;
  }
  return static_cast<char>('0' + (10 - sum % 10) % 10);
}

void TkvBarcode::SetModul(int value) {
  if (value >= 1 && value < 50) Change(FModul, value);
}

std::string TkvBarcode::EncodedText() const {
  if (FTyp < 0 || FTyp >= BarcodeTypeCount) {
    throw EBarcodeError(ClassMessage(": wrong BarcodeType"));
  }
  std::string text = FText;
  if (BCdata[FTyp].Num) {
    text = Trimmed(text);
    if (!std::all_of(text.begin(), text.end(), IsDigit)) {
      throw EBarcodeError("Barcode must be numeric");
    }
  }
  const bool modulo10 = FChecksum && FCheckSumMethod == csmModulo10;
  // A fixed number of digits, the last one the check digit when one is computed.
  const auto fixed = [&](std::size_t count) {
    if (!modulo10) return FixedDigits(text, count);
    const std::string data = FixedDigits(text, count - 1);
    return data + CheckDigitModulo10(data);
  };
  switch (FTyp) {
    case bcCode_2_5_interleaved:
    case bcCode_2_5_industrial:
    case bcCode_2_5_matrix:
      return FChecksum ? text + CheckDigitModulo10(text) : text;
    case bcCodeMSI:
      return FChecksum ? text + MsiCheckDigit(text) : text;
    case bcCodeEAN8:
      return fixed(8);
    case bcCodeEAN13:
      return fixed(13);
    case bcCodeUPC_A:
      return fixed(12);
    case bcCodeUPC_E0:
    case bcCodeUPC_E1: {
      // The check digit of UPC-E is the one of the UPC-A number it stands for.
      if (!modulo10) return FixedDigits(text, 7);
      const std::string six = FixedDigits(text, 6);
      return six + CheckDigitModulo10(UpcEExpanded(six, FTyp == bcCodeUPC_E1 ? '1' : '0'));
    }
    case bcCodeUPC_Supp2:
      return FixedDigits(text, 2);
    case bcCodeUPC_Supp5:
      return FixedDigits(text, 5);
    case bcCodeEAN128A:
    case bcCodeEAN128B:
    case bcCodeEAN128C:
      return modulo10 ? text + CheckDigitModulo10(text) : text;
    default:
      return text;
  }
}

std::string TkvBarcode::Pattern() const {
  const std::string text = EncodedText();
  switch (FTyp) {
    case bcCode_2_5_interleaved:
      return Code_2_5_interleaved(text);
    case bcCode_2_5_industrial:
      return Code_2_5_industrial(text);
    case bcCode_2_5_matrix:
      return Code_2_5_matrix(text);
    case bcCode39:
      return Code_39(text, FChecksum);
    case bcCode39Extended:
      return Code_39Extended(text, FChecksum);
    case bcCode128A:
    case bcCode128B:
    case bcCode128C:
    case bcCodeEAN128A:
    case bcCodeEAN128B:
    case bcCodeEAN128C:
      return Code_128(text, FTyp);
    case bcCode93:
      return Code_93(text);
    case bcCode93Extended:
      return Code_93Extended(text);
    case bcCodeMSI:
      return Code_MSI(text);
    case bcCodePostNet:
      return Code_PostNet(text);
    case bcCodeCodabar:
      return Code_Codabar(text, FChecksum);
    case bcCodeEAN8:
      return Code_EAN8(text);
    case bcCodeEAN13:
      return Code_EAN13(text);
    case bcCodeUPC_A:
      return Code_UPC_A(text);
    case bcCodeUPC_E0:
      return Code_UPC_E(text, '0');
    case bcCodeUPC_E1:
      return Code_UPC_E(text, '1');
    case bcCodeUPC_Supp2:
      return Code_Supp2(text);
    case bcCodeUPC_Supp5:
      return Code_Supp5(text);
  }
  throw EBarcodeError(ClassMessage(": wrong BarcodeType"));
}

std::array<int, 4> TkvBarcode::ElementWidths() const {
  double ratio = FRatio;
  const bool unlimited = (FTyp >= bcCode128A && FTyp <= bcCodePostNet) || FTyp >= bcCodeEAN128A;
  if (FTyp == bcCode_2_5_matrix) {
    ratio = std::clamp(ratio, 2.25, 3.0);
  } else if (!unlimited) {
    ratio = std::clamp(ratio, 2.0, 3.0);
  }
  const int w1 = RoundHalfEven(FModul * ratio);
  return {FModul, w1, w1 * 3 / 2, w1 * 2};
}

TBarElement TkvBarcode::ElementOf(char patternChar) {
  if (patternChar >= '0' && patternChar <= '3') return {TBarElement::Space, patternChar - '0'};
  if (patternChar >= '5' && patternChar <= '8') return {TBarElement::Bar, patternChar - '5'};
  if (patternChar >= 'A' && patternChar <= 'D') return {TBarElement::ShortBar, patternChar - 'A'};
  throw EBarcodeError(ClassMessage(": internal Error"));
}

int TkvBarcode::Width() const {
  const std::string pattern = Pattern();
  const std::array<int, 4> widths = ElementWidths();
  long long total = 0;
  for (const char c : pattern) total += widths[ElementOf(c).WidthIndex];
  return static_cast<int>(std::min<long long>(total, INT_MAX));
}

void TkvBarcode::SetWidth(int wanted) {
  const int current = Width();
  if (current <= 0) return;
  SetModul(static_cast<int>(static_cast<long long>(FModul) * wanted / current));
}

void TkvBarcode::DrawBarcode(TBarcodeCanvas& canvas) const {
  const std::string pattern = Pattern();
  const std::array<int, 4> widths = ElementWidths();
  std::vector<TBarElement> elements;
  double total = 0;
  for (const char c : pattern) {
    elements.push_back(ElementOf(c));
    total += widths[elements.back().WidthIndex];
  }
  const double height = FHeight;
  // Counter-clockwise on a screen, whose y axis points down.
  const auto angle = CosSin(FAngle);
  const double cosine = angle.first, sine = angle.second;
  const auto rotated = [&](double x, double y) {
    return TPointF{x * cosine + y * sine, -x * sine + y * cosine};
  };
  // The rotated symbol's corners give the shift that puts it below and right of the origin.
  double minX = 0, minY = 0;
  for (const TPointF corner : {rotated(total, 0), rotated(total, height), rotated(0, height)}) {
    minX = std::min(minX, corner.X);
    minY = std::min(minY, corner.Y);
  }
  const auto placed = [&](double x, double y) {
    const TPointF p = rotated(x, y);
    return TPointF{FLeft + p.X - minX, FTop + p.Y - minY};
  };

  canvas.Save();
  try {
    double x = 0;
    for (const TBarElement element : elements) {
      const double width = widths[element.WidthIndex];
      // Short bars stand on the baseline, as the tall ones do.
      const double top = element.Kind == TBarElement::ShortBar ? height - height * 2 / 5 : 0;
      canvas.FillPolygon(
          {placed(x, top), placed(x + width, top), placed(x + width, height), placed(x, height)},
          element.Kind == TBarElement::Space ? FColor : FColorBar);
      x += width;
    }
  } catch (...) {
    canvas.Restore();
    throw;
  }
  canvas.Restore();
}

}  // namespace kv
