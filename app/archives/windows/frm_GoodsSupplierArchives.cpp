/*
 * Supplies the supplier side of a coded archive tree: the field panel, the moves between its
 * fields and the calls that load, save, delete, import and print suppliers. The base class owns
 * the tree and the general flow and calls the overrides here. ShowCode brings a stored record into
 * the fields, and SaveFields gathers the fields and passes them to the supplier service, whose
 * answer goes back to the base. The field list m_order is shared by clearing, tab order and key
 * handling, so it has to be filled before any of them runs.
 */
#include "frm_GoodsSupplierArchives.h"

#include "MsgBox.h"
#include "cls_GoodsSupplierArchives.h"
#include "cls_Lantra.h"
#include "dmd_ArchivesDataModule.h"
#include "fun_ArchiveImportWindows.h"
#include "fun_ErrorDisplay.h"
#include "fun_ShortcutKeys.h"
#include "fun_SupplierService.h"
#include "fun_ArchivesShareFunction.h"
#include "var_GlobeUnit.h"
#include "dmd_DataModule.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

// Turns null by itself when the window is destroyed, so it has to be tested before use.
QPointer<TfrmGoodsSupplierArchives> frmGoodsSupplierArchives;

namespace {

TCodedTreeForm::Texts supplierTexts()
{
    TCodedTreeForm::Texts t;
    t.rootCaption = QStringLiteral("所有供应商");
    // The parameter that holds the level lengths. btn_drClick passes the same name and the same
    // message for missing lengths, so a change here belongs there too.
    t.schemeParam = QStringLiteral("Gysjb");
    t.schemeMissing = QStringLiteral("商品供应商级别长度未定义！");
    t.typedBadLevel = QStringLiteral("输入的商品供应商编码不符合编码级别定义！");
    t.lastLevel = QStringLiteral("已到供应商级别定义的最末级！\r\n不能增加下一级商品供应商！");
    t.childUsedUp = QStringLiteral("下一级供应商编码已用完！");
    t.siblingUsedUp = QStringLiteral("下一级商品供应商编码已用完！");
    t.deleteQuestion = QStringLiteral("将删除选定的商品供应商！");
    t.selectFirst = QStringLiteral("请先选择一个供应商！");
    t.siblingMenu = QStringLiteral("增加同级别供应商");
    t.childMenu = QStringLiteral("增加下一级供应商");
    t.deleteMenu = QStringLiteral("删除供应商");
    return t;
}

// A list's stored value: its item index as text, "-1" without a choice.
QString listValue(const QComboBox *list)
{
    return QString::number(list->currentIndex());
}

// The stored value back into the list: an index, or an item's own text (as a workbook may
// hold it); anything else chooses nothing.
void showListValue(QComboBox *list, const QString &stored)
{
    const QString text = stored.trimmed();
    bool ok = false;
    const int index = text.toInt(&ok);
    if (ok && index >= -1 && index < list->count()) {
        list->setCurrentIndex(index);
        return;
    }
    list->setCurrentIndex(list->findText(text));
}

} // namespace

TfrmGoodsSupplierArchives::TfrmGoodsSupplierArchives(QWidget *parent)
    : TCodedTreeForm(QStringLiteral("供应商档案管理"), supplierTexts(), OnExpand, true, parent)
{
    setObjectName(QStringLiteral("frmGoodsSupplierArchives"));
    trvArchive->setObjectName(QStringLiteral("trvGoodsSupplier"));
    // The fields have to exist and be in m_order before ClearFields walks it. Clearing also
    // matters for the two lists, because adding items to an empty list selects the first one.
    buildFields();
    ClearFields();
}

