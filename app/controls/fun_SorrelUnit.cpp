#include "fun_SorrelUnit.h"

#include "Sorrel.h"
#include "dmd_DataModule.h"

#include <memory>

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
