// The exchange window "数据通讯处理": one window for both roles, the head office
// ("总部数据通讯") or a branch ("分仓库数据通讯"), fixed when it is made. From it the user
// sets the exchange up, starts one (发送), waits for one (应答), builds a package by hand
// (下载) and loads one by hand (加载); the log shows every step. The conversations
// themselves are the session's (ExchangeSession); the window shows what it reports.
#pragma once

#include "ExchangeSession.h"
#include "cls_Com.h"
#include "fun_ShortcutKeys.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QStatusBar;
class QToolBar;
class QToolButton;

class TfrmPOSCom : public QWidget {
    Q_OBJECT
public:
    // headOffice: the role, fixed for the window's life; folder: where the exchange folders
    // live (the program's data folder unless a test names another).
    explicit TfrmPOSCom(bool headOffice, const QString &folder = QString(), QWidget *parent = nullptr);
    ~TfrmPOSCom() override;

    void FormCreate();
    void btnSendClick();
    void btnAnswerClick();
    void btnSetupClick();
    void btnHandDownClick();
    void btnHandLoadClick();
    void btncloseClick();
    void FormClose();

    void ShowPeerStoreInfo(int index);
    void ShowHeadOfficeInfo();
    void AddLog(const QString &line);

    TExchangeState State;
    ExchangeSession *Session;

    QLabel *labHead;
    QToolBar *ToolBar1;
    QToolButton *btnSend;
    QToolButton *btnAnswer;
    QToolButton *btnSetup;
    QToolButton *btnHandDown;
    QToolButton *btnHandLoad;
    QToolButton *btnclose;
    QStatusBar *StaBar;
    QLabel *Panels[4];
    QLabel *StatusLight;
    QPlainTextEdit *Memo1;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool sendToStore(int index, bool allStores);
    void sendNextStore();
    void conversationEnded(bool done);
    void setLight(bool green);
    void setPanel(int panel, const QString &text);
    // The store a head office loads a package made by hand for; empty when none was chosen.
    QString askHandLoadStore(const QStringList &owners);

    // The window's keys: Ctrl+I 发送, Ctrl+S 应答, Ctrl+D 设置 and Ctrl+X 退出, whichever of
    // its controls has the focus; the buttons' hints name them.
    TShortcutTable m_keys;
    QList<int> m_storeQueue; // stores still to do in a several-store send
    int m_storeWaiting = -1; // the store whose conversation runs in that send
    bool m_closed = false;
};

extern QPointer<TfrmPOSCom> frmPOSCom;
// Set by the openers, read when the window is made.
extern bool HeadOfficeMode;

void OpenHeadOfficeComForm(const QString &rightCode);
void OpenBranchComForm(const QString &rightCode);
// Registers the two openers with the main window's commands.
void RegisterExchangeWindows();
