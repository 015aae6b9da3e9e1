/*
 * Builds a condition dialog from a list of row definitions: a check box, an edit and, where asked
 * for, a picker button per row, with an optional date range below. Subclasses add their own
 * controls through ExtraLayout and may replace Validate. Rows are addressed by key, and Conditions
 * and SetConditions carry their ticks and texts out and in under the same keys. On 确定 Validate
 * decides whether the dialog closes. The key Ckbm is special: it gets the operator's store, is
 * checked against the operator's range and supplies the store for the position lookup.
 */
#include "frm_StatCondition.h"

#include "dmd_DataModule.h"

#include "MsgBox.h"
#include "frm_Calendar.h"
#include "frm_QueryCondition.h"
#include "fun_EnterPressesButton.h"
#include "fun_PublicUnit.h"
#include "fun_SearchPublic.h"
#include "var_GlobeUnit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace statrows {
// The key does several jobs: it names the widgets ("chbCkbm", "edtCkbm"), is the key in the
// condition maps and is looked up by name in this class. Changing it here alone would silently
// switch off the store checks.
TStatConditionRow StoreCode()
{
    return {QStringLiteral("Ckbm"), QStringLiteral("仓库编码："), TStatPicker::StoreCode, QStringLiteral("spblsdbm")};
}
TStatConditionRow StoreName()
{
    return {QStringLiteral("Ckmc"), QStringLiteral("仓库名称："), TStatPicker::StoreName, QStringLiteral("spblsdmc")};
}
TStatConditionRow Position()
{
    return {QStringLiteral("Cwbm"), QStringLiteral("仓位编码："), TStatPicker::Position, QStringLiteral("spbcsbm")};
}
TStatConditionRow MaterialCode()
{
    return {QStringLiteral("Clbm"), QStringLiteral("材料编码："), TStatPicker::MaterialCode, QStringLiteral("spbSpbm")};
}
TStatConditionRow MaterialName()
{
    return {QStringLiteral("Clmc"), QStringLiteral("材料名称："), TStatPicker::MaterialName, QStringLiteral("spbSpmc")};
}
// Without a picker no button is made, so the empty button name is not used.
TStatConditionRow ItemNumber()
{
    return {QStringLiteral("Clhh"), QStringLiteral("材料货号："), TStatPicker::None, QString()};
}
TStatConditionRow SizeAndModel()
{
    return {QStringLiteral("ggxh"), QStringLiteral("规格型号："), TStatPicker::None, QString()};
}
TStatConditionRow Batch()
{
    return {QStringLiteral("pc"), QStringLiteral("批    次："), TStatPicker::None, QString()};
}
} // namespace statrows

namespace {

// Each 9 asks for a digit, the dots are fixed, and the character after the semicolon makes a space
// stand for an empty place.
const QString kDateMask = QStringLiteral("9999.99.99; ");

// The mask is set before the text so that the text is fitted into it. The zero date is only a
// start value; the constructor replaces it with the proposed range.
QLineEdit *dateEdit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setInputMask(kDateMask);
    e->setText(QStringLiteral("0000.00.00"));
    e->setMaxLength(10);
    return e;
}

// Cuts by position and checks nothing: "20240315" becomes "2024.03.15", and an empty text becomes
// two bare dots.
QString dotted(const QString &yyyymmdd)
{
    return yyyymmdd.mid(0, 4) + QLatin1Char('.') + yyyymmdd.mid(4, 2) + QLatin1Char('.') + yyyymmdd.mid(6, 2);
}

} // namespace

