#include "AdvGridsFit.h"

#include "AdvGrids.h"
#include "DBGridEh.h"

#include <QFontMetrics>

#include <algorithm>

int WidthForTexts(const QFontMetrics &metrics, const QStringList &texts, int margins)
{
    int widest = 0;
    for (const QString &text : texts)
        if (!text.isEmpty())
            widest = std::max(widest, metrics.horizontalAdvance(text));
    return widest > 0 ? widest + margins : 0;
}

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
        QStringList cells;
        for (int r = grid->FixedRows(); r < grid->RowCount(); ++r)
            cells << grid->Cells(c, r);
        const int need = std::max(WidthForTexts(titleMetrics, {title}, kMargins),
                                  WidthForTexts(QFontMetrics(column->Font()), cells, kMargins));
        if (need > grid->ColWidths(c)) {
            grid->SetColWidths(c, need);
            changed = true;
        }
    }
    return changed;
}

bool WidenTotalsToTexts(TDBGridEh *grid)
{
    if (!grid)
        return false;
    // The footer draws its text 3 pixels in from either edge, a cell a little more; 2 more
    // keep a figure off the lines.
    constexpr int kMargins = 10;
    const QFontMetrics metrics(grid->font());
    bool changed = false;
    for (int c = 0; c < grid->ColumnCount(); ++c) {
        TColumnEh *column = grid->Column(c);
        if (column->Footer.ValueType == fvtNon)
            continue;
        QStringList texts{grid->FooterText(c)};
        for (int r = 0; r < grid->RecordCount(); ++r)
            texts << grid->DisplayText(r, c);
        const int need = WidthForTexts(metrics, texts, kMargins);
        if (need > column->Width()) {
            column->SetWidth(need);
            changed = true;
        }
    }
    return changed;
}
