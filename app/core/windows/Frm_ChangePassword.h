// The password dialog: the logged-in operator changes the own password.
#pragma once

#include <QDialog>
#include <QPointer>

class QLineEdit;
class QPushButton;

class TFrmChangePassWord : public QDialog {
    Q_OBJECT
public:
    // Result of a showing whose check refused the input: the dialog comes again.
    static constexpr int mrNo = 7;

    explicit TFrmChangePassWord(QWidget *parent = nullptr);
    ~TFrmChangePassWord() override;

    QLineEdit *edtOldpassword;
    QLineEdit *edtNewPassword;
    QLineEdit *edtAffirmPassWord;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;

    // Before each showing: the caption names the operator, the fields are empty.
    void FormShow();
    // Checks the old password and the confirmation and stores the new password.
    void BitBtn1Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Created on first use and kept for the rest of the run.
extern QPointer<TFrmChangePassWord> FrmChangePassWord;
