/*
 * Runs a window that pairs a tree of materials with the fields and photo of the chosen one, with
 * adding, deleting, saving and import buttons when m_editable is set. The constructor builds the
 * controls and the root node, then FormShow reads the code level scheme and loads the first
 * branch. Expanding a node loads its children and its fields, while choosing one loads the fields
 * alone, each time through a new TMaterial for ArchivePeriod. Tool buttons reach RunToolCommand by
 * their tag, and keys pass through eventFilter, window shortcuts before field keys. Subclasses
 * extend this through virtual hooks such as NodeShown and NodesDropped.
 */
#include "frm_MaterialTreeForm.h"
#include "fun_ArchiveViews.h"
#include "fun_MaterialImport.h"
#include "fun_TreeArchiveService.h"

#include "fun_ArchiveImportWindows.h"
#include "Cls_MaterialArchives.h"
#include "Database.h"
#include "MsgBox.h"
#include "cls_Lantra.h"
#include "dmd_ArchivesDataModule.h"
#include "frm_GoodsSearch.h"
#include "frm_MDIMain.h"
#include "fun_ArchivesShareWindows.h"
#include "fun_ErrorDisplay.h"
#include "fun_MaterialPhoto.h"
#include "fun_SQLPublic.h"
#include "frm_ResModule.h"
#include "res_ArchiveImages.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStyle>
#include <QSignalBlocker>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Names of the dynamic properties that buildControls sets on the edits and refusesTyped reads. An
// edit without the property reads as false, so a new edit accepts everything until it is marked.
const char *const kDigitsOnly = "mvDigitsOnly";
const char *const kNoQuotes = "mvNoQuotes";

} // namespace

TMaterialTreeForm::TMaterialTreeForm(bool editable, const QString &caption, QWidget *parent) : TWorkWindow(parent), m_editable(editable)
{
    setWindowTitle(caption);
    // Closing destroys the window, so a pointer kept elsewhere has to be a QPointer or be dropped
    // in time.
    setAttribute(Qt::WA_DeleteOnClose);
    // Has to run before FormCreate, which hangs the root into trvMaterial and clears the edits in
    // Panel1. It reads m_editable, which the initializer list has already set.
    buildControls();
    // The message is used as a bare signal: WMLocateMaterial takes its target from LocatedCode and
    // LocatedLevel, so both must be set before it is sent.
    m_msgHandle = mv::registerReceiver(
        [this](const mv::WinMessage &m) {
            if (m.msg == WM_LOCATEMATERIAL)
                GuardedCall([this] { WMLocateMaterial(); }, this);
        },
        this);
    FormCreate();
}

TMaterialTreeForm::~TMaterialTreeForm()
{
    // The registered handler captures this window, so it must be gone before the object is.
    mv::unregisterReceiver(m_msgHandle);
}

// ---------------------------------------------------------------------------------------
// Controls

QToolButton *TMaterialTreeForm::AddToolButton(const QString &caption, const QString &hint, int tag, int image)
{
    // A negative tag marks a button outside the command numbers. It gets no click handler here, so
    // its click has to be connected separately, as for btn_dr with tag -1.
    if (tag < 0)
        return AddArchiveToolButton(ToolBar, caption, hint, tag, image, "", {});
    return AddArchiveToolButton(ToolBar, caption, hint, tag, image, "", [this](QObject *sender) { TbnExpandClick(sender); });
}

// The column counts pairs of caption and edit, each three grid columns wide: column 1 puts its
// caption in grid column 3, the edit in 4 and the unit in 5. Without a unit the edit also covers
// the unit's place. A maxLength of 0 leaves the line edit's own default limit.
QLineEdit *TMaterialTreeForm::addField(const QString &label, int row, int column, int maxLength, const QString &unit)
{
    auto *caption = new QLabel(label, Panel1);
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *edit = new QLineEdit(Panel1);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    m_fields->addWidget(caption, row, column * 3);
    if (unit.isEmpty()) {
        m_fields->addWidget(edit, row, column * 3 + 1, 1, 2);
    } else {
        m_fields->addWidget(edit, row, column * 3 + 1);
        m_fields->addWidget(new QLabel(unit, Panel1), row, column * 3 + 2);
    }
    caption->setBuddy(edit);
    return edit;
}

