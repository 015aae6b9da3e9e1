/*
 * Lets the user pick pages, copies and a scheme, then prepares the printer and runs the wait
 * window. The caller's m_print and TotalPages must be set before Form_Load, which takes the page
 * limits from them and fills the scheme list. Choosing a scheme changes m_print itself and
 * recounts the pages, so the range fields start over. OK settles the paper first, then fits the
 * columns to it, and only then opens frmPrnWait.
 */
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
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lantra {

frmPrn::frmPrn(QWidget *parent) : PrintRangeDialog(parent, QStringLiteral("frmPrn"))
{
    udFromPage = new UpDown(txtFromPage, m_frame);
    udToPage = new UpDown(txtToPage, m_frame);
    udCopies = new UpDown(txtCopies, m_frame);
    udCopies->setMin(1);
    udCopies->setMax(100);
    cmbProject = new QComboBox(m_frame);
    cmbProject->setEditable(false);
    placeRangeRows(udFromPage, udToPage, udCopies);
    m_grid->addWidget(new QLabel(QStringLiteral("方    案："), m_frame), 2, 0);
    m_grid->addWidget(cmbProject, 2, 1);

    makeButtons();
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(chkNoLine);
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_frame);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // An exception must not escape from a slot into Qt's event loop. After the message the dialog
    // is still open, because accept() was not reached.
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        try {
            cmdOK_Click();
        } catch (const EngineError &e) {
            mv::messageBox(QString::number(e.number()) + QStringLiteral("\r\n") + e.description(), QStringLiteral("错误"), mv::MB_OK,
                           mv::MB_ICONERROR, this);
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
    showWholeRange();
    chkNoLine->setChecked(false);
    Ok = false;
    // While this is false cmbProject_Click returns at once, so filling the list can't load a
    // scheme into m_print.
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

// Width in millimetres left between the margins on the printer's current page: 210 mm with margins
// of 10 and 15 gives 185.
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
        mv::messageBox(QStringLiteral("该方案不存在或列数同当前打印内容列数不相同!"), QStringLiteral("错误"), mv::MB_OK, mv::MB_ICONWARNING,
                       this);
        const int own = cmbProject->findText(kOwnSettingsName);
        if (own >= 0) {
            cmbProject->setCurrentIndex(own);
            // setCurrentIndex does not emit activated, so the handler has to be called directly to
            // load the caller's own settings.
            cmbProject_Click();
        }
    } catch (const EngineError &e) {
        mv::messageBox(QString::number(e.number()) + QStringLiteral("\r\n") + e.description(), QStringLiteral("错误"), mv::MB_OK,
                       mv::MB_ICONERROR, this);
    }
}

// The total is row pages times column pages, 4 by 2 making 8, so both counts must be renewed after
// a scheme change. The row list is rebuilt before its pages are counted.
void frmPrn::RecountPages()
{
    m_print->SetColPageCount(m_print->CountColPages(m_print->GetColAttrs()));
    m_print->BuildRowList();
    const int total = int(m_print->CountRowPages()) * int(m_print->GetColPageCount());
    // Checked before the cast to qint16: 200 by 200 pages make 40000, which would wrap to -25536.
    if (total > 32767)
        raiseOverflow();
    TotalPages = qint16(total);
    udFromPage->setMax(TotalPages);
    udToPage->setMax(TotalPages);
    // A range typed for the previous scheme may exceed the new count, so it is replaced by the
    // whole range.
    txtFromPage->setText(QStringLiteral("1"));
    txtToPage->setText(QString::number(TotalPages));
    m_print->FitColumnsToWidth(printerPageWidth());
}

void frmPrn::cmdOK_Click()
{
    if (!takeEntries())
        return;

    Printer &printer = Printer::instance();
    if (!IsPaperSupported(m_print->PaperSize(), m_print->PaperWidth(), m_print->PaperHeight())) {
        const int answer = mv::messageBox(QStringLiteral("纸张设置超出当前打印机所支持的范围，是否改为缺省值？"), QStringLiteral("问题"),
                                          mv::MB_YESNO, mv::MB_ICONQUESTION, this);
        if (answer != mv::IDYES) {
            reject();
            return;
        }
        m_print->setPaperSize(printer.PaperSize());
        // The paper size is kept as for orientation 1, while the printer's width and height are
        // those of the turned page. A turned page of 297 by 210 mm is therefore stored as 210 by
        // 297.
        if (printer.Orientation() == 1) {
            m_print->setPaperWidth(printer.Width() / kTwipsPerMm);
            m_print->setPaperHeight(printer.Height() / kTwipsPerMm);
        } else {
            m_print->setPaperWidth(printer.Height() / kTwipsPerMm);
            m_print->setPaperHeight(printer.Width() / kTwipsPerMm);
        }
        m_print->setOrientation(printer.Orientation());
    }
    SetPrinterPage(printer.DeviceName(), m_print->PaperSize(), m_print->PaperWidth(), m_print->PaperHeight(), m_print->Orientation());
    // Fitted again because the earlier fit used the printer's page as it was then, not the paper
    // now set in m_print.
    m_print->FitColumnsToWidth(PaperWidthByOrientation(m_print->PaperWidth(), m_print->PaperHeight(), m_print->Orientation())
                               - (m_print->FormRight() + m_print->FormLeft()));
    // Modal, so this dialog stays open until the wait window closes, and then ends as accepted
    // whatever the result was.
    frmPrnWait wait(this);
    mv::execDialog(&wait);
    accept();
}

} // namespace lantra