// Without dates the date edits and their buttons stay null, and the other methods test
// edtBeginDate to tell the two forms apart. The rows appear in the order of the list.
TfrmStatCondition::TfrmStatCondition(const QString &caption, const QList<TStatConditionRow> &rows, bool withDates, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(caption);
    auto *outer = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral("条件"), this);
    auto *grid = new QGridLayout(group);
    int r = 0;
    for (const TStatConditionRow &def : rows) {
        Row row;
        row.def = def;
        row.check = new QCheckBox(def.caption, group);
        row.check->setObjectName(QStringLiteral("chb") + def.key);
        row.edit = new QLineEdit(group);
        row.edit->setObjectName(QStringLiteral("edt") + def.key);
        grid->addWidget(row.check, r, 0);
        grid->addWidget(row.edit, r, 1);
        if (def.picker != TStatPicker::None) {
            row.picker = new QToolButton(group);
            row.picker->setObjectName(def.pickerName);
            row.picker->setText(QStringLiteral("…"));
            // The button takes no focus, so the Tab key and a click on it leave the focus where it
            // was.
            row.picker->setFocusPolicy(Qt::NoFocus);
            grid->addWidget(row.picker, r, 2);
            // The handler keeps a copy of the key and finds the row at click time. A pointer to
            // the row would not do, since m_rows is still growing and may move its elements.
            const QString key = def.key;
            connect(row.picker, &QToolButton::clicked, this, [this, key] { PickerClick(key); });
        }
        m_rows.append(row);
        ++r;
    }
    outer->addWidget(group);

    if (withDates) {
        auto *dates = new QGroupBox(QStringLiteral("日期范围"), this);
        auto *dl = new QGridLayout(dates);
        edtBeginDate = dateEdit(dates, "edtBeginDate");
        edtEndDate = dateEdit(dates, "edtEndDate");
        btnBeginDate = new QToolButton(dates);
        btnBeginDate->setObjectName(QStringLiteral("btnBeginDate"));
        btnEndDate = new QToolButton(dates);
        btnEndDate->setObjectName(QStringLiteral("btnEndDate"));
        for (QToolButton *b : {btnBeginDate, btnEndDate}) {
            b->setText(QStringLiteral("…"));
            b->setFocusPolicy(Qt::NoFocus);
        }
        dl->addWidget(new QLabel(QStringLiteral("开始日期："), dates), 0, 0);
        dl->addWidget(edtBeginDate, 0, 1);
        dl->addWidget(btnBeginDate, 0, 2);
        dl->addWidget(new QLabel(QStringLiteral("结束日期："), dates), 1, 0);
        dl->addWidget(edtEndDate, 1, 1);
        dl->addWidget(btnEndDate, 1, 2);
        outer->addWidget(dates);
        connect(btnBeginDate, &QToolButton::clicked, this, [this] { btnBeginDateClick(); });
        connect(btnEndDate, &QToolButton::clicked, this, [this] { btnEndDateClick(); });
        // The first of this month (or the first period's start, when later) to today, the
        // server's day with a server database.
        const QString today = GetTodayText(MainConnection());
        edtEndDate->setText(today);
        edtBeginDate->setText(ProposedBeginDate(today));
    }
    // Left empty for subclasses, which fill it after this constructor has run. It is placed before
    // the buttons so that whatever they add stands above them.
    ExtraLayout = new QVBoxLayout;
    outer->addLayout(ExtraLayout);

    auto *buttons = new QHBoxLayout;
    btnOk = new QPushButton(QStringLiteral("确定"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnallselect = new QPushButton(QStringLiteral("全选"), this);
    btnallselect->setObjectName(QStringLiteral("btnallselect"));
    btnallclear = new QPushButton(QStringLiteral("全清"), this);
    btnallclear->setObjectName(QStringLiteral("btnallclear"));
    for (QPushButton *b : {btnOk, btnCancel, btnallselect, btnallclear})
        buttons->addWidget(b);
    btnOk->setDefault(true);
    outer->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnallselect, &QPushButton::clicked, this, [this] { btnallselectClick(); });
    connect(btnallclear, &QPushButton::clicked, this, [this] { btnallclearClick(); });

    // Enter goes from edit to edit (a row switched off is passed over) and from the end date
    // it presses 确定, so a value typed after Enter lands in the next edit.
    QList<QWidget *> chain;
    for (const Row &r : std::as_const(m_rows))
        chain << r.edit;
    if (edtBeginDate)
        chain << edtBeginDate << edtEndDate;
    EnterAlongChain(chain, btnOk);

    // Check gives null for a row that is not there, so this also tests whether the dialog asks for
    // a store. The proposal is only a start value, which a later SetConditions with this key
    // overwrites.
    if (!g_sOperatorStore.isEmpty() && Check(QStringLiteral("Ckbm"))) {
        Check(QStringLiteral("Ckbm"))->setChecked(true);
        Edit(QStringLiteral("Ckbm"))->setText(g_sOperatorStore);
    }
}

