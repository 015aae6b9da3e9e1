/*
 * Asks for the start period and company name and, on OK, leaves them in g_sCurPeriod and
 * g_sCompanyName. ShowStartPeriodDialog returns only whether OK closed the dialog, so its caller
 * reads the values from those globals. Cancel, or a refused company name, leaves both as they
 * were.
 */
#include "frm_SetDBAccess.h"

#include "MsgBox.h"
#include "fun_ErrorDisplay.h"
#include "fun_PublicUnit.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"

#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

QPointer<TFrmSetDBAccess> FrmSetDBAccess;

namespace {

QSpinBox *spin(QWidget *parent, int low, int high, int width)
{
    auto *s = new QSpinBox(parent);
    s->setRange(low, high);
    s->setFixedWidth(width);
    return s;
}

} // namespace

TFrmSetDBAccess::TFrmSetDBAccess(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("设置启用期"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(340, 145);

    speYear = spin(this, 1900, 2100, 70);
    speYear->setObjectName(QStringLiteral("speYear"));
    // A period number rather than a calendar month, hence up to 99; two digits still hold it.
    SpeMonth = spin(this, 1, 99, 50);
    SpeMonth->setObjectName(QStringLiteral("SpeMonth"));
    SpeMonth->setValue(1);
    SpinEdit1 = spin(this, 1800, 2800, 70);
    SpinEdit2 = spin(this, 1, 12, 50);
    SpinEdit3 = spin(this, 1, 31, 50);
    // Today's date is for information only: OK does not read these three.
    for (QSpinBox *s : {SpinEdit1, SpinEdit2, SpinEdit3})
        s->setEnabled(false);
    edtDWMC = new QLineEdit(this);
    edtDWMC->setObjectName(QStringLiteral("edtDWMC"));
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("启 用 期："), this), 0, 0);
    auto *periodRow = new QHBoxLayout;
    periodRow->addWidget(speYear);
    periodRow->addWidget(new QLabel(QStringLiteral("年"), this));
    periodRow->addWidget(SpeMonth);
    periodRow->addWidget(new QLabel(QStringLiteral("期"), this));
    periodRow->addStretch();
    grid->addLayout(periodRow, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("启用日期："), this), 1, 0);
    auto *dateRow = new QHBoxLayout;
    dateRow->addWidget(SpinEdit1);
    dateRow->addWidget(new QLabel(QStringLiteral("年"), this));
    dateRow->addWidget(SpinEdit2);
    dateRow->addWidget(new QLabel(QStringLiteral("月"), this));
    dateRow->addWidget(SpinEdit3);
    dateRow->addWidget(new QLabel(QStringLiteral("日"), this));
    dateRow->addStretch();
    grid->addLayout(dateRow, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("单位名称："), this), 2, 0);
    grid->addWidget(edtDWMC, 2, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addLayout(buttons);
    outer->setSizeConstraint(QLayout::SetFixedSize);

    // Enter in the company name goes on to OK and presses it: the company name is the last
    // thing to type, and an Enter that only moved the focus looked as if it did nothing.
    BitBtn1->setAutoDefault(true);
    // With this off, Enter in a spin box cannot fall to Cancel.
    BitBtn2->setAutoDefault(false);
    edtDWMC->installEventFilter(this);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { GuardedCall([this] { BitBtn1Click(); }, this); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    // Fills the spin boxes, so it must come after they are created.
    FormCreate();
    edtDWMC->setFocus();
}

TFrmSetDBAccess::~TFrmSetDBAccess() = default;

void TFrmSetDBAccess::FormCreate()
{
    // Read once, so year, month and day belong to the same day even around midnight. SpeMonth is
    // not set here and keeps the constructor's 1: opened in August 2024, the dialog proposes
    // period 1 of 2024.
    const QDate today = QDate::currentDate();
    speYear->setValue(today.year());
    SpinEdit1->setValue(today.year());
    SpinEdit2->setValue(today.month());
    SpinEdit3->setValue(today.day());
}

void TFrmSetDBAccess::BitBtn1Click()
{
    // An empty refusal means the name is acceptable. Otherwise the dialog stays open with the
    // focus back in the name field, and neither global has been touched yet.
    if (const QString refusal = CompanyNameRefusal(edtDWMC->text()); !refusal.isEmpty()) {
        mv::messageBox(refusal, QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
        edtDWMC->setFocus();
        return;
    }
    // Fixed widths, four digits for the year and two for the period: 2024 and 3 give "202403".
    // TFrmSetServer takes the same text apart by position, so the widths must not change.
    g_sCurPeriod = PadWithZeros(4, QString::number(speYear->value())) + PadWithZeros(2, QString::number(SpeMonth->value()));
    g_sCompanyName = edtDWMC->text();
    accept();
}

bool TFrmSetDBAccess::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtDWMC && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The focus moves before the click because click() runs BitBtn1Click at once, and a
            // refusal there puts the focus back in the name field; the other order would undo
            // that.
            BitBtn1->setFocus();
            BitBtn1->click();
            // Swallows the key, so QDialog does not see the same Enter and press its default
            // button as well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool ShowStartPeriodDialog()
{
    // Deleting the dialog below clears this QPointer, so the next showing builds a new one with
    // fresh fields.
    if (!FrmSetDBAccess)
        FrmSetDBAccess = new TFrmSetDBAccess(nullptr);
    // The result is kept in a local because the dialog is gone by the time it is compared.
    const int result = mv::execDialog(FrmSetDBAccess);
    // The dialog lives for one showing only.
    delete FrmSetDBAccess.data();
    return result == QDialog::Accepted;
}
