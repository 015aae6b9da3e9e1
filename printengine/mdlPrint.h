// The printer and drawing helpers every part of the engine uses: cell text into a
// rectangle, pixel factors, truth values of the scheme tables, font specs, paper checks and
// page setup, paper by orientation, rectangle scaling and left-filling with zeros.
#pragma once

#include "DrawTarget.h"
#include "LantraGlobal.h"

#include <QString>
#include <QtGlobal>

namespace lantra {

// A rectangle of four 32-bit integers, in twips of the page at zoom 1 unless said.
struct RectL {
    qint32 left = 0;
    qint32 top = 0;
    qint32 right = 0;
    qint32 bottom = 0;
};

// Nearest whole number, halves to the even neighbour, as a 32-bit integer; a value that
// does not fit raises the overflow error.
LANTRA_EXPORT qint32 RoundL(double value);

LANTRA_EXPORT void DrawCellText(DrawTarget &target, const QString &text, const RectL &rect,
                                qint32 alignment, double zoom);
LANTRA_EXPORT double GetTwipsPerPixelX(const DrawTarget &target);
LANTRA_EXPORT double GetTwipsPerPixelY(const DrawTarget &target);
LANTRA_EXPORT qint16 BoolToInt(bool value);
LANTRA_EXPORT bool IntToBool(qint32 value);
// Sets the font attributes and the colour from a font spec; a colour field that is not
// reached leaves the colour as it was. A non-numeric switch, size or colour raises the
// type-mismatch error with the font partly set.
LANTRA_EXPORT void ParseFontSpec(FontAttr &font, qint32 &colour, const QString &spec);
LANTRA_EXPORT bool IsPaperSupported(qint16 paperSize, double width, double height);
LANTRA_EXPORT double PaperWidthByOrientation(double width, double height, qint16 orientation);
LANTRA_EXPORT double PaperHeightByOrientation(double width, double height, qint16 orientation);
// Makes the printer use the paper and orientation; false (after its message) when the
// printer cannot be opened by that name.
LANTRA_EXPORT bool SetPrinterPage(const QString &deviceName, qint16 paperSize, double width,
                                  double height, qint16 orientation);
LANTRA_EXPORT void ScaleRect(RectL &dest, const RectL &source, double factor);
LANTRA_EXPORT QString PadLeftZeros(const QString &text, qint16 length);

// A colour value of a font spec (red in the low byte) as a colour.
LANTRA_EXPORT QColor ColourFromValue(qint32 value);

// The numeric test of the cells: optional blanks and sign, digits with optional grouping
// commas, an optional decimal part and exponent.
LANTRA_EXPORT bool IsNumericText(const QString &text);
// The number a text begins with (blanks are skipped; 0 when it begins with none).
LANTRA_EXPORT double LeadingNumber(const QString &text);

} // namespace lantra
