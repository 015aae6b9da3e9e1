// The grid-print bridge: prints or previews any grid or query of the program through the
// print engine. It copies the data into a carrier grid that is never shown, hands the engine
// the main connection and the four print-scheme tables, and starts the print or preview.
// A window creates one TLantra when it is created and keeps it while it lives; each print
// adds its head and foot lines first, then calls one of the print operations.
#pragma once

#include "Lantra.h"

#include <QString>
#include <QStringList>
#include <memory>

class QTableView;
class TAdvStringGrid;
class TDataSet;

class TLantra {
public:
    TLantra();
    ~TLantra();
    TLantra(const TLantra &) = delete;
    TLantra &operator=(const TLantra &) = delete;

    // Head line: kind 1 in the 14-point title font, any other in the 9-point font, kind x
    // standing 20 - 6 x kind millimetres above the table; alignment 0 left, 1 centre,
    // 2 right. "<当前页号>" and "<总页号>" are filled in by the engine.
    void AddHeadLine(const QString &text, int kind, quint8 alignment);
    // Foot line in the 10-point bold font, 6 mm below the table; the kind is not used.
    void AddFootLine(const QString &text, int kind, quint8 alignment);

    // 0 previews, 1 prints. Layout 0 is the material ledger's two title lines, layout 1 the
    // payables ledger's; any other layout prints the top title line only.
    void PrintAdvGrid(TAdvStringGrid *grid, int toPrinter, int layout);
    // An open data set with one caption per field.
    void PrintQuery(TDataSet &query, const QStringList &captions, int toPrinter);
    // A data grid: the visible columns of the view with their titles, widths and
    // alignments and every record's edit text; footerTexts, when given, is the grid's
    // summary footer, printed as a last row.
    void PrintDBGridEh(QTableView *grid, int toPrinter, const QStringList *footerTexts = nullptr);

    void Run(int toPrinter);
    void PreparePrintEngine();

    // The carrier grid and the engine object of the coming print (made on first use).
    std::shared_ptr<lantra::FlexGrid> Carrier() const { return m_carrier; }
    lantra::clsPrint &Engine();
    bool HasEngine() const { return bool(m_engine); }

private:
    void ReleaseEngine();
    void Refuse();

    std::shared_ptr<lantra::FlexGrid> m_carrier;
    std::unique_ptr<lantra::clsPrint> m_engine;
};

// True when no cell of the grid, over all its rows and columns, holds text.
bool IsAdvGridEmpty(TAdvStringGrid *grid);