void TMaterialTreeForm::buildControls()
{
    ToolBar = NewArchiveToolBar(this);
    TbnExpand = AddToolButton(QStringLiteral("展开"), QStringLiteral("Ctrl+O"), 0, 0);
    TbnCollapse = AddToolButton(QStringLiteral("收缩"), QStringLiteral("Ctrl+E"), 1, 1);
    Tbnup = AddToolButton(QStringLiteral("向上"), QStringLiteral("PageUp"), 2, 2);
    Tbndown = AddToolButton(QStringLiteral("向下"), QStringLiteral("PageDown"), 3, 3);
    // These three buttons and btn_dr are created for the editable window alone, so code shared by
    // both kinds must test them before use, as the naming loop below does.
    if (m_editable) {
        TbnAdd = AddToolButton(QStringLiteral("增加"), QStringLiteral("Ctrl+I"), 4, 4);
        TbnDelete = AddToolButton(QStringLiteral("删除"), QStringLiteral("Ctrl+D"), 5, 5);
        TbnSave = AddToolButton(QStringLiteral("保存"), QStringLiteral("Ctrl+S"), 6, 6);
    }
    tbnQuery = AddToolButton(QStringLiteral("查询"), QStringLiteral("Ctrl+Q"), 11, 11);
    TbnRefresh = AddToolButton(QStringLiteral("刷新"), QStringLiteral("Ctrl+R"), 7, 7);
    Tbnpreview = AddToolButton(QStringLiteral("预览"), QStringLiteral("Ctrl+Y"), 8, 8);
    Tbnprint = AddToolButton(QStringLiteral("打印"), QStringLiteral("Ctrl+P"), 9, 9);
    if (m_editable) {
        btn_dr = AddToolButton(QStringLiteral("导入"), QString(), -1, -1);
        btn_dr->setIcon(ToolPicture(btn_dr->text()));
    }
    TbnExit = AddToolButton(QStringLiteral("退出"), QStringLiteral("Ctrl+W"), 10, 10);
    const char *const buttonNames[] = {"TbnExpand", "TbnCollapse", "Tbnup",      "Tbndown",  "TbnAdd", "TbnDelete", "TbnSave",
                                       "tbnQuery",  "TbnRefresh",  "Tbnpreview", "Tbnprint", "btn_dr", "TbnExit"};
    const QToolButton *const buttons[] = {TbnExpand, TbnCollapse, Tbnup,      Tbndown,  TbnAdd, TbnDelete, TbnSave,
                                          tbnQuery,  TbnRefresh,  Tbnpreview, Tbnprint, btn_dr, TbnExit};
    // Both arrays run in parallel and hold 13 entries. A new button needs a place in each and a
    // higher count here.
    for (int i = 0; i < 13; ++i)
        if (buttons[i])
            const_cast<QToolButton *>(buttons[i])->setObjectName(QString::fromLatin1(buttonNames[i]));

    trvMaterial = new QTreeWidget(this);
    trvMaterial->setObjectName(QStringLiteral("trvMaterial"));
    trvMaterial->setHeaderHidden(true);
    trvMaterial->setColumnCount(1);
    trvMaterial->setToolTip(QStringLiteral("鼠标右键快捷方式操作"));
    trvMaterial->setEditTriggers(QAbstractItemView::NoEditTriggers);
    trvMaterial->setSelectionMode(QAbstractItemView::SingleSelection);
    trvMaterial->setUniformRowHeights(true);
    trvMaterial->setMinimumWidth(220);
    ConnectTreeNodeExpansion(this, trvMaterial, [this](QTreeWidgetItem *node) { trvMaterialExpanded(node); });
    ConnectTreeNodeChoice(this, trvMaterial, [this](QTreeWidgetItem *node) { trvMaterialChange(node); });

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    m_fields = new QGridLayout;
    m_fields->setHorizontalSpacing(6);
    m_fields->setVerticalSpacing(8);
    edtClbm = addField(QStringLiteral("材料编码： "), 0, 0, 20);
    edtClhh = addField(QStringLiteral("材料货号： "), 1, 0, 20);
    edtclmc = addField(QStringLiteral("材料名称： "), 1, 1, 60);
    edtcltm = addField(QStringLiteral("材料条码： "), 2, 0, 15);
    edtclcd = addField(QStringLiteral("材料产地： "), 2, 1, 60);
    edtGgxh = addField(QStringLiteral("规格型号： "), 3, 0, 60);
    edtClsl = addField(QStringLiteral("税率(%)： "), 4, 0, 0);
    edtJldw1 = addField(QStringLiteral("标准计量单位： "), 4, 1, 10);
    edtJldw2 = addField(QStringLiteral("中包装单位： "), 5, 0, 10);
    edtdwbl2 = addField(QStringLiteral("中包装率： "), 5, 1, 0);
    edtJldw3 = addField(QStringLiteral("大包装单位： "), 6, 0, 10);
    edtdwbl3 = addField(QStringLiteral("大包装率： "), 6, 1, 0);
    edtZhjj = addField(QStringLiteral("最后进价： "), 7, 0, 0);
    edtJhcb = addField(QStringLiteral("计划成本： "), 7, 1, 0);
    edtZgkc = addField(QStringLiteral("最高库存： "), 8, 0, 0);
    edtZdkc = addField(QStringLiteral("最低库存： "), 8, 1, 0);
    edtBzq = addField(QStringLiteral("保 质 期： "), 9, 0, 0, QStringLiteral("天"));
    if (m_editable) {
        auto *caption = new QLabel(QStringLiteral("材料类别： "), Panel1);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        cmbCllb = new QComboBox(Panel1);
        cmbCllb->setObjectName(QStringLiteral("cmbCllb"));
        // The position is the stored value: ShowMaterial uses f_cllb as the index, so 0 is 外购 and
        // 3 is 其他. Reordering the items would relabel existing materials.
        cmbCllb->addItems({QStringLiteral("外购"), QStringLiteral("自制"), QStringLiteral("外加工"), QStringLiteral("其他")});
        cmbCllb->setCurrentIndex(-1);
        m_fields->addWidget(caption, 0, 3);
        m_fields->addWidget(cmbCllb, 0, 4, 1, 2);
    }
    // Both columns of edits share the width alike.
    m_fields->setColumnStretch(1, 1);
    m_fields->setColumnStretch(4, 1);
    // The size-and-model field takes the whole line.
    m_fields->removeWidget(edtGgxh);
    // Spans grid columns 1 to 5. The edit is taken out first because addField has already placed
    // it in this row with a narrower span.
    m_fields->addWidget(edtGgxh, 3, 1, 1, 5);
    const char *const names[] = {"edtClbm",  "edtClhh",  "edtclmc",  "edtcltm", "edtclcd", "edtGgxh", "edtClsl", "edtJldw1", "edtJldw2",
                                 "edtdwbl2", "edtJldw3", "edtdwbl3", "edtZhjj", "edtJhcb", "edtZgkc", "edtZdkc", "edtBzq"};
    const QList<QLineEdit *> edits = {edtClbm,  edtClhh,  edtclmc,  edtcltm, edtclcd, edtGgxh, edtClsl, edtJldw1, edtJldw2,
                                      edtdwbl2, edtJldw3, edtdwbl3, edtZhjj, edtJhcb, edtZgkc, edtZdkc, edtBzq};
    for (int i = 0; i < edits.size(); ++i)
        edits[i]->setObjectName(QString::fromLatin1(names[i]));
    for (QLineEdit *e : {edtClbm, edtClsl, edtdwbl2, edtdwbl3, edtZhjj, edtZgkc, edtZdkc, edtBzq})
        e->setProperty(kDigitsOnly, true);
    for (QLineEdit *e : {edtClhh, edtclmc, edtcltm, edtclcd, edtGgxh, edtJldw1, edtJldw2, edtJldw3})
        e->setProperty(kNoQuotes, true);
    // In the editable window numbers stand at the right, but the material code stays at the left,
    // as it is read from its first digits. The read-only window puts them all at the left.
    for (QLineEdit *e : {edtClbm, edtClsl, edtdwbl2, edtdwbl3, edtZhjj, edtJhcb, edtZgkc, edtZdkc, edtBzq})
        e->setAlignment(m_editable && e != edtClbm ? Qt::AlignRight : Qt::AlignLeft);
    if (!m_editable)
        for (QLineEdit *e : edits)
            if (e != edtBzq)
                e->setReadOnly(true);

    // The photo: a picture, and over it a panel captioned "照片" while there is none.
    m_photoBox = new QWidget(Panel1);
    auto *photoGrid = new QGridLayout(m_photoBox);
    photoGrid->setContentsMargins(0, 0, 0, 0);
    imgZp = new QLabel(m_photoBox);
    imgZp->setObjectName(QStringLiteral("imgZp"));
    imgZp->setAlignment(Qt::AlignCenter);
    imgZp->setFixedSize(180, 180);
    imgZp->setFrameShape(QFrame::StyledPanel);
    Panel2 = new QLabel(QStringLiteral("照片"), m_photoBox);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setAlignment(Qt::AlignCenter);
    Panel2->setWordWrap(true);
    Panel2->setFixedSize(180, 180);
    Panel2->setFrameShape(QFrame::Panel);
    Panel2->setFrameShadow(QFrame::Raised);
    // A label is transparent by default. ClearPicture leaves the old pixmap in imgZp, which would
    // show through the caption without this filled background.
    Panel2->setAutoFillBackground(true);
    photoGrid->addWidget(imgZp, 0, 0, Qt::AlignCenter);
    photoGrid->addWidget(Panel2, 0, 0, Qt::AlignCenter);
    Panel2->raise();

    if (m_editable) {
        Button1 = new QPushButton(QStringLiteral("选择照片"), m_photoBox);
        Button1->setObjectName(QStringLiteral("Button1"));
        Button2 = new QPushButton(QStringLiteral("删除照片"), m_photoBox);
        Button2->setObjectName(QStringLiteral("Button2"));
        auto *photoButtons = new QHBoxLayout;
        photoButtons->addWidget(Button1);
        photoButtons->addWidget(Button2);
        photoGrid->addLayout(photoButtons, 1, 0);
    }

    auto *panelLayout = new QHBoxLayout(Panel1);
    panelLayout->setContentsMargins(12, 12, 12, 12);
    auto *fieldsColumn = new QVBoxLayout;
    fieldsColumn->addLayout(m_fields);
    fieldsColumn->addStretch();
    // The stretch of 1 gives spare width to the fields, and the photo column keeps the size of its
    // fixed 180 pixel box.
    panelLayout->addLayout(fieldsColumn, 1);
    auto *photoColumn = new QVBoxLayout;
    photoColumn->addWidget(m_photoBox, 0, Qt::AlignTop | Qt::AlignHCenter);
    photoColumn->addStretch();
    panelLayout->addLayout(photoColumn);

    LayOutTreeWindow(this, ToolBar, trvMaterial, Panel1);

    // The order in which Enter, Down and Up walk the fields. It also decides which widgets get
    // field keys at all, since eventFilter ignores a widget missing from it.
    m_focusOrder = {edtClbm,  edtClhh,  edtclmc,  edtcltm, edtclcd, edtGgxh, edtClsl, edtJldw1, edtJldw2,
                    edtdwbl2, edtJldw3, edtdwbl3, edtZhjj, edtJhcb, edtZgkc, edtZdkc, edtBzq};
    // The category stands beside the code on the first line, so it comes second in the order as
    // well.
    if (cmbCllb)
        m_focusOrder.insert(1, cmbCllb);
}

