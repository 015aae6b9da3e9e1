/*
 * Asks where and in how many copies a bill is to be printed, and shows its pages on screen. The
 * print window only collects choices: it fills the printer list, checks the PDF path on "确定", and
 * leaves the caller to read the result through its getters. The preview keeps its own copy of the
 * job, and page and zoom changes end in refresh(), which renders the current page again. Both
 * constructors set their starting choices before connecting the signals, then bring the window up
 * to date with one explicit call.
 */
#include "SorrelDialogs.h"

#include "MsgBox.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace sorrel {

// ---------------------------------------------------------------------------------------
// Print window

QString SorrelPrintDialog::pdfChoice()
{
    return QStringLiteral("PDF 文件");
}

QString SorrelPrintDialog::defaultPdfPath(const QString &title, const QString &billNo)
{
    // The variable is taken exactly as it stands, so neither the documents folder nor
    // safeFileName() plays a part when it is set.
    const QString fromEnv = QString::fromLocal8Bit(qgetenv("MORVANE_SORREL_PDF"));
    if (!fromEnv.isEmpty())
        return fromEnv;
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty())
        dir = QDir::homePath();
    // An empty title falls back to "票据", and a blank bill number adds nothing. Title "A/B" with
    // number " 12 " gives "A/B_12", which safeFileName() turns into "A_B_12" before the extension
    // is added.
    QString name = title.isEmpty() ? QStringLiteral("票据") : title;
    if (!billNo.trimmed().isEmpty())
        name += QLatin1Char('_') + billNo.trimmed();
    // Whatever a bill number holds, the file stays in the folder.
    return dir + QLatin1Char('/') + safeFileName(name) + QStringLiteral(".pdf");
}

// Works on its own by-value copy and swaps characters one for one, so the length stays the same:
// "a:b*c" becomes "a_b_c". Control characters below 32 are replaced too. It must be given a bare
// name, because slashes in a whole path would be replaced as well.
QString SorrelPrintDialog::safeFileName(QString name)
{
    static const QString unsafe = QStringLiteral("/\\:*?\"<>|");
    for (QChar &c : name)
        if (unsafe.contains(c) || c.unicode() < 32)
            c = QLatin1Char('_');
    return name;
}

SorrelPrintDialog::SorrelPrintDialog(const QString &title, int pages, const QString &pdfPath, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("票据打印"));
    setObjectName(QStringLiteral("SorrelPrintDialog"));

    auto *info = new QLabel(QStringLiteral("%1，共 %2 页").arg(title.isEmpty() ? QStringLiteral("票据") : title).arg(pages), this);
    m_printer = new QComboBox(this);
    m_printer->setObjectName(QStringLiteral("printer"));
    const QStringList printers = QPrinterInfo::availablePrinterNames();
    m_printer->addItems(printers);
    // The PDF choice has to stay the last entry, because toPdf() recognises it by position and not
    // by text.
    m_printer->addItem(pdfChoice());
    const bool pdfWanted = !qgetenv("MORVANE_SORREL_PDF").isEmpty();
    const QString def = QPrinterInfo::defaultPrinterName();
    // PDF is preselected when the environment variable is set or no printer is installed.
    // Otherwise the system's default printer is chosen if it is in the list, and failing that the
    // box keeps its first entry.
    if (pdfWanted || printers.isEmpty())
        m_printer->setCurrentIndex(m_printer->count() - 1);
    else if (!def.isEmpty() && printers.contains(def))
        m_printer->setCurrentText(def);

    m_pdf = new QLineEdit(pdfPath, this);
    m_pdf->setObjectName(QStringLiteral("pdfPath"));
    m_pdf->setMinimumWidth(320);
    m_browse = new QPushButton(QStringLiteral("浏览…"), this);
    auto *pdfRow = new QHBoxLayout;
    pdfRow->addWidget(m_pdf, 1);
    pdfRow->addWidget(m_browse);

    m_copies = new QSpinBox(this);
    m_copies->setObjectName(QStringLiteral("copies"));
    m_copies->setRange(1, 99);
    m_copies->setValue(1);

    auto *form = new QFormLayout;
    form->addRow(info);
    form->addRow(QStringLiteral("打印机："), m_printer);
    form->addRow(QStringLiteral("PDF 文件："), pdfRow);
    form->addRow(QStringLiteral("份数："), m_copies);

    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto *top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, &SorrelPrintDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &SorrelPrintDialog::reject);
    connect(m_browse, &QPushButton::clicked, this, &SorrelPrintDialog::browse);
    connect(m_printer, &QComboBox::currentIndexChanged, this, &SorrelPrintDialog::updateState);
    // The selection above was made before the signal was connected, so the PDF fields need this
    // call to get their first enabled state.
    updateState();
}

