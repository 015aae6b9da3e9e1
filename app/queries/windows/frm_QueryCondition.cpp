/*
 * Builds a query's condition dialog from a TConditionSpec and keeps it open until the entries pass
 * the checks. The constructor turns the spec into widgets and files them by condition key in
 * FChecks, FEdits and FCoded. The handlers later walk the copy in FSpec and look the widgets up in
 * these maps, so a key the spec refers to has to belong to a row that was built. Pickers and the
 * calendar fill single edits, and btnokClick checks store room, dates and code ranges in that
 * order. Nothing is copied out on OK: the values stay in the widgets.
 */
#include "frm_QueryCondition.h"

#include "MsgBox.h"
#include "frm_Calendar.h"
#include "fun_DetailQueries.h"
#include "fun_PublicUnit.h"
#include "fun_SearchPublic.h"
#include "var_GlobeUnit.h"
#include "dmd_DataModule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {

// The store room matters to the position picker alone. A row without a picker gets its own text
// back.
QString pick(TPickerKind kind, const QString &text, const QString &store)
{
    switch (kind) {
    case pkDepartment: return PickDepartment(text);
    case pkMaterial: return PickMaterial(text);
    case pkMaterialMan: return PickMaterialMan(text);
    case pkStoreRoom: return PickStoreRoom(text);
    case pkStorePosition: return PickStorePosition(text, store);
    case pkSupplier: return PickSupplier(text);
    case pkProject: return PickProject(text);
    default: return text;
    }
}

void info(QWidget *owner, const QString &text)
{
    mv::messageBox(text, QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONINFORMATION, owner);
}

} // namespace

// One short name yields both object names: "Bmbm" gives chkBmbm and edtBmbm. Captions are decoded
// as UTF-8 because they hold Chinese; keys and names must stay within Latin-1.
TConditionField ConditionField(const char *key, const char *caption, const char *name, TPickerKind picker, int pickField,
                               const char *storeKey)
{
    const QString n = QString::fromLatin1(name);
    return {QString::fromLatin1(key),
            QString::fromUtf8(caption),
            QStringLiteral("chk") + n,
            QStringLiteral("edt") + n,
            picker,
            pickField,
            QString::fromLatin1(storeKey),
            false};
}

