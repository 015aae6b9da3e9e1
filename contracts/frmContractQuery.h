// The contract query's result window "合同查询": the contracts the condition selects, one
// shown in the print program, the list previewed and printed through the print engine.
#pragma once

#include "ContractStore.h"
#include "DorvellGlobal.h"
#include "mdlContract.h"

#include <QDialog>
#include <memory>

class QAction;
class QGroupBox;
class QTableWidget;
class QToolBar;

namespace lantra {
class FlexGrid;
}

namespace dorvell {

class DORVELL_EXPORT frmContractQuery : public QDialog {
    Q_OBJECT
public:
    explicit frmContractQuery(QWidget *parent = nullptr);
    ~frmContractQuery() override;

    // Set by the opener before the window is shown.
    WindowStart start;
    QString gsTitle;
    QString gsOperator;
    mv::Connection *gcnCM = nullptr;

    QToolBar *Toolbar1;
    QGroupBox *fraResult;
    QTableWidget *flgResult;

    // Places the window on its rectangle, takes its caption and loads the list.
    void FormLoad();
    // The list from gsQueryCondition.
    void LoadResultList();
    void FitResultColumns();
    // The width of every cell's text (twips), the title row first.
    QList<QList<int>> ListTextWidths() const;
    // Lays out the frame and the list for the window's size (at least 5000 x 3000 twips).
    void FormResize();
    // The tool bar's buttons by key: "Query", "KeyContractPreview", "Preview", "Print", "Exit".
    void Toolbar1ButtonClick(const QString &key);
    QAction *Button(const QString &key) const;
    // Asks for a new condition and loads the list again when one came back.
    void QueryAgain();
    // The contract of the current line in the print program.
    void ShowSelectedContract();
    // 0 previews, any other value prints.
    void PrintQueryList(int flag);

    // The contracts listed, in list order (empty when the condition matched none).
    const QList<ContractListRow> &Rows() const { return m_rows; }
    // The carrier of the last list print.
    std::shared_ptr<lantra::FlexGrid> msfPreview;

    void done(int result) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void FormTerminate();
    QList<ContractListRow> m_rows;
    bool m_terminated = false;
};

} // namespace dorvell
