// What the flat archive tests share: the database of each kind with its seed rows, two
// store rooms, the windows opened and closed around each test, and typing into a cell.
#pragma once

#include "ArchiveTestSupport.h"
#include "frm_FlatArchiveForm.h"

#include <QPointer>
#include <QString>
#include <QStringList>

namespace flattest {

class FlatDbTest : public archivetest::ArchiveDbTest {
protected:
    void SetUp() override;
    void TearDown() override;

    template <class Form>
    Form *open(QPointer<Form> &window)
    {
        window = new Form(nullptr);
        window->show();
        m_windows.append(window.data());
        return window;
    }
    // Closes the window as its user does, answering every question of its close with Yes.
    void close(TFlatArchiveForm *form);
    // Types the text into the cell's editor and presses the key there.
    static void type(TFlatArchiveForm *form, int col, int row, const QString &text, int key = Qt::Key_Return);
    // The grid's rows as "cell|cell|...".
    static QStringList rows(TFlatArchiveForm *form);
    void storeRoom(const QString &code, const QString &name);
    // A row of the period totals of the store room, position and material.
    void total(const QString &store, const QString &position, const QString &material, bool batch = false);
    // An in-store line (clerk, type) and an out-store line (clerk, department, type).
    void inStoreLine(const QString &clerk, int type);
    void outStoreLine(const QString &clerk, int type);

private:
    QList<QPointer<TFlatArchiveForm>> m_windows;
};

} // namespace flattest
