#include "AdvGridsFit.h"

#include "AdvGrids.h"

#include <QFontMetrics>

#include <algorithm>

bool WidenColumnsToTexts(TAdvStringGrid *grid)
{
    if (!grid)
        return false;
    // A cell's text stands 2 pixels in from either edge of its cell.
    constexpr int kMargins = 4;
    const QFontMetrics titleMetrics(grid->TitleFont());
    TGridColumns *columns = grid->Columns();
    bool changed = false;
    for (int c = 0; c < grid->ColCount() && c < columns->Count(); ++c) {
        TColumn *column = columns->GetColumn(c);
        if (!column->Visible() || grid->ColWidths(c) <= 0)
            continue;
        QString title = column->Title()->GetCaption();
        title = title.mid(title.lastIndexOf(QLatin1Char('|')) + 1).trimmed();
        int widest = titleMetrics.horizontalAdvance(title);
        const QFontMetrics cellMetrics(column->Font());
        for (int r = grid->FixedRows(); r < grid->RowCount(); ++r) {
            const QString text = grid->Cells(c, r);
            if (!text.isEmpty())
                widest = std::max(widest, cellMetrics.horizontalAdvance(text));
        }
        if (widest > 0 && widest + kMargins > grid->ColWidths(c)) {
            grid->SetColWidths(c, widest + kMargins);
            changed = true;
        }
    }
    return changed;
}
