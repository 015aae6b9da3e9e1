/*
 * Shows a print job page by page in a modal window and starts its printing. The engine behind
 * m_print draws the current page into two pictures, one fitted to the window and one at full size,
 * and a click or the zoom key swaps them. m_print must be set before Form_Load, which sizes the
 * window, counts the pages, fills the scheme list and draws page 1. Choosing a scheme changes the
 * engine's settings and ends in RefreshPage, which counts and draws again from cltCol, the
 * preview's own column copy. While m_printing is set, the other commands are blocked and closing
 * is put off until endPrinting.
 */
#include "frmPreview.h"

#include "Database.h"
#include "MsgBox.h"
#include "PagePicture.h"
#include "PreviewSchemeCommands.h"
#include "Printer.h"
#include "clsPrint.h"
#include "frmPrint.h"
#include "mdlExportCommands.h"
#include "mdlMain.h"
#include "mdlPrinter.h"
#include "mdlSchemeList.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDebug>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace lantra {

namespace {

constexpr double kTpp = DrawTarget::kScreenTwipsPerPixel;

// Rounds to the nearest pixel, with halves away from zero, so positions left of or above the area
// round like those inside it.
int toPixels(double twips)
{
    return int(std::lround(twips / kTpp));
}

} // namespace

// A QPointer becomes null by itself when the dialog is destroyed, so current() does not return a
// dead window.
QPointer<frmPreview> frmPreview::s_current;

frmPreview *frmPreview::current()
{
    return s_current.data();
}

