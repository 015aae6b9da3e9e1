/*
 * Asks for a kit and how many of it. The dialog works straight on what its host struct points at:
 * the lookup fills the host's data set, and each text in the number edit that parses as a number
 * goes into the host's count at once, so neither waits for OK. Enter in the code edit, or the
 * button beside it, starts the lookup; its result comes back through the data set into the code
 * and name edits. Enter in the number edit closes with OK.
 */
#include "frm_InputSetPiece.h"

#include "cls_LinkUnit.h"
#include "Database.h"
#include "MsgBox.h"
#include "dmd_DataModule.h"
#include "var_GlobeUnit.h"
#include "fun_UnitOfWork.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfrmInputSetPiece::TfrmInputSetPiece(QWidget *Owner, const TSetPieceHost &HostWindow) : QDialog(Owner), Host(HostWindow)
{
    setWindowTitle(QStringLiteral("选择套件"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(290, 150);
    Label1 = new QLabel(QStringLiteral("套件编码："), this);
    Label1->setGeometry(16, 14, 70, 22);
    edtBm = new QLineEdit(this);
    edtBm->setGeometry(86, 14, 160, 22);
    spnbm = new QPushButton(QStringLiteral("…"), this);
    spnbm->setGeometry(248, 14, 24, 22);
    spnbm->setAutoDefault(false);
    Label2 = new QLabel(QStringLiteral("套件名称："), this);
    Label2->setGeometry(16, 44, 70, 22);
    edtMc = new QLineEdit(this);
    edtMc->setGeometry(86, 44, 186, 22);
    Label3 = new QLabel(QStringLiteral("套件数量："), this);
    Label3->setGeometry(16, 74, 70, 22);
    EdtNumber = new QLineEdit(this);
    EdtNumber->setGeometry(86, 74, 186, 22);
    btnOk = new QPushButton(QStringLiteral("确定"), this);
    btnOk->setGeometry(60, 112, 75, 25);
    btnOk->setAutoDefault(false);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setGeometry(156, 112, 75, 25);
    btnCancel->setAutoDefault(false);
    // The edits' keys pass through eventFilter first, so Enter can mean look up, move on or
    // accept, depending on the edit.
    for (QLineEdit *e : {edtBm, edtMc, EdtNumber})
        e->installEventFilter(this);
    connect(spnbm, &QPushButton::clicked, this, [this] { spnbmClick(); });
    connect(btnOk, &QPushButton::clicked, this, [this] { accept(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    // FormCreate writes the starting count of 1 itself; the change handler is connected only
    // afterwards, so it does not run for that first text.
    FormCreate();
    connect(EdtNumber, &QLineEdit::textChanged, this, [this] { EdtNumberChange(); });
}

void TfrmInputSetPiece::FormCreate()
{
    if (Host.KitCount)
        *Host.KitCount = 1;
    EdtNumber->setText(QStringLiteral("1"));
}

TfrmInputSetPiece::~TfrmInputSetPiece() = default;

void TfrmInputSetPiece::EdtNumberChange()
{
    bool ok = false;
    const double count = EdtNumber->text().trimmed().toDouble(&ok);
    // A text that is no number leaves the last good count standing: deleting 12 digit by digit
    // stores 1 and then keeps 1 while the edit is empty.
    if (ok && Host.KitCount)
        *Host.KitCount = count;
}

void TfrmInputSetPiece::spnbmClick()
{
    // One lookup at a time, kept by the dialog while its list is open.
    m_kitLink = std::make_unique<TLink>();
    // After a database error the message is shown and both edits keep their texts.
    try {
        m_kitLink->LookupKit(Host.KitDataSet, 0, edtBm->text(), this, edtBm->x(), edtBm->y() + edtBm->height(), 100, 100, edtBm, EdtNumber,
                             QColor(0x99, 0xCC, 0xFF));
    } catch (const mv::DbError &e) {
        mv::messageBox(DatabaseFailureReason(e), g_sApplicationTitle, mv::MB_OK, mv::MB_ICONERROR, this);
        return;
    }
    // The pick goes on in the list; the kit is known once the list is gone.
    auto show = [this] {
        TDataSet *kit = Host.KitDataSet;
        // A data set that is missing, closed or without f_tcbm empties both edits; a missing
        // f_tcmc empties only the name.
        const bool has = kit && kit->active() && kit->fieldIndex(QStringLiteral("f_tcbm")) >= 0;
        edtBm->setText(has ? kit->text(QStringLiteral("f_tcbm")) : QString());
        edtMc->setText(has && kit->fieldIndex(QStringLiteral("f_tcmc")) >= 0 ? kit->text(QStringLiteral("f_tcmc")) : QString());
    };
    // While the list is open nothing has been picked yet, so filling the edits waits until it
    // closes. Without a list the lookup is already over and they are filled at once.
    if (m_kitLink->ListVisible())
        m_kitLink->WhenListClosed(this, [this, show] {
            // Typed over, the list went back to the code, which is being typed in again.
            if (!m_kitLink || !m_kitLink->ListTypedOver())
                show();
        });
    else
        show();
}

bool TfrmInputSetPiece::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // Returning true uses the key up, so neither the edit nor the dialog handles it again.
    if (watched == edtBm) {
        if (enter) {
            spnbmClick();
            return true;
        }
        if (key == Qt::Key_Down) {
            EdtNumber->setFocus(Qt::OtherFocusReason);
            return true;
        }
    } else if (watched == edtMc) {
        if (enter || key == Qt::Key_Down) {
            EdtNumber->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (key == Qt::Key_Up) {
            edtBm->setFocus(Qt::OtherFocusReason);
            return true;
        }
    } else if (watched == EdtNumber) {
        if (enter) {
            accept();
            return true;
        }
        // Up skips the name and goes back to the code, the reverse of Down in the code edit.
        if (key == Qt::Key_Up) {
            edtBm->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
