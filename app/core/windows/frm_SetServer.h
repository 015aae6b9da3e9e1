// The server dialog "设置数据库连接信息": the connection data of the server database, the
// folder of a new data file, the start period and the company name. OK stores the
// connection data in the registry key DBConfig.
#pragma once

#include <QDialog>
#include <QPointer>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;
class QWidget;

class TFrmSetServer : public QDialog {
    Q_OBJECT
public:
    explicit TFrmSetServer(QWidget *parent = nullptr);
    ~TFrmSetServer() override;

    QLineEdit *edtDBServer;
    QLineEdit *edtDBName;
    QLineEdit *edtDBpath;
    QToolButton *SpeedButton1;
    QLineEdit *edtUser;
    QLineEdit *edtPwd;
    QLineEdit *edtDWMC;
    QWidget *Panel1;        // the start period
    QSpinBox *speQyn;
    QSpinBox *speQyy;
    QGroupBox *GroupBox1;   // "信息"
    QPushButton *btnOK;
    QPushButton *btnCancel;

    void FormCreate();
    // Creation mode: caption "创建数据库", the start-period panel shown.
    void SetCreating(bool creating);
    void SpeedButton1Click();
    void btnOKClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

extern QPointer<TFrmSetServer> FrmSetServer;

// Creates the dialog (in creation mode when asked), shows it modally and frees it; true
// when it was closed with OK.
bool ShowServerSettingsDialog(bool creating);
