// The small dialog in which a bill form asks for a purchase-order number. Enter in the
// number edit closes it with OK, Esc there with Cancel; the button beside the edit picks a
// live number of the table g_sBillTableSuffix names. The caller may set the caption and
// Label1, and reads EdtDjh after OK.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmSelectIndent : public QDialog {
public:
    explicit TfrmSelectIndent(QWidget *Owner = nullptr);

    QLabel *Label1 = nullptr;
    QLineEdit *EdtDjh = nullptr;
    QPushButton *btn1 = nullptr;
    QPushButton *btnok = nullptr;
    QPushButton *btncancel = nullptr;

    void btn1Click();
    void btnokClick();
    void btncancelClick();
    void EdtDjhKeyDown(int &Key, Qt::KeyboardModifiers Shift);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