// Builds the controls and their connections without touching the engine, so the dialog can be
// created before m_print is set. The newest preview becomes the current one.
frmPreview::frmPreview(QWidget *parent) : QDialog(parent)
{
    s_current = this;
    setWindowTitle(QStringLiteral("打印预览"));
    setObjectName(QStringLiteral("frmPreview"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    tlbPreview = new QToolBar(this);
    tlbPreview->setObjectName(QStringLiteral("tlbPreview"));
    tlbPreview->setToolButtonStyle(Qt::ToolButtonTextOnly);
    cmbProject = new QComboBox(tlbPreview);
    cmbProject->setObjectName(QStringLiteral("cmbProject"));
    cmbProject->setEditable(false);
    cmbProject->setMinimumWidth(160);
    tlbPreview->addWidget(cmbProject);
    addKey(QStringLiteral("keySave"), QStringLiteral("存盘"), QStringLiteral("将当前参数存为方案"));
    addKey(QStringLiteral("keyDelete"), QStringLiteral("删除"), QStringLiteral("删除当前方案"));
    tlbPreview->addSeparator();
    addKey(QStringLiteral("keyPrint"), QStringLiteral("打印"), QStringLiteral("打印"));
    addKey(QStringLiteral("keyStop"), QStringLiteral("停止"), QStringLiteral("停止打印"));
    addKey(QStringLiteral("keyPSet"), QStringLiteral("设置"), QString());
    addKey(QStringLiteral("keyZoom"), QStringLiteral("缩放"), QString());
    addKey(QStringLiteral("keyPara"), QStringLiteral("参数"), QStringLiteral("设计打印参数"));
    tlbPreview->addSeparator();
    addKey(QStringLiteral("keyFirst"), QStringLiteral("首页"), QString());
    addKey(QStringLiteral("keyPrevious"), QStringLiteral("上页"), QString());
    addKey(QStringLiteral("keyNext"), QStringLiteral("下页"), QString());
    addKey(QStringLiteral("keyLast"), QStringLiteral("末页"), QString());
    tlbPreview->addSeparator();

    mnuOther = new QMenu(this);
    // Menu entries carry key names and use the same dispatcher as the toolbar, so a menu command
    // with a branch there needs no handler of its own.
    auto addMenuKey = [this](const QString &name, const QString &caption) {
        QAction *a = mnuOther->addAction(caption);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, [this, name] { tlbPreview_ButtonClick(name); });
        return a;
    };
    addMenuKey(QStringLiteral("keyPrjExport"), QStringLiteral("方案导出"));
    addMenuKey(QStringLiteral("keyPrjImport"), QStringLiteral("方案导入"));
    mnuOther->addSeparator();
    addMenuKey(QStringLiteral("keyExcel"), QStringLiteral("转换为Microsoft Excel格式"));
    addMenuKey(QStringLiteral("keyHtml"), QStringLiteral("转换为HTML格式"));
    addMenuKey(QStringLiteral("keyRask"), QStringLiteral("转换为Quarn RASK格式"));
    keyOtherButton = new QToolButton(tlbPreview);
    keyOtherButton->setObjectName(QStringLiteral("keyOther"));
    keyOtherButton->setText(QStringLiteral("其他"));
    keyOtherButton->setMenu(mnuOther);
    keyOtherButton->setPopupMode(QToolButton::InstantPopup);
    tlbPreview->addWidget(keyOtherButton);
    addKey(QStringLiteral("keyExit"), QStringLiteral("退出"), QString());
    layout->addWidget(tlbPreview);

    // Called once the menu entries exist and have their names. keyExcel, keyHtml and keyRask have
    // no branch in tlbPreview_ButtonClick.
    ConnectExportMenu(this);
    // "设置" has no command of its own.
    key(QStringLiteral("keyPSet"))->setVisible(false);
    key(QStringLiteral("keyStop"))->setVisible(false);

    picBkg = new QWidget(this);
    picBkg->setObjectName(QStringLiteral("picBkg"));
    picBkg->setAutoFillBackground(true);
    QPalette pal = picBkg->palette();
    pal.setColor(QPalette::Window, QColor(0xBF, 0xCD, 0xDB)); // inactive caption colour
    picBkg->setPalette(pal);
    layout->addWidget(picBkg, 1);

    // Both pictures lie in picBkg, and later one of them is shown at a time. isFullSize reads the
    // state from picBigPage alone.
    picPage = new PagePicture(picBkg);
    picPage->setObjectName(QStringLiteral("picPage"));
    picPage->hide();
    picBigPage = new PagePicture(picBkg);
    picBigPage->setObjectName(QStringLiteral("picBigPage"));
    hsPage = new QScrollBar(Qt::Horizontal, picBkg);
    hsPage->setObjectName(QStringLiteral("hsPage"));
    vsPage = new QScrollBar(Qt::Vertical, picBkg);
    vsPage->setObjectName(QStringLiteral("vsPage"));

    stbPreview = new QStatusBar(this);
    stbPreview->setObjectName(QStringLiteral("stbPreview"));
    stbPreview->setSizeGripEnabled(false);
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(stbPreview);
        m_panels[i]->setFrameShape(QFrame::Panel);
        m_panels[i]->setFrameShadow(QFrame::Sunken);
        stbPreview->addWidget(m_panels[i], 1);
    }
    // The bar is a child of the third panel outside any layout, so Form_Load gives it its place by
    // hand.
    prgPreview = new QProgressBar(m_panels[2]);
    prgPreview->setObjectName(QStringLiteral("prgPreview"));
    prgPreview->setTextVisible(false);
    layout->addWidget(stbPreview);

    connect(cmbProject, &QComboBox::activated, this, [this] { cmbProject_Click(); });
    connect(picPage, &PagePicture::pressed, this, [this](double x, double y) { picPage_MouseDown(x, y); });
    connect(picPage, &PagePicture::clicked, this, [this] { picPage_Click(); });
    connect(picBigPage, &PagePicture::clicked, this, [this] { picBigPage_Click(); });
    connect(hsPage, &QScrollBar::valueChanged, this, [this] { scrollChanged(true); });
    connect(vsPage, &QScrollBar::valueChanged, this, [this] { scrollChanged(false); });
}

// A newer preview may have taken over s_current, and then it must not be cleared.
frmPreview::~frmPreview()
{
    if (s_current == this)
        s_current = nullptr;
}

void frmPreview::addKey(const QString &name, const QString &caption, const QString &tip)
{
    QAction *a = tlbPreview->addAction(caption);
    a->setObjectName(name);
    if (!tip.isEmpty())
        a->setToolTip(tip);
    connect(a, &QAction::triggered, this, [this, name] { tlbPreview_ButtonClick(name); });
}