// ---------------------------------------------------------------------------------------
// Creation, showing, closing

void TMaterialTreeForm::FormCreate()
{
    // Without a known client area of the main window, a fixed starting size is used.
    if (g_iClientWidth > 0 && g_iClientHeight > 0)
        setGeometry(0, 0, g_iClientWidth, g_iClientHeight);
    else
        resize(900, 560);
    SetFillsWorkArea(this);
    m_root = new QTreeWidgetItem(trvMaterial, QStringList{QStringLiteral("所有材料")});
    SetTreeNodeImages(m_root, 0, 1);
    ClearEdits();
    // NewRecord and PrintMaterials read this copy, so a later change of g_sCurPeriod alone does
    // not move them to another period.
    ArchivePeriod = g_sCurPeriod;
}

void TMaterialTreeForm::FormShow()
{
    CreatePOSDM();
    PrintBridge = std::make_unique<TLantra>();
    edtClbm->setFocus();
    CodeLevel = 0;
    const QString scheme = ReadCodeLevelScheme(MainConnection(), QStringLiteral("Cljb"));
    bool valid = false;
    const QList<int> lengths = CodeLevelLengths(scheme, &valid);
    // Without a usable scheme the window stays open with just the root: LevelLengths is not set
    // and no branch is loaded.
    if (scheme.isEmpty() || !valid) {
        mv::messageBox(QStringLiteral("材料级别长度未定义！"), QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
        return;
    }
    LevelLengths = lengths;
    // One flag per level, so its size has to follow LevelLengths. LocateCode hands the list to the
    // search.
    LevelFound = QList<bool>(lengths.size(), false);
    SelectNode(m_root);
    trvMaterialExpanded(m_root);
}

void TMaterialTreeForm::FormClose()
{
    PrintBridge.reset();
    // The right is looked up by the window title, so changing the caption also changes what the
    // exit is logged under.
    LogFunctionExit(MainConnection(), GetRightCodeByName(MainConnection(), windowTitle()));
}

// ---------------------------------------------------------------------------------------
// Keys

bool TMaterialTreeForm::eventFilter(QObject *watched, QEvent *event)
{
    if (HandleFrameStateChange(watched, event))
        return false;
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    bool used = false;
    // Window shortcuts come first, so a key in ShortcutKeys takes effect even while an edit has
    // the focus and does not reach the field keys.
    GuardedCall([&] { used = FormKeyDown(key); }, this);
    if (used)
        return true;
    auto *widget = qobject_cast<QWidget *>(watched);
    // Gives -1 for a widget outside the focus order and for a watched object that is no widget, as
    // the cast then yields null.
    const int index = int(m_focusOrder.indexOf(widget));
    if (index < 0)
        return QWidget::eventFilter(watched, event);
    // Returning true keeps the key from the edit, which is how a refused character is left out of
    // the text.
    if (RunShortcut(FieldKeys(widget), key) || refusesTyped(widget, key->text()))
        return true;
    return QWidget::eventFilter(watched, event);
}

TShortcutTable TMaterialTreeForm::FieldKeys(QWidget *field)
{
    // Builds a key action that remembers the field and the direction. Its true reports the key as
    // used.
    const auto step = [this, field](bool forward) -> std::function<bool()> {
        return [this, field, forward] {
            moveFocus(field, forward);
            return true;
        };
    };
    // Calls through a member pointer, which still dispatches virtually: an override of
    // CodeEditEnter or ShelfLifeEditEnter in a subclass is the one that runs.
    const auto guarded = [this](void (TMaterialTreeForm::*routine)()) -> std::function<bool()> {
        return [this, routine] {
            GuardedCall([this, routine] { (this->*routine)(); }, this);
            return true;
        };
    };
    // The code and the shelf life act on Enter; elsewhere Enter goes on as Down does.
    const std::function<bool()> enter = field == edtClbm  ? guarded(&TMaterialTreeForm::CodeEditEnter)
                                        : field == edtBzq ? guarded(&TMaterialTreeForm::ShelfLifeEditEnter)
                                                          : step(true);
    return EnterKeys(enter) + TShortcutTable{{Qt::Key_Down, false, nullptr, step(true)}, {Qt::Key_Up, false, nullptr, step(false)}};
}

// Text is judged by its first character, so Backspace, which arrives as a control character,
// passes and editing keeps working. After that one bad character refuses the whole text: "1a" is
// turned away from a numeric edit, "1.5" is let in.
bool TMaterialTreeForm::refusesTyped(const QWidget *field, const QString &typed) const
{
    // The numeric edits take digits and "." only, the text edits no single quote.
    if (typed.isEmpty() || !typed[0].isPrint())
        return false;
    if (field->property(kDigitsOnly).toBool()) {
        // isDigit also accepts digits of other scripts, such as the full-width ５, so the code
        // limit below 128 keeps the edit to 0 to 9.
        for (QChar c : typed)
            if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('.'))
                return true;
        return false;
    }
    return field->property(kNoQuotes).toBool() && typed.contains(QLatin1Char('\''));
}

