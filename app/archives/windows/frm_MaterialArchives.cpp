/*
 * Edits the material archive of the current period through a code tree and one set of edit fields.
 * Selecting a node fills the edits; adding proposes the next free code under a parent; saving
 * checks the edits, walks the tree to the code, lets MaterialService store the record and then
 * adjusts the nodes to match. LastAddedNode points at a tree node and has to be cleared before
 * that node is freed. SaveResult carries the outcome of a save to the code that decides what
 * follows, and CodeLevel and LevelFound hold the state of a code search.
 */
#include "frm_MaterialArchives.h"

#include "fun_ArchiveImportWindows.h"
#include "fun_MaterialService.h"
#include "Cls_MaterialArchives.h"
#include "Database.h"
#include "MsgBox.h"
#include "dmd_ArchivesDataModule.h"
#include "frm_ImportCondition.h"
#include "fun_ArchivesShareWindows.h"
#include "fun_ErrorDisplay.h"
#include "fun_MaterialImport.h"
#include "fun_MaterialPhoto.h"
#include "fun_PublicUnit.h"
#include "res_ArchiveImages.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTreeWidget>
#include <cmath>
#include <optional>

QPointer<TfrmMaterialArchives> frmMaterialArchives;

namespace {

const QString kCaption = QStringLiteral("提示");

void notice(const QString &text, QWidget *owner)
{
    mv::messageBox(text, kCaption, mv::MB_OK, mv::MB_ICONINFORMATION, owner);
}

} // namespace

TfrmMaterialArchives::TfrmMaterialArchives(QWidget *parent)
    : TMaterialTreeForm(true, QStringLiteral("材料档案编辑"), parent), adods(DM ? &DM->g_conn : nullptr)
{
    setObjectName(QStringLiteral("frmMaterialArchives"));
    pmnuMaterial = new QMenu(this);
    pmnuMaterial->setObjectName(QStringLiteral("pmnuMaterial"));
    N1 = pmnuMaterial->addAction(QStringLiteral("增加同级别材料"));
    N4 = pmnuMaterial->addAction(QStringLiteral("增加并复制同级别材料"));
    N2 = pmnuMaterial->addAction(QStringLiteral("增加次级材料"));
    N3 = pmnuMaterial->addAction(QStringLiteral("删除材料"));
    // The same numbers as the cases for adding a child and deleting in RunToolCommand.
    N2->setProperty("tag", 4);
    N3->setProperty("tag", 5);
    connect(N1, &QAction::triggered, this, [this] { GuardedCall([this] { N1Click(); }, this); });
    connect(N4, &QAction::triggered, this, [this] { GuardedCall([this] { N4Click(); }, this); });
    connect(N2, &QAction::triggered, this, [this] { GuardedCall([this] { TbnExpandClick(N2); }, this); });
    connect(N3, &QAction::triggered, this, [this] { GuardedCall([this] { TbnExpandClick(N3); }, this); });
    trvMaterial->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(trvMaterial, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // A press on the tree selects the node under the pointer, so the menu acts on it.
        if (QTreeWidgetItem *node = trvMaterial->itemAt(pos))
            trvMaterial->setCurrentItem(node);
        // Both itemAt and the requested position use viewport coordinates, hence the mapping
        // through the viewport. A press on empty space leaves the current node as it was and still
        // opens the menu.
        pmnuMaterial->popup(trvMaterial->viewport()->mapToGlobal(pos));
    });

    connect(btn_dr, &QToolButton::clicked, this, [this] { GuardedCall([this] { btn_drClick(); }, this); });
    connect(Button1, &QPushButton::clicked, this, [this] { GuardedCall([this] { Button1Click(); }, this); });
    connect(Button2, &QPushButton::clicked, this, [this] { GuardedCall([this] { Button2Click(); }, this); });
    // The activated signal comes only from a choice by the user, so setting the index in code, as
    // cmbCllbEnter does, does not mark the fields as changed.
    connect(cmbCllb, &QComboBox::activated, this, [this] { MarkFieldsChanged(); });
    cmbCllb->installEventFilter(this);
}