bool SorrelPrintDialog::toPdf() const
{
    return m_printer->currentIndex() == m_printer->count() - 1;
}

QString SorrelPrintDialog::printerName() const
{
    return toPdf() ? QString() : m_printer->currentText();
}

QString SorrelPrintDialog::pdfPath() const
{
    return m_pdf->text().trimmed();
}

int SorrelPrintDialog::copies() const
{
    return m_copies->value();
}

void SorrelPrintDialog::setPdfPath(const QString &path)
{
    m_pdf->setText(path);
}

// The spin box holds the value within its range of 1 to 99, so 0 becomes 1 and 500 becomes 99.
void SorrelPrintDialog::setCopies(int copies)
{
    m_copies->setValue(copies);
}

// Needs the exact text of an entry. pdfChoice() works here too, as it is an entry like the
// printers. An unknown name returns false and leaves the selection as it was.
bool SorrelPrintDialog::choosePrinter(const QString &name)
{
    const int at = m_printer->findText(name);
    if (at < 0)
        return false;
    m_printer->setCurrentIndex(at);
    return true;
}

void SorrelPrintDialog::updateState()
{
    m_pdf->setEnabled(toPdf());
    m_browse->setEnabled(toPdf());
}

void SorrelPrintDialog::browse()
{
    // An empty answer means the user cancelled, and the path already typed is kept.
    const QString path = mv::askSaveFileName(this, QStringLiteral("保存为 PDF 文件"), pdfPath(), QStringLiteral("PDF 文件 (*.pdf)"));
    if (!path.isEmpty())
        m_pdf->setText(path);
}

// Closes the window only when the choice can be used. Each early return skips QDialog::accept(),
// so the window stays open with the focus on the path. A printer choice needs no check.
void SorrelPrintDialog::accept()
{
    if (toPdf()) {
        const QString path = pdfPath();
        if (path.isEmpty()) {
            mv::showInfo(QStringLiteral("请输入PDF文件名。"), QStringLiteral("提示"), this);
            m_pdf->setFocus();
            return;
        }
        const QFileInfo fi(path);
        // mkpath() also succeeds when the folder already exists. A relative path is resolved
        // against the current working directory. Only the folder is made here, not the file.
        if (!QDir().mkpath(fi.absolutePath())) {
            mv::showInfo(QStringLiteral("无法创建文件夹“%1”。").arg(fi.absolutePath()), QStringLiteral("提示"), this);
            m_pdf->setFocus();
            return;
        }
    }
    QDialog::accept();
}

// ---------------------------------------------------------------------------------------
// Preview window