void TMaterialTreeForm::moveFocus(QWidget *from, bool forward)
{
    int i = int(m_focusOrder.indexOf(from));
    if (i < 0)
        return;
    const int n = int(m_focusOrder.size());
    // At most one full round, so the search ends even when no field can take the focus. Read-only
    // edits still count as enabled and are visited.
    for (int step = 0; step < n; ++step) {
        // Adding n - 1 steps back without going negative. With 18 fields, index 0 goes back to (0
        // + 17) % 18 = 17, and index 17 goes forward to 0.
        i = (i + (forward ? 1 : n - 1)) % n;
        QWidget *w = m_focusOrder[i];
        if (w->isEnabled() && w->focusPolicy() != Qt::NoFocus) {
            w->setFocus();
            return;
        }
    }
}

TShortcutTable TMaterialTreeForm::ShortcutKeys() const
{
    // The flag is true for keys that need Ctrl. The adding, deleting and saving buttons are not in
    // this table, so a window that has them supplies their keys in its override.
    return {{Qt::Key_Escape, false, TbnExit}, {Qt::Key_PageUp, false, Tbnup}, {Qt::Key_PageDown, false, Tbndown},
            {Qt::Key_E, true, TbnCollapse},   {Qt::Key_O, true, TbnExpand},   {Qt::Key_P, true, Tbnprint},
            {Qt::Key_R, true, TbnRefresh},    {Qt::Key_W, true, TbnExit},     {Qt::Key_Y, true, Tbnpreview}};
}

