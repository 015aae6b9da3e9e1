#include "frmPrn.h"

#include "MsgBox.h"
#include "Printer.h"
#include "UpDown.h"
#include "clsPrint.h"
#include "frmPrnWait.h"
#include "mdlPrinter.h"
#include "mdlSchemeList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace lantra {

namespace {

// A box's number rounded to a whole one; false when it is no number or outside the 16-bit
// range.
bool boxNumber(const QLineEdit *box, qint16 &value)
{
    QString t = box->text().trimmed();
    if (!IsNumericText(t))
        return false;
    t.remove(',');
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok)
        return false;
    const double r = std::nearbyint(v);
    if (r < -32768 || r > 32767)
        return false;
    value = qint16(r);
    return true;
}

} // namespace

bool CheckPrintEntries(QWidget *owner, const QLineEdit *from, const QLineEdit *to, const QLineEdit *copies,
                       qint16 total, qint16 &fromPage, qint16 &toPage, qint16 &copyCount)
{
    qint16 f = 0, t = 0, c = 0;
    const bool fOk = boxNumber(from, f);
    const bool tOk = boxNumber(to, t);
    const bool cOk = boxNumber(copies, c);
    fromPage = f;
    toPage = t;
    copyCount = c;
    QString message;
    if (!fOk || f <= 0 || f > total)
        message = QStringLiteral("起始页号必须在1~%1之间!").arg(total);
    else if (!tOk || t < f || t > total)
        message = QStringLiteral("终止页号必须在1~%1之间,且大于等于起始页号!").arg(total);
    else if (!cOk || c <= 0 || c > 100)
        message = QStringLiteral("份数必须在1~100之间!");
    if (message.isEmpty())
        return true;
    mv::messageBox(message, QStringLiteral("信息"), mv::MB_OK, mv::MB_ICONINFORMATION, owner);
    return false;
}

frmPrn::frmPrn(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("打印"));
    setObjectName(QStringLiteral("frmPrn"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);

    auto *frame = new QGroupBox(QStringLiteral("参数"), this);
    auto *grid = new QGridLayout(frame);
    txtFromPage = new QLineEdit(frame);
    txtToPage = new QLineEdit(frame);
    txtCopies = new QLineEdit(frame);
    for (QLineEdit *e : {txtFromPage, txtToPage, txtCopies})
        e->setFixedWidth(48);
    udFromPage = new UpDown(txtFromPage, frame);
    udToPage = new UpDown(txtToPage, frame);
    udCopies = new UpDown(txtCopies, frame);
    udCopies->setMin(1);
    udCopies->setMax(100);
    cmbProject = new QComboBox(frame);
    cmbProject->setEditable(false);

    auto *range = new QHBoxLayout;
    range->addWidget(txtFromPage);
    range->addWidget(udFromPage);
    range->addWidget(new QLabel(QStringLiteral("页到"), frame));
    range->addWidget(txtToPage);
    range->addWidget(udToPage);
    range->addWidget(new QLabel(QStringLiteral("页"), frame));
    range->addStretch(1);
    grid->addWidget(new QLabel(QStringLiteral("打印范围：从"), frame), 0, 0);
    grid->addLayout(range, 0, 1);
    auto *copyRow = new QHBoxLayout;
    copyRow->addWidget(txtCopies);
    copyRow->addWidget(udCopies);
    copyRow->addStretch(1);
    grid->addWidget(new QLabel(QStringLiteral("份    数："), frame), 1, 0);
    grid->addLayout(copyRow, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("方    案："), frame), 2, 0);
    grid->addWidget(cmbProject, 2, 1);

    chkNoLine = new QCheckBox(QStringLiteral("套打"), this);
    cmdOK = new QPushButton(QStringLiteral("确定"), this);
    cmdCancel = new QPushButton(QStringLiteral("取消"), this);
    cmdOK->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(chkNoLine);
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdOK, &QPushButton::clicked, this, [this] {
        try {
            cmdOK_Click();
        } catch (const EngineError &e) {
            mv::messageBox(QString::number(e.number()) + QStringLiteral("\r\n") + e.description(),
                           QStringLiteral("错误"), mv::MB_OK, mv::MB_ICONERROR, this);
        }
    });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmbProject, &QComboBox::activated, this, [this] { cmbProject_Click(); });
}

