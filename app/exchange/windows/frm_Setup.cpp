/*
 * Lets the user choose how and with whom the next exchange runs, and writes the choice into the
 * exchange state and a few shared settings when 确 定 is pressed. The constructor lays everything
 * out at fixed positions for a head office, and FormShow rearranges it when the state says branch.
 * Until OK the choices live in the widgets alone: the chosen circular buttons in a property, the
 * store in the combo box, whose lines m_boxEntries maps back to the store list. Closing runs
 * through done, which asks FormCloseQuery first.
 */
#include "frm_Setup.h"

#include "MsgBox.h"
#include "frm_CsSetup.h"
#include "frm_ZbSetup.h"
#include "fun_UnitOfWork.h"
#include "dmd_DataModule.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

namespace {

// Name of the dynamic property that holds a circular button's chosen state. The icon is only its
// picture, so code that needs the state asks isGreen and does not look at the icon.
const char *kGreen = "mvGreen";

// Paints the dot with one pixel left free on each side: the circle is 12 wide inside a 14 pixel
// pixmap, so the outline is not cut off at the edge.
QIcon dotIcon(const QColor &colour)
{
    QPixmap pm(14, 14);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(64, 64, 64), 1));
    p.setBrush(colour);
    p.drawEllipse(1, 1, 12, 12);
    return QIcon(pm);
}

QPushButton *circleButton(QWidget *parent, const QString &text, const QRect &at)
{
    auto *b = new QPushButton(text, parent);
    b->setFlat(true);
    b->setGeometry(at);
    b->setStyleSheet(QStringLiteral("text-align: left; padding-left: 4px;"));
    return b;
}

// Callers pass the y of the field beside the caption, not of the caption itself. The caption is 18
// high and the field 24, so 3 pixels centre it: a field at 94 gets its caption at 97. FormShow
// adds the same 3 when it moves captions.
QLabel *label(QWidget *parent, const QString &text, int x, int y)
{
    auto *l = new QLabel(text, parent);
    l->setGeometry(x, y + 3, 62, 18);
    return l;
}

QFrame *rule(QWidget *parent, const QRect &at, QFrame::Shape shape)
{
    auto *f = new QFrame(parent);
    f->setFrameShape(shape);
    f->setFrameShadow(QFrame::Sunken);
    f->setGeometry(at);
    return f;
}

// A thin line of the animation.
QFrame *line(QWidget *parent, const QRect &at)
{
    auto *f = new QFrame(parent);
    f->setStyleSheet(QStringLiteral("background: gray;"));
    f->setGeometry(at);
    return f;
}

// Shows dates with dashes, while the shared settings keep them as yyyyMMdd. The two formats meet
// only in dateOf and btnOkClick.
QDateEdit *datePicker(QWidget *parent, const QRect &at)
{
    auto *edit = new QDateEdit(parent);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setGeometry(at);
    return edit;
}

// Text that is not a real date in this form, such as an empty string or "20240230", gives today,
// so the date fields start with a usable value.
QDate dateOf(const QString &yyyymmdd)
{
    const QDate d = QDate::fromString(yyyymmdd, QStringLiteral("yyyyMMdd"));
    return d.isValid() ? d : QDate::currentDate();
}

// The head office's size. A branch keeps the width and is 50 lower, 205 in all, because its store
// and date rows are hidden.
constexpr int kWidth = 420;
constexpr int kHeadHeight = 255;

} // namespace