SorrelPreviewDialog::SorrelPreviewDialog(const BillJob &job, QWidget *parent) : QDialog(parent), m_job(job)
{
    setWindowTitle(QStringLiteral("票据预览 - %1").arg(job.title));
    setObjectName(QStringLiteral("SorrelPreviewDialog"));

    m_first = new QPushButton(QStringLiteral("首页"), this);
    m_prior = new QPushButton(QStringLiteral("上一页"), this);
    m_next = new QPushButton(QStringLiteral("下一页"), this);
    m_last = new QPushButton(QStringLiteral("末页"), this);
    m_pageLabel = new QLabel(this);
    m_zoomBox = new QComboBox(this);
    for (int z : {50, 75, 100, 125, 150, 200})
        m_zoomBox->addItem(QStringLiteral("%1%").arg(z), z / 100.0);
    // Index 2 is 100%, which matches the initial m_zoom of 1.0. The signal is not connected yet,
    // so nothing is drawn before the window is complete.
    m_zoomBox->setCurrentIndex(2);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);

    auto *bar = new QHBoxLayout;
    for (QWidget *w :
         {static_cast<QWidget *>(m_first), static_cast<QWidget *>(m_prior), static_cast<QWidget *>(m_next), static_cast<QWidget *>(m_last)})
        bar->addWidget(w);
    bar->addWidget(m_pageLabel);
    bar->addStretch(1);
    bar->addWidget(new QLabel(QStringLiteral("显示比例："), this));
    bar->addWidget(m_zoomBox);
    bar->addWidget(close);

    // Created without a parent because setWidget() below hands the label to the scroll area, which
    // then owns it.
    m_picture = new QLabel;
    m_picture->setAlignment(Qt::AlignCenter);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_picture);
    m_scroll->setWidgetResizable(true);
    m_scroll->setBackgroundRole(QPalette::Dark);

    auto *top = new QVBoxLayout(this);
    top->addLayout(bar);
    top->addWidget(m_scroll, 1);
    resize(1000, 700);

    connect(m_first, &QPushButton::clicked, this, [this] { showPage(0); });
    connect(m_prior, &QPushButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { showPage(m_page + 1); });
    connect(m_last, &QPushButton::clicked, this, [this] { showPage(pageCount() - 1); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_zoomBox, &QComboBox::currentIndexChanged, this, [this](int) { setZoom(m_zoomBox->currentData().toDouble()); });
    refresh();
}

int SorrelPreviewDialog::pageCount() const
{
    return m_job.pageCount();
}

void SorrelPreviewDialog::showPage(int page)
{
    // Clamping lets the buttons and keys ask for m_page - 1 or m_page + 1 without checking: on the
    // last of 3 pages, 3 becomes 2. It relies on pageCount() being at least 1.
    m_page = std::clamp(page, 0, pageCount() - 1);
    refresh();
}

void SorrelPreviewDialog::setZoom(double zoom)
{
    m_zoom = std::clamp(zoom, 0.25, 4.0);
    refresh();
}

QImage SorrelPreviewDialog::pageImage(int page) const
{
    // Pixels per millimetre on this screen. At 96 dpi and zoom 1.0 this is 96 / 25.4 = 3.78, so a
    // page 210 mm wide comes out about 794 pixels wide.
    const double dpmm = logicalDpiX() / 25.4 * m_zoom;
    return renderPageImage(m_job, page, dpmm);
}

void SorrelPreviewDialog::refresh()
{
    m_picture->setPixmap(QPixmap::fromImage(pageImage(m_page)));
    // m_page counts from 0, while the label counts from 1.
    m_pageLabel->setText(QStringLiteral("第 %1 页，共 %2 页").arg(m_page + 1).arg(pageCount()));
    m_first->setEnabled(m_page > 0);
    m_prior->setEnabled(m_page > 0);
    m_next->setEnabled(m_page + 1 < pageCount());
    m_last->setEnabled(m_page + 1 < pageCount());
}

void SorrelPreviewDialog::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_PageDown: showPage(m_page + 1); return;
    case Qt::Key_PageUp: showPage(m_page - 1); return;
    case Qt::Key_Home: showPage(0); return;
    case Qt::Key_End: showPage(pageCount() - 1); return;
    // Other keys must reach QDialog, which closes the window on Esc.
    default: QDialog::keyPressEvent(event);
    }
}

} // namespace sorrel
