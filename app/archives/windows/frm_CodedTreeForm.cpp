/*
 * Runs an archive window whose records form a tree by code, leaving the record type, the fields
 * and the database writes to virtual methods of the derived window. Tool buttons, menu items and
 * shortcuts lead to TbnExpandClick, which picks the action by a tag. Selecting or expanding a node
 * clears the fields, loads the branch if m_loadOn asks for it and shows the node's record.
 * m_filling silences the tree's handlers while code changes the nodes. LevelLengths and LevelFound
 * come from ReadScheme, which must succeed before codes can be checked, located or proposed.
 */
#include "frm_CodedTreeForm.h"

#include "MsgBox.h"
#include "cls_Lantra.h"
#include "cls_TreeDocuments.h"
#include "dmd_ArchivesDataModule.h"
#include "frm_MDIMain.h"
#include "fun_ArchiveImportWindows.h"
#include "fun_ArchiveViews.h"
#include "fun_ArchivesShareWindows.h"
#include "fun_ErrorDisplay.h"
#include "fun_SQLPublic.h"
#include "frm_ResModule.h"
#include "res_ArchiveImages.h"
#include "var_GlobeUnit.h"
#include "dmd_DataModule.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Resets a flag however the scope ends.
struct FlagScope {
    bool &flag;
    explicit FlagScope(bool &f) : flag(f) { flag = true; }
    // Sets false rather than the earlier value, so a nested scope on the same flag would end the
    // outer one's effect too early.
    ~FlagScope() { flag = false; }
};

} // namespace

TCodedTreeForm::TCodedTreeForm(const QString &caption, const Texts &texts, LoadOn loadOn, bool withImport, QWidget *parent)
    : TWorkWindow(parent), m_texts(texts), m_loadOn(loadOn)
{
    setWindowTitle(caption);
    setAttribute(Qt::WA_DeleteOnClose);
    // Must come before the root is made, since the root is inserted into trvArchive.
    buildControls(withImport);
    // Creation: the work area's place and size, the root, empty fields, the period.
    if (g_iClientWidth > 0 && g_iClientHeight > 0)
        setGeometry(0, 0, g_iClientWidth, g_iClientHeight);
    else
        resize(900, 560);
    SetFillsWorkArea(this);
    {
        // Inserting the root can change the tree's current item; the flag keeps the choice handler
        // from running before the derived window has its fields.
        FlagScope filling(m_filling);
        m_root = new QTreeWidgetItem(trvArchive, QStringList{m_texts.rootCaption});
        SetTreeNodeImages(m_root, 0, 1);
    }
    Period = g_sCurPeriod;
    g_sArchivePeriod = g_sCurPeriod;
}

TCodedTreeForm::~TCodedTreeForm() = default;

