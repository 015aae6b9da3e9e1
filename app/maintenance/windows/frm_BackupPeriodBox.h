// The period choosers the backup and restore windows share: a year box (digits only, at
// most four) with its spin arrows and a period list "01" to "12". The upper arrow lowers the
// year by one, never below 1; the lower arrow raises it; an empty box does not move. The
// arrows take no focus, so the keyboard walks from the year to the period list.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

class QGridLayout;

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