// Keeps a reference to the exchange state, so the state must outlive the dialog. The widgets are
// children of the dialog and are deleted with it.
TfrmSetup::TfrmSetup(TExchangeState &state, QWidget *parent) : QDialog(parent), m_state(state)
{
    setWindowTitle(QStringLiteral("通讯设置"));
    setFixedSize(kWidth, kHeadHeight);

    hbtnModem = circleButton(this, QStringLiteral("MODEM方式通讯"), QRect(16, 8, 180, 24));
    hbtnIP = circleButton(this, QStringLiteral("TCP/IP方式通讯"), QRect(216, 8, 180, 24));
    hbtnOne = circleButton(this, QStringLiteral("单仓库通讯"), QRect(16, 36, 180, 24));
    hbtnMore = circleButton(this, QStringLiteral("多仓库通讯"), QRect(216, 36, 180, 24));
    Bevel1 = rule(this, QRect(8, 64, kWidth - 16, 3), QFrame::HLine);

    Label11 = new QLabel(QStringLiteral("连锁店信息："), this);
    Label11->setGeometry(24, 70, 120, 18);
    Label12 = new QLabel(QStringLiteral("通讯日期："), this);
    Label12->setGeometry(24, 122, 120, 18);

    labLsdmc = label(this, QStringLiteral("仓库名称"), 24, 94);
    cbboxLsdmc = new QComboBox(this);
    cbboxLsdmc->setGeometry(88, 94, 120, 24);
    labLsdbm = label(this, QStringLiteral("编    码"), 220, 94);
    edtLsdbm = new QLineEdit(this);
    edtLsdbm->setGeometry(284, 94, 120, 24);

    labStart = label(this, QStringLiteral("起始日期"), 24, 142);
    dtpSStart = datePicker(this, QRect(88, 142, 120, 24));
    labEnd = label(this, QStringLiteral("结束日期"), 220, 142);
    dtpSEnd = datePicker(this, QRect(284, 142, 120, 24));

    labIP = label(this, QStringLiteral("IP  地址"), 24, 172);
    edtIP = new QLineEdit(this);
    edtIP->setGeometry(88, 172, 120, 24);
    labTel = label(this, QStringLiteral("电话号码"), 220, 172);
    edtTel = new QLineEdit(this);
    edtTel->setGeometry(284, 172, 120, 24);

    // The animation runs down the left edge and along the bottom of the store area.
    Shape1 = line(this, QRect(12, 72, 1, 126));
    Shape2 = line(this, QRect(12, 198, kWidth - 24, 1));
    Shape3 = new QFrame(this);
    Shape3->setStyleSheet(QStringLiteral("background: red;"));

    Bevel2 = rule(this, QRect(8, 204, kWidth - 16, 3), QFrame::HLine);
    btnData = new QPushButton(QStringLiteral("通讯数据设置"), this);
    btnData->setGeometry(16, 219, 110, 26);
    btnOk = new QPushButton(QStringLiteral("确 定"), this);
    btnOk->setGeometry(230, 219, 80, 26);
    btnCancel = new QPushButton(QStringLiteral("返 回"), this);
    btnCancel->setGeometry(320, 219, 80, 26);
    btnOk->setDefault(true);

    Timer1 = new QTimer(this);
    Timer1->setInterval(50);

    // Starting picture only. FormShow sets the transport pair again from the state, while the pair
    // for one or several stores stays on one until the user clicks.
    setGreen(hbtnModem, true);
    setGreen(hbtnIP, false);
    setGreen(hbtnOne, true);
    setGreen(hbtnMore, false);

    connect(hbtnModem, &QPushButton::clicked, this, &TfrmSetup::hbtnModemClick);
    connect(hbtnIP, &QPushButton::clicked, this, &TfrmSetup::hbtnIPClick);
    connect(hbtnOne, &QPushButton::clicked, this, &TfrmSetup::hbtnOneClick);
    connect(hbtnMore, &QPushButton::clicked, this, &TfrmSetup::hbtnMoreClick);
    // The activated signal comes only from a choice by the user, not from setCurrentIndex, so
    // FillStoreBox has to call the slot itself.
    connect(cbboxLsdmc, &QComboBox::activated, this, &TfrmSetup::cbboxLsdmcChange);
    connect(btnData, &QPushButton::clicked, this, &TfrmSetup::btnDataClick);
    connect(btnOk, &QPushButton::clicked, this, &TfrmSetup::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Timer1, &QTimer::timeout, this, &TfrmSetup::Timer1Timer);
    // Comes last because it fills the date fields and places the dot by the position of Shape1,
    // which must exist by then.
    FormCreate();
}

// A button whose property was never set counts as not chosen, since an invalid QVariant converts
// to false.
bool TfrmSetup::isGreen(const QPushButton *button)
{
    return button->property(kGreen).toBool();
}

// Changes the property and the icon together so that they cannot disagree. It does not touch the
// other button of the pair: each caller must set both, one green and one grey.
void TfrmSetup::setGreen(QPushButton *button, bool green)
{
    button->setProperty(kGreen, green);
    button->setIcon(dotIcon(green ? QColor(0, 192, 0) : QColor(192, 192, 192)));
}

void TfrmSetup::FormCreate()
{
    dtpSStart->setDate(dateOf(ExchangeStartDate));
    dtpSEnd->setDate(dateOf(ExchangeEndDate));
    ArchiveTables = ReadCommTableChoice(CommIniPath(), 0);
    BusinessTables = ReadCommTableChoice(CommIniPath(), 1);
    Shape3->setGeometry(Shape1->x() - 1, Shape1->y(), 3, 3);
}

void TfrmSetup::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