bool TMaterialTreeForm::FormKeyDown(QKeyEvent *event)
{
    return RunShortcut(ShortcutKeys(), event);
}

// The plain behaviour of Enter in the code edit is to move on. A subclass overrides it, like
// ShelfLifeEditEnter, to act on the entry.
void TMaterialTreeForm::CodeEditEnter()
{
    moveFocus(edtClbm, true);
}

void TMaterialTreeForm::ShelfLifeEditEnter()
{
    moveFocus(edtBzq, true);
}

// ---------------------------------------------------------------------------------------
// Tool buttons

void TMaterialTreeForm::TbnExpandClick(QObject *sender)
{
    // A sender without the property would read as tag 0, the expand command, so a button connected
    // here needs its tag set.
    if (sender)
        RunToolCommand(sender->property("tag").toInt());
}

void TMaterialTreeForm::RunToolCommand(int tag)
{
    // The tree helper has the first say, and a tag it handles goes no further.
    if (RunTreeNodeCommand(trvMaterial, tag))
        return;
    switch (tag) {
    case 7: RefreshTree(); break;
    case 8: PrintMaterials(0); break;
    case 9: PrintMaterials(1); break;
    case 10: CloseWorkWindow(this); break;
    case 11: {
        // Tells the search which kind of window opened it, 1 for editable and 2 for read-only, and
        // so is set before the dialog is created.
        SearchCaller = m_editable ? 1 : 2;
        TfrmGoodsSearch search(this);
        mv::execDialog(&search);
        break;
    }
    // Tags 4 to 6 belong to the editable window's buttons and do nothing at this level. A subclass
    // handles them in its own RunToolCommand.
    default: break;
    }
}

