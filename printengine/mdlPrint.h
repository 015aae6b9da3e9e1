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
LANTRACORE_EXPORT qint32 RoundL(double value);

LANTRACORE_EXPORT void DrawCellText(DrawTarget &target, const QString &text, const RectL &rect, qint32 alignment, double zoom);
LANTRACORE_EXPORT double GetTwipsPerPixelX(const DrawTarget &target);
LANTRACORE_EXPORT double GetTwipsPerPixelY(const DrawTarget &target);
LANTRACORE_EXPORT qint16 BoolToInt(bool value);
LANTRACORE_EXPORT bool IntToBool(qint32 value);
// Sets the font attributes and the colour from a font spec; a colour field that is not
// reached leaves the colour as it was. A non-numeric switch, size or colour raises the
// type-mismatch error with the font partly set.
LANTRACORE_EXPORT void ParseFontSpec(FontAttr &font, qint32 &colour, const QString &spec);
LANTRACORE_EXPORT double PaperWidthByOrientation(double width, double height, qint16 orientation);
LANTRACORE_EXPORT double PaperHeightByOrientation(double width, double height, qint16 orientation);
LANTRACORE_EXPORT void ScaleRect(RectL &dest, const RectL &source, double factor);
LANTRACORE_EXPORT QString PadLeftZeros(const QString &text, qint16 length);

// A colour value of a font spec (red in the low byte) as a colour.
LANTRACORE_EXPORT QColor ColourFromValue(qint32 value);

// The numeric test of the cells: optional blanks and sign, digits with optional grouping
// commas, an optional decimal part and exponent.
LANTRACORE_EXPORT bool IsNumericText(const QString &text);
// The number a text begins with (blanks are skipped; 0 when it begins with none).
LANTRACORE_EXPORT double LeadingNumber(const QString &text);

} // namespace lantra