// Stops the animation while the dialog is out of sight. FormShow starts it again at the next show.
void TfrmSetup::hideEvent(QHideEvent *event)
{
    Timer1->stop();
    QDialog::hideEvent(event);
}

// Runs at every show. The branch layout uses fixed target positions and not offsets from the
// current ones, except for x, which is kept, so a second show gives the same picture.
void TfrmSetup::FormShow()
{
    Timer1->start();
    if (!m_state.isBranch()) {
        FillStoreBox();
    } else {
        for (QWidget *w : std::initializer_list<QWidget *>{Label11, Label12, labLsdmc, cbboxLsdmc, labLsdbm, edtLsdbm, labStart, dtpSStart,
                                                           labEnd, dtpSEnd, hbtnOne, hbtnMore, btnData})
            w->hide();
        // The address and phone rows move up into the space of the hidden controls. Captions sit 3
        // below the field's y, as label places them.
        for (QWidget *w : std::initializer_list<QWidget *>{labIP, edtIP, labTel, edtTel})
            w->move(w->x(), w == labIP || w == labTel ? 108 + 3 : 108);
        Bevel2->move(Bevel2->x(), 140);
        for (QWidget *w : std::initializer_list<QWidget *>{btnData, btnOk, btnCancel})
            w->move(w->x(), 169);
        // The animation reads its path from these two lines at each tick, so shortening them is
        // enough: 72 plus 60 puts the corner at 132, where Shape2 now lies.
        Shape1->setGeometry(Shape1->x(), 72, 1, 60);
        Shape2->move(Shape2->x(), 132);
        setFixedSize(kWidth, kHeadHeight - 50);
        try {
            edtIP->setText(ReadCommSetting(QStringLiteral("IP")));
            edtTel->setText(ReadCommSetting(QStringLiteral("TEL")));
        } catch (const ERegistryError &e) {
            mv::showError(e.message(), QStringLiteral("错误"), this);
        }
    }
    // "1" means TCP/IP; any other value, an empty one included, shows as modem. btnOkClick writes
    // back "0" or "1".
    const bool tcp = m_state.Transport == QLatin1String("1");
    setGreen(hbtnIP, tcp);
    setGreen(hbtnModem, !tcp);
}

void TfrmSetup::hbtnModemClick()
{
    if (isGreen(hbtnModem))
        return;
    setGreen(hbtnModem, true);
    setGreen(hbtnIP, false);
}

void TfrmSetup::hbtnIPClick()
{
    if (isGreen(hbtnIP))
        return;
    setGreen(hbtnIP, true);
    setGreen(hbtnModem, false);
}

// Greys out the store fields while several stores are chosen, as a single store's code and address
// do not apply then. The background is set by hand so that the fields visibly follow the state.
void TfrmSetup::setStoreControlsEnabled(bool enabled)
{
    for (QWidget *w : std::initializer_list<QWidget *>{labLsdmc, labLsdbm, labIP, labTel, cbboxLsdmc, edtLsdbm, edtIP, edtTel})
        w->setEnabled(enabled);
    const QString paint = enabled ? QStringLiteral("background: white;") : QStringLiteral("background: palette(button);");
    for (QWidget *w : std::initializer_list<QWidget *>{cbboxLsdmc, edtLsdbm, edtIP, edtTel})
        w->setStyleSheet(paint);
}

// The colours change only if the other mode was on, but the list is loaded again at every click,
// so clicking the green button refreshes it. If loading fails, the box is filled from what the
// state's list holds after the message.
void TfrmSetup::hbtnOneClick()
{
    if (!isGreen(hbtnOne)) {
        setGreen(hbtnOne, true);
        setGreen(hbtnMore, false);
        setStoreControlsEnabled(true);
    }
    try {
        LoadStoreList(QString(), m_state.Stores, MainConnection());
    } catch (const mv::DbError &e) {
        mv::showError(DatabaseFailureReason(e), QStringLiteral("错误"), this);
    }
    FillStoreBox();
}

// The chooser opens at every click, also when the button is green already, so the selection can be
// changed again. It is given the state's own store list.
void TfrmSetup::hbtnMoreClick()
{
    if (!isGreen(hbtnMore)) {
        setGreen(hbtnMore, true);
        setGreen(hbtnOne, false);
        setStoreControlsEnabled(false);
    }
    TfrmCsSetup chooser(m_state.Stores, this);
    chooser.Mode = QStringLiteral("1");
    chooser.setWindowTitle(QStringLiteral("连锁店选择"));
    mv::execDialog(&chooser);
}

