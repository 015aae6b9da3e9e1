// The dialog "新增套件" of the kit window: code and name of a new kit, or a new name for one.
// It stores what it was given through the kit service and says whether it did.
#pragma once

#include <QDialog>
#include <QPointer>

class QLineEdit;
class QPushButton;

class TfrmNewSetMeal : public QDialog {
    Q_OBJECT
public:
    explicit TfrmNewSetMeal(QWidget *parent = nullptr);

    int FMode = 1;    // 1 a new kit, 2 a new name
    QString FKitCode; // in: the kit to rename; out: the code stored
    QString FKitName;
    bool FSaved = false;
    QString Period;

    QLineEdit *edtTcbm;
    QLineEdit *edtTcmc;
    QPushButton *btnOK;
    QPushButton *btnExit;

    // What showing the dialog does: edits filled for the mode, the focus placed, nothing
    // saved yet. The window calls it before each run.
    void FormShow();
    void btnOKClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The dialog, made on its first use and kept for the rest of the run.
TfrmNewSetMeal *NewSetMealDialog();