TfrmMaterialArchives::~TfrmMaterialArchives() = default;

void TfrmMaterialArchives::closeEvent(QCloseEvent *event)
{
    LastAddedNode = nullptr;
    TMaterialTreeForm::closeEvent(event);
}

// The rate is held as a fraction and shown as a percentage. Fifteen digits hide the binary
// rounding: 0.07 * 100 is 7.000000000000001 in a double but is shown as 7.
QString TfrmMaterialArchives::TaxRateText() const
{
    return QString::number(g_dTaxRate * 100, 'g', 15);
}

// Goes by way of the root so that the node is newly selected even when it was already current; a
// tree reports no change when its current item is set again. The callers use this to bring the
// stored values back into the edits.
void TfrmMaterialArchives::Reselect(QTreeWidgetItem *node)
{
    SelectNode(RootNode());
    SelectNode(node);
}

void TfrmMaterialArchives::NodeShown()
{
    if (LastAddedNode) {
        QTreeWidgetItem *added = LastAddedNode;
        // Cleared before the selection, so that a call coming back here through SelectNode finds
        // nothing pending and does not repeat it.
        LastAddedNode = nullptr;
        SelectNode(added);
    }
}

void TfrmMaterialArchives::NodesDropped()
{
    LastAddedNode = nullptr;
}

// Drops the pending node first, since its item is about to be deleted. The tree's signals are
// blocked only while the items are destroyed; the block ends before the root is selected, so that
// this selection is reported. Expanding the root then loads the first level again.
void TfrmMaterialArchives::ReloadTree()
{
    NodesDropped();
    {
        const QSignalBlocker quiet(trvMaterial);
        qDeleteAll(RootNode()->takeChildren());
    }
    SelectNode(RootNode());
    trvMaterialExpanded(RootNode());
}

// ---------------------------------------------------------------------------------------
// Tool buttons and keys

void TfrmMaterialArchives::RunToolCommand(int tag)
{
    switch (tag) {
    // The edits are emptied before the checks in AddChildMaterial, which is why its refusals
    // reselect the node to fill them again.
    case 4:
        ClearEdits();
        AddChildMaterial();
        break;
    case 5: {
        QTreeWidgetItem *node = trvMaterial->currentItem();
        if (!node || node == RootNode())
            break;
        // Only a material without children may go; the question to the user comes after this test,
        // and the business check follows in DeleteMaterial.
        if (node->childCount() > 0) {
            notice(QStringLiteral("此材料存在分类材料！\r\n此材料无法删除！"), this);
            break;
        }
        if (mv::messageBox(QStringLiteral("将删除选定的材料！"), kCaption, mv::MB_YESNO, mv::MB_ICONQUESTION, this) != mv::IDNO)
            DeleteMaterial();
        break;
    }
    case 6: SaveAndContinue(); break;
    default: TMaterialTreeForm::RunToolCommand(tag); break;
    }
}

TShortcutTable TfrmMaterialArchives::ShortcutKeys() const
{
    return TMaterialTreeForm::ShortcutKeys()
           + TShortcutTable{
               {Qt::Key_D, true, TbnDelete}, {Qt::Key_I, true, TbnAdd}, {Qt::Key_Q, true, tbnQuery}, {Qt::Key_S, true, TbnSave}};
}

bool TfrmMaterialArchives::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cmbCllb) {
        if (event->type() == QEvent::FocusIn)
            GuardedCall([this] { cmbCllbEnter(); }, this);
        else if (event->type() == QEvent::MouseButtonDblClick)
            GuardedCall([this] { cmbCllbDblClick(); }, this);
    }
    // The event goes on to the base class even after it was handled here, so the combo box keeps
    // its normal focus and mouse behaviour.
    return TMaterialTreeForm::eventFilter(watched, event);
}

