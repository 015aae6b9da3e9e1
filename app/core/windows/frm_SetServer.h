// The server dialog "设置数据库连接信息": the connection data of the server database, the
// folder of a new data file, the start period and the company name. OK stores the
// connection data in the registry key DBConfig and, where the dialog is given a try, tries
// them at once: it closes once they connect, and otherwise stays open with what was typed,
// saying why, or shows the start period to be confirmed when the database is still to be made.
#pragma once

#include "fun_SQLPublic.h"
#include "fun_ShortcutKeys.h"

#include <QDialog>
#include <QPointer>
#include <functional>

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
    QWidget *Panel1; // the start period
    QSpinBox *speQyn;
    QSpinBox *speQyy;
    QGroupBox *GroupBox1; // "信息"
    QPushButton *btnOK;
    QPushButton *btnCancel;

    void FormCreate();
    // Creation mode: caption "创建数据库", the start-period panel shown.
    void SetCreating(bool creating);
    bool IsCreating() const;
    void SpeedButton1Click();
    void btnOKClick();

    // What OK does with the stored settings (the argument: the start period was shown);
    // without one, OK only stores them and closes.
    std::function<TServerTry(bool startConfirmed)> TryOnOk;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Where Enter and the arrows take the focus from the field.
    TShortcutTable FieldKeys(QObject *field);
    void keyPressEvent(QKeyEvent *event) override;
};

extern QPointer<TFrmSetServer> FrmSetServer;

// Creates the dialog (in creation mode when asked) with TryServerSettings behind its OK, shows
// it modally and frees it; true when it was closed with OK, its settings connected.
bool ShowServerSettingsDialog(bool creating);
