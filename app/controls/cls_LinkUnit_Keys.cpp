// The drop-down's keyboard, mouse and code-level handling.
#include "cls_LinkUnit.h"

#include "Database.h"
#include "fun_ShortcutKeys.h"
#include "dmd_DataModule.h"
#include "var_GlobeUnit.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>

namespace {

// Measures text in half-width units, two for each UTF-16 unit above 0x7F: "A啊" gives 1 + 2 = 3.
// ListViewChange turns the result into pixels.
int doubleByteLength(const QString &text)
{
    int n = 0;
    for (QChar c : text)
        n += c.unicode() > 0x7F ? 2 : 1;
    return n;
}

// A character that is no digit has the digit value -1 and comes back as 0, so such a level adds no
// length. The caller must keep i inside the scheme.
int schemeDigit(const QString &scheme, int i)
{
    const int d = scheme.at(i).digitValue();
    return d > 0 ? d : 0;
}

// One row for each kind GoUpOneLevel can serve: the text compared with Kind, the suffix that
// selects the period table, then the column that is filtered and sorted and the one shown beside
// it.
struct UpKind {
    const char *kind;
    const char *suffix;
    const char *code;
    const char *name;
};

// The kinds whose lists go back up a level, with the plain name shown for the level above.
const UpKind kUpKinds[] = {
    {"KH", "_KHda", "f_bm", "f_mc"},
    {"GYS", "_gysda", "f_gysbm", "f_Gysmc"},
    {"BuMen", "_bmda", "f_bmbm", "f_bmmc"},
    {"CaiLiao", "_clda", "f_clbm", "f_clmc"},
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Code levels

int TLink::GetCodeLevel(const QString &Code) const
{
    // Spends the code's length on the scheme's digits, one level at a time. With the scheme "322",
    // "10102" leaves 5 - 3 = 2, then 0, so it is level 2. A level begun but not filled counts in
    // full ("1010" is level 2 too), an empty code is level 0, and a code longer than the scheme
    // stops at the scheme's last level.
    const QString scheme = SchemeOfKind(Kind);
    int rest = int(Code.size());
    int count = 0;
    for (int i = 0; i < scheme.size() && rest > 0; ++i) {
        rest -= schemeDigit(scheme, i);
        ++count;
    }
    return count;
}

QString TLink::GetParentCode(const QString &Code)
{
    // Besides returning the prefix, this overwrites Level and SearchText, so it is no plain query.
    Level = GetCodeLevel(Code);
    const QString scheme = SchemeOfKind(Kind);
    int length = 0;
    // Stops two levels short, which gives the code above the parent: the prefix that the parent
    // and its siblings share. With "322", "1010203" is level 3, one digit is added and "101" comes
    // back. For levels 1 and 2 nothing is added and the prefix is empty.
    for (int i = 0; i < Level - 2 && i < scheme.size(); ++i)
        length += schemeDigit(scheme, i);
    SearchText = Code.left(length);
    return SearchText;
}

// Lists the prefixes of a code from the top down, starting with the empty code. With "322",
// "10102" gives "", "101" and "10102". The last entry is the whole code unless the scheme runs out
// first, as left() returns the full text when asked for more than there is.
QStringList GetAncestorCodes(const QString &Scheme, const QString &Code)
{
    QStringList codes{QString(QLatin1String(""))};
    int sum = 0;
    for (int i = 0; i < Scheme.size() && sum < Code.size(); ++i) {
        sum += schemeDigit(Scheme, i);
        codes << Code.left(sum);
    }
    return codes;
}

// Returns one mark for each ancestor code and appends the codes to Values in the same order, so
// "10102" under "322" gives "?,?,?". Values is not cleared: values for marks that stand earlier in
// the statement must already be in it. The list has at least one mark, since the empty code is
// among the ancestors.
QString GetAncestorCodeList(const QString &Scheme, const QString &Code, QVariantList &Values)
{
    QStringList marks;
    for (const QString &c : GetAncestorCodes(Scheme, Code)) {
        marks << QStringLiteral("?");
        Values << c;
    }
    return marks.join(QLatin1Char(','));
}

// ---------------------------------------------------------------------------------------------
// Handlers

void TLink::ListViewDblClick(QObject *Sender)
{
    // ListViewKeyDown takes the key by reference, so it needs a variable. A double-click thereby
    // follows the same path as Enter.
    int key = Qt::Key_Return;
    ListViewKeyDown(Sender, key, Qt::NoModifier);
}

void TLink::ListViewExit(QObject *)
{
    FocusNext();
    Exact = false;
    // Also a list that chose nothing closes: left open, it would hold the window's keys.
    if (ListView)
        ListView->hide();
    Level = 0;
}

// Widens the columns to fit one row and then the list to fit its columns. Widths only grow here,
// so calling it for row after row ends with room for the longest text.
void TLink::ListViewChange(QObject *, QTreeWidgetItem *Item, TItemChange Change)
{
    if (Change != ctText || !Item || !ListView || ListView->columnCount() == 0)
        return;
    const QFontMetrics fm(ListView->font());
    const int latin = fm.horizontalAdvance(QLatin1Char('A'));
    const int chinese = fm.horizontalAdvance(QStringLiteral("啊"));
    int total = 0;
    for (int i = 0; i < ListView->columnCount(); ++i) {
        int width = ListView->columnWidth(i);
        const int byText = doubleByteLength(Item->text(i)) * latin;
        if (width < byText)
            width = byText;
        // Titles are measured more generously than row texts: each unit counts as a full Chinese
        // character. A title of two such characters, 12 pixels each, asks for 4 × 12 = 48 pixels.
        const int byTitle = doubleByteLength(ListView->headerItem()->text(i)) * chinese;
        if (width < byTitle)
            width = byTitle;
        if (width != ListView->columnWidth(i))
            ListView->setColumnWidth(i, width);
        total += width;
    }
    ListView->resize(4 + total, ListView->height());
}

void TLink::ListViewKeyDown(QObject *, int &Key, Qt::KeyboardModifiers)
{
    if (!ListView)
        return;
    // The table's entries return a bool while the routines return nothing, so each is wrapped to
    // report true. The inner lambda captures the routine by value, because the reference ends with
    // this call.
    const auto run = [](const std::function<void()> &routine) -> std::function<bool()> {
        return [routine] {
            routine();
            return true;
        };
    };
    const auto accept = run([this] { AcceptSelectedRow(); });
    const TShortcutTable keys = EnterKeys(accept)
                                + TShortcutTable{{Qt::Key_Right, false, nullptr, accept},
                                                 {Qt::Key_Escape, false, nullptr, run([this] { CloseListToEdit(); })},
                                                 {Qt::Key_Left, false, nullptr, run([this] { LeftInList(); })}};
    RunShortcut(keys, Key);
}

// Needs a ListView that exists, which ListViewKeyDown has checked. Subjects and banks have accept
// routines of their own; the other kinds turn the row into search values and run their lookup
// again.
void TLink::AcceptSelectedRow()
{
    QTreeWidgetItem *row = ListView->Selected();
    if (!row)
        return;
    const QString caption = row->text(0);
    const QString first = row->text(1);
    if (Kind == QLatin1String("KJKM")) {
        AcceptSubject();
        return;
    }
    if (Kind == QLatin1String("BmYh")) {
        AcceptBank();
        return;
    }
    // The row with an empty first column stands for no project. It must be caught before
    // TakeSearchOfRow, which would take the empty caption as the search text.
    if (Kind == QLatin1String("XiangMu") && caption.isEmpty()) {
        ChooseNoProject();
        return;
    }
    if (!TakeSearchOfRow(caption, first))
        return;
    ReRun();
}

void TLink::ChooseNoProject()
{
    // "不属于任何项目": no cost item for this line.
    if (ProjectInfo) {
        ProjectInfo->f_xmbm.clear();
        ProjectInfo->f_xmmc.clear();
        ProjectInfo->f_bz.clear();
    }
    // The link's state is cleared before the focus moves, so anything the move sets off no longer
    // finds the old search.
    ListView->hide();
    Level = 0;
    Exact = false;
    SearchText.clear();
    FocusNext();
}

// Sets SearchText, and for some kinds SecondKey and Exact, from the row's first two columns for
// ReRun to use. Where Exact is not set it keeps its value. A kind not named here changes nothing
// and returns false, and the list stays as it is.
bool TLink::TakeSearchOfRow(const QString &caption, const QString &first)
{
    if (Kind == QLatin1String("XiangMu") || Kind == QLatin1String("KH") || Kind == QLatin1String("BuMen")) {
        SearchText = caption;
    } else if (Kind == QLatin1String("GYS") || Kind == QLatin1String("CaiLiao")) {
        // By code the row's caption goes on a level down; by name its code is the one sought.
        if ((Kind == QLatin1String("GYS") ? SupplierMode : MaterialMode) == 0) {
            SearchText = caption;
        } else {
            SearchText = first;
            Exact = true;
        }
    } else if (Kind == QLatin1String("CaiLiaoYuan") || Kind == QLatin1String("CangKu")) {
        SearchText = caption;
        SecondKey = first;
        Exact = true;
    } else if (Kind == QLatin1String("CangWei")) {
        // The columns change roles compared with the branch above: the second column is sought and
        // the first becomes the second key.
        SearchText = first;
        SecondKey = caption;
        Exact = true;
    } else if (Kind == QLatin1String("taocan")) {
        SearchText = caption;
        Exact = true;
    } else {
        return false;
    }
    return true;
}

void TLink::CloseListToEdit()
{
    // ListView is used without a test, so callers must have checked it, as ListViewKeyDown does.
    ListView->hide();
    Level = 0;
    Exact = false;
    if (Edit && Edit->isEnabled() && !Edit->isHidden())
        Edit->setFocus(Qt::OtherFocusReason);
}

// The kinds tested here are those in kUpKinds, and mode 0 is the lookup by code. In other modes
// Left leaves the list unchanged.
void TLink::LeftInList()
{
    // Looked up by code, Left goes back up a level.
    const bool codeMode = (Kind == QLatin1String("KH") && ClientMode == 0) || (Kind == QLatin1String("GYS") && SupplierMode == 0)
                          || (Kind == QLatin1String("BuMen") && DepartmentMode == 0)
                          || (Kind == QLatin1String("CaiLiao") && MaterialMode == 0);
    if (codeMode)
        GoUpOneLevel();
}

void TLink::ListViewTypeAhead(const QString &Text)
{
    if (!ListView)
        return;
    // Told to the owner's continuation, which then moves nothing (ListTypedOver).
    m_typedOver = true;
    // The flag above is raised before the list hides and the focus moves, so code set off by
    // either already sees it.
    ListView->hide();
    Level = 0;
    Exact = false;
    SearchText.clear();
    if (Edit && Edit->isEnabled() && !Edit->isHidden()) {
        // With this focus reason a line edit does not select its whole content, so the typed text
        // goes in at the cursor and replaces only what was already selected.
        Edit->setFocus(Qt::OtherFocusReason);
        Edit->insert(Text);
    }
}

// Enter on a row: the same lookup again with the arguments it started with.
void TLink::ReRun()
{
    // Local copies keep the arguments steady even if the lookup sets these members anew while it
    // runs. QString(DeptCode) and QString(StoreCode) below do the same.
    const QString text = SearchText;
    QLineEdit *edit = Edit;
    QWidget *next = NextControl;
    QWidget *parent = ListParent;
    // Each kind but "taocan" also needs its own result record; when that pointer is null, no
    // branch runs and nothing is looked up.
    if (Kind == QLatin1String("CaiLiao") && MaterialInfo)
        LookupMaterial(MaterialMode, text, DataSetRef, parent, ListLeft, ListTop, ListWidth, ListHeight, *MaterialInfo, edit, next,
                       ListColor);
    else if (Kind == QLatin1String("GYS") && SupplierInfo)
        LookupSupplier(SupplierMode, text, DataSetRef, parent, ListLeft, ListTop, ListWidth, ListHeight, *SupplierInfo, edit, next,
                       ListColor);
    else if (Kind == QLatin1String("KH") && ClientInfo)
        LookupClient(ClientMode, text, DataSetRef, parent, ListLeft, ListTop, ListWidth, ListHeight, *ClientInfo, edit, next, ListColor);
    else if (Kind == QLatin1String("BuMen") && DepartmentInfo)
        LookupDepartment(DepartmentMode, text, DataSetRef, parent, ListLeft, ListTop, ListWidth, ListHeight, *DepartmentInfo, edit, next,
                         ListColor);
    else if (Kind == QLatin1String("XiangMu") && ProjectInfo)
        LookupProject(ProjectMode, text, DataSetRef, parent, ListLeft, ListTop, ListWidth, ListHeight, *ProjectInfo, edit, next, ListColor);
    else if (Kind == QLatin1String("CangKu") && StoreRoomInfo)
        LookupStoreRoom(StoreRoomMode, text, DataSetRef, parent, ListLeft, ListTop, ListWidth, ListHeight, *StoreRoomInfo, edit, next,
                        ListColor);
    else if (Kind == QLatin1String("CaiLiaoYuan") && MaterialManInfo)
        LookupMaterialMan(MaterialManMode, text, DataSetRef, parent, ListLeft, ListTop, ListWidth, ListHeight, *MaterialManInfo, edit, next,
                          QString(DeptCode), ListColor);
    else if (Kind == QLatin1String("CangWei") && PositionInfo)
        LookupStorePosition(PositionMode, text, DataSetRef, parent, ListLeft, ListTop, ListWidth, ListHeight, *PositionInfo, edit, next,
                            QString(StoreCode), ListColor);
    else if (Kind == QLatin1String("taocan"))
        LookupKit(KitDataSet, 0, text, parent, ListLeft, ListTop, ListWidth, ListHeight, edit, next, ListColor);
}

// The left arrow: the level above the selected row, under the row's grandparent.
void TLink::GoUpOneLevel()
{
    // Worked example with the scheme "322": from the row "1010203", level 3, the prefix becomes
    // "101" and the list shows the level 2 codes that begin with it, the parent among them.
    const UpKind *def = nullptr;
    for (const UpKind &k : kUpKinds)
        if (Kind == QLatin1String(k.kind))
            def = &k;
    if (!def)
        return;
    QTreeWidgetItem *row = ListView->Selected();
    const QString code = row ? row->text(0) : QString();
    const int codeLevel = GetCodeLevel(code);
    // The top level has nothing above it, so the list stays untouched.
    if (codeLevel == 1)
        return;
    if (!DataSetRef)
        return;
    TDataSet &ds = *DataSetRef;
    ds.close();
    const QString prefix = GetParentCode(code);
    const QString column = QLatin1String(def->code);
    // Table and column names are joined into the text, while the pattern and the level are bound.
    // textLike supplies the first mark, so the pattern must come before the level in the value
    // list.
    ds.open(QStringLiteral(" select * from ") + mv::periodTable(g_sCurPeriod, QLatin1String(def->suffix)) + QStringLiteral("  where ")
                + mv::textLike(column) + QStringLiteral(" and f_jb=? order by ") + column,
            {mv::likePattern(prefix, mv::LikeMode::Prefix), codeLevel - 1});
    ListView->clear();
    if (ds.isEmpty())
        return;
    for (ds.first(); !ds.eof(); ds.next()) {
        // Giving the list as parent both appends the item and hands its ownership to the list.
        auto *item = new QTreeWidgetItem(ListView.data(), {ds.text(column), ds.text(QLatin1String(def->name))});
        ListViewChange(ListView, item, ctText);
    }
    ds.close();
    // The result was not empty, so a first row exists. It is selected because the Enter and Left
    // handlers work on the selected row.
    QTreeWidgetItem *top = ListView->topLevelItem(0);
    ListView->setCurrentItem(top);
    top->setSelected(true);
}
