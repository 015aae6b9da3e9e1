// The condition dialog both ledgers open with: a range of periods (year and period spin
// edits), the archive tree of materials or suppliers loaded one level at a time, the
// search dialog behind "定位" with "向前" and "向后" over its result, room for the ledger's
// own inputs, and "确定", "取消". OK runs the ledger's validation; a refusal keeps the
// dialog open with its inputs.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QVBoxLayout;
class QTreeWidgetItem;
class TTreeNT;

// The search dialog of the tree ("材料搜索", "供应商搜索"): four ticked criteria.
class TfrmArchiveLookup : public QDialog {
public:
    // captions: the four check box captions; columns: the archive column each searches.
    TfrmArchiveLookup(const QString &caption, const QStringList &captions, const QStringList &columns, QWidget *parent = nullptr);
    // (column, text) of every ticked criterion, empty texts included.
    QList<QPair<QString, QString>> Criteria() const;
    QList<QCheckBox *> checks;
    QList<QLineEdit *> edits;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    QStringList m_columns;
};

// The archive a ledger's tree shows.
struct TLedgerTreeKind {
    quint8 treeKind;  // the archive tree's kind: 0 materials, 5 suppliers
    QString rootText; // "所有材料", "所有供应商"
    QString archive;  // "clda", "gysda"
    QString codeColumn;
    QString lookupCaption;
    QStringList lookupCaptions, lookupColumns;
    bool multiSelect;
};

class TfrmLedgerCondition : public QDialog {
public:
    TfrmLedgerCondition(const QString &caption, const TLedgerTreeKind &kind, QWidget *parent = nullptr);

    QSpinBox *sedtBeginYear = nullptr, *sedtBeginMonth = nullptr, *sedtEndYear = nullptr, *sedtEndMonth = nullptr;
    TTreeNT *tnt = nullptr;
    QPushButton *btnLookup = nullptr, *btnPrevious = nullptr, *btnNext = nullptr, *btnOk = nullptr, *btnCancel = nullptr;
    // The ledger's own inputs go here, above the tree.
    QVBoxLayout *ExtraLayout = nullptr;

    // Year + period left-filled to two digits.
    QString FirstPeriod() const;
    QString LastPeriod() const;
    void SetPeriods(const QString &first, const QString &last);
    // The texts of the selected nodes in tree order.
    QStringList SelectedTexts() const;

    void tntExpanding(QTreeWidgetItem *node);
    void tntClick();
    void btnLookupClick();
    void btnPreviousClick();
    void btnNextClick();
    void btnOkClick();
    // The ledger's checks; true when they pass (a refusal has been shown).
    virtual bool Validate() = 0;

    // The codes of the last search and the one located.
    QStringList FoundCodes;
    int FoundIndex = -1;

protected:
    // The period checks both ledgers share, in their order: first after last, a range outside
    // the known periods. noNodeMessage is shown when no node is selected.
    bool CheckPeriodsAndNode(const QString &noNodeMessage, bool noNodeIsWarning);

private:
    void locate(int index);
    TLedgerTreeKind m_kind;
};
