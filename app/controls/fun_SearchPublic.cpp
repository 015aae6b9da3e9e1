#include "fun_SearchPublic.h"

#include "AdvGrids.h"
#include "DBGridEh.h"
#include "Database.h"
#include "MsgBox.h"
#include "Registry.h"
#include "dmd_DataModule.h"
#include "frm_ListHelpUnit.h"
#include "frm_TreeHelpUnit.h"
#include "fun_PublicUnit.h"
#include "var_GlobeUnit.h"

#include <QCoreApplication>
#include <QDate>
#include <QFontMetrics>

#include <algorithm>
#include <memory>

QString &g_sPickBillTable = g_sBillTableSuffix;

namespace {

TDataSet &sharedDataSet()
{
    if (!DM)
        throw mv::DbError(QStringLiteral("数据库未连接"));
    return DM->g_ads;
}

// Opens the shared data set on the statement; the caller reads it.
TDataSet &openShared(const QString &sql, const QVariantList &values = {})
{
    TDataSet &ads = sharedDataSet();
    ads.close();
    ads.open(sql, values);
    return ads;
}

QString periodTable(const char *suffix)
{
    return mv::periodTable(g_sCurPeriod, QLatin1String(suffix));
}

int doubleByteLength(const QString &text)
{
    int n = 0;
    for (QChar c : text)
        n += c.unicode() > 0x7F ? 2 : 1;
    return n;
}

// The kind of the database the conditions are written for: the open main connection's,
// else the program's own.
mv::DbKind conditionKind()
{
    if (DM && DM->g_conn.isOpen())
        return DM->g_conn.kind();
    return BuildDatabaseKind();
}

// The items of a code list; an empty item names no code and is left out.
QStringList codeItems(const QString &list)
{
    QStringList items;
    for (const QString &item : list.split(QLatin1Char(',')))
        if (!item.isEmpty())
            items << item;
    return items;
}

} // namespace

QString ProgramRegistryKey(const QString &path)
{
    QString p = path;
    p.replace(QLatin1Char('/'), QLatin1Char('\\'));
    while (p.startsWith(QLatin1Char('\\')))
        p.remove(0, 1);
    QString root = mv::Registry::rootPath();
    while (root.startsWith(QLatin1Char('\\')))
        root.remove(0, 1);
    if (p.startsWith(root, Qt::CaseInsensitive))
        p = p.mid(root.size());
    return p;
}

// ---------------------------------------------------------------------------------------------
// Periods and dates

QString ListPeriodsInDateRange(const QString &BeginDate, const QString &EndDate)
{
    // A period whose start lies in the range, whose end lies in it, or that holds it whole.
    TDataSet &ads = openShared(
        QStringLiteral(" Select * from tbxtjzq  where (f_qsrq>=? and   f_qsrq<=?) or    (f_jsrq>=? and   f_jsrq<=?)"
                       " or    (f_qsrq<=? and   f_jsrq>=?) order by f_jzq"),
        {BeginDate, EndDate, BeginDate, EndDate, BeginDate, EndDate});
    QStringList periods;
    for (ads.first(); !ads.eof(); ads.next())
        periods << ads.text(QStringLiteral("f_jzq"));
    ads.close();
    return periods.join(QLatin1Char(';'));
}

QString ListPeriodsInDateRangeToo(const QString &BeginDate, const QString &EndDate)
{
    return ListPeriodsInDateRange(BeginDate, EndDate);
}

void ListPeriodsBetween(QStringList &List, const QString &First, const QString &Last)
{
    List.clear();
    TDataSet &ads = openShared(QStringLiteral(" select f_jzq from tbxtjzq  where f_jzq >= ? and f_jzq <= ? order by f_jzq"),
                               {First, Last});
    for (ads.first(); !ads.eof(); ads.next())
        List << ads.text(0);
    ads.close();
}

