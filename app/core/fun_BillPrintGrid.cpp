#include "fun_BillPrintGrid.h"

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