// The widgets have parents inside the dialog, so Qt deletes them with it and the pointers in
// members and maps own nothing. Members for parts the spec leaves out stay null.
TQueryConditionDialog::TQueryConditionDialog(const TConditionSpec &spec, QWidget *parent) : QDialog(parent), FSpec(spec)
{
    setWindowTitle(spec.caption);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowTitleHint);
    auto *layout = new QVBoxLayout(this);

    auto *dates = new QGroupBox(QStringLiteral("日期"), this);
    auto *dateRow = new QHBoxLayout(dates);
    auto addDate = [&](const QString &label, const QString &name, const QString &buttonName) {
        dateRow->addWidget(new QLabel(label, dates));
        auto *edit = new QLineEdit(dates);
        edit->setObjectName(name);
        edit->setFixedWidth(96);
        auto *button = new QToolButton(dates);
        button->setObjectName(buttonName);
        button->setText(QStringLiteral("…"));
        dateRow->addWidget(edit);
        dateRow->addWidget(button);
        // The handler copies both pointers, because it runs after the constructor's locals are
        // gone.
        connect(button, &QToolButton::clicked, this, [this, edit, button] { PickDate(edit, button); });
        return edit;
    };
    // With one date edtEndDate stays null; btnokClick branches on the same flag before it reads
    // that edit.
    if (spec.singleDate) {
        edtBeginDate = addDate(QStringLiteral("盘点日期："), QStringLiteral("edtbegindate"), QStringLiteral("btnbegindate"));
    } else {
        edtBeginDate = addDate(QStringLiteral("开始日期："), QStringLiteral("edtBeginDate"), QStringLiteral("btnbegindate"));
        edtEndDate = addDate(QStringLiteral("结束日期："), QStringLiteral("edtEndDate"), QStringLiteral("btnenddate"));
    }
    dateRow->addStretch();
    layout->addWidget(dates);

    auto *group = new QGroupBox(QStringLiteral("条件"), this);
    auto *grid = new QGridLayout(group);
    int index = 0;
    // Two conditions share a grid row, each with three columns for label, field and button. Index
    // 3 gives row 3 / 2 = 1 and column (3 % 2) * 3 = 3, so its field lands in column 4 and its
    // button in column 5.
    auto place = [&](QWidget *label, QWidget *field, QWidget *button) {
        const int r = index / 2;
        const int c = (index % 2) * 3;
        grid->addWidget(label, r, c);
        grid->addWidget(field, r, c + 1);
        if (button)
            grid->addWidget(button, r, c + 2);
        ++index;
    };
    for (const TConditionField &f : spec.fields) {
        auto *check = new QCheckBox(f.caption, group);
        check->setObjectName(f.checkName);
        auto *edit = new QLineEdit(group);
        edit->setObjectName(f.editName);
        QToolButton *button = nullptr;
        if (f.picker != pkNone) {
            button = new QToolButton(group);
            button->setText(QStringLiteral("…"));
            // mid(3) drops the "edt" prefix: edtBmbm gets the button spbBmbm.
            button->setObjectName(QStringLiteral("spb") + f.editName.mid(3));
            // Copied for the handler, since f refers into the caller's spec, which may be gone
            // when the button is clicked.
            const QString key = f.key;
            connect(button, &QToolButton::clicked, this, [this, key] { PickInto(key); });
        }
        // Filed before the row may be hidden, because "全选" and "全清" use the entries without
        // testing them for null.
        FChecks.insert(f.key, check);
        FEdits.insert(f.key, edit);
        // Without batch accounting there is no batch to ask for.
        if (f.key == QStringLiteral("pc") && !g_bBatch) {
            check->hide();
            edit->hide();
            // A hidden row takes no index, so the next one moves into its cell.
            continue;
        }
        place(check, edit, button);
    }
    if (spec.typeBox != tbNone) {
        cmbType = new QComboBox(group);
        cmbType->setObjectName(spec.typeBoxName);
        cmbType->setEditable(true);
        QWidget *label = nullptr;
        if (spec.typeBox == tbProfitLoss) {
            label = new QLabel(spec.typeCaption, group);
            for (const auto &[name, code] : query::ProfitLossTypes())
                cmbType->addItem(name);
            // Adding the first entry to an empty combo box selects it, so the text is cleared to
            // start with no type chosen.
            cmbType->setCurrentText(QString());
        } else {
            chkType = new QCheckBox(spec.typeCaption, group);
            chkType->setObjectName(spec.typeCheckName);
            FChecks.insert(spec.typeKey, chkType);
            label = chkType;
            // The names arrive as one text joined with semicolons; "A;B;" gives two entries, as
            // empty parts are dropped.
            const QString names = spec.typeBox == tbInStore ? GetInTypeNames(MainConnection()) : GetOutTypeNames(MainConnection());
            for (const QString &name : names.split(QLatin1Char(';'), Qt::SkipEmptyParts))
                cmbType->addItem(name);
            cmbType->setCurrentIndex(cmbType->count() > 0 ? 0 : -1);
        }
        place(label, cmbType, nullptr);
    }
    for (const TCodedBox &box : spec.codedBoxes) {
        auto *combo = new QComboBox(group);
        combo->setObjectName(box.name);
        combo->setEditable(true);
        // Only captions go into the box. The number behind one has to be looked up in the spec's
        // items, and an edited text may match none of them.
        for (const auto &[caption, code] : box.items)
            combo->addItem(caption);
        combo->setCurrentIndex(0);
        FCoded.insert(box.key, combo);
        place(new QLabel(box.label, group), combo, nullptr);
    }
    if (spec.categoryBox) {
        cmbscbz = new QComboBox(group);
        cmbscbz->setObjectName(spec.categoryBoxName);
        cmbscbz->setEditable(true);
        cmbscbz->addItems({QStringLiteral("正常"), QStringLiteral("作废"), QStringLiteral("红冲")});
        cmbscbz->setCurrentText(QStringLiteral("正常"));
        place(new QLabel(spec.categoryLabel, group), cmbscbz, nullptr);
    }
    layout->addWidget(group);

    if (spec.presets) {
        auto *presets = new QHBoxLayout;
        cbo_px = new QCheckBox(QStringLiteral("供应商、产品排序查询"), this);
        cbo_hz = new QCheckBox(QStringLiteral("供应商、产品汇总查询"), this);
        cbo_gyshz = new QCheckBox(QStringLiteral("供应商汇总查询"), this);
        cbo_px->setObjectName(QStringLiteral("cbo_px"));
        cbo_hz->setObjectName(QStringLiteral("cbo_hz"));
        cbo_gyshz->setObjectName(QStringLiteral("cbo_gyshz"));
        for (QCheckBox *box : {cbo_px, cbo_hz, cbo_gyshz}) {
            presets->addWidget(box);
            // clicked is not emitted by setChecked, so unticking the other boxes and SetPreset do
            // not lead back here.
            connect(box, &QCheckBox::clicked, this, [this, box] { PresetClicked(box); });
        }
        layout->addLayout(presets);
    }

    auto *buttons = new QHBoxLayout;
    btnallselect = new QPushButton(QStringLiteral("全选"), this);
    btnallclear = new QPushButton(QStringLiteral("全清"), this);
    btnok = new QPushButton(QStringLiteral("确定"), this);
    btncancel = new QPushButton(QStringLiteral("取消"), this);
    btnok->setDefault(true);
    buttons->addWidget(btnallselect);
    buttons->addWidget(btnallclear);
    buttons->addStretch();
    buttons->addWidget(btnok);
    buttons->addWidget(btncancel);
    layout->addLayout(buttons);
    connect(btnallselect, &QPushButton::clicked, this, [this] { btnallselectClick(); });
    connect(btnallclear, &QPushButton::clicked, this, [this] { btnallclearClick(); });
    connect(btnok, &QPushButton::clicked, this, [this] { btnokClick(); });
    connect(btncancel, &QPushButton::clicked, this, &QDialog::reject);

    // An operator bound to a store room queries within it.
    if (spec.prefillStore && !g_sOperatorStore.isEmpty() && FChecks.contains(spec.storeKey)) {
        // The contains test above matters: for a key without a row, operator[] would insert a null
        // pointer and this call would go through it.
        FChecks[spec.storeKey]->setChecked(true);
        FEdits[spec.storeKey]->setText(g_sOperatorStore);
    }
}

