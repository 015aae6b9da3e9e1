// The period choosers the backup and restore windows share: a year box (digits only, at
// most four) with its spin arrows and a period list "01" to "12". The upper arrow lowers the
// year by one, never below 1; the lower arrow raises it; an empty box does not move. The
// arrows take no focus, so the keyboard walks from the year to the period list.
#pragma once

#include "fun_OpenerPatterns.h"

#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

class QGridLayout;
class QProgressBar;
class QPushButton;

struct TPeriodBox {
    QLineEdit *edtYear = nullptr;
    QComboBox *cmbPhase = nullptr;
    QToolButton *spinUp = nullptr;
    QToolButton *spinDown = nullptr;

    // Makes the controls on the window and puts them into the row of the grid after a label.
    void build(QWidget *owner, QGridLayout *grid, int row, int column, bool editableList);
    // Shows the period code: its year and its number.
    void show(const QString &period);
    // The year box followed by the period text.
    QString code() const;
    void setEnabled(bool enabled);
    void SpinUpClick();
    void SpinDownClick();
};

// Keys on a box of these windows: Enter and Down move to the next control in tab order (Enter
// to enterTarget instead when one is given), Up to the previous one. The key goes no further,
// so it never reaches the window's buttons: only "确定" itself starts a run.
void WalkWithKeys(QWidget *control, QWidget *enterTarget = nullptr);

// What the backup and restore windows share: the title and a fixed dialog border, the period
// range after its caption in the grid's first row, the backup folder with its "浏览" in the
// second, and under the grid a progress bar beside "确定" and "退出"; FormShow runs when the
// window is shown. A window adds its own rows between the constructor and finishLayout, so
// the keyboard still walks its controls in the order they stand.
class TPeriodRangeDialog : public TLogsExitDialog {
    Q_OBJECT
public:
    TPeriodBox start;
    TPeriodBox end;
    QPushButton *Button1 = nullptr; // "浏览" for the folder
    QPushButton *BitBtn1 = nullptr; // "确定"
    QPushButton *BitBtn2 = nullptr; // "退出"
    QProgressBar *ProgressBar1 = nullptr;

    virtual void FormShow() = 0;
    virtual void BitBtn1Click() = 0;
    // "浏览": the chosen folder into the folder box, then on to "确定".
    void Button1Click();

protected:
    TPeriodRangeDialog(QWidget *parent, const QString &title, const QString &rangeCaption, const QString &toCaption, bool editableEndList);
    // The progress bar and the buttons under the grid, and the buttons' work.
    void finishLayout();
    void showEvent(QShowEvent *event) override;

    QGridLayout *m_grid = nullptr;
    QLineEdit *m_folder = nullptr; // the backup folder
};