QString ReadPeriodStartDate(const QString &Period)
{
    TDataSet &ads = openShared(QStringLiteral(" select f_qsrq from tbxtjzq  where f_jzq = ?"), {Period});
    const QString date = ads.isEmpty() ? QString(QLatin1String("")) : ads.text(0);
    ads.close();
    return date;
}

QString GetFirstPeriodStartDate()
{
    QString result(QLatin1String(""));
    try {
        TDataSet &ads = openShared(QStringLiteral(
            " select f_qsrq from tbxtjzq,(select Min(f_jzq) as Fjzq from tbxtjzq) as MinJzq  where tbxtjzq.f_jzq=Minjzq.Fjzq"));
        if (!ads.isEmpty())
            result = FormatYMDText(ads.text(0), QStringLiteral("."));
        ads.close();
    } catch (const mv::DbError &e) {
        // Callers take an empty date for "not known"; the failure itself is told, not hidden,
        // and the shared data set is left closed for the next routine.
        if (DM)
            DM->g_ads.close();
        mv::messageBox(QStringLiteral("读取最早会计期间的起始日期出错：") + e.message(), QStringLiteral("错误"), mv::MB_OK,
                       mv::MB_ICONERROR);
        result.clear();
    }
    return result;
}

bool IsPeriodRangeKnown(const QString &First, const QString &Last)
{
    TDataSet &ads = openShared(QStringLiteral(" select min(f_jzq), max(f_jzq) from tbxtjzq "));
    const QVariant low = ads.value(0);
    const QVariant high = ads.value(1);
    ads.close();
    if (!low.isValid() || !high.isValid())
        return false;
    return low.toString() <= First && high.toString() >= Last;
}

QString GetTodayText()
{
    return GetCurrentDateTime().date().toString(QStringLiteral("yyyy.MM.dd"));
}

QString NormalizeDateText(const QString &Text, const QString &Separator)
{
    return StripDateSeparators(Text, Separator);
}

// ---------------------------------------------------------------------------------------------
// Conditions and captions

QString GetDecimalMask(int Kind)
{
    int decimals = 0;
    switch (Kind) {
    case 0: decimals = g_iQtyDecimals; break;
    case 1: decimals = g_iPriceDecimals; break;
    case 2: decimals = g_iTaxPriceDecimals; break;
    case 3: decimals = g_iAmountDecimals; break;
    default: break;
    }
    return QStringLiteral("0.") + QString(qMax(0, decimals), QLatin1Char('0'));
}

QString PadConditionText(const QString &First, const QString &Second)
{
    const int blanks = 75 - doubleByteLength(First);
    return (blanks > 0 ? QString(blanks, QLatin1Char(' ')) : QString()) + Second;
}

QString GetCodeFilterCaption(const QString &Prefix, int Kind)
{
    static const char *const kWords[] = {"商品", "部门", "客户", "供应商", "仓库"};
    struct Archive {
        const char *suffix;
        const char *code;
        const char *name;
        bool byLevel;
    };
    static const Archive kArchives[] = {
        {"_clda", "f_clbm", "f_clmc", true},
        {"_bmda", "f_bmbm", "f_bmmc", true},
        {"_khda", "f_bm", "f_mc", true},
        {"_gysda", "f_gysbm", "f_gysmc", true},
        {"_ckda", "f_ckbm", "f_ckmc", false},
    };
    if (Kind < 0 || Kind > 4)
        return QString(QLatin1String(""));
    if (Prefix.isEmpty())
        return QStringLiteral("所有") + QString::fromUtf8(kWords[Kind]);
    const Archive &a = kArchives[Kind];
    const QString code = QLatin1String(a.code);
    TDataSet &ads = openShared(QStringLiteral(" select ") + code + QLatin1Char(',') + QLatin1String(a.name)
                                   + QStringLiteral(" from ") + periodTable(a.suffix) + QStringLiteral("  where ")
                                   + mv::textLike(code) + QStringLiteral(" order by ")
                                   + (a.byLevel ? QStringLiteral("f_jb,") : QString()) + code,
                               {mv::likePattern(Prefix, mv::LikeMode::Prefix)});
    const QString caption = ads.text(0) + QLatin1Char(' ') + ads.text(1);
    ads.close();
    return caption;
}

