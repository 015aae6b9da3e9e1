// The reconnect dialog "重新连接数据库": server, login and password of the server database.
// Closing it tests the typed values; values that reach the server are written to DBConfig.
// "确定" with values that do not reach the server says so and stays; "取消" and the close
// box then close without writing anything.
#pragma once

#include <QDialog>
#include <QPointer>

class QLineEdit;
class QPushButton;

class TfrmReConnected : public QDialog {
    Q_OBJECT
public:
    explicit TfrmReConnected(QWidget *parent = nullptr);

    QLineEdit *Edit1;     // "服务器："
    QLineEdit *Edit2;     // "用户名："
    QLineEdit *Edit3;     // "密  码："
    QPushButton *BitBtn1; // "确定"
    QPushButton *BitBtn2; // "取消"

    void FormShow();
    // Tests the values; true when the dialog may close (written when they reached the server).
    bool FormCloseQuery(bool confirmed);

    void done(int result) override;

protected:
    void closeEvent(QCloseEvent *event) override;
};

// The about box "关于": version and product name of this build.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget *parent = nullptr);

    class QLabel *ProgramIcon;
    class QLabel *lblversion;
    class QLabel *lblName;
    QPushButton *OKButton;

    void FormCreate();
};

extern QPointer<TfrmReConnected> frmReConnected;
extern QPointer<TAboutBox> AboutBox;

// "重新连接数据库": the dialog, then every work window closed (each asked first; one that
// keeps its unsaved data stops the command with nothing closed or reconnected), the
// connection made again with the new settings (why it failed, and the dialog again, after
// each failure, until it is not confirmed), nobody logged in and the login offered.
void OpenReconnectForm(const QString &rightCode = QString());
// "关于...": the about box, made on first use and kept.
void OpenAboutBox(const QString &rightCode = QString());
// "打印单据设计": the bill-print library's design window on the program's database, logged
// around the call.
void OpenBillLayoutDesign(const QString &rightCode);
