#include "fun_SorrelUnit.h"

#include "Sorrel.h"
#include "dmd_DataModule.h"

#include <memory>

void TStringGrid::SetCells(int ACol, int ARow, const QString &Value)
{
    if (ACol < 0 || ARow < 0)
        return;
    if (Value.isEmpty())
        FCells.remove({ACol, ARow});
    else
        FCells.insert({ACol, ARow}, Value);
}

QString SerializeBillGrid(const TStringGrid *Grid)
{
    if (!Grid)
        return QStringLiteral("0,0,");
    QString text = QStringLiteral("%1,%2,").arg(Grid->ColCount()).arg(Grid->RowCount());
    for (int r = 0; r < Grid->RowCount(); ++r)
        for (int c = 0; c < Grid->ColCount(); ++c) {
            // The library splits the text at every comma and knows no escape, so a comma in
            // a name, an address or a typed head box would push every later item into the
            // next one's place; it is printed as the full-width comma remarks already get.
            text += QString(Grid->Cells(c, r)).replace(QLatin1Char(','), QStringLiteral("，"));
            text += QLatin1Char(',');
        }
    return text;
}

bool PrintBill(bool toPrinter, TStringGrid *HeadGrid, TStringGrid *LineGrid, const QString &Title)
{
    // The grids are ours now; one grid passed twice is freed once.
    std::unique_ptr<TStringGrid> head(HeadGrid);
    std::unique_ptr<TStringGrid> lines(LineGrid != HeadGrid ? LineGrid : nullptr);
    try {
        const QString headText = SerializeBillGrid(HeadGrid);
        QString lineText = SerializeBillGrid(LineGrid);
        TclsSorrel sorrel;
        sorrel.SetConnection(&MainConnection());
        sorrel.SetHeadText(headText);
        sorrel.SetLineText(lineText);
        sorrel.SetTitle(Title);
        if (toPrinter)
            sorrel.Print();
        else
            sorrel.Preview();
    } catch (...) {
        // The library has told the user what it could; the windows show nothing more.
        return false;
    }
    return true;
}