void TCodedTreeForm::buildControls(bool withImport)
{
    ToolBar = NewArchiveToolBar(this);
    auto click = [this](QObject *sender) { TbnExpandClick(sender); };
    // The numbers follow the tags TbnExpandClick switches on: 4 adds, 5 deletes, 10 closes.
    TbnExpand = AddArchiveToolButton(ToolBar, QStringLiteral("展开"), QStringLiteral("Ctrl+O"), 0, 0, "TbnExpand", click);
    TbnCollapse = AddArchiveToolButton(ToolBar, QStringLiteral("收缩"), QStringLiteral("Ctrl+E"), 1, 1, "TbnCollapse", click);
    Tbnup = AddArchiveToolButton(ToolBar, QStringLiteral("向上"), QStringLiteral("PageUp"), 2, 2, "Tbnup", click);
    Tbndown = AddArchiveToolButton(ToolBar, QStringLiteral("向下"), QStringLiteral("PageDown"), 3, 3, "Tbndown", click);
    TbnAdd = AddArchiveToolButton(ToolBar, QStringLiteral("增加"), QStringLiteral("Ctrl+I"), 4, 4, "TbnAdd", click);
    TbnDelete = AddArchiveToolButton(ToolBar, QStringLiteral("删除"), QStringLiteral("Ctrl+D"), 5, 5, "TbnDelete", click);
    TbnSave = AddArchiveToolButton(ToolBar, QStringLiteral("保存"), QStringLiteral("Ctrl+S"), 6, 6, "TbnSave", click);
    TbnRefresh = AddArchiveToolButton(ToolBar, QStringLiteral("刷新"), QStringLiteral("Ctrl+R"), 7, 7, "TbnRefresh", click);
    Tbnpreview = AddArchiveToolButton(ToolBar, QStringLiteral("预览"), QStringLiteral("Ctrl+Y"), 8, 8, "Tbnpreview", click);
    Tbnprint = AddArchiveToolButton(ToolBar, QStringLiteral("打印"), QStringLiteral("Ctrl+P"), 9, 9, "Tbnprint", click);
    if (withImport) {
        btn_dr = AddArchiveToolButton(ToolBar, QStringLiteral("导入"), QString(), -1, -1, "btn_dr", [this](QObject *) { btn_drClick(); });
        btn_dr->setIcon(ToolPicture(btn_dr->text()));
    }
    TbnExit = AddArchiveToolButton(ToolBar, QStringLiteral("退出"), QStringLiteral("Ctrl+W"), 10, 10, "TbnExit", click);

    pmnuTree = new QMenu(this);
    N1 = pmnuTree->addAction(m_texts.siblingMenu);
    N2 = pmnuTree->addAction(m_texts.childMenu);
    // The same tag as TbnAdd, so menu and button share one path. N1 has no tag because it calls
    // N1Click directly.
    N2->setProperty("tag", 4);
    N3 = pmnuTree->addAction(m_texts.deleteMenu);
    N3->setProperty("tag", 5);
    trvArchive = NewArchiveTree(this, "trvArchive", pmnuTree);
    connect(N1, &QAction::triggered, this, [this] { GuardedCall([this] { N1Click(); }, this); });
    connect(N2, &QAction::triggered, this, [this] { GuardedCall([this] { TbnExpandClick(N2); }, this); });
    connect(N3, &QAction::triggered, this, [this] { GuardedCall([this] { TbnExpandClick(N3); }, this); });
    // The condition is evaluated at each expansion, so nodes opened while the tree is being filled
    // do not start another load.
    ConnectTreeNodeExpansion(
        this, trvArchive, [this](QTreeWidgetItem *node) { trvArchiveExpanded(node); },
        [this] { return !m_filling && (m_loadOn & OnExpand); });
    ConnectTreeNodeChoice(
        this, trvArchive, [this](QTreeWidgetItem *node) { trvArchiveChange(node); }, [this] { return !m_filling; });

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    LayOutTreeWindow(this, ToolBar, trvArchive, Panel1);
}

void TCodedTreeForm::Info(const QString &text)
{
    mv::messageBox(text, QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
}

QString TCodedTreeForm::ArchiveTable()
{
    return NewRecord()->Table();
}

QString TCodedTreeForm::CodeColumnSuffix()
{
    // Drops the first two characters of the column name: f_xmbm becomes xmbm, the form handed to
    // ConfirmOverwriteCode.
    return NewRecord()->shape().codeColumn.mid(2);
}

// ---------------------------------------------------------------------------------------
// Showing and closing

void TCodedTreeForm::FormShow()
{
    CreatePOSDM();
    PrintBridge = std::make_unique<TLantra>();
    CodeEdit()->setFocus();
    // Without a valid scheme the window stays open with only its root, and no branch is loaded
    // from here.
    if (!ReadScheme()) {
        Info(m_texts.schemeMissing);
        return;
    }
    SelectNode(m_root);
    // Tests for OnExpand alone: where OnSelect is also set, ShowNode loads the root's branch on
    // selection.
    if (m_loadOn == OnExpand)
        trvArchiveExpanded(m_root);
}

// Read again before codes are checked, proposed or saved, so a changed scheme takes effect in an
// open window. On failure both lists are emptied, and AddChild then finds no level left to add.
bool TCodedTreeForm::ReadScheme()
{
    bool valid = false;
    const QString scheme = ReadCodeLevelScheme(MainConnection(), m_texts.schemeParam);
    const QList<int> lengths = CodeLevelLengths(scheme, &valid);
    if (scheme.isEmpty() || !valid) {
        LevelLengths.clear();
        LevelFound.clear();
        return false;
    }
    LevelLengths = lengths;
    // One flag for each level, so the list must always be as long as LevelLengths.
    LevelFound = QList<bool>(lengths.size(), false);
    return true;
}

void TCodedTreeForm::FormClose()
{
    PrintBridge.reset();
    // The right code the window was opened with comes first; the lookup by title is used only when
    // there is none.
    LogFunctionExit(MainConnection(), RightCode ? *RightCode : GetRightCodeByName(MainConnection(), windowTitle()));
}

// ---------------------------------------------------------------------------------------
// Keys

bool TCodedTreeForm::FormKeyDown(QKeyEvent *event)
{
    // The middle value says whether Ctrl is needed: PageUp works alone, S only with Ctrl. Escape
    // and Ctrl+W both close the window.
    const TShortcutTable keys = {{Qt::Key_Escape, false, TbnExit}, {Qt::Key_PageUp, false, Tbnup}, {Qt::Key_PageDown, false, Tbndown},
                                 {Qt::Key_O, true, TbnExpand},     {Qt::Key_E, true, TbnCollapse}, {Qt::Key_I, true, TbnAdd},
                                 {Qt::Key_D, true, TbnDelete},     {Qt::Key_S, true, TbnSave},     {Qt::Key_R, true, TbnRefresh},
                                 {Qt::Key_Y, true, Tbnpreview},    {Qt::Key_P, true, Tbnprint},    {Qt::Key_W, true, TbnExit}};
    return RunShortcut(keys, event);
}

bool TCodedTreeForm::IsCodeText(const QString &typed)
{
    // Codes are digits and "."; keys that type nothing pass.
    if (typed.isEmpty() || !typed[0].isPrint())
        return true;
    // The limit of 128 matters because isDigit also accepts digits of other scripts: "01.2"
    // passes, a full-width digit does not.
    for (QChar c : typed)
        if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('.'))
            return false;
    return true;
}