// ---------------------------------------------------------------------------------------
// Tree

QString TMaterialTreeForm::NodeCode(const QTreeWidgetItem *node)
{
    return TreeNodeCode(node);
}

int TMaterialTreeForm::TreeLevel(const QTreeWidgetItem *node)
{
    return TreeNodeLevel(node);
}

void TMaterialTreeForm::SelectNode(QTreeWidgetItem *node)
{
    SelectTreeNode(trvMaterial, node);
}

// The caller owns the record, but the query inside is the shared POSelect. A new record for each
// use keeps values of an earlier material from carrying over.
std::unique_ptr<TMaterial> TMaterialTreeForm::NewRecord()
{
    return std::make_unique<TMaterial>(&CreatePOSDM()->POSelect, ArchivePeriod);
}

void TMaterialTreeForm::ForgetFields()
{
    ForgetTyping();
    m_fieldsChanged = false;
}

void TMaterialTreeForm::trvMaterialExpanded(QTreeWidgetItem *node)
{
    if (!node)
        return;
    // The fields show another node now: what was typed into them is no longer there.
    ForgetFields();
    ClearEdits();
    SelectNode(node);
    auto record = NewRecord();
    // The lambda borrows the record by reference, which holds because the record lives until the
    // end of this method and then also loads the node's own fields.
    LoadTreeBranch(
        trvMaterial, m_root, node, [&](int level, const QString &parent) { return record->ReadTreeLevel(level, parent); },
        QStringLiteral("材料编码："), false);
    // A node without a code keeps the fields blank and triggers no NodeShown. For the others
    // NodeShown follows even when the record could not be loaded.
    const QString code = NodeCode(node);
    if (!code.isEmpty()) {
        record->f_clbm = code;
        if (record->LoadRecord())
            ShowMaterial(*record);
        NodeShown();
    }
}

