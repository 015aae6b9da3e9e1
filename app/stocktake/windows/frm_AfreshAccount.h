// The re-posting dialog "数据重新登帐": pick a period and the kinds of movement, and the four
// stock totals of that period are rebuilt from its bills and opening stock. Modal, made for
// one showing by ShowAfreshAccountForm; writes no operation-log row.
#pragma once

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QProgressBar;
class QPushButton;

class TfrmAfreshAccount : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAfreshAccount(QWidget *parent = nullptr);

    QComboBox *cbxPhaseNo = nullptr;
    QCheckBox *cbxrk = nullptr, *cbxll = nullptr, *cbxyk = nullptr, *cbxsy = nullptr, *cbokcclcsh = nullptr;
    QPushButton *BitBtn3 = nullptr; // "全选": ticks the five, or unticks them when all are ticked
    QPushButton *BitBtn1 = nullptr; // "确定"
    QPushButton *BitBtn2 = nullptr; // "取消"
    QProgressBar *ggProgress = nullptr;

    void FillPeriodList();
    void BitBtn3Click();
    void BitBtn1Click();
    // The ticked kinds (TRepostKind flags).
    int TickedKinds() const;

protected:
    void reject() override;

private:
    bool m_running = false;
};

extern QPointer<TfrmAfreshAccount> frmAfreshAccount;

// Makes the dialog, fills the periods, shows it modally and frees it.
void ShowAfreshAccountForm();