void TfrmGoodsSupplierArchives::buildFields()
{
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);
    int slot = 0;
    // Two fields share a grid row, each taking a caption column and a field column; slot counts
    // the half rows. The name field is wide and comes at slot 2: row 1, column 0, its edit
    // spanning three columns, after which slot is 4 and the next field starts row 2. A wide field
    // due at an odd slot would first skip to the next row.
    auto place = [&](const QString &label, QWidget *field, const char *name, bool wide = false) {
        field->setObjectName(QString::fromLatin1(name));
        auto *caption = new QLabel(label, Panel1);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        caption->setBuddy(field);
        if (wide && slot % 2 == 1)
            ++slot;
        const int row = slot / 2;
        const int col = (slot % 2) * 2;
        grid->addWidget(caption, row, col);
        grid->addWidget(field, row, col + 1, 1, wide ? 3 : 1);
        slot += wide ? 2 : 1;
    };
    auto edit = [this](int maxLength) {
        auto *e = new QLineEdit(Panel1);
        // The limit holds for text set by code as well as for typed text.
        e->setMaxLength(maxLength);
        return e;
    };
    EdtGysbm = edit(12);
    CmbGyslx = new QComboBox(Panel1);
    CmbGyslx->addItems({QStringLiteral("厂商"), QStringLiteral("中间商"), QStringLiteral("进口"), QStringLiteral("其他")});
    EdtGysmc = edit(60);
    EdtGyslb = edit(16);
    EdtZjf = edit(20);
    EdtZxcl = edit(20);
    EdtKhh = edit(30);
    EdtSh = edit(20);
    EdtZh = edit(20);
    EdtZczj = edit(20);
    EdtDz = edit(30);
    EdtHttp = edit(30);
    EdtEMail = edit(30);
    EdtDh = edit(20);
    EdtCz = edit(20);
    EdtYzbm = edit(6);
    CmbSnw = new QComboBox(Panel1);
    CmbSnw->addItems({QStringLiteral("省内"), QStringLiteral("省外")});
    EdtFr = edit(8);
    EdtLxr = edit(16);
    place(QStringLiteral("供应商编码："), EdtGysbm, "EdtGysbm");
    place(QStringLiteral("供应商类型："), CmbGyslx, "CmbGyslx");
    place(QStringLiteral("供应商名称："), EdtGysmc, "EdtGysmc", true);
    place(QStringLiteral("供应商类别："), EdtGyslb, "EdtGyslb");
    place(QStringLiteral("助记符："), EdtZjf, "EdtZjf");
    place(QStringLiteral("资信材料："), EdtZxcl, "EdtZxcl");
    place(QStringLiteral("开户行："), EdtKhh, "EdtKhh");
    place(QStringLiteral("税号："), EdtSh, "EdtSh");
    place(QStringLiteral("帐号："), EdtZh, "EdtZh");
    place(QStringLiteral("注册资金："), EdtZczj, "EdtZczj");
    place(QStringLiteral("地址："), EdtDz, "EdtDz");
    place(QStringLiteral("网址："), EdtHttp, "EdtHttp");
    place(QStringLiteral("EMail："), EdtEMail, "EdtEMail");
    place(QStringLiteral("电话："), EdtDh, "EdtDh");
    place(QStringLiteral("传真："), EdtCz, "EdtCz");
    place(QStringLiteral("邮政编码："), EdtYzbm, "EdtYzbm");
    place(QStringLiteral("省内外："), CmbSnw, "CmbSnw");
    place(QStringLiteral("法人："), EdtFr, "EdtFr");
    place(QStringLiteral("联系人："), EdtLxr, "EdtLxr");
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    auto *layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addLayout(grid);
    layout->addStretch();

    // The same order as the place() calls above. FieldKeys works with positions in this list:
    // index 2 is the name, where the plain text fields start. A field left out is neither cleared
    // nor given keys.
    m_order = {EdtGysbm, CmbGyslx, EdtGysmc, EdtGyslb, EdtZjf, EdtZxcl, EdtKhh, EdtSh, EdtZh, EdtZczj,
               EdtDz,    EdtHttp,  EdtEMail, EdtDh,    EdtCz,  EdtYzbm, CmbSnw, EdtFr, EdtLxr};
    for (int i = 1; i < m_order.size(); ++i)
        setTabOrder(m_order[i - 1], m_order[i]);
    // A choice made in a dropped list moves on, as Enter does.
    connect(CmbGyslx, &QComboBox::activated, this, [this] { EdtGysmc->setFocus(); });
    connect(CmbSnw, &QComboBox::activated, this, [this] { EdtFr->setFocus(); });
}

