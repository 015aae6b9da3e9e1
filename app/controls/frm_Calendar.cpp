/*
 * Shows a month calendar and writes the chosen day into the edit it was opened for. The
 * constructor selects the current date; showing the window then brings it onto the screen and
 * selects the edit's own date if the edit has text. Choosing a day runs mcDblClick, which writes
 * back before it accepts, while Esc is rejected through FormKeyDown without writing. TargetEdit is
 * a guarded pointer, so an edit destroyed in the meantime reads as null and is skipped.
 */
#include "frm_Calendar.h"

#include "fun_PublicUnit.h"
#include "dmd_DataModule.h"

#include <QCalendarWidget>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>

TCalendarPicker::TCalendarPicker(QWidget *owner, bool longFormat, QLineEdit *target, const QFont &font, QSize client)
    : QDialog(owner), TargetEdit(target), LongFormat(longFormat)
{
    setWindowTitle(QStringLiteral("日历"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Set before the size hint is read below, because the calendar inherits the font and its hint
    // depends on it.
    setFont(font);
    mc = new QCalendarWidget(this);
    // Month and day names as the users read them, whatever the desktop's own language.
    mc->setLocale(QLocale(QLocale::Chinese, QLocale::China));
    mc->setGridVisible(false);
    mc->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mc);
    // The calendar fills the window, which is at least its designed size and never cuts
    // the calendar off.
    const QSize need = mc->sizeHint();
    // Takes the larger value in each direction: a designed 267 by 153 with a hint of 300 by 140
    // gives 300 by 153.
    setFixedSize(qMax(client.width(), need.width()), qMax(client.height(), need.height()));
    // Enter on a day and a double-click on a day both end in the calendar's activation.
    connect(mc, &QCalendarWidget::activated, this, [this](const QDate &) { mcDblClick(); });
    FormCreate();
}

void TCalendarPicker::FormCreate()
{
    QDate today;
    try {
        // If asking for the current date throws, the local clock stands in, so the picker still
        // opens.
        today = GetCurrentDateTime(MainConnection()).date();
    } catch (const std::exception &) {
        today = QDate::currentDate();
    }
    mc->setSelectedDate(today);
}

void TCalendarPicker::FormShow()
{
    mc->setFocus(Qt::OtherFocusReason);
}

void TCalendarPicker::FormActivate()
{
    QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->geometry();
        const QRect frame = frameGeometry();
        QPoint pos = frame.topLeft();
        // QRect::right() is left + width - 1, hence the + 1 for the true edge. On a screen 1920
        // wide starting at 0, a frame 280 wide at x 1800 ends at 2080 and moves to 1920 - 280 =
        // 1640. The left and top edges are not tested.
        if (frame.right() + 1 > area.right() + 1)
            pos.setX(area.right() + 1 - frame.width());
        if (frame.bottom() + 1 > area.bottom() + 1)
            pos.setY(area.bottom() + 1 - frame.height());
        if (pos != frame.topLeft())
            move(pos);
    }
    if (!TargetEdit)
        return;
    // The date is parsed as eight digits, year first, so "2000.01.01" has to arrive as "20000101".
    const QString digits = StripDateSeparators(TargetEdit->text(), QStringLiteral("."));
    if (!digits.isEmpty())
        mc->setSelectedDate(QDate::fromString(digits, QStringLiteral("yyyyMMdd")));
}

void TCalendarPicker::WriteBack()
{
    if (!TargetEdit)
        return;
    const QDate d = mc->selectedDate();
    TargetEdit->setText(d.toString(LongFormat ? QStringLiteral("yyyy.MM.dd") : QStringLiteral("MM.dd")));
}

void TCalendarPicker::mcDblClick()
{
    WriteBack();
    accept();
}

void TCalendarPicker::mcKeyPress(QChar &Key)
{
    if (Key == QChar(13)) {
        WriteBack();
        accept();
    }
}

void TCalendarPicker::FormKeyDown(int &Key, Qt::KeyboardModifiers)
{
    if (Key == Qt::Key_Escape) {
        Key = 0;
        reject();
    }
}

void TCalendarPicker::showEvent(QShowEvent *event)
{
    // The base class may still position the dialog while showing it, so the screen check in
    // FormActivate has to come after.
    QDialog::showEvent(event);
    FormShow();
    FormActivate();
}

void TCalendarPicker::keyPressEvent(QKeyEvent *event)
{
    int key = event->key();
    FormKeyDown(key, event->modifiers());
    // A 0 means that FormKeyDown has already closed the dialog; passing Esc on would let QDialog
    // handle it a second time.
    if (key == 0)
        return;
    QDialog::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------

namespace {

QFont calendarFont()
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    return font;
}

} // namespace

// The size is a lower limit; the base constructor enlarges it when the calendar needs more.
TfrmCalendar::TfrmCalendar(QWidget *owner, bool longFormat, QLineEdit *target)
    : TCalendarPicker(owner, longFormat, target, calendarFont(), QSize(267, 153))
{
}

TfrmCalendar *TfrmCalendar::CreateForEdit(QWidget *Owner, bool LongFormat, QLineEdit *TargetEdit)
{
    return new TfrmCalendar(Owner, LongFormat, TargetEdit);
}

TfrmCalendar *TfrmCalendar::CreateForEdit(QWidget *Owner, QLineEdit *TargetEdit)
{
    // Without a given format the date is written with its year.
    return new TfrmCalendar(Owner, true, TargetEdit);
}
