// The login dialog "操作员登陆": operator code and password, checked against the operator
// table of the current period (the administrator ADMIN against the parameter PWD).
#pragma once

#include <QDialog>
#include <QPointer>

class QComboBox;
class QLineEdit;
class QPushButton;

class TFrmLogin : public QDialog {
    Q_OBJECT
public:
    // Result of a showing whose check refused the code or the password: another try.
    static constexpr int mrNo = 7;

    explicit TFrmLogin(QWidget *parent = nullptr);
    ~TFrmLogin() override;

    QComboBox *edtbm; // editable list of operator codes
    QLineEdit *edtKl; // password, shown as "*"
    QPushButton *btnOK;
    QPushButton *btnClose;

    // Before each showing: the list of codes, and the first-run proposal of the preset
    // operator.
    void FormShow();
    // The check behind OK: closes the dialog with Accepted and the operator logged in, or
    // with mrNo after telling what was wrong.
    void btnOKClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The box takes the keyboard as it comes up, in the control this showing starts in.
    void showEvent(QShowEvent *event) override;

private:
    // Where this showing starts: the code field, or OK when the preset operator is proposed.
    QWidget *m_first = nullptr;
};

// Created on first use and kept for the rest of the run.
extern QPointer<TFrmLogin> FrmLogin;
