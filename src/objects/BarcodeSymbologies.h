// The symbologies of the barcode encoder, one source per family (BarcodeTwoOfFive.cpp,
// BarcodeCode39And93.cpp, BarcodeCode128.cpp, BarcodeMsiPostNet.cpp, BarcodeCodabar.cpp,
// BarcodeEanUpc.cpp): each family's tables and pattern functions. BarcodeEncoder.cpp holds the
// text rules, the dispatch by type, the element widths and the drawing. Only the encoder's
// sources include this header.
//
// The symbology tables give each character as its element widths in modules, bars and spaces
// alternating ("1" narrow, "2" wide for the two-width codes; "1" to "4" modules for the others).
// Elements() turns such widths into pattern characters: width n becomes the bar '5' + n - 1 or
// the space '0' + n - 1, whose pixel width ElementWidths() gives. With the wide-to-narrow ratio 2
// the four widths are 1, 2, 3 and 4 modules, so one notation serves every symbology.
#pragma once

#include <string>
#include <string_view>

#include "objects/BarcodeEncoder.h"

namespace kv::barcode {

// ---- Shared by the families (BarcodeEncoder.cpp) ------------------------------------------------

// message after the class name, as the encoder's errors begin.
std::string ClassMessage(std::string_view message);
// Raises the error of a character that the symbology cannot encode.
[[noreturn]] void BadData(std::string_view symbology, char c);
bool IsDigit(char c);
// Elements from module widths '1' to '4', bars and spaces alternating, the first a bar or a
// space.
std::string Elements(std::string_view widths, bool barFirst);

// ---- Patterns, by family ------------------------------------------------------------------------
// Each takes the encoded text (EncodedText) and gives its pattern; a character outside the
// symbology raises EBarcodeError.

// 2 of 5.
std::string Code_2_5_interleaved(std::string digits);
std::string Code_2_5_industrial(std::string_view digits);
std::string Code_2_5_matrix(std::string_view digits);

// Code 39 and Code 93, with their full ASCII forms.
std::string Code_39(std::string_view text, bool checksum);
std::string Code_39Extended(std::string_view text, bool checksum);
std::string Code_93(std::string_view text);
std::string Code_93Extended(std::string_view text);

// Code 128 and EAN-128, typ naming the code set.
std::string Code_128(std::string_view text, TkvBarcodeType typ);

// MSI and PostNet.
char MsiCheckDigit(std::string_view digits);
std::string Code_MSI(std::string_view digits);
std::string Code_PostNet(std::string_view digits);

// Codabar.
std::string Code_Codabar(std::string_view text, bool checksum);

// EAN and UPC, with the supplements.
std::string Code_EAN13(std::string_view digits);
std::string Code_EAN8(std::string_view digits);
std::string Code_UPC_A(std::string_view digits);
std::string UpcEExpanded(std::string_view six, char numberSystem);
std::string Code_UPC_E(std::string_view digits, char numberSystem);
std::string Code_Supp2(std::string_view digits);
std::string Code_Supp5(std::string_view digits);

}  // namespace kv::barcode
