// Which entries of the row list make up each table of a page, which grid rows they show,
// how many tables a page holds, and the table numbers of blank-row groups.
#include "clsPrintCore.h"

namespace lantra {

namespace {

bool isCarry(const QString &s)
{
    return s == kCarryToNext || s == kCarryFromPrevious;
}

int ceilDiv(int a, int b)
{
    if (b == 0)
        raiseDivisionByZero();
    return a / b + (a % b != 0 ? 1 : 0);
}

} // namespace

const QString &clsPrintCore::entry(int index) const
{
    if (index < 1 || index > m_rowList.size())
        raiseSubscript();
    return m_rowList[index - 1];
}

bool clsPrintCore::isBlank(int index) const
{
    return entry(index).isEmpty();
}

qint16 clsPrintCore::GetPageFirstRow(qint16 p, qint16 t, qint16 &gFirst) const
{
    const int rows = m_prj.iRows;
    const int forms = m_prj.iForms;
    const int colPages = m_colPageCount;
    const int fixed = fixedRows();
    const int count = int(m_rowList.size());
    if (rows == 0 || colPages == 0)
        raiseDivisionByZero();
    const int b = t + forms * ((p + colPages - 1) / colPages - 1);

    int first;
    if (m_spaceRowIsNewPage) {
        // Walk the slots: a blank entry fills up the table it stands in.
        int i = fixed + 1;
        int s = 0;
        while (i <= count) {
            if (s % rows == 0 && s / rows + 1 == b)
                break;
            if (!isBlank(i))
                ++s;
            else if (s % rows != 0)
                s += rows - s % rows;
            ++i;
        }
        first = (i < count && isBlank(i)) ? i + 1 : i;
    } else {
        first = rows * (b - 1) + fixed + 1;
    }

    int carries = 0;
    if (m_prj.bPreNext)
        for (int i = fixed + 1; i <= first - 1 && i <= count; ++i)
            if (isCarry(m_rowList[i - 1]))
                ++carries;
    // A table that begins with the brought-forward line shows the grid row of the entry
    // after it, which works out to the same number.
    gFirst = qint16(first - carries - 1);
    return qint16(first);
}

qint16 clsPrintCore::CountPageTables(qint16 p) const
{
    qint16 gFirst = 0;
    const int first = GetPageFirstRow(p, 1, gFirst);
    const int rows = m_prj.iRows;
    const int limit = int(m_prj.iForms) * rows;
    const int count = int(m_rowList.size());
    int s = 0;
    for (int j = first; j <= count && s < limit; ++j) {
        if (m_spaceRowIsNewPage && m_rowList[j - 1].isEmpty())
            s += (rows - s % rows) % rows;
        else
            ++s;
    }
    return qint16(ceilDiv(s, rows));
}

qint16 clsPrintCore::GetTableLastRow(qint16 firstRow, qint16 gFirst, qint16 &gLast) const
{
    const int rows = m_prj.iRows;
    const int count = int(m_rowList.size());
    int n = 0;
    for (int j = firstRow; j <= count; ++j) {
        if (m_spaceRowIsNewPage && m_rowList[j - 1].isEmpty())
            break;
        ++n;
        if (n == rows)
            break;
    }
    const int last = firstRow + n - 1;
    int g = gFirst + (last - firstRow);
    if (entry(firstRow) == kCarryFromPrevious)
        --g;
    if (entry(last) == kCarryToNext)
        --g;
    gLast = qint16(g);
    return qint16(last);
}

void clsPrintCore::GetGroupPageNumbers(qint16 firstRow, qint16 &curTable, qint16 &totalTables) const
{
    const int rows = m_prj.iRows;
    const int fixed = fixedRows();
    const int count = int(m_rowList.size());
    int back = 0;
    for (int i = firstRow - 1; i >= fixed + 1 && i <= count && !m_rowList[i - 1].isEmpty(); --i)
        ++back;
    curTable = qint16(ceilDiv(back, rows) + 1);
    int fwd = back;
    for (int i = firstRow; i <= count && !m_rowList[i - 1].isEmpty(); ++i)
        ++fwd;
    totalTables = qint16(ceilDiv(fwd, rows));
}

} // namespace lantra
