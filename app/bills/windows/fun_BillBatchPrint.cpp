/*
 * Prints a picked range of bills one by one while a timer answers their print windows.
 * RunBillBatchPrint waits for printOne on one bill before it takes the next, so a tick can press
 * the button only while an event loop runs inside that call. g_sPickBillTable is shared state and
 * is set before the range dialog is built.
 */
#include "fun_BillBatchPrint.h"

#include "MsgBox.h"
#include "Sorrel.h"
#include "frm_Selectdjh.h"
#include "fun_BillBrowse.h"
#include "fun_SearchPublic.h"
#include "dmd_DataModule.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

bool PressBillPrintConfirm()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window->windowTitle() != QStringLiteral("票据打印"))
            continue;
        for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
            if (button->text() == QStringLiteral("确定")) {
                button->click();
                // Leaves both loops at once: the click may close windows, and the lists being
                // walked would then hold widgets that are gone.
                return true;
            }
        }
    }
    return false;
}

void RunBillBatchPrint(QWidget *owner, QTimer *timer, const QString &tableSuffix,
                       const std::function<bool(const QString &number)> &printOne)
{
    // A timer still running would answer the first bill's print window in the user's place.
    timer->stop();
    g_sPickBillTable = tableSuffix;
    QString first, last;
    {
        TfrmSelectdjh dialog(owner);
        if (mv::execDialog(&dialog) != QDialog::Accepted)
            return;
        first = dialog.EdtDjh1->text();
        last = dialog.EdtDjh2->text();
    }
    // The timer goes off however the run ends.
    struct TimerOff {
        QTimer *timer;
        ~TimerOff() { timer->stop(); }
    } off{timer};
    // The bills printed to files say once, at the end, where they went.
    TSorrelPrintRun run;
    for (const QString &number : BillNumbersInRange(MainConnection(), tableSuffix, first, last)) {
        // A bill that printOne reports as not printed does not start the timer, so the user still
        // answers the next one.
        if (printOne(number) && !timer->isActive())
            timer->start();
    }
    const QStringList files = run.Files();
    if (files.isEmpty())
        return;
    QStringList shown;
    for (const QString &f : files)
        shown << QDir::toNativeSeparators(f);
    mv::messageBox(QStringLiteral("票据已打印到文件：\n") + shown.join(QLatin1Char('\n')), QStringLiteral("提示"), mv::MB_OK,
                   mv::MB_ICONINFORMATION, owner);
}