QString BuildCodeCondition(const QString &CodeList, const QString &Alias, const QString &Column, QVariantList &Values)
{
    return BuildCodeConditionNoAlias(CodeList, Alias + QLatin1Char('.') + Column, Values);
}

QString BuildCodeConditionNoAlias(const QString &CodeList, const QString &Column, QVariantList &Values)
{
    const mv::DbKind kind = conditionKind();
    QString sql = QStringLiteral(" and ( ");
    bool first = true;
    for (const QString &item : codeItems(CodeList)) {
        QString term;
        const int bar = int(item.indexOf(QLatin1Char('|')));
        if (bar < 0) {
            // What the user typed matches as it stands: "%" and "_" in a code are no wildcards.
            const QString pattern = mv::likePattern(item, mv::LikeMode::Prefix);
            term = Column + QStringLiteral(" like ?");
            Values << pattern;
            if (pattern.size() != item.size() + 1)
                term += QStringLiteral(" escape '\\'");
        } else {
            const QString low = item.left(bar);
            const QString high = item.mid(bar + 1);
            term = mv::textHead(Column, int(high.size()), kind) + QStringLiteral(" between ? and ?");
            Values << low << high;
        }
        // A first range keeps its own parentheses; every later term is " or (term)".
        if (!first)
            sql += QStringLiteral(" or (") + term + QLatin1Char(')');
        else if (bar >= 0)
            sql += QLatin1Char('(') + term + QLatin1Char(')');
        else
            sql += term;
        first = false;
    }
    return sql + QLatin1Char(')');
}

bool CheckCodeRanges(const QString &CodeList)
{
    for (const QString &item : codeItems(CodeList)) {
        const int bar = int(item.indexOf(QLatin1Char('|')));
        if (bar < 0)
            continue;
        const QString low = item.left(bar);
        const QString high = item.mid(bar + 1);
        if (low > high || low.size() != high.size()) {
            mv::messageBox(QStringLiteral("请正确输入编码并将范围规定在同一级,如（001|005）"), QStringLiteral("提示"), mv::MB_OK,
                           mv::MB_ICONINFORMATION);
            return true;
        }
    }
    return false;
}

bool UseOperatorStoreFilter(bool Switch, const QString &StoreCode)
{
    if (!Switch)
        return true;
    return !(g_sOperatorStore.isEmpty() || StoreCode.startsWith(g_sOperatorStore));
}

bool IsStoreRoomAllowed(bool Switch, const QString &StoreCode)
{
    if (g_sOperatorStore.isEmpty())
        return true;
    return Switch && StoreCode.startsWith(g_sOperatorStore);
}

bool IsLeafMaterial(const QString &Code)
{
    if (Code.isEmpty())
        return false;
    TDataSet &ads = openShared(QStringLiteral(" select f_mj from ") + periodTable("_clda") + QStringLiteral("  where ")
                                   + mv::textEquals(QStringLiteral("f_clbm")),
                               {Code});
    const bool leaf = !ads.isEmpty() && ads.value(0).toInt() == 1;
    ads.close();
    return leaf;
}

bool IsLeafSupplier(const QString &Code)
{
    if (Code.isEmpty())
        return false;
    TDataSet &ads = openShared(QStringLiteral(" select f_mj from ") + periodTable("_gysda") + QStringLiteral("  where ")
                                   + mv::textLike(QStringLiteral("f_gysbm")) + QStringLiteral(" order by f_gysbm"),
                               {mv::likePattern(Code, mv::LikeMode::Prefix)});
    const bool leaf = !ads.isEmpty() && ads.value(0).toInt() == 1;
    ads.close();
    return leaf;
}

