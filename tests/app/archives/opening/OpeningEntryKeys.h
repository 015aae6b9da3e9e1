// What the key-driven tests of the four opening windows share: the windows opened as their
// menu commands open them on a database with a store room, materials, a department and a
// supplier; one line typed by keys or stored under number 1 and called up with 修改 by keys;
// and the stored line's figures under the window's columns.
#pragma once

#include "OpeningTestSupport.h"

#include "fun_OpeningBills.h"

#include <QMap>
#include <QPointer>
#include <QStringList>

class TOpeningEntryWindow;

namespace openingtest {

enum class Window { Stock, StockBatch, Payables, InTransit, Valued };

inline bool isStock(Window w)
{
    return w == Window::Stock || w == Window::StockBatch;
}
TOpeningBillKind billKindOf(Window w);

// The figures of the window's one line, by column, as they are stored.
using Figures = QMap<int, double>;

class OpeningEntryTest : public OpeningDbTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The key pressed on the control with the focus.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // The window as its menu command opens it (batch mode for StockBatch), active, its
    // number settled and the focus in its store room or department field.
    TOpeningEntryWindow *open(Window w);
    // The line every test starts from (the stock: 3 t of 002 at 2.00 in store room 0002, in
    // batch P1 made 2022.12.01 and kept 30 days; the bills: 5.00 of supplier 001, the goods
    // with document 1001 of 2022.12.31 and a tax of 1.00), stored as bill 1 of department 001.
    void storeLine(Window w);
    // The same line typed by keys from the store room or department on; the editor is then on
    // the next row.
    static void typeLine(Window w);
    // 修改 by Ctrl+U, the number 1 typed into its dialog and Enter; the texts shown after.
    static QStringList callUp();
    // The stored line's figures; empty unless there is exactly one line.
    Figures stored(Window w);
    // The line's figures as storeLine and typeLine give them.
    static Figures startingFigures(Window w);
    // The number of stored rows of the window's bills.
    int storedRows(Window w);

    QPointer<TOpeningEntryWindow> m_window;
};

} // namespace openingtest