// The lighter counterpart of trvMaterialExpanded: it refreshes the fields but loads no children
// and does not call NodeShown.
void TMaterialTreeForm::trvMaterialChange(QTreeWidgetItem *node)
{
    if (!node)
        return;
    ForgetFields();
    ClearEdits();
    if (node == m_root)
        return;
    const QString code = NodeCode(node);
    if (code.isEmpty())
        return;
    auto record = NewRecord();
    record->f_clbm = code;
    if (record->LoadRecord())
        ShowMaterial(*record);
}

// ---------------------------------------------------------------------------------------
// Fields

void TMaterialTreeForm::ClearEdits()
{
    // Searches the whole window but clears just the edits inside Panel1, so a line edit placed
    // elsewhere keeps its text.
    for (QLineEdit *e : findChildren<QLineEdit *>())
        if (Panel1->isAncestorOf(e))
            e->clear();
    // A cleared form is a new material: no photo of the one shown before, and a category
    // that exists.
    SetPicture(QImage());
    if (cmbCllb && cmbCllb->count() > 0)
        cmbCllb->setCurrentIndex(0);
}

// Both tests are needed, as ClearPicture covers the photo without emptying m_picture. isHidden
// reports the panel's own state even before the window itself is on screen.
bool TMaterialTreeForm::HasPicture() const
{
    return !m_picture.isNull() && Panel2->isHidden();
}

void TMaterialTreeForm::SetPicture(const QImage &image)
{
    m_picture = image;
    if (image.isNull()) {
        ClearPicture();
        return;
    }
    // Leaves 2 pixels on each side for the frame, 176 by 176 in all. A photo of 3520 by 1760 is
    // shown at 176 by 88, a smaller one is not enlarged, and m_picture keeps the full size.
    const QSize room = imgZp->size() - QSize(4, 4);
    QPixmap pm = QPixmap::fromImage(image);
    if (pm.width() > room.width() || pm.height() > room.height())
        pm = pm.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    imgZp->setPixmap(pm);
    Panel2->hide();
}

// Only lays the caption over the photo. To drop the image as well, call SetPicture with a null
// image.
void TMaterialTreeForm::ClearPicture()
{
    Panel2->show();
    Panel2->raise();
}

void TMaterialTreeForm::ShowMaterial(TMaterial &record)
{
    // Zero values stay empty in the archive window, so that typing over them is easy.
    auto shown = [this](const QString &text) { return m_editable && text.trimmed() == QLatin1String("0") ? QString() : text; };
    edtClbm->setText(record.f_clbm);
    edtClhh->setText(record.f_clhh);
    edtclmc->setText(record.f_clmc);
    edtcltm->setText(record.f_cltm);
    edtclcd->setText(record.f_clcd);
    edtGgxh->setText(record.f_ggxh);
    edtClsl->setText(record.f_clsl);
    edtJldw1->setText(record.f_jldw1);
    edtJldw2->setText(record.f_jldw2);
    edtdwbl2->setText(shown(record.f_dwbl2));
    edtJldw3->setText(record.f_jldw3);
    edtdwbl3->setText(shown(record.f_dwbl3));
    edtZhjj->setText(shown(record.f_zhjj));
    edtJhcb->setText(shown(record.f_jhcb));
    edtZgkc->setText(shown(record.f_zgkc));
    edtZdkc->setText(shown(record.f_zdkc));
    // Text that is empty or not a number converts to 0 and so shows the first category.
    if (cmbCllb)
        cmbCllb->setCurrentIndex(record.f_cllb.toInt());
    edtBzq->setText(shown(record.f_bzq));
    // Set back each time, because the material shown before may have left its message about an
    // unreadable photo here.
    Panel2->setText(QStringLiteral("照片"));
    if (record.Photo.isEmpty()) {
        // Emptied here because ClearPicture does not touch it, and the previous material's photo
        // would otherwise stay in memory as this one's.
        m_picture = QImage();
        ClearPicture();
        return;
    }
    // A stored photo that cannot be shown (one larger than a photo may be, received from
    // another station) says so in the photo's place.
    QString unreadable;
    const QImage photo = ImageFromPhotoBytes(record.Photo, &unreadable);
    if (photo.isNull())
        Panel2->setText(unreadable);
    // A null image leads to ClearPicture, which brings up Panel2 with the reason just written on
    // it.
    SetPicture(photo);
    // Frees the bytes once decoded, so after this call the record no longer carries its photo.
    record.Photo.clear();
}