// Comparing texts works because "YYYY.MM.DD" sorts by date. For today 2024.03.15 the first is
// 2024.03.01; a period start of 2024.03.10 is later and wins, while 2024.01.01 is earlier and
// loses.
QString ProposedBeginDate(const QString &today)
{
    const QString first = today.left(8) + QStringLiteral("01");
    const QString start = GetFirstPeriodStartDate();
    return start > first ? start : first;
}

QString TQueryConditionDialog::TodayText() const
{
    // MM is the month in Qt's date formats; mm would be minutes.
    if (FSpec.desktopClock)
        return QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd"));
    return GetTodayText(MainConnection());
}

int TQueryConditionDialog::Preset() const
{
    if (!FSpec.presets)
        return 0;
    if (cbo_px->isChecked())
        return 1;
    if (cbo_hz->isChecked())
        return 2;
    if (cbo_gyshz->isChecked())
        return 3;
    return 0;
}

// Any number other than 1 to 3 unticks all three boxes. The flag is tested first because the boxes
// are null without presets.
void TQueryConditionDialog::SetPreset(int preset)
{
    if (!FSpec.presets)
        return;
    cbo_px->setChecked(preset == 1);
    cbo_hz->setChecked(preset == 2);
    cbo_gyshz->setChecked(preset == 3);
}

// Unlike a radio button, the ticked preset can be unticked by a click, which brings Preset back to
// 0.
void TQueryConditionDialog::PresetClicked(QCheckBox *box)
{
    // The presets exclude one another.
    if (!box->isChecked())
        return;
    for (QCheckBox *other : {cbo_px, cbo_hz, cbo_gyshz})
        if (other != box)
            other->setChecked(false);
}