// Finds an action by object name among all children of the window, menu entries included, so the
// names must be unique. An unknown name gives null, and callers use the result without a test.
QAction *frmPreview::key(const QString &name) const
{
    return findChild<QAction *>(name);
}

// Panels count from 1 to 3 for callers and from 0 in the array; other numbers are ignored.
void frmPreview::setPanelText(int panel, const QString &text)
{
    if (panel >= 1 && panel <= 3)
        m_panels[panel - 1]->setText(text);
}

QString frmPreview::panelText(int panel) const
{
    return panel >= 1 && panel <= 3 ? m_panels[panel - 1]->text() : QString();
}

// Tests the picture's own hidden flag, so the answer also holds before the window is on screen.
bool frmPreview::isFullSize() const
{
    return !picBigPage->isHidden();
}

// The page area in twips, the unit in which the pictures report their sizes.
int frmPreview::innerWidth() const
{
    return int(picBkg->width() * kTpp);
}

int frmPreview::innerHeight() const
{
    return int(picBkg->height() * kTpp);
}

// The width left for columns, in millimetres: the paper's width as it lies, less both side
// margins. A sheet 210 wide with margins of 20 and 10 leaves 180.
double frmPreview::printableWidth() const
{
    return PaperWidthByOrientation(m_print->PaperWidth(), m_print->PaperHeight(), m_print->Orientation())
           - (m_print->FormRight() + m_print->FormLeft());
}

// Must run after a change of paper or orientation and before ShowFitted, which takes the page's
// proportions from picBigPage.
void frmPreview::SizeBigPage()
{
    const qint16 o = m_print->Orientation();
    const double w = PaperWidthByOrientation(m_print->PaperWidth(), m_print->PaperHeight(), o) * kTwipsPerMm;
    const double h = PaperHeightByOrientation(m_print->PaperWidth(), m_print->PaperHeight(), o) * kTwipsPerMm;
    picBigPage->setSizeTwips(w, h);
}

void frmPreview::reportLoadError(const QString &description)
{
    mv::messageBox(QStringLiteral("打印机错误！\r\n") + description, QStringLiteral("错误"), mv::MB_OK, mv::MB_ICONWARNING, this);
}