void TfrmMaterialArchives::cmbCllbEnter()
{
    if (cmbCllb->currentIndex() < 0) {
        cmbCllb->setCurrentIndex(0);
        if (isVisible())
            cmbCllb->showPopup();
    }
}

void TfrmMaterialArchives::cmbCllbDblClick()
{
    edtclmc->setFocus();
}

// Enter in the code field either shows an existing material or starts a new one. When LocateCode
// finds nothing, ClearEdits also empties the code field, so the code is kept in a local and put
// back, together with the default tax rate. A code that breaks the level definition keeps the
// focus in the field.
void TfrmMaterialArchives::CodeEditEnter()
{
    const QString code = edtClbm->text().trimmed();
    if (!CheckCodeLevel(code)) {
        notice(QStringLiteral("输入材料的编码不符合编码级别定义！"), this);
        edtClbm->setFocus();
        return;
    }
    if (!LocateCode(code, CodeLevel)) {
        ClearEdits();
        edtClbm->setText(code);
        edtClsl->setText(TaxRateText());
    }
    cmbCllb->setFocus();
}

void TfrmMaterialArchives::ShelfLifeEditEnter()
{
    SaveAndContinue();
}

// ---------------------------------------------------------------------------------------
// Business check and input checks

bool TfrmMaterialArchives::MaterialHasNoBusiness(const QString &code)
{
    return MaterialService::HasNoBusiness(MainConnection(), g_sCurPeriod, code);
}

// Each packing unit and its ratio must be both filled or both empty, and a filled ratio must not
// be zero. The rules are tried in order and the first failure gives the notice and the focus: unit
// 2 filled with ratio "0" passes the pairing rules and fails the fifth. Text that is no number is
// not caught here but by CheckNumberInput, which SaveMaterial calls next.
bool TfrmMaterialArchives::CheckUnitInput()
{
    const QString unit2 = edtJldw2->text().trimmed();
    const QString ratio2 = edtdwbl2->text().trimmed();
    const QString unit3 = edtJldw3->text().trimmed();
    const QString ratio3 = edtdwbl3->text().trimmed();
    auto isZero = [](const QString &text) {
        bool ok = false;
        const double v = text.toDouble(&ok);
        return ok && v == 0;
    };
    struct Rule {
        bool failed;
        const char *message;
        QLineEdit *focus;
    };
    const Rule rules[] = {
        {unit2.isEmpty() && !ratio2.isEmpty(), "中包装单位没有输入，请检查！", edtJldw2},
        {!unit2.isEmpty() && ratio2.isEmpty(), "中包装率没有输入，请检查！", edtdwbl2},
        {unit3.isEmpty() && !ratio3.isEmpty(), "大包装单位没有输入，请检查！", edtJldw3},
        {!unit3.isEmpty() && ratio3.isEmpty(), "大包装率单位没有输入，请检查！", edtdwbl3},
        {!ratio2.isEmpty() && isZero(ratio2), "中包装率输入不合理，请检查！", edtdwbl2},
        {!ratio3.isEmpty() && isZero(ratio3), "大包装率输入不合理，请检查！", edtdwbl3},
    };
    for (const Rule &r : rules) {
        if (r.failed) {
            notice(QString::fromUtf8(r.message), this);
            r.focus->setFocus();
            return false;
        }
    }
    return true;
}

