// Page settings of templates and contracts: stored in centimetres, held in twips (567 to the
// centimetre), with the defaults of an empty column and the page dialog's texts.
#pragma once

#include "DorvellGlobal.h"

#include <QString>
#include <QVariant>

namespace dorvell {

inline constexpr int kTwipsPerCm = 567;
inline constexpr double kDefaultPaperWidthCm = 21.59;
inline constexpr double kDefaultPaperHeightCm = 27.94;

struct PageSettings {
    int orientation = 0;    // 0 portrait, 1 landscape
    int paperWidth = 12242; // twips
    int paperHeight = 15842;
    int leftMargin = 0;
    int rightMargin = 0;
    int topMargin = 0;
    int bottomMargin = 0;

    int printableWidth() const { return paperWidth - leftMargin - rightMargin; }
    int printableHeight() const { return paperHeight - topMargin - bottomMargin; }
    bool operator==(const PageSettings &) const = default;
};

// Centimetres to whole twips, halves to even.
DORVELL_EXPORT int CmToTwips(double cm);
// Twips as centimetres with two decimals ("#0.00"), as the editors store them.
DORVELL_EXPORT QString TwipsToCmText(int twips);
DORVELL_EXPORT double TwipsToStoredCm(int twips); // the value of that text

// The page of a row: orientation, width, height, left, right, top, bottom as read (a NULL
// value: 0 for the orientation and the margins, 21.59 and 27.94 cm for the paper).
DORVELL_EXPORT PageSettings PageFromColumns(const QVariant &orientation, const QVariant &width, const QVariant &height,
                                            const QVariant &left, const QVariant &right, const QVariant &top, const QVariant &bottom);

// The page dialog's start values: a paper size of 0 or less the default, an orientation
// other than 0 landscape, a negative margin 0.
DORVELL_EXPORT PageSettings NormalisedForDialog(PageSettings page);

// A number as the page dialog shows it after the orientation swap: at most four decimals,
// no trailing zeros.
DORVELL_EXPORT QString GeneralNumber4(double value);
// A text of the page dialog as a number; ok false when it is none.
DORVELL_EXPORT double ReadPageNumber(const QString &text, bool *ok);
// The orientation swap: the larger number goes to the width for landscape, the smaller for
// portrait (a text that is no number counts as 0).
DORVELL_EXPORT void SwapForOrientation(bool landscape, QString &width, QString &height);

} // namespace dorvell
