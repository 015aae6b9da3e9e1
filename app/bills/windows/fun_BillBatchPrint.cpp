#include "fun_BillBatchPrint.h"

#include "MsgBox.h"
#include "frm_Selectdjh.h"
#include "fun_BillBrowse.h"
#include "fun_SearchPublic.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

bool PressBillPrintConfirm()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window->windowTitle() != QLatin1String("票据打印"))
            continue;
        for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
            if (button->text() == QLatin1String("确定")) {
                button->click();
                return true;
            }
        }
    }
    return false;
}

void RunBillBatchPrint(QWidget *owner, QTimer *timer, const QString &tableSuffix,
                       const std::function<bool(const QString &number)> &printOne)
{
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
    for (const QString &number : BillNumbersInRange(tableSuffix, first, last)) {
        if (printOne(number) && !timer->isActive())
            timer->start();
    }
}
