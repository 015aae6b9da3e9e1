#include "SorrelBillText.h"

#include <algorithm>

namespace sorrel {

BillGrid BillGrid::parse(const QString &text)
{
    BillGrid g;
    QStringList fields = text.split(QLatin1Char(','));
    // Every field is followed by a comma, so the text ends in an empty remainder.
    if (text.endsWith(QLatin1Char(',')))
        fields.removeLast();
    if (fields.size() < 2) {
        g.m_damaged = !text.isEmpty();
        return g;
    }
    bool okCols = false, okRows = false;
    const qlonglong cols = fields[0].trimmed().toLongLong(&okCols);
    const qlonglong rows = fields[1].trimmed().toLongLong(&okRows);
    if (!okCols || !okRows || cols < 0 || rows < 0) {
        g.m_damaged = true;
        return g;
    }
    g.m_cells = fields.mid(2);
    const qlonglong have = g.m_cells.size();
    constexpr qlonglong maxCols = 1'000'000, maxRows = 1'000'000'000;
    g.m_cols = int(std::min(cols, maxCols));
    // Rows are only as many as the text has cells for, so huge counts cost nothing.
    g.m_rows = g.m_cols > 0 ? int(std::min(rows, (have + g.m_cols - 1) / g.m_cols)) : 0;
    g.m_damaged = cols > maxCols || rows > maxRows || cols * rows != have;
    return g;
}

QString BillGrid::cell(int col, int row) const
{
    if (col < 0 || row < 0 || col >= m_cols || row >= m_rows)
        return QString();
    const qlonglong at = qlonglong(row) * m_cols + col;
    return at < m_cells.size() ? m_cells[at] : QString();
}

} // namespace sorrel