// The caller owns the record; the data set it works on is only lent to it.
std::unique_ptr<TTreeDocuments> TfrmGoodsSupplierArchives::NewRecord()
{
    return std::make_unique<TGoodsSupplier>(&CreatePOSDM()->POSelect, Period);
}

// FieldKeys gives the code field no keys, so the field that follows it is named here.
QWidget *TfrmGoodsSupplierArchives::AfterCodeEdit() const
{
    return CmbGyslx;
}

// An index of -1 leaves a list without a choice, which SaveFields would store as "-1".
void TfrmGoodsSupplierArchives::ClearFields()
{
    for (QWidget *w : m_order) {
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->clear();
        else if (auto *c = qobject_cast<QComboBox *>(w))
            c->setCurrentIndex(-1);
    }
}

// An empty code, or one whose record cannot be loaded, leaves the fields as they are; a caller
// that wants them empty has to call ClearFields itself.
void TfrmGoodsSupplierArchives::ShowCode(const QString &code)
{
    if (code.isEmpty())
        return;
    TGoodsSupplier record(&CreatePOSDM()->POSelect, Period);
    record.f_gysbm = code;
    if (!record.LoadRecord())
        return;
    EdtGysbm->setText(record.f_gysbm);
    EdtGysmc->setText(record.f_gysmc);
    EdtZjf->setText(record.f_zjf);
    EdtGyslb->setText(record.f_gyslb);
    EdtZczj->setText(record.f_Zczj);
    EdtZxcl->setText(record.f_zxcl);
    EdtYzbm->setText(record.f_yzbm);
    EdtDz->setText(record.f_dz);
    EdtDh->setText(record.f_dh);
    EdtCz->setText(record.f_cz);
    EdtHttp->setText(record.f_http);
    EdtEMail->setText(record.f_email);
    EdtKhh->setText(record.f_khh);
    EdtZh->setText(record.f_zh);
    EdtSh->setText(record.f_sh);
    EdtFr->setText(record.f_fr);
    EdtLxr->setText(record.f_lxr);
    // The lists go through showListValue because their stored value may be an index or an item's
    // text.
    showListValue(CmbSnw, record.f_snw);
    showListValue(CmbGyslx, record.f_gyslx);
}

// The record is saved under the code passed in, not under the text of EdtGysbm. The fields mirror
// those in ShowCode, so a new one has to be added in both. A list value that was stored as text is
// written back as its index: "进口" becomes "2". The service's answer is returned without being
// shown.
TServiceResult TfrmGoodsSupplierArchives::SaveFields(const QString &code)
{
    TGoodsSupplierInfo info;
    info.f_gysbm = code;
    info.f_gysmc = EdtGysmc->text().trimmed();
    info.f_zjf = EdtZjf->text().trimmed();
    info.f_gyslb = EdtGyslb->text().trimmed();
    info.f_Zczj = EdtZczj->text().trimmed();
    info.f_zxcl = EdtZxcl->text().trimmed();
    info.f_yzbm = EdtYzbm->text().trimmed();
    info.f_dz = EdtDz->text().trimmed();
    info.f_dh = EdtDh->text().trimmed();
    info.f_cz = EdtCz->text().trimmed();
    info.f_http = EdtHttp->text().trimmed();
    info.f_email = EdtEMail->text().trimmed();
    info.f_khh = EdtKhh->text().trimmed();
    info.f_zh = EdtZh->text().trimmed();
    info.f_sh = EdtSh->text().trimmed();
    info.f_fr = EdtFr->text().trimmed();
    info.f_lxr = EdtLxr->text().trimmed();
    info.f_snw = listValue(CmbSnw);
    info.f_gyslx = listValue(CmbGyslx);
    return SupplierService::Save(MainConnection(), Period, info);
}