bool TCodedTreeForm::eventFilter(QObject *watched, QEvent *event)
{
    if (HandleFrameStateChange(watched, event))
        return false;
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    bool used = false;
    // Window shortcuts are tried before any field sees the key, so Ctrl+S also works while typing.
    GuardedCall([&] { used = FormKeyDown(key); }, this);
    if (used)
        return true;
    if (watched == CodeEdit()) {
        const auto enter = [this] {
            GuardedCall([this] { CodeEditEnter(); }, this);
            return true;
        };
        // Enter keys check the typed code; another key is swallowed if its text cannot belong to a
        // code. The code edit's keys end here and never reach FieldKey.
        return RunShortcut(EnterKeys(enter), key) || !IsCodeText(key->text());
    }
    if (auto *widget = qobject_cast<QWidget *>(watched); widget && Panel1->isAncestorOf(widget)) {
        GuardedCall([&] { used = FieldKey(widget, key); }, this);
        if (used)
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Level 0 means that the code fits no level; CodeLevel then keeps its former value.
bool TCodedTreeForm::CheckCodeLevel(const QString &code)
{
    const int level = CodeLevelOf(code, LevelLengths);
    if (level == 0)
        return false;
    CodeLevel = level;
    return true;
}

void TCodedTreeForm::CodeEditEnter()
{
    const QString code = CodeEdit()->text().trimmed();
    ReadScheme();
    if (!CheckCodeLevel(code)) {
        Info(m_texts.typedBadLevel);
        CodeEdit()->setFocus();
        return;
    }
    if (!LocateCode(code, CodeLevel)) {
        // A new code: empty fields, the typed code kept.
        ClearFields();
        // ClearFields may empty the code edit too, so the code read above is written back.
        CodeEdit()->setText(code);
    }
    AfterCodeEdit()->setFocus();
}

// ---------------------------------------------------------------------------------------
// Tree

void TCodedTreeForm::LoadBelow(QTreeWidgetItem *node)
{
    auto record = NewRecord();
    // Keeps the nodes being added from triggering the handlers, which would load and show records
    // in the middle of the fill.
    FlagScope filling(m_filling);
    LoadTreeBranch(
        trvArchive, m_root, node, [&](int level, const QString &parent) { return record->ReadLevel(level, parent); },
        record->shape().codeLabel, record->shape().clearOnFill);
}

QString TCodedTreeForm::SelectedCode() const
{
    return NodeCode(trvArchive->currentItem());
}

void TCodedTreeForm::trvArchiveExpanded(QTreeWidgetItem *node)
{
    if (!node || !(m_loadOn & OnExpand))
        return;
    // The fields show the expanded node afresh: what was typed into them is no longer there.
    ForgetTyping();
    ClearFields();
    {
        // Without the blocker the change of current item would run ShowNode, and the same record
        // would be read twice.
        const QSignalBlocker quiet(trvArchive);
        trvArchive->setCurrentItem(node);
    }
    LoadBelow(node);
    ShowCode(NodeCode(node));
}

void TCodedTreeForm::trvArchiveChange(QTreeWidgetItem *node)
{
    if (node)
        ShowNode(node);
}

void TCodedTreeForm::ShowNode(QTreeWidgetItem *node)
{
    // The fields show another code now: what was typed into them is no longer there to ask about.
    ForgetTyping();
    ClearFields();
    if (m_loadOn & OnSelect)
        LoadBelow(node);
    // The root stands for the whole archive and has no record to show.
    if (node != m_root)
        ShowCode(NodeCode(node));
}

// Walks down from the root, selecting each node found and loading its branch so that the next
// level can be searched. The explicit load is needed where selecting alone loads nothing. The last
// node found stays selected, which PlaceSavedCode relies on.
bool TCodedTreeForm::LocateCode(const QString &code, int level)
{
    return LocateTreeCode(m_root, code, level, LevelLengths, LevelFound, [this](QTreeWidgetItem *node) {
        SelectNode(node);
        LoadBelow(node);
    });
}

// ---------------------------------------------------------------------------------------
// Tool buttons

void TCodedTreeForm::TbnExpandClick(QObject *sender)
{
    if (!sender)
        return;
    const int tag = sender->property("tag").toInt();
    // Tree commands such as expand and collapse are finished here; the other tags go on to the
    // switch.
    if (RunTreeNodeCommand(trvArchive, tag))
        return;
    switch (tag) {
    case 4:
        Adding = true;
        ClearFields();
        AddChild();
        break;
    case 5: DeleteArchive(); break;
    case 6:
        SaveArchive();
        // After a new record (SaveResult 1) the next sibling code is proposed at once for serial
        // entry; a changed record (2) or a refusal (3) leaves the fields alone.
        if (g_bSaveConfirmed && SaveResult == 1)
            N1Click();
        break;
    case 7: RefreshTree(); break;
    case 8: PrintArchive(0); break;
    case 9: PrintArchive(1); break;
    case 10: CloseWorkWindow(this); break;
    default: break;
    }
}

// The new code lies one level below the node: under a node at level 2, level 3 is asked for with
// the segment length of level 3. An empty answer means that the codes there are used up, and the
// fields stay untouched.
bool TCodedTreeForm::ProposeCodeUnder(QTreeWidgetItem *node, const QString &usedUp)
{
    const int level = TreeLevel(node);
    auto record = NewRecord();
    const QString code = record->NextCodeAt(level + 1, NodeCode(node), SegmentLength(level + 1, LevelLengths));
    if (code.isEmpty()) {
        Info(usedUp);
        return false;
    }
    CodeEdit()->setText(code);
    CodeEdit()->setFocus();
    // The proposal is selected: a code typed replaces it, Enter or an arrow keeps it.
    CodeEdit()->selectAll();
    return true;
}

void TCodedTreeForm::AddChild()
{
    QTreeWidgetItem *node = trvArchive->currentItem();
    if (!node)
        return;
    // Asked only when the tree shows no children; a node that already has some is not questioned
    // again.
    const QString refusal = node->childCount() == 0 ? AddChildRefusal(NodeCode(node)) : QString();
    if (!refusal.isEmpty()) {
        Info(refusal);
        SelectNode(node);
        return;
    }
    ReadScheme();
    // With three levels defined, a node at level 3 is refused and one at level 2 goes on.
    if (TreeLevel(node) >= LevelLengths.size()) {
        Info(m_texts.lastLevel);
        SelectNode(node);
        return;
    }
    ProposeCodeUnder(node, m_texts.childUsedUp);
}

void TCodedTreeForm::N1Click()
{
    AddSibling();
}

bool TCodedTreeForm::AddSibling()
{
    QTreeWidgetItem *node = trvArchive->currentItem();
    // The root has no siblings; false tells the caller that no code was proposed.
    if (!node || node == m_root)
        return false;
    Adding = true;
    QTreeWidgetItem *parent = node->parent();
    // A sibling is a further child of the parent, so the parent is selected and the code is
    // proposed under it.
    SelectNode(parent);
    ClearFields();
    ReadScheme();
    return ProposeCodeUnder(parent, m_texts.siblingUsedUp);
}

void TCodedTreeForm::SaveArchive()
{
    // Both results are reset first, so that an early return does not leave TbnExpandClick with
    // those of an earlier save.
    g_bSaveConfirmed = false;
    SaveResult = 0;
    // Evaluated left to right: the user is asked to confirm only when code and name are filled.
    if (!CheckEditFilled(CodeEdit()) || !CheckEditFilled(NameEdit()) || !ConfirmSaveInput())
        return;
    const QString code = CodeEdit()->text().trimmed();
    if (!ConfirmOverwriteCode(ArchiveTable(), CodeColumnSuffix(), code))
        return;
    const QString name = NameEdit()->text().trimmed();
    ReadScheme();
    const TServiceResult result = SaveFields(code);
    if (result.status == TServiceResult::Refused) {
        // 3 marks a refusal, while a failure leaves 0. In both cases the typed fields stay for
        // another try.
        SaveResult = 3;
        Info(result.message);
        CodeEdit()->setFocus();
        return;
    }
    if (!result.ok()) {
        Info(result.message);
        return;
    }
    SaveResult = result.saved;
    Adding = false;
    ForgetTyping();
    CodeLevel = CodeLevelOf(code, LevelLengths);
    PlaceSavedCode(code, name, CodeLevel);
    // Puts the marks used by LocateTreeCode back to the state ReadScheme gives them.
    for (bool &f : LevelFound)
        f = false;
}

void TCodedTreeForm::PlaceSavedCode(const QString &code, const QString &name, int level)
{
    // The walk loads the branches on its way: a branch loaded only now already shows the
    // saved row.
    if (!LocateCode(code, level - 1)) {
        RefreshTree();
        LocateCode(code, level);
        return;
    }
    QTreeWidgetItem *parent = trvArchive->currentItem();
    QTreeWidgetItem *node = FindChildByCode(parent, code);
    // Only a new row gets a node here. For a changed row without one the method ends without
    // altering the selection.
    if (!node && SaveResult == 1) {
        FlagScope filling(m_filling);
        // The parent has a child now, so it takes the branch pictures 2 and 3 instead of the leaf
        // pictures 4 and 5; the root keeps 0 and 1.
        if (parent != m_root)
            SetTreeNodeImages(parent, 2, 3);
        node = new QTreeWidgetItem(parent, QStringList{code + QLatin1Char(' ') + name});
        SetTreeNodeImages(node, 4, 5);
    }
    if (!node)
        return;
    node->setText(0, code + QLatin1Char(' ') + name);
    SelectNode(node);
}

void TCodedTreeForm::DeleteArchive()
{
    QTreeWidgetItem *node = trvArchive->currentItem();
    if (!node || node == m_root)
        return;
    const QString code = NodeCode(node);
    // Asked before the question, so the user does not confirm a delete that is already ruled out.
    // DeleteCode can still refuse afterwards.
    const QString refusal = DeleteRefusal(code);
    if (!refusal.isEmpty()) {
        Info(refusal);
        return;
    }
    if (mv::messageBox(m_texts.deleteQuestion, QStringLiteral("提示"), mv::MB_YESNO, mv::MB_ICONQUESTION, this) == mv::IDNO)
        return;
    const TServiceResult result = DeleteCode(code);
    if (!result.ok()) {
        Info(result.message);
        SelectNode(node);
        return;
    }
    // Must be read before the node is deleted.
    QTreeWidgetItem *parent = node->parent();
    {
        // Deleting the node moves the current item; the handler is held back until the pictures
        // are right, then called once for whichever node is current.
        FlagScope filling(m_filling);
        delete node;
        if (parent && parent != m_root && parent->childCount() == 0)
            SetTreeNodeImages(parent, 4, 5);
    }
    if (QTreeWidgetItem *current = trvArchive->currentItem())
        trvArchiveChange(current);
}

void TCodedTreeForm::RefreshTree()
{
    bool rebuilt = false;
    {
        WaitCursor wait;
        // Runs before the reload, so that the tree is read from the corrected levels. The inner
        // scope ends the wait cursor before a message box can appear.
        rebuilt = RebuildLevels();
    }
    if (!rebuilt)
        mv::messageBox(QStringLiteral("重新计算编码级别时出错，档案没有改变。"), QStringLiteral("错误"), mv::MB_OK, mv::MB_ICONERROR, this);
    // Done even when the rebuild failed: the tree is then read again from the unchanged table.
    DropTreeNodes(trvArchive, m_root);
    {
        // Blocked so that the root's branch is loaded once, by the call below, whatever m_loadOn
        // says.
        const QSignalBlocker quiet(trvArchive);
        trvArchive->setCurrentItem(m_root);
    }
    ClearFields();
    LoadBelow(m_root);
}

// Mode 0 comes from the preview button and 1 from the print button; the derived window passes it
// on to the print bridge.
void TCodedTreeForm::PrintArchive(int mode)
{
    QTreeWidgetItem *node = trvArchive->currentItem();
    if (!node) {
        Info(m_texts.selectFirst);
        trvArchive->setFocus();
        return;
    }
    if (!PrintBridge)
        PrintBridge = std::make_unique<TLantra>();
    PrintBranch(NodeCode(node), mode);
}
