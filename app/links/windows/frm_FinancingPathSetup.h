// "财务系统路径设置": picks the accounting product, points at its database, lists its
// account sets and saves one of them into the key AccountInterFace. The only writer of the key.
#pragma once

#include "frm_WorkWindow.h"
#include "fun_AccountConnection.h"

#include <QPointer>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

class TFrmFinancingPathSetup : public TWorkWindow {
    Q_OBJECT
public:
    explicit TFrmFinancingPathSetup(QWidget *parent = nullptr);

    void RgpConnectClick(int index);
    bool ListAccountSetsSqlServer();
    bool ListAccountSetsAccess();
    void btnSelectFileClick();
    void btnokClick();
    void btncancelClick();
    void FormClose() override;
    // Enter and the arrows walk the server, user and password edits to "提取帐套".
    void EdtServerKeyDown(int key);
    void EdtUserKeyDown(int key);
    void EdtPassKeyDown(int key);

    QRadioButton *Choice[3] = {};
    QWidget *PnlSingle = nullptr, *PnlServer = nullptr;
    QLineEdit *edtPath = nullptr, *EdtServer = nullptr, *EdtUser = nullptr, *EdtPass = nullptr;
    QPushButton *btnSelectFile = nullptr, *BtnGetSingle = nullptr, *BtnGetServer = nullptr;
    QPushButton *btnok = nullptr, *btncancel = nullptr;
    QComboBox *CbxSingle = nullptr, *CbxServer = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FillList(QComboBox *box, int dbType);
    void SelectSaved(QComboBox *box);
    QButtonGroup *m_group = nullptr;
    links::AccountSettings m_saved;
    int m_kind = -1;
    QString m_folder;                // the folder of the last listing
    links::AccountSettings m_listed; // the server values of the last listing
    bool m_shown = false;
};

extern QPointer<TFrmFinancingPathSetup> FrmFinancingPathSetup;