void TfrmSetup::FillStoreBox()
{
    if (m_state.Stores.LsdRecordCount() == 0)
        return;
    cbboxLsdmc->clear();
    m_boxEntries.clear();
    for (int i = 0; i < m_state.Stores.LsdRecordCount(); ++i) {
        const TLsdRecord *r = m_state.Stores.GetLsdRecord(i);
        if (r->Done != 0)
            continue;
        cbboxLsdmc->addItem(r->Ckmc);
        m_boxEntries.append(i);
    }
    if (m_boxEntries.isEmpty())
        return;
    cbboxLsdmc->setCurrentIndex(0);
    cbboxLsdmcChange(0);
}

void TfrmSetup::cbboxLsdmcChange(int index)
{
    if (index < 0 || index >= m_boxEntries.size())
        return;
    const TLsdRecord *r = m_state.Stores.GetLsdRecord(m_boxEntries[index]);
    edtLsdbm->setText(r->Ckbm);
    edtIP->setText(r->Ip);
    edtTel->setText(r->Dh);
}

// Null when the box has no current line, as with an empty box, where currentIndex is -1.
// btnOkClick must test for that before it writes.
TLsdRecord *TfrmSetup::chosenEntry()
{
    const int index = cbboxLsdmc->currentIndex();
    if (index < 0 || index >= m_boxEntries.size())
        return nullptr;
    return m_state.Stores.GetLsdRecord(m_boxEntries[index]);
}

// The chooser hands its result over through "Comm.ini", not through fields, so the lists are read
// again after OK. Kind 0 is the archive tables, kind 1 the business tables.
void TfrmSetup::btnDataClick()
{
    TfrmZbSetup chooser(this);
    chooser.setWindowTitle(QStringLiteral("通讯数据项设置"));
    if (mv::execDialog(&chooser) != QDialog::Accepted)
        return;
    ArchiveTables = ReadCommTableChoice(CommIniPath(), 0);
    BusinessTables = ReadCommTableChoice(CommIniPath(), 1);
}

// Writes the state first and then calls accept, which passes through done and can still be held
// back at a branch. Store, dates and peer code are set for a head office only, because a branch
// has these fields hidden.
void TfrmSetup::btnOkClick()
{
    m_state.Transport = isGreen(hbtnModem) ? QStringLiteral("0") : QStringLiteral("1");
    m_state.AllStores = isGreen(hbtnMore);
    if (!m_state.isBranch()) {
        if (TLsdRecord *r = chosenEntry()) {
            if (edtIP->text().trimmed() != r->Ip)
                r->Ip = edtIP->text();
            if (edtTel->text().trimmed() != r->Dh)
                r->Dh = edtTel->text();
        }
        ExchangeStartDate = dtpSStart->date().toString(QStringLiteral("yyyyMMdd"));
        ExchangeEndDate = dtpSEnd->date().toString(QStringLiteral("yyyyMMdd"));
        // Taken from the code field and not from the chosen entry, so a code typed by hand counts.
        PeerStoreCode = edtLsdbm->text().trimmed();
    }
    accept();
}

// Moves the dot one pixel per tick: down Shape1, then right along Shape2, then back to the start.
// At a head office it falls from y 72 to 196, where 196 + 2 reaches the corner at 198, then runs
// from x 11 to 408. The end test must come first, since the corner test stays true along the whole
// bottom line.
void TfrmSetup::Timer1Timer()
{
    const int left = Shape3->x();
    const int top = Shape3->y();
    const int shape2End = Shape2->x() + Shape2->width();
    if (left >= shape2End)
        Shape3->move(Shape1->x() - 1, Shape1->y());
    else if (top + 2 >= Shape1->y() + Shape1->height())
        Shape3->move(left + 1, top);
    else if (left == Shape1->x() - 1)
        Shape3->move(left, top + 1);
}

bool TfrmSetup::FormCloseQuery()
{
    if (!m_state.isBranch())
        return true;
    if (edtIP->text().trimmed().isEmpty()) {
        mv::messageBox(QStringLiteral("总部IP地址还没填写！"), QStringLiteral("错误"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
        return false;
    }
    if (edtTel->text().trimmed().isEmpty()) {
        mv::messageBox(QStringLiteral("总部电话还没填写！"), QStringLiteral("错误"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
        return false;
    }
    return true;
}

// Accept, reject and the window's close button all end here, so a branch cannot leave by 返 回
// either while the address or phone is empty.
void TfrmSetup::done(int result)
{
    if (!FormCloseQuery())
        return;
    QDialog::done(result);
}
