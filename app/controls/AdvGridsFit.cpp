#include "AdvGridsFit.h"

#include "AdvGrids.h"
#include "DBGridEh.h"

#include <QFontMetrics>
#include <QLabel>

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
    constexpr int kMargins = kCellTextMargins;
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

bool WidenFiguresToTexts(TDBGridEh *grid)
{
    if (!grid)
        return false;
    // The footer draws its text 3 pixels in from either edge, a cell a little more; 2 more
    // keep a figure off the lines.
    constexpr int kMargins = 10;
    const QFontMetrics metrics(grid->font());
    // No text is wider than its characters each as wide as the widest one: a text that
    // cannot beat the widest so far needs no measure, so a grid of many rows fits quickly.
    const int widestChar = metrics.maxWidth();
    bool changed = false;
    for (int c = 0; c < grid->ColumnCount(); ++c) {
        TColumnEh *column = grid->Column(c);
        if (column->Footer.ValueType == fvtNon && column->DisplayFormat.isEmpty())
            continue;
        int widest = 0;
        auto measure = [&](const QString &text) {
            if (int(text.size()) * widestChar > widest)
                widest = std::max(widest, metrics.horizontalAdvance(text));
        };
        measure(grid->FooterText(c));
        for (int r = 0; r < grid->RecordCount(); ++r)
            measure(grid->DisplayText(r, c));
        if (widest > 0 && widest + kMargins > column->Width()) {
            column->SetWidth(widest + kMargins);
            changed = true;
        }
    }
    return changed;
}

bool IsFigureText(const QString &text)
{
    bool digit = false;
    for (const QChar ch : text) {
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
            digit = true;
        else if (!QStringView(u"+-.,% ").contains(ch))
            return false;
    }
    return digit;
}

bool WidenColumnToCellFigure(TAdvStringGrid *grid, int col, const QString &text)
{
    if (!grid || text.isEmpty() || col < 0 || col >= grid->ColCount())
        return false;
    const int width = grid->ColWidths(col);
    if (width <= 0 || !IsFigureText(text))
        return false;
    TGridColumns *columns = grid->Columns();
    if (col < columns->Count() && !columns->GetColumn(col)->Visible())
        return false;
    const QFont font = col < columns->Count() ? columns->GetColumn(col)->Font() : grid->font();
    // Most figures are far narrower than their column: a bound on the widest character a
    // figure holds settles them without measuring, so a grid of many rows loads as fast.
    if (grid->FFigureCharWidth < 0 || font != grid->FFigureFont) {
        const QFontMetrics metrics(font);
        int widest = 0;
        for (const QChar ch : QStringView(u"0123456789+-.,% "))
            widest = std::max(widest, metrics.horizontalAdvance(ch));
        grid->FFigureFont = font;
        grid->FFigureCharWidth = widest;
    }
    if (int(text.size()) * grid->FFigureCharWidth + kCellTextMargins <= width)
        return false;
    return grid->WidenColumn(col, QFontMetrics(font).horizontalAdvance(text) + kCellTextMargins);
}

bool WidenColumnsToTotals(TAdvStringGrid *grid, QList<QPair<int, QLabel *>> totals, int slack)
{
    if (!grid)
        return false;
    bool widened = false;
    for (const auto &[col, label] : totals) {
        if (!label || label->text().isEmpty())
            continue;
        widened = grid->WidenColumn(col, TotalWidthNeed(label, slack)) || widened;
    }
    return widened;
}

int FigureWidthOfColumn(TAdvStringGrid *grid, int col)
{
    if (!grid || col < 0 || col >= grid->ColCount())
        return 0;
    const QFont font = col < grid->Columns()->Count() ? grid->Columns()->GetColumn(col)->Font() : grid->font();
    QStringList figures;
    for (int r = 0; r < grid->RowCount(); ++r) {
        const QString text = grid->Cells(col, r);
        if (!text.isEmpty() && IsFigureText(text))
            figures << text;
    }
    return WidthForTexts(QFontMetrics(font), figures, kCellTextMargins);
}

int TotalWidthNeed(const QLabel *label, int slack)
{
    if (!label || label->text().isEmpty())
        return 0;
    // The label's text stands at its edge: the column keeps a cell's margin beyond it.
    return label->fontMetrics().horizontalAdvance(label->text()) + slack + kCellTextMargins / 2;
}