void frmPrn::Form_Load()
{
    udFromPage->setMin(1);
    udFromPage->setMax(TotalPages);
    udToPage->setMin(1);
    udToPage->setMax(TotalPages);
    txtFromPage->setText(QStringLiteral("1"));
    txtToPage->setText(QString::number(TotalPages));
    txtCopies->setText(QStringLiteral("1"));
    chkNoLine->setChecked(false);
    Ok = false;
    m_listReady = false;
    try {
        LoadSchemeList(cmbProject, *m_print);
    } catch (const std::exception &) {
        // Without the scheme table the dialog still prints the caller's settings.
        cmbProject->clear();
        cmbProject->addItem(kOwnSettingsName);
    }
    m_listReady = true;
}

double frmPrn::printerPageWidth() const
{
    return Printer::instance().Width() / kTwipsPerMm - (m_print->FormRight() + m_print->FormLeft());
}

void frmPrn::cmbProject_Click()
{
    if (!m_listReady)
        return;
    try {
        const qint16 id = GetSchemeIdByName(*m_print, cmbProject->currentText());
        if (m_print->LoadScheme(id)) {
            m_print->SetColPageCount(m_print->CountColPages(m_print->GetColAttrs()));
            m_print->FitColumnsToWidth(printerPageWidth());
            RecountPages();
            return;
        }
        mv::messageBox(QStringLiteral("该方案不存在或列数同当前打印内容列数不相同!"), QStringLiteral("错误"),
                       mv::MB_OK, mv::MB_ICONWARNING, this);
        const int own = cmbProject->findText(kOwnSettingsName);
        if (own >= 0) {
            cmbProject->setCurrentIndex(own);
            cmbProject_Click();
        }
    } catch (const EngineError &e) {
        mv::messageBox(QString::number(e.number()) + QStringLiteral("\r\n") + e.description(),
                       QStringLiteral("错误"), mv::MB_OK, mv::MB_ICONERROR, this);
    }
}

void frmPrn::RecountPages()
{
    m_print->SetColPageCount(m_print->CountColPages(m_print->GetColAttrs()));
    m_print->BuildRowList();
    const int total = int(m_print->CountRowPages()) * int(m_print->GetColPageCount());
    if (total > 32767)
        raiseOverflow();
    TotalPages = qint16(total);
    udFromPage->setMax(TotalPages);
    udToPage->setMax(TotalPages);
    txtFromPage->setText(QStringLiteral("1"));
    txtToPage->setText(QString::number(TotalPages));
    m_print->FitColumnsToWidth(printerPageWidth());
}

void frmPrn::cmdOK_Click()
{
    if (!CheckPrintEntries(this, txtFromPage, txtToPage, txtCopies, TotalPages, FromPage, ToPage, Copies))
        return;
    Pkg = chkNoLine->isChecked();
    Ok = true;

    Printer &printer = Printer::instance();
    if (!IsPaperSupported(m_print->PaperSize(), m_print->PaperWidth(), m_print->PaperHeight())) {
        const int answer = mv::messageBox(QStringLiteral("纸张设置超出当前打印机所支持的范围，是否改为缺省值？"),
                                          QStringLiteral("问题"), mv::MB_YESNO, mv::MB_ICONQUESTION, this);
        if (answer != mv::IDYES) {
            reject();
            return;
        }
        m_print->setPaperSize(printer.PaperSize());
        if (printer.Orientation() == 1) {
            m_print->setPaperWidth(printer.Width() / kTwipsPerMm);
            m_print->setPaperHeight(printer.Height() / kTwipsPerMm);
        } else {
            m_print->setPaperWidth(printer.Height() / kTwipsPerMm);
            m_print->setPaperHeight(printer.Width() / kTwipsPerMm);
        }
        m_print->setOrientation(printer.Orientation());
    }
    SetPrinterPage(printer.DeviceName(), m_print->PaperSize(), m_print->PaperWidth(), m_print->PaperHeight(),
                   m_print->Orientation());
    m_print->FitColumnsToWidth(PaperWidthByOrientation(m_print->PaperWidth(), m_print->PaperHeight(),
                                                       m_print->Orientation())
                               - (m_print->FormRight() + m_print->FormLeft()));
    frmPrnWait wait(this);
    mv::execDialog(&wait);
    accept();
}

} // namespace lantra
