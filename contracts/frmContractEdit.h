// frmContractEdit ("合同编辑器"): one contract filled in under this operator's edit claim.
// The user sees the visible copy in ContractTextEdit, which is read-only to the control
// itself: typing, paste, drops, input-method text and deletions are handed to the editing
// model, which changes only the entry areas. Saving checks the claim and the lock in the
// statement that writes; closing gives the claim up where it is still this operator's.
#pragma once

#include "ContractEditModel.h"
#include "DorvellGlobal.h"
#include "PageSettings.h"
#include "mdlContract.h"

#include <QDialog>
#include <QTextDocument>
#include <QTextEdit>

class QAction;
class QToolBar;

namespace dorvell {

class PageArea;
class RichTextBars;

// The visible copy's control: no change reaches its text except through the model.
class DORVELL_EXPORT ContractTextEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit ContractTextEdit(QWidget *parent = nullptr);
    ContractEditModel *model = nullptr;

    // Replaces the selection by text through the model (typing, paste, input method).
    bool InsertText(const QString &text);
    void Paste();
    void Cut();
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

signals:
    void areaChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void placeCaret(int caret);
};

class DORVELL_EXPORT frmContractEdit : public QDialog {
    Q_OBJECT
public:
    explicit frmContractEdit(QWidget *parent = nullptr);
    ~frmContractEdit() override;

    WindowStart start;
    QString gsOperator;
    mv::Connection *gcnCM = nullptr;
    qint64 iContractID = 0;
    QString sContractName;
    QString sPartyA;
    QString sPartyB;
    QString sContractDate;
    PageSettings page;
    bool bLoaded = false;

    QTextDocument rtbEdit;      // the document: the contract as stored
    ContractTextEdit *rtbEdit1; // the visible copy
    ContractEditModel model;
    QToolBar *tlbMenu1, *tlbMenuFont, *tlbMenuStyle;
    RichTextBars *bars;
    PageArea *PICBack;

    QAction *Button(const QString &key) const;
    void FormLoad();
    bool LoadContract();
    void ShowDocument();
    void ButtonClick(const QString &key);
    bool SaveContract();
    void FillValues();
    void UpdateFromTemplate();
    void ExportContract();
    void ShowPrinterSetup();
    void PreviewContract();
    void PrintContract();

    void done(int result) override;

private:
    void ReleaseEditClaim();
    bool m_terminated = false;
};

} // namespace dorvell
