// The carry-over window "系统结转": the current period, the period that follows it and the
// carry date; "开始" carries the period over, "回到上期" carries it back. The work is done by
// the carry services; the window asks the questions and runs one of them; a carry that
// succeeded is told in a message and closes the window, one that failed stays on it in red.
#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

class TFrmCarry : public QDialog {
    Q_OBJECT
public:
    explicit TFrmCarry(QWidget *parent = nullptr);
    ~TFrmCarry() override;

    QLineEdit *edtCurPhase;
    QLineEdit *edtNextPhase;
    QLineEdit *edtCarryDate;
    QToolButton *sptDate;
    QPushButton *BitBtn1; // "开始"
    QPushButton *BitBtn2; // "取消"
    QPushButton *BitBtn3; // "回到上期"
    QProgressBar *pb;
    QLabel *lblStatus;

    // Periods and dates shown; runs when the window shows and after each run.
    void FormShow();
    void FormClose();
    void sptDateClick();
    void BitBtn1Click();
    void BitBtn3Click();

    // True when the other desktops may be ignored (none, or the user says go on).
    bool CheckOtherConnections();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void setRunning(bool running);
    void showProgress(int position, const QString &status);
    void showOutcome(bool ok, const QString &status);
    // After a carry that succeeded: what it did, then the window closes with the OK result.
    void finishCarried(const QString &what);

    QString m_oldPeriod;
    QString m_nextPeriod;
    QString m_carryDate;
    QString m_shownCurrent;
    QString m_shownNext;
    bool m_running = false;
    bool m_closed = false;
};

// The open window, while one is open.
extern QPointer<TFrmCarry> FrmCarry;
