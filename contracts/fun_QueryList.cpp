/*
 * Builds the texts of the query list and computes its column widths without touching a window, so
 * the results depend on the arguments alone.
 */
#include "fun_QueryList.h"

#include "mdlContract.h"

namespace dorvell {

QStringList QueryListTitles()
{
    return {QStringLiteral("序号"), QStringLiteral("类别"), QStringLiteral("合同名称"),
            QStringLiteral("甲方"), QStringLiteral("乙方"), QStringLiteral("订立时间")};
}

// Shorter input does not fail, it leaves gaps: "2023" gives "2023年月日".
QString SigningDateText(const QString &date)
{
    return date.left(4) + QStringLiteral("年") + date.mid(4, 2) + QStringLiteral("月") + date.mid(6, 2) + QStringLiteral("日");
}

QStringList QueryListCells(int serial, const ContractListRow &row)
{
    return {QString::number(serial), row.typeName, row.templateName, row.partyA, row.partyB, SigningDateText(row.date)};
}

QList<int> FitColumnWidths(const QList<QList<int>> &textWidths, int columns, int listWidth)
{
    QList<int> widths(columns, 1);
    for (const QList<int> &row : textWidths)
        for (int c = 0; c < columns && c < row.size(); ++c)
            if (row[c] + 120 > widths[c])
                widths[c] = row[c] + 120;
    int sum = 0;
    for (int w : widths)
        sum += w;
    // The shares go to columns 2 to 4, hence the test for five columns. With six columns of 1000
    // and a list of 8300, spare is 2000: column 2 gains 1000, columns 3 and 4 gain 500 each, and
    // 300 stays free.
    if (columns >= 5 && listWidth > sum + 300) {
        const double spare = listWidth - 300 - sum;
        widths[4] += int(RoundHalfEven(spare / 4));
        widths[3] += int(RoundHalfEven(spare / 4));
        widths[2] += int(RoundHalfEven(spare / 2));
    }
    return widths;
}

} // namespace dorvell