// Like the delete, the child check and the level rebuild below, this only adds the connection and
// the window's Period; the rule itself is in the service, and its answer goes back unshown.
QString TfrmGoodsSupplierArchives::DeleteRefusal(const QString &code)
{
    return SupplierService::DeleteRefusal(MainConnection(), Period, code);
}

TServiceResult TfrmGoodsSupplierArchives::DeleteCode(const QString &code)
{
    return SupplierService::Delete(MainConnection(), Period, code);
}

QString TfrmGoodsSupplierArchives::AddChildRefusal(const QString &code)
{
    return SupplierService::AddChildRefusal(MainConnection(), Period, code);
}

bool TfrmGoodsSupplierArchives::RebuildLevels()
{
    return SupplierService::RebuildLevels(MainConnection(), Period);
}

void TfrmGoodsSupplierArchives::PrintBranch(const QString &code, int mode)
{
    QString reason;
    const bool printed = SupplierService::PrintBranch(
        MainConnection(), g_sArchivePeriod, g_sOperatorCode, code,
        [this, mode](TDataSet &rows) {
            PrintBridge->AddHeadLine(QStringLiteral("供应商档案"), 1, 1);
            PrintBridge->AddHeadLine(QStringLiteral("第<当前页号>页，共<总页号>页"), 3, 2);
            PrintBridge->PrintQuery(rows, SupplierService::PrintCaptions(), mode);
        },
        &reason);
    // The only place where the reason of a failed print reaches the user.
    if (!printed)
        ShowApplicationError(QStringLiteral("打印供应商档案时出错：") + reason, this);
}

void TfrmGoodsSupplierArchives::btn_drClick()
{
    // The callback receives the level lengths and builds the import from them and the current
    // Period. The tree is read anew only when the import reports success.
    if (RunCodedArchiveImport(this, QStringLiteral("Gysjb"), QStringLiteral("商品供应商级别长度未定义！"),
                              [this](const QList<int> &lengths) { return SupplierService::ImportSpec(Period, lengths); }))
        RefreshTree();
}

// ---------------------------------------------------------------------------------------
// Keys of the fields

bool TfrmGoodsSupplierArchives::eventFilter(QObject *watched, QEvent *event)
{
    // Entering a list chooses its first item when it has none and drops it down.
    if (event->type() == QEvent::FocusIn && (watched == CmbGyslx || watched == CmbSnw)) {
        auto *list = static_cast<QComboBox *>(watched);
        // Entering a list is enough to change what is saved, from "-1" to "0". No activated signal
        // follows, so the focus stays on the list.
        if (list->currentIndex() < 0)
            list->setCurrentIndex(0);
        // A mouse click drops the list by itself; a popup closing gives the focus back.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Without the popup test, a list would drop down again each time it was closed. The moves
        // of FieldKeys call setFocus() without a reason, which counts as another reason, so Enter
        // or an arrow into a list does open it.
        if (reason != Qt::PopupFocusReason && reason != Qt::MouseFocusReason && list->isVisible())
            list->showPopup();
        // The list still handles the focus event itself; only the base class's filter is passed
        // over for it.
        return false;
    }
    return TCodedTreeForm::eventFilter(watched, event);
}

// True means the key is used up and the field does not see it. A widget outside m_order is left
// alone.
bool TfrmGoodsSupplierArchives::FieldKey(QWidget *field, QKeyEvent *event)
{
    const int index = int(m_order.indexOf(field));
    if (index < 0)
        return false;
    if (field == EdtYzbm) {
        // A post code takes digits and "." only.
        const QString typed = event->text();
        // Keys without printable text, such as Backspace, Enter and the arrows, pass on to the key
        // table. "5" and "." are taken and "a" is swallowed; the limit of 128 also refuses
        // full-width digits, which isDigit alone would accept.
        if (!typed.isEmpty() && typed[0].isPrint())
            for (QChar c : typed)
                if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('.'))
                    return true;
    }
    return RunShortcut(FieldKeys(field, index), event);
}

