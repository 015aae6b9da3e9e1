// The small dialog in which a bill form asks for the production date and shelf life of a
// batch. Enter in the date edit moves on to the shelf life; Enter there accepts a date
// written "YYYY.MM.DD" and closes with OK, giving ProductionDate ("YYYYMMDD") and
// ShelfLifeDays; so does its button 确定. Esc anywhere closes with the modal result No. The caller sets the group's
// caption ("材料名称：" + the material's name) and checks the date it receives.
#pragma once

#include <QDialog>
#include <QString>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmInputDate : public QDialog {
public:
    // The modal result of Esc.
    static constexpr int mrNo = 7;

    explicit TfrmInputDate(QWidget *Owner = nullptr);

    QString ProductionDate;
    int ShelfLifeDays = 0;

    QGroupBox *gbxInf = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *edtscrq = nullptr;
    QPushButton *btnDjrqBegin = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *edtbzq = nullptr;
    QLabel *Label3 = nullptr;
    QPushButton *btnOK = nullptr;

    void btnDjrqBeginClick();
    void edtscrqKeyDown(int &Key, Qt::KeyboardModifiers Shift);
    void edtbzqKeyDown(int &Key, Qt::KeyboardModifiers Shift);
    // The form sees every key first: Esc closes with No.
    void FormKeyDown(int &Key, Qt::KeyboardModifiers Shift);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Accept();
};
