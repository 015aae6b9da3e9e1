// The condition dialog every statistics window opens with.
//
// A dialog is a table of condition rows (check box, edit, picker button), an optional date
// range with masked "YYYY.MM.DD" edits and calendars, room for a pair's own inputs, and
// "确定", "取消", "全选", "全清". Defaults: the first of this month to today, and the
// operator's store room ticked and filled in. OK runs the validation table (dates valid,
// begin not before the first period, begin not after end, store room within the
// operator's) and stops at the first refusal, shown with caption "提示"; the dialog stays
// open with its inputs.
#pragma once

#include "fun_StatSearch.h"

#include <QDialog>
#include <QList>
#include <QMap>
#include <QString>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QWidget;

// The lookup behind a condition row's picker button and what of its answer is written back.
enum class TStatPicker {
    None,
    MaterialCode,   // PickMaterial, field 1
    MaterialName,   // PickMaterial, field 2
    StoreCode,      // PickStoreRoom, field 1
    StoreName,      // PickStoreRoom, field 2
    Position,       // PickStorePosition of the store room in edtCkbm, whole answer
    DepartmentCode, // PickDepartment, field 1
    DepartmentName, // PickDepartment, field 2
    ProjectCode,    // PickProject, field 1
    ProjectName,    // PickProject, field 2
    SupplierCode,   // PickSupplier, field 1
};

struct TStatConditionRow {
    QString key;     // the edit's name without "edt": "Ckbm" gives chbCkbm and edtCkbm
    QString caption; // "仓库编码："
    TStatPicker picker = TStatPicker::None;
    QString pickerName; // the picker button's object name ("spblsdbm")
};

// The rows most dialogs have, in the order they show them.
namespace statrows {
TStatConditionRow StoreCode();
TStatConditionRow StoreName();
TStatConditionRow Position();
TStatConditionRow MaterialCode();
TStatConditionRow MaterialName();
TStatConditionRow ItemNumber();
TStatConditionRow SizeAndModel();
TStatConditionRow Batch();
} // namespace statrows

class TfrmStatCondition : public QDialog {
public:
    TfrmStatCondition(const QString &caption, const QList<TStatConditionRow> &rows, bool withDates, QWidget *parent = nullptr);

    // The rows by key; nullptr for a key the dialog does not have.
    QCheckBox *Check(const QString &key) const;
    QLineEdit *Edit(const QString &key) const;
    QToolButton *Picker(const QString &key) const;
    // Enables or disables a row (check box, edit and picker).
    void SetRowEnabled(const QString &key, bool enabled);

    // Every row's state, by key; the texts as typed.
    QMap<QString, stats::TStatCondition> Conditions() const;
    void SetConditions(const QMap<QString, stats::TStatCondition> &conditions);
    // The dates as "YYYYMMDD" (empty when invalid), and back from "YYYYMMDD".
    QString BeginDate() const;
    QString EndDate() const;
    void SetDates(const QString &begin, const QString &end);

    // Runs the validation; true when every check passed (the refusal has been shown).
    virtual bool Validate();

    void btnOkClick();
    void btnallselectClick();
    void btnallclearClick();
    void btnBeginDateClick();
    void btnEndDateClick();
    void PickerClick(const QString &key);

    QLineEdit *edtBeginDate = nullptr;
    QLineEdit *edtEndDate = nullptr;
    QToolButton *btnBeginDate = nullptr;
    QToolButton *btnEndDate = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnallselect = nullptr;
    QPushButton *btnallclear = nullptr;
    // Where a pair puts its own inputs (warning days, grouping), between the conditions and
    // the buttons.
    QVBoxLayout *ExtraLayout = nullptr;

protected:
    bool HasDates() const { return edtBeginDate != nullptr; }

private:
    struct Row {
        TStatConditionRow def;
        QCheckBox *check = nullptr;
        QLineEdit *edit = nullptr;
        QToolButton *picker = nullptr;
    };
    QList<Row> m_rows;
    const Row *find(const QString &key) const;
};
