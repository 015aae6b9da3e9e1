// The exchange settings window "通讯设置": the transport (modem or TCP/IP), one store or
// several, the chosen store's code, address and phone, the date range and, through
// "通讯数据设置", the tables that travel. At a branch it only asks for the head office's
// address and phone and does not close while either is empty. Shown modally by the
// exchange window, which reads the results from the exchange state and the fields below.
#pragma once

#include "cls_Com.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

class TfrmSetup : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSetup(TExchangeState &state, QWidget *parent = nullptr);

    // The table lists read from "Comm.ini" (again after the table chooser's OK).
    QString ArchiveTables;
    QString BusinessTables;

    void FormCreate();
    void FormShow();
    void hbtnModemClick();
    void hbtnIPClick();
    void hbtnOneClick();
    void hbtnMoreClick();
    void FillStoreBox();
    void cbboxLsdmcChange(int index);
    void btnDataClick();
    void btnOkClick();
    void Timer1Timer();
    // False (after the message) while a branch's head-office address or phone is empty.
    bool FormCloseQuery();

    // Green is the chosen state of a circular button.
    static bool isGreen(const QPushButton *button);

    QPushButton *hbtnModem; // MODEM方式通讯
    QPushButton *hbtnIP;    // TCP/IP方式通讯
    QPushButton *hbtnOne;   // 单仓库通讯
    QPushButton *hbtnMore;  // 多仓库通讯
    QLabel *Label11;        // 连锁店信息
    QLabel *Label12;        // 通讯日期
    QLabel *labLsdmc;       // 仓库名称
    QComboBox *cbboxLsdmc;
    QLabel *labLsdbm; // 编    码
    QLineEdit *edtLsdbm;
    QLabel *labIP; // IP  地址
    QLineEdit *edtIP;
    QLabel *labTel; // 电话号码
    QLineEdit *edtTel;
    QLabel *labStart; // 起始日期
    QDateEdit *dtpSStart;
    QLabel *labEnd; // 结束日期
    QDateEdit *dtpSEnd;
    QFrame *Bevel1;         // upper rule
    QFrame *Bevel2;         // lower rule
    QFrame *Shape1;         // vertical line of the animation
    QFrame *Shape2;         // horizontal line
    QFrame *Shape3;         // the red dot
    QPushButton *btnData;   // 通讯数据设置
    QPushButton *btnOk;     // 确 定
    QPushButton *btnCancel; // 返 回
    QTimer *Timer1;

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    static void setGreen(QPushButton *button, bool green);
    void setStoreControlsEnabled(bool enabled);
    TLsdRecord *chosenEntry();

    TExchangeState &m_state;
    // The store entry each line of the store box stands for.
    QList<int> m_boxEntries;
};