namespace {

QString typeNames(const char *suffix, const char *nameColumn, const char *codeColumn)
{
    TDataSet &ads = openShared(QStringLiteral(" Select * from  ") + periodTable(suffix) + QStringLiteral(" order by ")
                               + QLatin1String(codeColumn));
    QString names;
    for (ads.first(); !ads.eof(); ads.next())
        names += ads.text(QLatin1String(nameColumn)) + QLatin1Char(';');
    ads.close();
    return names;
}

int typeCode(const char *suffix, const char *nameColumn, const char *codeColumn, const QString &name)
{
    TDataSet &ads = openShared(QStringLiteral(" Select * from  ") + periodTable(suffix) + QStringLiteral(" where ")
                                   + mv::textEquals(QLatin1String(nameColumn)),
                               {name});
    const int code = ads.isEmpty() ? -1 : ads.value(QLatin1String(codeColumn)).toInt();
    ads.close();
    return code;
}

} // namespace

QString GetInTypeNames()
{
    return typeNames("_rklxda", "f_rklxmc", "f_rklxbm");
}

int GetInTypeCode(const QString &Name)
{
    return typeCode("_rklxda", "f_rklxmc", "f_rklxbm", Name);
}

QString GetOutTypeNames()
{
    return typeNames("_cklxda", "f_cklxmc", "f_cklxbm");
}

int GetOutTypeCode(const QString &Name)
{
    return typeCode("_cklxda", "f_cklxmc", "f_cklxbm", Name);
}

QString MakeTempTableName()
{
    return QStringLiteral("temp") + g_sOperatorCode + GetCurrentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
}

QString GetWaitAnimationPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/avi/quarn.avi");
}

// ---------------------------------------------------------------------------------------------
// Pickers

QString ShowTreeHelp(quint8 Kind, const QString &Text)
{
    std::unique_ptr<TfrmTreeHelp> dlg(TfrmTreeHelp::CreateForKind(nullptr, Kind));
    if (mv::execDialog(dlg.get()) == QDialog::Accepted)
        return dlg->PickedText;
    return Text;
}

QString ShowListHelp(quint8 Kind, const QString &Text, const QString &Filter)
{
    std::unique_ptr<TfrmListHelp> dlg(TfrmListHelp::CreateForKind(nullptr, Filter, Kind));
    switch (Kind) {
    case 1: dlg->setWindowTitle(QStringLiteral("仓库帮助")); break;
    case 3: dlg->setWindowTitle(QStringLiteral("材料员帮助")); break;
    case 4: dlg->setWindowTitle(QStringLiteral("仓位帮助")); break;
    case 8: {
        dlg->setWindowTitle(QStringLiteral("单据号帮助"));
        const QString s = g_sBillTableSuffix.toLower();
        if (s == QLatin1String("_cgddmx") || s == QLatin1String("_clrk") || s == QLatin1String("_jhfp")
            || s == QLatin1String("_fkmx"))
            dlg->setFixedWidth(310);
        else if (s == QLatin1String("_clkccsh"))
            dlg->setFixedWidth(240);
        break;
    }
    default: break;
    }
    // Never narrower than its list, widened to show long numbers whole.
    if (dlg->width() < dlg->NeededWidth())
        dlg->setFixedWidth(dlg->NeededWidth());
    if (mv::execDialog(dlg.get()) == QDialog::Accepted)
        return dlg->PickedText;
    return Text;
}

QString PickMaterial(const QString &Text)
{
    return ShowTreeHelp(0, Text);
}

QString PickDepartment(const QString &Text)
{
    return ShowTreeHelp(2, Text);
}

QString PickSupplier(const QString &Text)
{
    return ShowTreeHelp(5, Text);
}

QString PickProject(const QString &Text)
{
    return ShowTreeHelp(7, Text);
}

QString PickStoreRoom(const QString &Text)
{
    return ShowListHelp(1, Text, QString());
}

