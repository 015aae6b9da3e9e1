// What the check window "盘点核对处理" and the adjustment window "自动调整库存损溢" share: the
// count date with its calendar, the store room and the material prefix with their pickers,
// the gauge with its timer, and the two buttons. A run does its work first and then lets the
// timer move the gauge to 100 before the finishing message; the window logs its own exit.
#pragma once

#include "frm_WorkWindow.h"

#include <QList>

#include <optional>

class QGridLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class QToolButton;

class TStockTakeRunForm : public TWorkWindow {
    Q_OBJECT
public:
    QLineEdit *edtpdrq = nullptr; // count date "yyyy.mm.dd"
    QToolButton *btnpdrq = nullptr;
    QLineEdit *edtlsd = nullptr; // store room code
    QToolButton *btnlsd = nullptr;
    QLineEdit *edtckmc = nullptr; // hidden: store room name
    QLineEdit *edtsp = nullptr;   // material prefix
    QToolButton *btnsp = nullptr;
    QProgressBar *Gauge1 = nullptr;
    QPushButton *BitBtn1 = nullptr; // runs
    QPushButton *BitBtn2 = nullptr; // "取消": closes
    QTimer *Timer1 = nullptr;
    std::optional<QString> RightCode; // the opener's right code, for the exit time

    void btnpdrqClick();
    void btnlsdClick();
    void btnspClick();
    virtual void BitBtn1Click() = 0;
    void Timer1Timer();
    void FormClose() override;

    // The inputs as a run takes them: date "YYYYMMDD", store room, prefix.
    QString CountDate() const;
    QString StoreRoom() const;
    QString MaterialPrefix() const;

protected:
    TStockTakeRunForm(const QString &caption, const QString &runCaption, const QString &doneMessage, QWidget *parent);
    // The rows of the inputs: derived windows add theirs below the prefix.
    QGridLayout *InputGrid() const { return m_grid; }
    // An edit a derived window adds: Enter reaches it after the prefix.
    void AddToEnterChain(QWidget *edit);
    // The window keeps the size of its contents (a fixed border); the last step of a derived
    // constructor.
    void FixSize();
    // False, after the message, when the date or the store room is empty.
    bool CheckDateAndStore();
    // Gauge at 0, timer at the interval, run button off while the work runs.
    void StartGauge(int interval);
    // The work failed: timer off, run button on, the message shown.
    void StopGauge();

private:
    QGridLayout *m_grid = nullptr;
    QList<QWidget *> m_enterChain; // date, store room, prefix and what a derived window adds
    QString m_doneMessage;
};