// CodeLevel changes only when the code fits a level. After a false it still holds the level of an
// earlier code, so the result has to be checked before it is used.
bool TMaterialTreeForm::CheckCodeLevel(const QString &code)
{
    const int level = CodeLevelOf(code, LevelLengths);
    if (level == 0)
        return false;
    CodeLevel = level;
    return true;
}

// Reads the scheme from the database again instead of using LevelLengths from FormShow. An invalid
// scheme gives an empty list.
QList<int> TMaterialTreeForm::ReadLevelLengths()
{
    bool valid = false;
    const QList<int> lengths = CodeLevelLengths(ReadCodeLevelScheme(MainConnection(), QStringLiteral("Cljb")), &valid);
    return valid ? lengths : QList<int>();
}

// Children are loaded on expansion, so a node found on the way is expanded to let the search go on
// below it. The root is just selected.
bool TMaterialTreeForm::LocateCode(const QString &code, int level)
{
    return LocateTreeCode(m_root, code, level, ReadLevelLengths(), LevelFound, [this](QTreeWidgetItem *node) {
        SelectNode(node);
        if (node != m_root) {
            trvMaterialExpanded(node);
            SelectNode(node);
        }
    });
}

// ---------------------------------------------------------------------------------------
// Refresh and print

void TMaterialTreeForm::RefreshTree()
{
    WaitCursor wait;
    // A failed rebuild leaves the table as it was; the tree is reloaded anyway.
    RebuildMaterialLevels(MainConnection(), g_sCurPeriod);
    // Comes before the nodes are deleted, so that a subclass can let go of node pointers it keeps,
    // such as LastAddedNode.
    NodesDropped();
    // The root itself survives and is used again below, which keeps m_root valid through a
    // refresh.
    DropTreeNodes(trvMaterial, m_root);
    SelectNode(m_root);
    trvMaterialExpanded(m_root);
}

void TMaterialTreeForm::PrintMaterials(int mode)
{
    QTreeWidgetItem *node = trvMaterial->currentItem();
    if (!node) {
        mv::messageBox(QStringLiteral("请先选择一种材料！"), QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
        trvMaterial->setFocus();
        return;
    }
    // These 16 captions match the 16 selected columns below by position, so a change to one list
    // needs the same change in the other.
    const QStringList captions = {
        QStringLiteral("材料编码"),   QStringLiteral("材料货号"),      QStringLiteral("材料名称"),   QStringLiteral("材料条码"),
        QStringLiteral("材料产地"),   QStringLiteral("规格型号"),      QStringLiteral("税率（%）"),  QStringLiteral("小包装单位"),
        QStringLiteral("中包装单位"), QStringLiteral("中包装率（%）"), QStringLiteral("大包装单位"), QStringLiteral("大包装率（%）"),
        QStringLiteral("最后进价"),   QStringLiteral("计划成本"),      QStringLiteral("最高库存"),   QStringLiteral("最低库存")};
    const QString code = NodeCode(node);
    // A different query from the POSelect that the records use, so printing leaves theirs alone.
    TDataSet *q = CreatePOSDM()->POSUpdate;
    OpenBranchRows(
        q, mv::periodTable(ArchivePeriod, QStringLiteral("_clda")),
        QStringLiteral(
            "f_clbm,f_clhh,f_clmc,f_cltm,f_clcd,f_ggxh,f_clsl,f_jldw1,f_jldw2,f_dwbl2,f_jldw3,f_dwbl3,f_zhjj,f_jhcb,f_zgkc,f_zdkc"),
        QStringLiteral("f_clbm"), code);
    // The bridge is made in FormShow and dropped in FormClose, and is created here if it is
    // absent.
    if (!PrintBridge)
        PrintBridge = std::make_unique<TLantra>();
    PrintBridge->AddHeadLine(QStringLiteral("材料档案"), 1, 1);
    PrintBridge->AddHeadLine(QStringLiteral("第<当前页号>页，共<总页号>页"), 3, 2);
    // Mode 0 comes from the preview button and 1 from the print button. The rows are read from the
    // open query, so it is closed only afterwards.
    PrintBridge->PrintQuery(*q, captions, mode);
    CloseQuery(q);
}

void TMaterialTreeForm::WMLocateMaterial()
{
    LocateCode(LocatedCode, LocatedLevel);
}