// The first row with the key wins. The pointer leads into m_rows, so it must not be kept across a
// change of that list.
const TfrmStatCondition::Row *TfrmStatCondition::find(const QString &key) const
{
    for (const Row &r : m_rows)
        if (r.def.key == key)
            return &r;
    return nullptr;
}

// Null for an unknown key, so callers that use the result directly must be sure that the dialog
// has the row. Edit behaves the same.
QCheckBox *TfrmStatCondition::Check(const QString &key) const
{
    const Row *r = find(key);
    return r ? r->check : nullptr;
}

QLineEdit *TfrmStatCondition::Edit(const QString &key) const
{
    const Row *r = find(key);
    return r ? r->edit : nullptr;
}

// Null has two meanings here: no such row, or a row without a picker.
QToolButton *TfrmStatCondition::Picker(const QString &key) const
{
    const Row *r = find(key);
    return r ? r->picker : nullptr;
}

// Leaves the tick and the text alone, so Conditions reports a disabled row just as before. An
// unknown key is ignored.
void TfrmStatCondition::SetRowEnabled(const QString &key, bool enabled)
{
    if (const Row *r = find(key)) {
        r->check->setEnabled(enabled);
        r->edit->setEnabled(enabled);
        if (r->picker)
            r->picker->setEnabled(enabled);
    }
}

// Unticked rows are included with their text, so a caller must look at checked before using a
// text; in return the text can be shown again later. The text is passed on as typed, without
// trimming.
QMap<QString, stats::TStatCondition> TfrmStatCondition::Conditions() const
{
    QMap<QString, stats::TStatCondition> result;
    for (const Row &r : m_rows)
        result.insert(r.def.key, {r.check->isChecked(), r.edit->text()});
    return result;
}

void TfrmStatCondition::SetConditions(const QMap<QString, stats::TStatCondition> &conditions)
{
    for (const Row &r : m_rows) {
        // A row whose key is missing from the map keeps its present tick and text.
        if (!conditions.contains(r.def.key))
            continue;
        r.check->setChecked(conditions[r.def.key].checked);
        r.edit->setText(conditions[r.def.key].text);
    }
}

// Empty in two cases: the dialog has no dates, or the text is not accepted as a date. Validate
// relies on the second.
QString TfrmStatCondition::BeginDate() const
{
    return edtBeginDate ? NormalizeDateText(edtBeginDate->text(), QStringLiteral(".")) : QString();
}
QString TfrmStatCondition::EndDate() const
{
    return edtEndDate ? NormalizeDateText(edtEndDate->text(), QStringLiteral(".")) : QString();
}

// Expects eight digits without separators; a text with dots would be cut in the wrong places. One
// test is enough, because the two edits are made together.
void TfrmStatCondition::SetDates(const QString &begin, const QString &end)
{
    if (!edtBeginDate)
        return;
    edtBeginDate->setText(dotted(begin));
    edtEndDate->setText(dotted(end));
}

// The order matters: the comparisons work on text and mean something only after both fields have
// proved to be dates. Nothing is changed here, so a refused dialog keeps the user's input.
bool TfrmStatCondition::Validate()
{
    auto refuse = [](const QString &text) {
        mv::showInfo(text, QStringLiteral("提示"));
        return false;
    };
    if (edtBeginDate) {
        if (BeginDate().isEmpty())
            return refuse(QStringLiteral("开始日期错误"));
        if (EndDate().isEmpty())
            return refuse(QStringLiteral("结束日期错误"));
        // A comparison of texts, which holds as long as both sides have the dotted form with
        // leading zeros.
        if (edtBeginDate->text() < GetFirstPeriodStartDate())
            return refuse(QStringLiteral("开始日期不能小于首期的起始日期"));
        if (edtBeginDate->text() > edtEndDate->text())
            return refuse(QStringLiteral("开始日期不能大于结束日期"));
    }
    if (QCheckBox *store = Check(QStringLiteral("Ckbm"))) {
        // The tick is passed along with the code, since an unticked row sets no store condition.
        if (!IsStoreRoomAllowed(store->isChecked(), Edit(QStringLiteral("Ckbm"))->text())) {
            // The answer of refuse is dropped because the focus has to move to the store edit
            // after the message has been closed.
            refuse(QStringLiteral("选择的仓库不在操作员所属仓库范围之内,请重新选择仓库"));
            Edit(QStringLiteral("Ckbm"))->setFocus();
            return false;
        }
    }
    return true;
}

