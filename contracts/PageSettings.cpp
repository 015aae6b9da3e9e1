/*
 * Turns page measures between stored centimetres and whole twips, builds a page from nullable
 * columns and handles the number texts of the page dialog. Row values pass through CmToTwips into
 * PageSettings, and TwipsToCmText gives the two-decimal text back. SwapForOrientation reads both
 * texts with ReadPageNumber and writes both again through GeneralNumber4.
 */
#include "PageSettings.h"

#include "mdlContract.h"

#include <QLocale>

#include <cmath>

namespace dorvell {

int CmToTwips(double cm)
{
    return int(RoundHalfEven(cm * kTwipsPerCm));
}

QString TwipsToCmText(int twips)
{
    return QString::number(double(twips) / kTwipsPerCm, 'f', 2);
}

double TwipsToStoredCm(int twips)
{
    // Goes through the text to round to two decimals: 12242 twips are about 21.5908 cm and give
    // 21.59, which CmToTwips turns back into 12242.
    return TwipsToCmText(twips).toDouble();
}

PageSettings PageFromColumns(const QVariant &orientation, const QVariant &width, const QVariant &height, const QVariant &left,
                             const QVariant &right, const QVariant &top, const QVariant &bottom)
{
    const auto cm = [](const QVariant &v, double fallback) { return CmToTwips(v.isNull() ? fallback : v.toDouble()); };
    PageSettings page;
    page.orientation = orientation.isNull() ? 0 : orientation.toInt();
    page.paperWidth = cm(width, kDefaultPaperWidthCm);
    page.paperHeight = cm(height, kDefaultPaperHeightCm);
    page.leftMargin = cm(left, 0);
    page.rightMargin = cm(right, 0);
    page.topMargin = cm(top, 0);
    page.bottomMargin = cm(bottom, 0);
    return page;
}

PageSettings NormalisedForDialog(PageSettings page)
{
    if (page.paperWidth <= 0)
        page.paperWidth = 12242;
    if (page.paperHeight <= 0)
        page.paperHeight = 15842;
    if (page.orientation != 0)
        page.orientation = 1;
    for (int *m : {&page.leftMargin, &page.rightMargin, &page.topMargin, &page.bottomMargin})
        if (*m < 0)
            *m = 0;
    return page;
}

QString GeneralNumber4(double value)
{
    // Written with four decimals, then shortened: 29.7000 becomes 29.7. Chopping stops once the
    // point is gone, so 100.0000 becomes 100 and keeps its zeros.
    QString text = QString::number(std::nearbyint(value * 10000.0) / 10000.0, 'f', 4);
    while (text.contains(QLatin1Char('.')) && (text.endsWith(QLatin1Char('0')) || text.endsWith(QLatin1Char('.'))))
        text.chop(1);
    // A tiny negative such as -0.00001 rounds to a negative zero.
    return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
}

double ReadPageNumber(const QString &text, bool *ok)
{
    bool good = false;
    double v = text.trimmed().toDouble(&good);
    // The user's locale is asked only when the form with a decimal point fails.
    if (!good)
        v = QLocale().toDouble(text.trimmed(), &good);
    if (ok)
        *ok = good && std::isfinite(v);
    return good ? v : 0.0;
}

void SwapForOrientation(bool landscape, QString &width, QString &height)
{
    const double w = std::nearbyint(ReadPageNumber(width, nullptr) * 10000.0) / 10000.0;
    const double h = std::nearbyint(ReadPageNumber(height, nullptr) * 10000.0) / 10000.0;
    const double large = qMax(w, h);
    const double small = qMin(w, h);
    width = GeneralNumber4(landscape ? large : small);
    height = GeneralNumber4(landscape ? small : large);
}

} // namespace dorvell
