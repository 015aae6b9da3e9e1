// The start-period dialog "设置启用期": the start period and the company name of a new file
// database, asked before the database is created.
#pragma once

#include <QDialog>
#include <QPointer>

class QLineEdit;
class QPushButton;
class QSpinBox;

class TFrmSetDBAccess : public QDialog {
    Q_OBJECT
public:
    explicit TFrmSetDBAccess(QWidget *parent = nullptr);
    ~TFrmSetDBAccess() override;

    QSpinBox *speYear;
    QSpinBox *SpeMonth;
    QSpinBox *SpinEdit1; // today: year, month, day, shown only
    QSpinBox *SpinEdit2;
    QSpinBox *SpinEdit3;
    QLineEdit *edtDWMC;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;

    void FormCreate();
    // OK: the start period and the company name go to the program-wide settings.
    void BitBtn1Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The open dialog, while one is shown.
extern QPointer<TFrmSetDBAccess> FrmSetDBAccess;

// Creates the dialog, shows it modally and frees it; true when it was closed with OK.
bool ShowStartPeriodDialog();