// Validate is virtual, so a subclass's own checks run here. While they fail, the dialog stays
// open.
void TfrmStatCondition::btnOkClick()
{
    if (Validate())
        accept();
}

void TfrmStatCondition::btnallselectClick()
{
    for (const Row &r : m_rows)
        r.check->setChecked(true);
}

// Only the ticks go; the texts stay and count again when their rows are ticked.
void TfrmStatCondition::btnallclearClick()
{
    for (const Row &r : m_rows)
        r.check->setChecked(false);
}

namespace {
void pickDate(QWidget *owner, QToolButton *button, QLineEdit *edit)
{
    // The calendar is given the edit when it is made, so no date is handed back here. The
    // unique_ptr deletes it as soon as it has closed, so calendars do not pile up while the dialog
    // is open.
    std::unique_ptr<TfrmCalendar> calendar(TfrmCalendar::CreateForEdit(owner, true, edit));
    // A top-level window is placed in screen coordinates, so the button's corner is converted
    // first; the calendar then opens over the button that was clicked.
    calendar->move(button->mapToGlobal(QPoint(0, 0)));
    mv::execDialog(calendar.get());
}
} // namespace

void TfrmStatCondition::btnBeginDateClick()
{
    pickDate(this, btnBeginDate, edtBeginDate);
}
void TfrmStatCondition::btnEndDateClick()
{
    pickDate(this, btnEndDate, edtEndDate);
}

// Looks up a value for one row, starting from the text already in its edit. The row's picker kind
// decides both which lookup runs and which part of the answer is kept.
void TfrmStatCondition::PickerClick(const QString &key)
{
    const Row *r = find(key);
    if (!r)
        return;
    QLineEdit *edit = r->edit;
    // Kept for the comparison after the lookup, which tells an unchanged answer from a new one.
    const QString text = edit->text();
    QString answer;
    // For an answer "A01 Steel plate", 1 keeps the code "A01" and 2 keeps everything from the
    // second field on, "Steel plate". A code and a name row can therefore share one lookup.
    int field = 0; // 0: the whole answer
    switch (r->def.picker) {
    case TStatPicker::MaterialCode:
        answer = PickMaterial(text);
        field = 1;
        break;
    case TStatPicker::MaterialName:
        answer = PickMaterial(text);
        field = 2;
        break;
    case TStatPicker::StoreCode:
        answer = PickStoreRoom(text);
        field = 1;
        break;
    case TStatPicker::StoreName:
        answer = PickStoreRoom(text);
        field = 2;
        break;
    case TStatPicker::DepartmentCode:
        answer = PickDepartment(text);
        field = 1;
        break;
    case TStatPicker::DepartmentName:
        answer = PickDepartment(text);
        field = 2;
        break;
    case TStatPicker::ProjectCode:
        answer = PickProject(text);
        field = 1;
        break;
    case TStatPicker::ProjectName:
        answer = PickProject(text);
        field = 2;
        break;
    case TStatPicker::SupplierCode:
        answer = PickSupplier(text);
        field = 1;
        break;
    case TStatPicker::Position: {
        // The store row is optional; without it the lookup gets an empty store code. With it, the
        // code is passed whether or not the row is ticked. Since field stays 0, the answer is kept
        // whole.
        QLineEdit *store = Edit(QStringLiteral("Ckbm"));
        answer = PickStorePosition(text, store ? store->text() : QString());
        break;
    }
    // Such rows have no button, so this is reached only by a direct call, and the edit is left
    // untouched.
    case TStatPicker::None: return;
    }
    // A cancelled lookup hands the text back, which is left as it was.
    if (answer != text)
        edit->setText(field == 1 ? ExtractField(answer, QLatin1Char(' '), 1)
                                 : ExtractFieldsFrom(answer, QLatin1Char(' '), static_cast<unsigned char>(field)));
    // Done after a cancelled lookup as well, so the user can go on typing in the row the lookup
    // was opened for.
    edit->setFocus();
}
