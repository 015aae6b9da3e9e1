// The condition dialog of the detail queries, built from a table of its rows.
//
// A dialog has its date group (a range, or one count date for stock-taking), one row per
// condition (check box, edit, and for coded conditions a picker button whose "code name"
// answer gives the code or the name), the category box "查询类别", a type box where the
// query has one, the three presets of the in-store query, and "确定", "取消", "全选",
// "全清". "确定" checks the operator's store room, the dates and the code ranges before it
// closes with OK.
#pragma once

#include <QDialog>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

// The begin date a date range proposes, given today as "YYYY.MM.DD": the first of the month,
// or the start of the earliest period when that is later, so that a dialog opened in the
// first month does not refuse its own proposal. The statistics dialogs propose it too.
QString ProposedBeginDate(const QString &today);

enum TPickerKind { pkNone, pkDepartment, pkMaterial, pkMaterialMan, pkStoreRoom, pkStorePosition, pkSupplier, pkProject };

struct TConditionField {
    QString key;       // the held condition it feeds
    QString caption;   // the check box's caption
    QString checkName; // chkBmbm
    QString editName;  // edtBmbm
    TPickerKind picker = pkNone;
    int pickField = 1;      // 1 the code, 2 the name of the picker's answer
    QString storeKey;       // the position picker: the row whose store room it lists
    bool keptByAll = false; // "全选" and "全清" leave the row alone
};

// A row whose check box and edit are named "chk" + name and "edt" + name.
TConditionField ConditionField(const char *key, const char *caption, const char *name, TPickerKind picker = pkNone, int pickField = 1,
                               const char *storeKey = "");

enum TTypeBox { tbNone, tbInStore, tbOutStore, tbProfitLoss };

// A box of captions that stand for numbers, read on every run (payment method and kind).
struct TCodedBox {
    QString key;
    QString label;
    QString name;
    QList<QPair<QString, int>> items; // the first is the box's text at the start
};

struct TConditionSpec {
    QString caption;
    bool singleDate = false; // one count date ("盘点日期：")
    QList<TConditionField> fields;
    bool categoryBox = true;
    QString categoryLabel = QStringLiteral("   查询类别：");
    QString categoryBoxName = QStringLiteral("cmbscbz");
    QList<TCodedBox> codedBoxes;
    TTypeBox typeBox = tbNone;
    QString typeKey;     // held key of a type with a check box
    QString typeCaption; // "入库类型：", "出库类型：", "   损溢类型："
    QString typeCheckName;
    QString typeBoxName; // cmbrklx, cmbCklx, cmbSylx
    bool presets = false;
    QString storeKey = QStringLiteral("ckbm"); // empty: no store-room check
    bool prefillStore = true;                  // the operator's store room ticked and filled in
    QStringList rangeKeys;                     // the rows whose code lists CheckCodeRanges checks, in order
    bool desktopClock = false;                 // today from this desktop's clock, not the server's
    bool clearKeepsTexts = false;              // "全清" unticks and leaves the texts
};

class TQueryConditionDialog : public QDialog {
public:
    explicit TQueryConditionDialog(const TConditionSpec &spec, QWidget *parent = nullptr);

    const TConditionSpec &Spec() const { return FSpec; }
    QLineEdit *Edit(const QString &key) const { return FEdits.value(key); }
    QCheckBox *Check(const QString &key) const { return FChecks.value(key); }
    QComboBox *Coded(const QString &key) const { return FCoded.value(key); }
    // Today as "yyyy.mm.dd" by the dialog's clock.
    QString TodayText() const;
    // The preset ticked: 0 none, 1 sort, 2 supplier-product, 3 supplier.
    int Preset() const;
    void SetPreset(int preset);

    void btnokClick();
    void btnallselectClick();
    void btnallclearClick();
    void PickInto(const QString &key);
    void PickDate(QLineEdit *edit, QWidget *button);

    QLineEdit *edtBeginDate = nullptr; // also the count date
    QLineEdit *edtEndDate = nullptr;   // none for one date
    QComboBox *cmbscbz = nullptr;
    QComboBox *cmbType = nullptr;
    QCheckBox *chkType = nullptr;
    QCheckBox *cbo_px = nullptr;
    QCheckBox *cbo_hz = nullptr;
    QCheckBox *cbo_gyshz = nullptr;
    QPushButton *btnok = nullptr;
    QPushButton *btncancel = nullptr;
    QPushButton *btnallselect = nullptr;
    QPushButton *btnallclear = nullptr;

private:
    void PresetClicked(QCheckBox *box);

    TConditionSpec FSpec;
    QMap<QString, QLineEdit *> FEdits;
    QMap<QString, QCheckBox *> FChecks;
    QMap<QString, QComboBox *> FCoded;
};
