#include "GridTestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

namespace gridtest {

GridWindow::GridWindow(QSize size) : window(std::make_unique<QWidget>())
{
    window->resize(size);
    grid = new TAdvStringGrid(window.get());
    grid->setGeometry(QRect(QPoint(0, 0), size));
}

bool GridWindow::showActive()
{
    window->show();
    QApplication::setActiveWindow(window.get());
    if (!QTest::qWaitForWindowActive(window.get()))
        return false;
    grid->setFocus();
    QApplication::processEvents();
    return grid->hasFocus() || QApplication::focusWidget() == grid->InplaceEditor();
}

void setupEntryGrid(TAdvStringGrid *grid, const QStringList &captions, int rowCount, TGridOptions extraOptions)
{
    grid->SetRowCount(rowCount);
    grid->SetFixedCols(0);
    grid->SetDefaultRowHeight(20);
    grid->SetTitleColor(Qt::white);
    grid->SetTitle3D(false);
    grid->SetLineColor(QColor(0, 128, 0));
    grid->Columns()->Clear();
    for (const QString &caption : captions)
        grid->Columns()->Add()->Title()->SetCaption(caption);
    grid->SetColCount(int(captions.size()));
    for (int i = 0; i < grid->ColCount(); ++i)
        grid->SetColWidths(i, 80);
    grid->SetOptions(grid->Options() | extraOptions);
}

void setupLedgerGrid(TAdvStringGrid *grid)
{
    const QStringList captions = {QStringLiteral("年|月"),     QStringLiteral("年|日"),     QStringLiteral("凭证号"),
                                  QStringLiteral("摘要"),      QStringLiteral("增加|数量"), QStringLiteral("增加|单价"),
                                  QStringLiteral("增加|金额"), QStringLiteral("减少|数量"), QStringLiteral("减少|金额"),
                                  QStringLiteral("结余|数量"), QStringLiteral("结余|金额")};
    setupEntryGrid(grid, captions, 12, goEditing | goAlwaysShowEditor);
    const int widths[] = {34, 34, 64, 130, 64, 64, 76, 64, 76, 64, 76};
    for (int i = 0; i < grid->ColCount(); ++i) {
        grid->SetColWidths(i, widths[i]);
        if (i >= 4)
            grid->Columns()->GetColumn(i)->SetAlignment(Qt::AlignRight);
        else if (i < 2)
            grid->Columns()->GetColumn(i)->SetAlignment(Qt::AlignHCenter);
    }
    grid->Columns()->GetColumn(3)->SetWidth(40);
    for (int c : {0, 1, 2, 9, 10})
        grid->Columns()->GetColumn(c)->SetReadOnly(true);
    const QStringList rows[] = {
        {QStringLiteral("01"), QStringLiteral("01"), QString(), QStringLiteral("上期结转"), QString(), QString(), QString(), QString(),
         QString(), QStringLiteral("120.00"), QStringLiteral("3,600.00")},
        {QStringLiteral("01"), QStringLiteral("05"), QStringLiteral("RK0001"), QStringLiteral("采购入库 钢板"), QStringLiteral("50.00"),
         QStringLiteral("30.00"), QStringLiteral("1,500.00"), QString(), QString(), QStringLiteral("170.00"), QStringLiteral("5,100.00")},
        {QStringLiteral("01"), QStringLiteral("09"), QStringLiteral("CK0003"), QStringLiteral("生产领用"), QString(), QString(), QString(),
         QStringLiteral("40.00"), QStringLiteral("1,200.00"), QStringLiteral("130.00"), QStringLiteral("3,900.00")},
        {QStringLiteral("01"), QStringLiteral("31"), QString(), QStringLiteral("本月合计"), QStringLiteral("50.00"), QString(),
         QStringLiteral("1,500.00"), QStringLiteral("40.00"), QStringLiteral("1,200.00"), QStringLiteral("130.00"),
         QStringLiteral("3,900.00")}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            grid->SetCells(c, r + 1, rows[r].at(c));
    grid->SetRowColor(1, QColor(0xE8, 0xF4, 0xFF));
    grid->SetRowColor(4, QColor(0xFF, 0xF2, 0xCC));
}

void press(int key, Qt::KeyboardModifiers modifiers)
{
    QWidget *w = QApplication::focusWidget();
    if (!w)
        return;
    QTest::keyClick(w, Qt::Key(key), modifiers);
}

void type(const QString &text)
{
    for (QChar ch : text) {
        QWidget *w = QApplication::focusWidget();
        if (!w)
            return;
        if (ch.unicode() < 0x80) {
            QTest::keyClick(w, char(ch.unicode()));
        } else {
            // Characters beyond the keyboard's letters arrive as text, as an input method
            // gives them.
            QKeyEvent down(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(w, &down);
            QKeyEvent up(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(w, &up);
        }
    }
}

QImage shot(TAdvCustomGrid *grid)
{
    QApplication::processEvents();
    return grid->viewport()->grab().toImage();
}

QImage ledgerSnapshot()
{
    GridWindow w(QSize(800, 240));
    QFont font(QStringLiteral("WenQuanYi Zen Hei"));
    font.setPixelSize(12);
    w.grid->setFont(font);
    w.grid->SetTitleFont(font);
    setupLedgerGrid(w.grid);
    // Without a window manager the window may never count as active; the picture is the same.
    w.showActive();
    // An amount being typed on the second line.
    w.grid->SetRow(2);
    w.grid->SetCol(4);
    w.grid->InplaceEditor()->setStyleSheet(QStringLiteral("background: #FFFFE1;"));
    press(Qt::Key_F2);
    type(QStringLiteral("5"));
    QTest::qWait(50);
    return w.window->grab().toImage();
}

} // namespace gridtest