bool TfrmMaterialArchives::CheckNumberInput()
{
    struct Field {
        QLineEdit *edit;
        const char *label;
        bool whole;
    };
    const Field fields[] = {{edtClsl, "税率", false},     {edtdwbl2, "中包装率", false}, {edtdwbl3, "大包装率", false},
                            {edtZhjj, "最后进价", false}, {edtJhcb, "计划成本", false},  {edtZgkc, "最高库存", false},
                            {edtZdkc, "最低库存", false}, {edtBzq, "保质期", true}};
    for (const Field &f : fields) {
        const QString text = f.edit->text().trimmed();
        if (text.isEmpty())
            continue;
        bool ok = false;
        const double v = text.toDouble(&ok);
        if (ok && std::isfinite(v) && (!f.whole || (v == std::floor(v) && std::fabs(v) <= 2147483647.0)))
            continue;
        notice(QString::fromUtf8(f.label) + QStringLiteral("输入不合理，请检查！"), this);
        f.edit->setFocus();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Adding

QString TfrmMaterialArchives::ProposeCode(QTreeWidgetItem *node, const QList<int> &lengths)
{
    const int level = TreeLevel(node) + 1;
    auto record = NewRecord();
    record->f_jb = QString::number(level);
    record->f_clbm = NodeCode(node);
    return record->GetNextCode(record->f_clbm, SegmentLength(level, lengths));
}

void TfrmMaterialArchives::AddChildMaterial()
{
    QTreeWidgetItem *node = trvMaterial->currentItem();
    if (!node)
        return;
    // Only a node without children is checked for business, because its first child turns it from
    // a material into a category. The root and nodes that already have children skip the check.
    if (node->childCount() == 0 && node != RootNode() && !MaterialHasNoBusiness(NodeCode(node))) {
        notice(QStringLiteral("此材料已有业务发生，不能增加次级材料！"), this);
        Reselect(node);
        return;
    }
    const QList<int> lengths = ReadLevelLengths();
    if (IsLastCodeLevel(TreeLevel(node), lengths)) {
        notice(QStringLiteral("已到材料级别定义的最末级！\r\n不能增加下一级材料！"), this);
        Reselect(node);
        return;
    }
    const QString code = ProposeCode(node, lengths);
    if (code.isEmpty()) {
        notice(QStringLiteral("下一级材料编码已用完！"), this);
        return;
    }
    edtClbm->setText(code);
    edtClbm->setFocus();
    // The proposal is selected: a code typed replaces it.
    edtClbm->selectAll();
    edtClsl->setText(TaxRateText());
    // Comes last, so that the proposed code and tax rate do not count as changes made by the user.
    ForgetFields();
}

// Adds under the parent of the current node, so the parent becomes current and stays so. It
// returns false without a proposal when nothing or the root is selected, or when the codes have
// run out; AddSiblingCopy relies on that result. The edits are cleared after selecting the parent,
// whose values would otherwise stay in them.
bool TfrmMaterialArchives::AddSiblingMaterial()
{
    QTreeWidgetItem *node = trvMaterial->currentItem();
    if (!node || node == RootNode())
        return false;
    const QList<int> lengths = ReadLevelLengths();
    QTreeWidgetItem *parent = node->parent();
    SelectNode(parent);
    ClearEdits();
    const QString code = ProposeCode(parent, lengths);
    if (code.isEmpty()) {
        mv::messageBox(QStringLiteral("同级材料编码已用完！"), kCaption, mv::MB_OK, mv::MB_ICONINFORMATION, this);
        return false;
    }
    edtClbm->setText(code);
    edtClbm->setFocus();
    // The proposal is selected: a code typed replaces it.
    edtClbm->selectAll();
    edtClsl->setText(TaxRateText());
    ForgetFields();
    return true;
}

void TfrmMaterialArchives::AddSiblingCopy()
{
    QTreeWidgetItem *copied = trvMaterial->currentItem();
    if (!AddSiblingMaterial())
        return;
    // Read before the copied node is selected again, since that selection overwrites the code
    // field.
    const QString code = edtClbm->text();
    // The copied material fills the edits again; only its code is new.
    SelectNode(copied);
    edtClbm->setText(code);
    edtClbm->setFocus();
    // The proposal is selected: a code typed replaces it.
    edtClbm->selectAll();
}

// ---------------------------------------------------------------------------------------
// Deleting

void TfrmMaterialArchives::DeleteMaterial()
{
    QTreeWidgetItem *node = trvMaterial->currentItem();
    if (!node || node == RootNode())
        return;
    const QString code = NodeCode(node);
    if (!MaterialHasNoBusiness(code)) {
        notice(QStringLiteral("此材料已有业务发生，不能删除此材料！"), this);
        Reselect(node);
        return;
    }
    QTreeWidgetItem *parent = node->parent();
    // Worked out before the node is deleted, while the parent still counts it. The root is left
    // out, as its images do not change.
    const bool lastChild = parent && parent != RootNode() && parent->childCount() == 1;
    const TServiceResult result = MaterialService::Delete(MainConnection(), g_sCurPeriod, code);
    if (!result.ok()) {
        notice(result.message, this);
        if (result.status == TServiceResult::Refused)
            Reselect(node);
        return;
    }
    // The pending pointer must not outlive the item. Deleting a QTreeWidgetItem also takes it out
    // of its parent.
    if (LastAddedNode == node)
        LastAddedNode = nullptr;
    delete node;
    // A parent without children gets the images of a plain material again, the reverse of what
    // SaveMaterial does when it adds a first child.
    if (lastChild)
        SetTreeNodeImages(parent, 4, 5);
}

// ---------------------------------------------------------------------------------------
// Saving

void TfrmMaterialArchives::SaveMaterial()
{
    SaveResult = 0;
    const QString code = edtClbm->text().trimmed();
    if (code.isEmpty() || !CheckEditFilled(edtclmc) || !CheckUnitInput() || !CheckNumberInput() || !ConfirmSaveInput())
        return;
    if (!ConfirmOverwriteCode(mv::periodTable(g_sCurPeriod, QStringLiteral("_Clda")), QStringLiteral("clbm"), code))
        return;

    // The typed values, taken before locating the code fills the edits with other rows.
    auto text = [](QLineEdit *e) { return e->text().trimmed(); };
    auto orZero = [&text](QLineEdit *e) { return text(e).isEmpty() ? QStringLiteral("0") : text(e); };
    auto price = [&text](QLineEdit *e) {
        return text(e).isEmpty() ? QStringLiteral("0") : FormatDecimal(DecimalKind::Price, text(e).toDouble());
    };
    TMaterialInfo info;
    info.f_clbm = code;
    info.f_clhh = text(edtClhh);
    info.f_clmc = text(edtclmc);
    info.f_cltm = text(edtcltm);
    info.f_clcd = text(edtclcd);
    info.f_ggxh = text(edtGgxh);
    info.f_clsl = text(edtClsl).isEmpty() ? QStringLiteral("17") : text(edtClsl);
    info.f_jldw1 = text(edtJldw1);
    info.f_jldw2 = text(edtJldw2);
    info.f_dwbl2 = orZero(edtdwbl2);
    info.f_jldw3 = text(edtJldw3);
    info.f_dwbl3 = orZero(edtdwbl3);
    info.f_zhjj = price(edtZhjj);
    info.f_jhcb = price(edtJhcb);
    info.f_zgkc = orZero(edtZgkc);
    info.f_zdkc = orZero(edtZdkc);
    info.f_cllb = QString::number(qMax(0, cmbCllb->currentIndex()));
    info.f_bzq = orZero(edtBzq);
    // The picture is passed on only while Panel2 is hidden; otherwise the service gets an empty
    // byte array.
    const bool withPhoto = Panel2->isHidden();
    const QImage photo = withPhoto ? Picture() : QImage();

    // Resets the code search on each way out from here on, including the early return after a
    // refusal, so that the next search starts without levels found by this one.
    struct Done {
        TfrmMaterialArchives *form;
        ~Done()
        {
            form->CodeLevel = 0;
            for (int i = 0; i < form->LevelFound.size(); ++i)
                form->LevelFound[i] = false;
        }
    } done{this};

    // The tree walks to the code's place first, loading the branches on the way, so that a
    // new material's node can go under its parent after the save.
    const bool fits = CheckCodeLevel(code);
    if (fits)
        LocateCode(code, CodeLevel);
    // Taken after the walk: for a new code this node becomes the parent of the new item, for an
    // existing one it is the material itself.
    QTreeWidgetItem *selected = trvMaterial->currentItem();
    const TServiceResult result = MaterialService::Save(MainConnection(), g_sCurPeriod, info,
                                                        withPhoto ? BitmapFileBytes(photo) : QByteArray());
    if (result.status == TServiceResult::Refused) {
        notice(result.message, this);
        edtClbm->setFocus();
        if (!fits)
            SaveResult = 3;
        return;
    }
    // 1 means a new material, which gets a node under the selected one; 2 means an existing one,
    // whose node text is renewed. Other values show the service's message and leave the tree
    // alone.
    SaveResult = result.saved;
    if (result.ok())
        ForgetFields();
    const QString nodeText = code + QLatin1Char(' ') + info.f_clmc;
    switch (SaveResult) {
    case 1: {
        if (selected != RootNode())
            SetTreeNodeImages(selected, 2, 3);
        auto *added = new QTreeWidgetItem(selected, QStringList{nodeText});
        SetTreeNodeImages(added, 4, 5);
        LastAddedNode = added;
        SelectNode(added);
        break;
    }
    case 2:
        // The text is replaced only when the walk really ended on this code, so another node
        // cannot take over the material's name.
        if (selected && NodeCode(selected).compare(code, Qt::CaseInsensitive) == 0)
            selected->setText(0, nodeText);
        Reselect(selected);
        break;
    default: notice(result.message, this); break;
    }
}

// After a new material SaveMaterial leaves the added node selected, so the next proposal is for a
// sibling of it, and several materials can be entered in a row. Changing an existing material ends
// here.
void TfrmMaterialArchives::SaveAndContinue()
{
    SaveMaterial();
    if (SaveResult == 1 && CodeOverwriteConfirmed)
        AddSiblingMaterial();
}

// ---------------------------------------------------------------------------------------
// Photo and import

void TfrmMaterialArchives::Button1Click()
{
    const QString file = mv::askOpenFileName(this, QStringLiteral("打开"), QString(), QStringLiteral("*.* (*.bmp *.jpg)"));
    if (file.isEmpty())
        return;
    QString error;
    const QImage image = LoadPhotoFile(file, &error);
    if (image.isNull()) {
        notice(QStringLiteral("照片文件无法读取：") + error, this);
        return;
    }
    SetPicture(image);
    // Reached only after a readable picture was set; a cancelled choice or an unreadable file
    // leaves the old picture and the changed state alone.
    MarkFieldsChanged();
}

void TfrmMaterialArchives::Button2Click()
{
    ClearPicture();
    MarkFieldsChanged();
}

void TfrmMaterialArchives::btn_drClick()
{
    // Covering takes both OK and the cover choice; any other way out of the options goes on to the
    // file choice with imSkip.
    int mode = imSkip;
    {
        TfrmImportCondition options(this);
        if (mv::execDialog(&options) == QDialog::Accepted && options.rbCover->isChecked())
            mode = imCover;
    }
    const QString file = mv::askOpenFileName(this, QStringLiteral("Excel选择"), QString(), ImportFileFilter());
    if (file.isEmpty())
        return;
    TMaterialImportResult result;
    {
        WaitCursor wait;
        result = ImportMaterialsFromFile(MainConnection(), file, mode, g_sCurPeriod, &adods);
    }
    switch (result.status) {
    case TMaterialImportResult::Done: {
        WaitCursor wait;
        // Nodes are rebuilt from the stored data only after a completed import; the other outcomes
        // just show their message.
        ReloadTree();
        break;
    }
    case TMaterialImportResult::FormatError:
        mv::messageBox(result.message, QStringLiteral("提示窗口"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
        break;
    case TMaterialImportResult::Problems:
        mv::messageBox(result.message, QStringLiteral("信息"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
        break;
    default: mv::messageBox(result.message, QStringLiteral("提示窗口"), mv::MB_OK, mv::MB_ICONERROR, this); break;
    }
}