void frmPreview::reportSchemesMissing(const std::exception &e)
{
    // Nothing here is the printer's fault: the user is told what is missing and that the
    // pages show under the current settings; the database's own words go to the log.
    const auto *db = dynamic_cast<const mv::DbError *>(&e);
    const auto *engine = dynamic_cast<const EngineError *>(&e);
    qWarning().noquote() << "print schemes not read:"
                         << (db       ? db->logText()
                             : engine ? engine->description()
                                      : QString::fromLocal8Bit(e.what()));
    // The reasons are tried from the most basic on: no open connection, then the database's own
    // message for the user, then a general sentence that points to the log.
    const mv::Connection *conn = Library().conn;
    QString missing;
    if (!conn || !conn->isOpen())
        missing = QStringLiteral("没有连接数据库");
    else if (db && !db->userMessage().isEmpty())
        missing = db->userMessage();
    else
        missing = QStringLiteral("数据库中的打印方案表不能读取（详细原因已记入日志）");
    mv::messageBox(QStringLiteral("打印方案不能使用：%1\n预览按当前设置显示，不能选用或保存打印方案。").arg(missing),
                   QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
}

// Prepares the window for the job in m_print. An error from the engine or the database is reported
// and the window still opens; a failure of the scheme list alone is caught further in, so the
// pages are drawn all the same.
void frmPreview::Form_Load()
{
    // The window takes the screen, less 400 twips of height.
    QRect screen(0, 0, 1024, 768);
    if (QScreen *s = QGuiApplication::primaryScreen())
        screen = s->geometry();
    setFixedSize(screen.width(), screen.height() - toPixels(400));
    move(0, 0);
    // The window is not shown yet, so the layout has to be forced; otherwise picBkg would not have
    // its final size when the scroll bars are placed below.
    if (QLayout *l = layout())
        l->activate();

    // Scroll bars along the right and bottom edges of the page area.
    const int vsW = vsPage->sizeHint().width();
    const int hsH = hsPage->sizeHint().height();
    vsPage->setGeometry(picBkg->width() - vsW, 0, vsW, picBkg->height() - hsH);
    hsPage->setGeometry(0, picBkg->height() - hsH, picBkg->width() - vsW, hsH);

    m_pressX = 0;
    m_pressY = 0;
    // One scroll step stands for 10 twips, so an arrow moves the page by 500 twips and a click in
    // the groove by 5000.
    for (QScrollBar *bar : {hsPage, vsPage}) {
        bar->setMinimum(0);
        bar->setPageStep(500);
        bar->setSingleStep(50);
    }
    m_firstZoom = true;
    // Keeps cmbProject_Click from loading a scheme while the list is being filled.
    m_listReady = false;
    m_currentPage = 1;

    try {
        SizeBigPage();
        // A wide table is split across and down: 2 column pages and 3 row pages make 6 pages.
        m_totalPages = int(m_print->GetColPageCount()) * int(m_print->CountRowPages());
        setPanelText(1, QStringLiteral("当前页为第1/%1页").arg(m_totalPages));
        try {
            LoadSchemeList(cmbProject, *m_print);
        } catch (const std::exception &e) {
            // Without the scheme list the pages still show, under the caller's settings.
            cmbProject->clear();
            cmbProject->addItem(kOwnSettingsName);
            reportSchemesMissing(e);
        }
        m_listReady = true;
        // ShowFitted comes before DrawPage because it sets m_fitZoom, the scale at which the small
        // picture is drawn.
        ShowFitted();
        DrawPage(1);
        QString zt, dwmc, server, login, password, database;
        qint16 year = 0;
        QVariant month;
        m_print->GetRaskPara(zt, year, month, dwmc, server, login, password, database);
        // Without a login for it, the conversion is not offered.
        if (login.isEmpty())
            key(QStringLiteral("keyRask"))->setVisible(false);
    } catch (const EngineError &e) {
        reportLoadError(e.description());
    } catch (const mv::DbError &e) {
        reportLoadError(e.message());
    }
    // Set again for the case where an error skipped the assignment above, so the list answers
    // after a failed load too.
    m_listReady = true;
    const int panelWidth = stbPreview->width() / 3;
    for (QLabel *panel : m_panels)
        panel->setMinimumWidth(qMax(0, panelWidth - 8));
    prgPreview->setGeometry(3, 3, qMax(10, panelWidth - 5 - 8), qMax(6, stbPreview->height() - 10));
}

// Scales the page to fit the area in both directions and centres it. A page without a size leaves
// the pictures as they are.
void frmPreview::ShowFitted()
{
    hsPage->hide();
    vsPage->hide();
    const double bigW = picBigPage->widthTwips();
    const double bigH = picBigPage->heightTwips();
    if (bigW <= 0 || bigH <= 0)
        return;
    // The smaller ratio wins, and 0.01 less leaves a narrow border. For an area of 12000 x 9000
    // twips and a page of 11906 x 16838, the ratios are 1.008 and 0.534, so the zoom is about
    // 0.524.
    m_fitZoom = qMin(innerWidth() / bigW, innerHeight() / bigH) - 0.01;
    // In a very small area the subtraction could give zero or less, which would leave no page to
    // draw.
    if (m_fitZoom <= 0)
        m_fitZoom = 0.01;
    picPage->setSizeTwips(bigW * m_fitZoom, bigH * m_fitZoom);
    picPage->move((picBkg->width() - picPage->width()) / 2, (picBkg->height() - picPage->height()) / 2);
    picBigPage->hide();
    picPage->show();
}

// Places the full-size page, decides for each direction whether a scroll bar is needed and swaps
// the pictures. It draws nothing, since DrawPage keeps both pictures filled.
void frmPreview::ShowFullSize()
{
    const double vsW = vsPage->width() * kTpp;
    const double hsH = hsPage->height() * kTpp;
    const double inW = innerWidth();
    const double inH = innerHeight();
    // The visible part excludes both bars, even if one ends up hidden, and 60 twips of border.
    m_visibleW = inW - vsW - 60;
    m_visibleH = inH - hsH - 60;
    const double bigW = picBigPage->widthTwips();
    const double bigH = picBigPage->heightTwips();
    double left, top;
    // The first zoom has no use for a pressed point and shows the page's top left corner, 30 twips
    // in.
    if (m_firstZoom) {
        left = 30;
        top = 30;
        m_firstZoom = false;
    } else {
        // The point pressed on the fitted page comes to the centre.
        const double pageW = picPage->widthTwips() > 0 ? picPage->widthTwips() : 1;
        const double pageH = picPage->heightTwips() > 0 ? picPage->heightTwips() : 1;
        // With an area 12000 wide, a fitted page of 6000 and a full page of 12000, a press at 4500
        // is three quarters across: 6000 - 0.75 * 12000 = -3000, which puts that point in the
        // middle.
        left = inW / 2 - m_pressX / pageW * bigW;
        top = inH / 2 - m_pressY / pageH * bigH;
    }

    // Sets up one direction from the page's start and length. The mode records which side sticks
    // out, and scrollChanged needs it to turn the bar's value back into a position. Whatever the
    // mode, the starting value must give back the starting position, or the page would jump at the
    // first scroll.
    auto setUp = [](QScrollBar *bar, double start, double length, double visible, bool &armed, int &mode, double &amount) {
        const double end = start + length;
        if (start < 0 || end > visible) {
            // setMaximum and setValue send valueChanged at once. Disarmed, scrollChanged ignores
            // it and does not move the page by half-set values.
            armed = false;
            bar->show();
            if (start < 0 && end < visible) {
                // Out on the left alone: the bar starts at its end. With start -3000 and 9000 as
                // the far edge in 11700 visible, maximum and value are both 300, and scrolling
                // back to 0 brings the left edge in.
                mode = 0;
                amount = -start;
                bar->setMaximum(int(std::nearbyint(amount / 10)));
                bar->setValue(int(std::nearbyint(-start / 10)));
            } else if (start < 0 && end > visible) {
                // Out on both sides: the range is what does not fit. A page of 20000 from -3000 in
                // 11700 visible gives a maximum of 830 and a value of 300.
                mode = 1;
                amount = length - visible;
                bar->setMaximum(int(std::nearbyint(amount / 10)));
                bar->setValue(int(std::nearbyint(-start / 10)));
            } else {
                // The bar starts at 0 with the page where it is. From 6000 with a length of 12000
                // in 11700 visible, the amount is 6300; at the maximum of 630 the page is at -300
                // and its far edge at 11700.
                mode = 2;
                amount = end - visible;
                bar->setMaximum(int(std::nearbyint(amount / 10)));
                bar->setValue(0);
            }
            armed = true;
        } else {
            bar->hide();
        }
    };
    setUp(hsPage, left, bigW, m_visibleW, m_hArmed, m_hMode, m_hAmount);
    setUp(vsPage, top, bigH, m_visibleH, m_vArmed, m_vMode, m_vAmount);

    const int vsPx = vsPage->width();
    const int hsPx = hsPage->height();
    // With both bars the corner between them stays free; a bar on its own takes the whole edge.
    if (!hsPage->isHidden() && !vsPage->isHidden()) {
        vsPage->setGeometry(picBkg->width() - vsPx, 0, vsPx, picBkg->height() - hsPx);
        hsPage->setGeometry(0, picBkg->height() - hsPx, picBkg->width() - vsPx, hsPx);
    } else if (!hsPage->isHidden()) {
        hsPage->setGeometry(0, picBkg->height() - hsPx, picBkg->width(), hsPx);
    } else {
        vsPage->setGeometry(picBkg->width() - vsPx, 0, vsPx, picBkg->height());
    }
    picBigPage->move(toPixels(left), toPixels(top));
    picBigPage->show();
    picPage->hide();
    // The bars and the page are siblings in picBkg, so the bars must be raised or the page could
    // cover them.
    hsPage->raise();
    vsPage->raise();
}

// Moves the full-size page in one direction and keeps its other coordinate.
void frmPreview::scrollChanged(bool horizontal)
{
    const double bigW = picBigPage->widthTwips();
    const double bigH = picBigPage->heightTwips();
    QPoint pos = picBigPage->pos();
    if (horizontal) {
        if (!m_hArmed)
            return;
        // In mode 2 the first three terms give back the starting position: 11700 + 6300 - 12000 =
        // 6000. In the other modes value 0 means the page's edge lies at the area's edge.
        const double left = m_hMode == 2 ? m_visibleW + m_hAmount - bigW - 10.0 * hsPage->value() : -10.0 * hsPage->value();
        pos.setX(toPixels(left));
    } else {
        if (!m_vArmed)
            return;
        const double top = m_vMode == 2 ? m_vAmount - bigH + m_visibleH - 10.0 * vsPage->value() : -10.0 * vsPage->value();
        pos.setY(toPixels(top));
    }
    picBigPage->move(pos);
}

// Draws the page into both pictures, at full scale and at m_fitZoom, so zooming needs no new
// drawing. m_fitZoom must be current, so ShowFitted runs first whenever the paper changes.
void frmPreview::DrawPage(int page)
{
    m_print->DrawPages(picBigPage->target(), qint16(page), qint16(page), qint16(m_totalPages), 1.0);
    m_print->DrawPages(picPage->target(), qint16(page), qint16(page), qint16(m_totalPages), m_fitZoom);
    picBigPage->update();
    picPage->update();
}

// A number outside 1 to m_totalPages is ignored without a message, and the navigation keys make
// use of that.
void frmPreview::GoToPage(int page)
{
    if (page < 1 || page > m_totalPages)
        return;
    m_currentPage = page;
    DrawPage(page);
    setPanelText(1, QStringLiteral("当前页为第%1/%2页").arg(m_currentPage).arg(m_totalPages));
}

// Keeps the point in the fitted page's own twips; ShowFullSize centres on it when the click
// follows.
void frmPreview::picPage_MouseDown(double x, double y)
{
    m_pressX = x;
    m_pressY = int(std::nearbyint(y));
}

void frmPreview::picPage_Click()
{
    if (!m_printing)
        ShowFullSize();
}

void frmPreview::picBigPage_Click()
{
    if (!m_printing)
        ShowFitted();
}

// Carries out a toolbar or menu command by the object name of its action. Errors of the engine are
// shown here with their number, so the branches need no handling of their own.
void frmPreview::tlbPreview_ButtonClick(const QString &name)
{
    // Nothing in the window changes yet: the print key comes back in endPrinting.
    if (name == QLatin1String("keyStop")) {
        m_print->SetCancelPrint(true);
        return;
    }
    // While the preview prints only the stop key acts.
    if (m_printing || !m_print)
        return;
    // 0 shows all pages, 1 the odd ones and 2 the even ones. With a filter the keys move by two,
    // which keeps the page on its side of the sheet.
    const int filter = Library().iPageFilter;
    const int cur = m_currentPage;
    const int total = m_totalPages;
    try {
        if (name == QLatin1String("keySave")) {
            keySave_Click(*this);
        } else if (name == QLatin1String("keyDelete")) {
            keyDelete_Click(*this);
        } else if (name == QLatin1String("keyPara")) {
            keyPara_Click(*this);
        } else if (name == QLatin1String("keyFirst")) {
            const int first = filter == 2 ? 2 : 1;
            if (cur != first && (filter != 2 || total >= 2))
                GoToPage(first);
        } else if (name == QLatin1String("keyPrevious")) {
            if (filter == 0) {
                if (cur != 1)
                    GoToPage(cur - 1);
            } else if (cur != (filter == 2 ? 2 : 1)) {
                // With the even filter and page 1 still showing after loading, this asks for page
                // -1, which GoToPage ignores.
                GoToPage(cur - 2);
            }
        } else if (name == QLatin1String("keyNext")) {
            if (filter == 0) {
                if (cur != total)
                    GoToPage(cur + 1);
            } else if (cur + 2 <= total) {
                GoToPage(cur + 2);
            }
        } else if (name == QLatin1String("keyLast")) {
            // Steps back to the last page the filter admits: of 6 pages the odd filter ends at 5,
            // of 7 the even one at 6. One page under the even filter gives 0, and GoToPage does
            // nothing.
            int last = total;
            if (filter == 1 && last % 2 == 0)
                --last;
            else if (filter == 2 && last % 2 != 0)
                --last;
            if (last != cur)
                GoToPage(last);
        } else if (name == QLatin1String("keyZoom")) {
            if (isFullSize())
                ShowFitted();
            else
                ShowFullSize();
        } else if (name == QLatin1String("keyPrint")) {
            keyPrint_Click();
        } else if (name == QLatin1String("keyExit")) {
            reject();
        } else if (name == QLatin1String("keyPrjExport")) {
            m_print->ExportSchemes();
        } else if (name == QLatin1String("keyPrjImport")) {
            m_print->ImportSchemes();
        }
    } catch (const EngineError &e) {
        mv::messageBox(QString::number(e.number()) + QStringLiteral("\r\n") + e.description(), QStringLiteral("错误"), mv::MB_OK,
                       mv::MB_ICONERROR, this);
    }
}

// Loads the chosen scheme into the engine and redraws. Nothing happens while the list is filling
// or a print is running.
void frmPreview::cmbProject_Click()
{
    if (!m_listReady || m_printing || !m_print)
        return;
    try {
        const qint16 id = GetSchemeIdByName(*m_print, cmbProject->currentText());
        if (m_print->LoadScheme(id)) {
            // The copy is taken before FitColumnsToWidth, so cltCol keeps the scheme's widths as
            // stored and RefreshPage can fit from them again.
            CopyColAttrs(cltCol, m_print->GetColAttrs());
            m_print->SetColPageCount(m_print->CountColPages(m_print->GetColAttrs()));
            m_print->FitColumnsToWidth(printableWidth());
            RefreshPage();
            return;
        }
        mv::messageBox(QStringLiteral("该方案不存在或列数同当前打印内容列数不相同!"), QStringLiteral("错误"), mv::MB_OK, mv::MB_ICONWARNING,
                       this);
        const int own = cmbProject->findText(kOwnSettingsName);
        if (own >= 0) {
            // setCurrentIndex does not send activated, so the handler is called directly to load
            // the caller's own settings.
            cmbProject->setCurrentIndex(own);
            cmbProject_Click();
        }
    } catch (const EngineError &e) {
        reportLoadError(e.description());
    } catch (const mv::DbError &e) {
        reportLoadError(e.message());
    }
}

// Starts the preview again at page 1 after a change of settings. The order matters: the paper size
// and the column pages come before the row list, the counts before the total, and the fit before
// drawing.
void frmPreview::RefreshPage()
{
    picBigPage->clear();
    picPage->clear();
    m_pressX = 0;
    m_pressY = 0;
    m_currentPage = 1;
    try {
        SizeBigPage();
        m_print->SetColPageCount(m_print->CountColPages(cltCol));
        m_print->BuildRowList();
        m_totalPages = int(m_print->GetColPageCount()) * int(m_print->CountRowPages());
        setPanelText(1, QStringLiteral("当前页为第1/%1页").arg(m_totalPages));
        // The fit always starts from the widths of the preview's own copy.
        CopyColAttrs(m_print->GetColAttrs(), cltCol);
        // Fitting changes the engine's columns, not cltCol. Fitting the already fitted widths
        // would add one change to the next at each refresh.
        m_print->FitColumnsToWidth(printableWidth());
        ShowFitted();
        DrawPage(1);
    } catch (const EngineError &e) {
        reportLoadError(e.description());
    }
}

// Asks for the range and the copies, settles the paper with the printer and starts the job. After
// the dialog is accepted, the paths shown here end in endPrinting, which restores the keys and the
// setting changed below.
void frmPreview::keyPrint_Click()
{
    frmPrint dialog(this);
    dialog.FromPage = 1;
    dialog.TotalPages = qint16(m_totalPages);
    dialog.Copies = 1;
    dialog.Pkg = m_print->Pkg();
    dialog.Form_Load();
    mv::execDialog(&dialog);
    if (!dialog.Ok)
        return;

    m_print->SetCancelPrint(false);
    key(QStringLiteral("keyPrint"))->setVisible(false);
    key(QStringLiteral("keyStop"))->setVisible(true);
    // From here on the page clicks, the scheme list and closing are blocked, since they would
    // change the engine under the running job.
    m_printing = true;
    // The "套打" box of the dialog holds for this print; the preview keeps its own setting.
    const bool ownPkg = m_print->Pkg();
    m_print->setPkg(dialog.Pkg);

    Printer &printer = Printer::instance();
    bool go = true;
    if (!IsPaperSupported(m_print->PaperSize(), m_print->PaperWidth(), m_print->PaperHeight())) {
        const int answer = mv::messageBox(QStringLiteral("纸张设置超出当前打印机所支持的范围，是否改为缺省值？"), QStringLiteral("问题"),
                                          mv::MB_YESNO, mv::MB_ICONQUESTION, this);
        if (answer != mv::IDYES) {
            go = false;
        } else {
            m_print->setPaperSize(printer.PaperSize());
            // The engine keeps the paper's size as for an upright sheet, while a printer set to
            // landscape reports it lying: 297 x 210 must be stored as 210 x 297.
            if (printer.Orientation() == 1) {
                m_print->setPaperWidth(printer.Width() / kTwipsPerMm);
                m_print->setPaperHeight(printer.Height() / kTwipsPerMm);
            } else {
                m_print->setPaperWidth(printer.Height() / kTwipsPerMm);
                m_print->setPaperHeight(printer.Width() / kTwipsPerMm);
            }
            m_print->setOrientation(printer.Orientation());
            m_printing = false;
            RefreshPage();
            m_printing = true;
        }
    }
    if (!go) {
        endPrinting(ownPkg);
        return;
    }
    // Comes after the paper question, so the printer gets the size finally agreed on.
    SetPrinterPage(printer.DeviceName(), m_print->PaperSize(), m_print->PaperWidth(), m_print->PaperHeight(), m_print->Orientation());
    // The pages follow from this window's own loop, where the stop key acts between them.
    m_print->PrintPages(this, dialog.FromPage, dialog.ToPage, dialog.Copies, [this, ownPkg] {
        // ownPkg is captured by value because this can run after keyPrint_Click has returned. The
        // document is closed before the window's state is restored.
        Printer::instance().EndDoc();
        endPrinting(ownPkg);
    });
}

// Undoes what keyPrint_Click set up, for a finished job and for one given up at the paper
// question. The cancel flag is cleared too, so it does not stop the next print.
void frmPreview::endPrinting(bool ownPkg)
{
    m_print->setPkg(ownPkg);
    m_printing = false;
    key(QStringLiteral("keyPrint"))->setVisible(true);
    key(QStringLiteral("keyStop"))->setVisible(false);
    m_print->SetCancelPrint(false);
    setPanelText(1, QStringLiteral("当前页为第%1/%2页").arg(m_currentPage).arg(m_totalPages));
    emit printFinished();
    // A close asked for during printing is carried out now, after printFinished has gone out. The
    // field is reset first, so the request is used once.
    if (m_closeAfterPrint >= 0) {
        const int result = m_closeAfterPrint;
        m_closeAfterPrint = -1;
        QDialog::done(result);
    }
}

// reject and the window's close button end up here too. During a print the result is kept for
// endPrinting, as the job still works with this window. -1 stands for no request, so a result put
// off must be 0 or more.
void frmPreview::done(int result)
{
    if (m_printing) {
        m_closeAfterPrint = result;
        return;
    }
    QDialog::done(result);
}

} // namespace lantra
