/*
 * Supplies the window behind the wait calls as a handler that takes a text: a non-empty text
 * creates the window if needed and shows it, an empty one destroys it. Repeated texts reuse the
 * same window and only change its label.
 */
#include "frm_ConvertWait.h"

#include "fun_WindowOpeners.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>

QPointer<TfrmConvertWait> frmConvertWait;

TfrmConvertWait::TfrmConvertWait(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmConvertWait"));
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    setFont(font);
    setFixedSize(283, 44);
    Label1 = new QLabel(QStringLiteral("正在转制凭证，请稍候......"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont labelFont(QStringLiteral("宋体"));
    labelFont.setPixelSize(14);
    Label1->setFont(labelFont);
    Label1->setGeometry(54, 15, 182, 14);
    // Without a screen the window keeps its default position.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void InstallConvertWait()
{
    SetConvertWaitHandler([](const QString &text) {
        if (text.isEmpty()) {
            if (frmConvertWait) {
                frmConvertWait->close();
                // Closing only hides this window, so it is deleted too; the QPointer then reads
                // null and the next text builds a new one.
                delete frmConvertWait.data();
            }
            return;
        }
        if (!frmConvertWait)
            frmConvertWait = new TfrmConvertWait(nullptr);
        frmConvertWait->Label1->setText(text);
        frmConvertWait->show();
    });
}
