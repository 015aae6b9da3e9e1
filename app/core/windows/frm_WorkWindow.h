// The common ground of the work windows.
//
// A work window lives in the main window's work area. On its first showing every control
// gets the window as event filter (the window sees its controls' keys first) and the
// window's show handler runs; a close runs its close handler exactly once; and the window
// never stays maximized: a maximize request puts its frame back at the work area's place
// and, for windows that keep it, the work area's size.
#pragma once

#include "fun_DecimalKind.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QLineEdit;

// A cell or field of a work window that takes a typed figure: what names it in the refusal
// of a text that is no figure (the column's title, the field's caption), its decimals, and
// where it is: a column of the window's line grid, or a head field.
struct TFigureEntry {
    QString title;
    DecimalKind kind = DecimalKind::None;
    int column = -1;            // a column of the line grid, else -1
    QLineEdit *field = nullptr; // a head field, else null
};

class TWorkWindow : public QWidget {
    Q_OBJECT

public:
    explicit TWorkWindow(QWidget *parent = nullptr);

    // Runs once, when the window is first shown.
    virtual void FormShow() {}
    // Runs on every showing, after the first showing's FormShow.
    virtual void FormActivate() {}
    // Asked before the window closes; false keeps it open.
    virtual bool FormCloseQuery() { return true; }
    // Something was typed into the window and not saved that its own close question does not
    // ask about (a bill's head typed before any line, a change of a bill called up for
    // change): whatever closes the window asks about it by the window's name first.
    virtual bool HoldsTypedData() const { return false; }
    // Runs once, when the window closes.
    virtual void FormClose() {}
    // The figure cells and fields the user may type into as the window stands now; every one
    // reads what is typed by one rule (ReadTypedFigure) and refuses a text that is no figure
    // in its title's words.
    virtual QList<TFigureEntry> FigureEntries() const { return {}; }

    // Asks the close question now (false keeps the window open) and, when the window agrees,
    // the close that follows asks it no more. A window whose own question would not ask but
    // that holds typed data is asked about by its name
    // ("“入库单录入”中的数据尚未保存，是否确认关闭？").
    bool AgreeToClose();
    // The same for a command that closes every window: the window comes forward first, so
    // its question stands over it.
    bool AgreeToCloseAmongOthers();
    // The step did not go on: a later close asks again.
    void WithdrawCloseAgreement() { m_closeAgreed = false; }

    // Something the window keeps beside the database for next time (the next bill number)
    // could not be written: says why (a box, caption "错误") once for the window, so a full
    // disk is told at the first bill and not again at every one, and the window works on. An
    // empty text says nothing. Told before the window is first shown, it is said as it shows.
    void TellNotKept(const QString &why);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

    // For the derived eventFilter: a state change of the frame around the window, whose
    // maximize is turned back into the work area. True when the event was that one; it is
    // never eaten.
    bool HandleFrameStateChange(QObject *watched, QEvent *event);
    // Takes the maximize away from the window's frame and puts it back into the work area.
    void KeepAtWorkArea();
    // Whether KeepAtWorkArea also gives the frame the work area's size (the default).
    void SetKeepsWorkAreaSize(bool keeps) { m_keepsWorkAreaSize = keeps; }
    // The close handler has run (or is running).
    bool IsClosed() const { return m_closed; }
    // The user typed into one of the window's edits since it was first shown or since
    // ForgetTyping; what the window puts into its edits itself does not count.
    bool Typed() const { return m_typed; }
    // What the window shows now is saved, or was not typed (a new bill, a bill called up).
    void ForgetTyping() { m_typed = false; }
    // For a window whose keys all go through one handler: a key press on one of its controls
    // or on the window itself goes there first (guarded); a key the handler leaves (false)
    // goes on as usual from the window, and goes no further from a control.
    void SetKeyHandler(std::function<bool(QKeyEvent *)> handler) { m_keyHandler = std::move(handler); }
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_keepsWorkAreaSize = true;
    bool m_shown = false;
    bool m_closed = false;
    bool m_closeAgreed = false;
    bool m_typed = false;
    bool m_notKeptTold = false;
    QString m_notKeptPending;
    std::function<bool(QKeyEvent *)> m_keyHandler;
};