void TQueryConditionDialog::btnallselectClick()
{
    for (const TConditionField &f : FSpec.fields)
        if (!f.keptByAll)
            FChecks[f.key]->setChecked(true);
    if (chkType)
        chkType->setChecked(true);
    SetPreset(1);
}

// Dates, coded boxes and the category stay as they are. A prefilled store room is unticked like
// other rows, and its text goes too unless clearKeepsTexts is set.
void TQueryConditionDialog::btnallclearClick()
{
    for (const TConditionField &f : FSpec.fields)
        if (!f.keptByAll) {
            FChecks[f.key]->setChecked(false);
            if (!FSpec.clearKeepsTexts)
                FEdits[f.key]->clear();
        }
    if (chkType)
        chkType->setChecked(false);
    SetPreset(0);
}

// Looks the row up by key and returns for an unknown one before FEdits[key] could insert a null
// entry. The row's check box is not ticked by a pick.
void TQueryConditionDialog::PickInto(const QString &key)
{
    const TConditionField *field = nullptr;
    for (const TConditionField &f : FSpec.fields)
        if (f.key == key)
            field = &f;
    if (!field)
        return;
    QLineEdit *edit = FEdits[key];
    const QString store = field->storeKey.isEmpty() ? QString() : FEdits.value(field->storeKey)->text();
    // For an answer "0101 North store", pickField 1 puts "0101" into the edit and pickField 2 puts
    // "North store".
    const QString answer = pick(field->picker, edit->text(), store);
    // A name (field 2) may hold spaces: it is all that follows the code.
    edit->setText(field->pickField == 1 ? ExtractField(answer, QLatin1Char(' '), 1)
                                        : ExtractFieldsFrom(answer, QLatin1Char(' '), quint8(field->pickField)));
}

// The calendar is given the edit itself, so nothing is copied back here. The unique_ptr deletes it
// after the modal run, rather than leaving it to live as long as the dialog.
void TQueryConditionDialog::PickDate(QLineEdit *edit, QWidget *button)
{
    std::unique_ptr<TfrmCalendar> calendar(TfrmCalendar::CreateForEdit(this, true, edit));
    calendar->move(mapToGlobal(button->geometry().topLeft()));
    mv::execDialog(calendar.get());
}

void TQueryConditionDialog::btnokClick()
{
    // value() yields null when storeKey has no row, and the store check is then skipped. Check box
    // and edit are filed together, so testing the edit covers both.
    QCheckBox *storeCheck = FChecks.value(FSpec.storeKey);
    QLineEdit *storeEdit = FEdits.value(FSpec.storeKey);
    if (storeEdit && !IsStoreRoomAllowed(storeCheck->isChecked(), storeEdit->text())) {
        info(this, QStringLiteral("选择的仓库不在操作员所属仓库范围之内,请重新选择仓库"));
        storeEdit->setFocus();
        return;
    }
    // A date passes when its normalized text is exactly eight characters long.
    const bool beginOk = NormalizeDateText(edtBeginDate->text(), QStringLiteral(".")).size() == 8;
    if (FSpec.singleDate) {
        if (!beginOk) {
            info(this, QStringLiteral("盘点日期输入错误,请重新输入"));
            return;
        }
    } else {
        const bool endOk = NormalizeDateText(edtEndDate->text(), QStringLiteral(".")).size() == 8;
        if (!beginOk && !endOk) {
            info(this, QStringLiteral("开始日期和结束日期都输入错误,请重新输入"));
            return;
        }
        if (!beginOk) {
            info(this, QStringLiteral("开始日期输入错误,请重新输入"));
            return;
        }
        if (!endOk) {
            info(this, QStringLiteral("结束日期都输入错误,请重新输入"));
            return;
        }
    }
    // CheckCodeRanges returning true keeps the dialog open, and no message is added here. The
    // texts are checked whether or not their rows are ticked, and each key must name a row, as the
    // edit is used without a null test.
    for (const QString &key : FSpec.rangeKeys)
        if (CheckCodeRanges(FEdits.value(key)->text()))
            return;
    accept();
}