QString PickMaterialMan(const QString &Text)
{
    return ShowListHelp(3, Text, QString());
}

QString PickStorePosition(const QString &Text, const QString &StoreCode)
{
    return ShowListHelp(4, Text, StoreCode);
}

QString PickBillNumber(const QString &Text)
{
    return ShowListHelp(8, Text, QString());
}

// ---------------------------------------------------------------------------------------------
// Grids

bool SaveGridColumnWidths(TDBGridEh *Grid, const QString &KeyPath)
{
    bool ok = Grid != nullptr;
    if (ok) {
        mv::Registry reg;
        ok = reg.openKey(ProgramRegistryKey(KeyPath), true);
        for (int i = 0; ok && i < Grid->ColumnCount(); ++i)
            ok = reg.writeInteger(Grid->Column(i)->Title.Caption, Grid->Column(i)->Width());
    }
    if (!ok)
        mv::messageBox(QStringLiteral("保存宽度出错"), QStringLiteral("错误"), mv::MB_OK, mv::MB_ICONERROR);
    return ok;
}

void LoadGridLayout(TDBGridEh *Grid, const QString &WidthsKey, const QString &PositionsKey, const QString &VisibleKey)
{
    if (!Grid)
        return;
    mv::Registry reg;
    const int count = Grid->ColumnCount();
    if (reg.openKey(ProgramRegistryKey(WidthsKey), false)) {
        for (int i = 0; i < count; ++i) {
            const QString caption = Grid->Column(i)->Title.Caption;
            const std::optional<int> width = reg.readInteger(caption);
            if (!width)
                return;
            Grid->Column(FindGridColumnByCaption(caption, Grid))->SetWidth(*width);
        }
    }
    if (reg.openKey(ProgramRegistryKey(PositionsKey), false)) {
        // Every saved position is read before anything moves: moving columns while walking
        // them by position would read some twice and others never, and the grid would open
        // in another order than the one saved. The columns then go to their places from the
        // first position on, so a column put in place is never pushed out of it again.
        QList<QPair<int, QString>> places;
        bool complete = true;
        for (int i = 0; i < count; ++i) {
            const QString caption = Grid->Column(i)->Title.Caption;
            const std::optional<int> position = reg.readInteger(caption);
            if (!position || *position < 0 || *position >= count) {
                complete = false;
                break;
            }
            places.append({*position, caption});
        }
        std::stable_sort(places.begin(), places.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        for (const auto &[position, caption] : places)
            Grid->MoveColumn(FindGridColumnByCaption(caption, Grid), position);
        if (!complete)
            return;
    }
    if (reg.openKey(ProgramRegistryKey(VisibleKey), false)) {
        for (int i = 0; i < count; ++i) {
            const QString caption = Grid->Column(i)->Title.Caption;
            const std::optional<int> visible = reg.readInteger(caption);
            if (!visible)
                return;
            bool shown = *visible != 0;
            if (!g_bUsePosition && caption == QStringLiteral("仓位编码"))
                shown = false;
            Grid->Column(FindGridColumnByCaption(caption, Grid))->SetVisible(shown);
        }
    }
}

int FindGridColumnByCaption(const QString &Caption, TDBGridEh *Grid)
{
    int found = 0;
    for (int i = 0; Grid && i < Grid->ColumnCount(); ++i)
        if (Grid->Column(i)->Title.Caption == Caption)
            found = i;
    return found;
}

void WidenColumnToCaption(TDBGridEh *Grid, int Index)
{
    TColumnEh *col = Grid ? Grid->Column(Index) : nullptr;
    if (!col)
        return;
    if (doubleByteLength(col->Title.Caption) * 6.8 + 13.6 > col->Width())
        col->SetWidth(col->Width() + 12);
}

void AutoSizeGridColumns(TDBGridEh *Grid)
{
    if (!Grid || Grid->RecordCount() == 0)
        return;
    const int c = QFontMetrics(Grid->font()).horizontalAdvance(QLatin1Char('A'));
    for (int col = 0; col < Grid->ColumnCount(); ++col) {
        int longest = doubleByteLength(Grid->Column(col)->Title.Caption);
        for (int row = 0; row < Grid->RecordCount(); ++row)
            longest = qMax(longest, doubleByteLength(Grid->DisplayText(row, col)));
        Grid->Column(col)->SetWidth(c * longest + 8);
    }
    if (Grid->DataSet())
        Grid->DataSet()->first();
}

void PrepareGridFooter(TDBGridEh *Grid)
{
    if (!Grid || Grid->ColumnCount() == 0)
        return;
    for (int i = 0; i < Grid->ColumnCount(); ++i) {
        TColumnEh *col = Grid->Column(i);
        if (col->Footer.ValueType != fvtSum) {
            col->Footer.ValueType = fvtNon;
            col->Footer.Value.clear();
        }
    }
    if (Grid->Column(0)->Footer.ValueType == fvtSum && Grid->ColumnCount() > 1) {
        const QString firstCaption = Grid->Column(0)->Title.Caption;
        const QString secondCaption = Grid->Column(1)->Title.Caption;
        Grid->MoveColumn(FindGridColumnByCaption(firstCaption, Grid), 1);
        Grid->MoveColumn(FindGridColumnByCaption(secondCaption, Grid), 0);
    }
    TColumnEh *first = Grid->Column(0);
    first->Footer.ValueType = fvtStaticText;
    first->Footer.Value = QStringLiteral("合计");
    first->Footer.Alignment = Qt::AlignHCenter;
    Grid->viewport()->update();
}

void ClearAdvGrid(TAdvStringGrid *Grid)
{
    if (!Grid)
        return;
    for (int r = 0; r < Grid->RowCount(); ++r)
        for (int c = 0; c < Grid->ColCount(); ++c)
            Grid->SetCells(c, r, QString());
    Grid->SetRowCount(2);
}

namespace {

QTreeWidgetItem *nextSibling(QTreeWidget *tree, QTreeWidgetItem *node)
{
    QTreeWidgetItem *parent = node->parent();
    if (parent) {
        const int at = parent->indexOfChild(node);
        return at + 1 < parent->childCount() ? parent->child(at + 1) : nullptr;
    }
    const int at = tree->indexOfTopLevelItem(node);
    return at + 1 < tree->topLevelItemCount() ? tree->topLevelItem(at + 1) : nullptr;
}

// The item after the node in the tree's list of all items: its first child, else the next
// sibling of it or of its nearest ancestor that has one.
QTreeWidgetItem *nextInList(QTreeWidget *tree, QTreeWidgetItem *node)
{
    if (node->childCount() > 0)
        return node->child(0);
    for (QTreeWidgetItem *n = node; n; n = n->parent())
        if (QTreeWidgetItem *sibling = nextSibling(tree, n))
            return sibling;
    return nullptr;
}

} // namespace

void LocateTreeNodeByCode(TTreeNT *Tree, const QString &Code)
{
    if (!Tree || Code.isEmpty())
        return;
    QTreeWidgetItem *node = Tree->topLevelItem(0);
    // The walk starts under the root node "所有…", whose text is no code.
    if (node && TfrmTreeHelp::IsRootText(node->text(0)))
        node = node->childCount() > 0 ? node->child(0) : nullptr;
    while (node) {
        const QString nodeCode = ExtractField(node->text(0), QLatin1Char(' '), 1);
        Tree->setCurrentItem(node);
        if (nodeCode == Code)
            return;
        if (!nodeCode.isEmpty() && Code.startsWith(nodeCode)) {
            if (Tree->OnClick)
                Tree->OnClick(Tree);
            node = nextInList(Tree, node);
        } else {
            node = nextSibling(Tree, node);
        }
    }
}
