// The upgrade window "数据库升级": asks whether to upgrade the data of an older release and,
// on "升级", runs the upgrade service and shows its outcome. Only "确定" after a complete
// run closes it with OK; every other way out is Cancel, and the program then ends.
#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;

class TfrmUpdate : public QDialog {
    Q_OBJECT
public:
    explicit TfrmUpdate(QWidget *parent = nullptr);

    QLabel *Label1;       // the two versions
    QLabel *Label2;       // "是否升级系统数据？"
    QLabel *Label3;       // the outcome
    QPushButton *BitBtn1; // "升级", after a complete run "确定"
    QPushButton *BitBtn2; // "取消"
    QProgressBar *pb;

    // Reads the data version once; the run compares every step with it.
    void FormShow();
    void BitBtn1Click();
    bool Done() const { return m_done; }

private:
    QString m_dataVersion;
    bool m_done = false;
};

extern QPointer<TfrmUpdate> FrmUpdate;

// Shows the upgrade window modally (made when none is open); true when it closed with OK.
bool ShowUpgradeDialog();