// The table is built anew for each key, because the caret position is read while building it and
// kept in the entries. A stored table would decide Left and Right by an old caret.
TShortcutTable TfrmGoodsSupplierArchives::FieldKeys(QWidget *field, int index)
{
    QWidget *previous = index > 0 ? m_order[index - 1] : nullptr;
    QWidget *next = index + 1 < m_order.size() ? m_order[index + 1] : nullptr;
    auto *edit = qobject_cast<QLineEdit *>(field);
    const bool atStart = edit && edit->cursorPosition() == 0;
    const bool atEnd = edit && edit->cursorPosition() >= edit->text().size();
    // The focus to the field (none: the key is used and nothing moves); only when the
    // condition holds, else the key stays the field's.
    const auto go = [](QWidget *to, bool when = true) -> std::function<bool()> {
        // Captures by value, since the entries run after this function has returned.
        return [to, when] {
            if (when && to)
                to->setFocus();
            return when;
        };
    };
    const auto enterTo = [&go](QWidget *to) { return EnterKeys(go(to)); };
    // The lists get Enter only, so Up and Down remain theirs for changing the choice.
    if (field == CmbGyslx)
        return enterTo(EdtGysmc);
    if (field == CmbSnw)
        return enterTo(EdtFr);
    if (field == EdtLxr) {
        const auto save = [this] {
            SaveArchive();
            // Both values are read after SaveArchive has returned, and N1Click follows only a
            // confirmed save with result 1. Enter counts as used either way, so after any other
            // outcome the focus is not moved from here.
            if (g_bSaveConfirmed && SaveResult == 1)
                N1Click();
            return true;
        };
        return {{Qt::Key_Return, false, nullptr, save},
                {Qt::Key_Enter, false, nullptr, save},
                {Qt::Key_Up, false, nullptr, go(CmbSnw)},
                {Qt::Key_Left, false, nullptr, go(EdtFr, atStart)}};
    }
    // Telephone to legal person: their own ups and downs.
    struct Moves {
        QWidget *field, *up, *down;
        bool leftBack, rightOn;
    };
    // Up and Down follow the two-column layout here, not m_order: Down from the telephone goes to
    // the post code below it, not to the fax beside it. EdtFr has no field for Down, so the key is
    // used and nothing moves. With leftBack false, Left in the telephone stays a caret key even at
    // the start.
    const Moves moves[] = {{EdtDh, EdtEMail, EdtYzbm, false, true},
                           {EdtCz, EdtEMail, CmbSnw, true, true},
                           {EdtYzbm, EdtDh, EdtFr, true, true},
                           {EdtFr, EdtYzbm, nullptr, true, true}};
    // Has to come before the general case below, which these fields would match too, being edits
    // with an index of 13 or more.
    for (const Moves &m : moves)
        if (m.field == field)
            return enterTo(next)
                   + TShortcutTable{{Qt::Key_Up, false, nullptr, go(m.up)},
                                    {Qt::Key_Down, false, nullptr, go(m.down)},
                                    {Qt::Key_Left, false, nullptr, go(previous, m.leftBack && atStart)},
                                    {Qt::Key_Right, false, nullptr, go(next, m.rightOn && atEnd)}};
    // The plain text fields from name to e-mail.
    if (index >= 2 && field != CmbSnw && edit)
        return enterTo(next) + TShortcutTable{{Qt::Key_Down, false, nullptr, go(next)}, {Qt::Key_Up, false, nullptr, go(previous)}};
    // Reached by the code field alone, which has index 0.
    return {};
}
