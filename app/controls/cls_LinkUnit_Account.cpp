// The accounting-subject and department bank-account kinds of the lookup.
#include "cls_LinkUnit.h"

#include "Database.h"
#include "Registry.h"
#include "dmd_DataModule.h"
#include "fun_AccountConnection.h"
#include "var_GlobeUnit.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QRegularExpression>

QString ReadAccountInterface(const QString &Name)
{
    mv::Registry reg;
    if (!reg.openKey(QStringLiteral("AccountInterFace"), true))
        return QString(QLatin1String(""));
    return reg.readString(Name);
}

// The account set's id is the value "ZTID" under that key, so a missing key or value gives an
// empty id and no error here.
QString ReadAccountSetId()
{
    return ReadAccountInterface(QStringLiteral("ZTID"));
}

namespace {

// Reads the row the data set stands on, so both callers check that it is open and not empty first,
// and copy before anything closes it.
void copySubject(TKJKMInfo &r, const TDataSet &ds)
{
    r.KMDM = ds.text(QStringLiteral("KMDM"));
    r.KMMC = ds.text(QStringLiteral("KMMC"));
    r.KMFL = ds.text(QStringLiteral("KMFL"));
    r.KMJB = ds.value(QStringLiteral("KMJB")).toInt();
    r.SFMJ = ds.value(QStringLiteral("SFMJ")).toInt();
}

// Both bank queries select these four columns and no department, which is why f_bmbm stays as the
// lookup cleared it.
void copyBank(TBMYHInfo &r, const TDataSet &ds)
{
    r.f_khh = ds.text(QStringLiteral("f_khh"));
    r.f_zh = ds.text(QStringLiteral("f_zh"));
    r.f_dh = ds.text(QStringLiteral("f_dh"));
    r.f_dz = ds.text(QStringLiteral("f_dz"));
}

} // namespace

// The subjects of the accounting product's current year and month as a derived table "YE";
// the values the text needs are appended to values.
QString TLink::SubjectSource(QVariantList &values)
{
    // All three failures here are thrown, not returned, so a caller that gets a text back can run
    // it at once.
    if (!DM)
        throw mv::DbError(QStringLiteral("数据库未连接"));
    // Every search connects afresh from the key: another window may have left the shared
    // connection on another database, and a changed setting holds at once.
    links::AccountSettings s;
    if (!links::ReadAccountSettings(s))
        throw mv::DbError(QStringLiteral("请先进行财务系统路径设置"));
    // This data set runs on the connection that is about to be switched, so it is closed first.
    // Callers therefore open it only after this call, never before.
    SubjectDataSet->close();
    QString error;
    if (!links::ConnectAccountSystem(DM->conn_Account, s, &error))
        throw mv::DbError(error);
    int year = 0, month = 0;
    // The period is read between the two connects: the year and month must be known before the
    // same connection moves on to the account set.
    links::ReadAccountPeriod(DM->conn_Account, s, year, month);
    if (!links::ConnectAccountSet(DM->conn_Account, s, &error))
        throw mv::DbError(error);
    // Year and month are bound first because the derived table stands before the caller's own
    // conditions. Callers append their values behind them, for example year, month, Level,
    // pattern.
    values << year << month;
    return QStringLiteral(" (select KMDM,KMMC,KMFL,KMJB,SFMJ from ") + links::AccountTable(s.setId, QStringLiteral("_YE"))
           + QStringLiteral(" where KJN=? and KJY=?) YE ");
}

// Level decides what a call does. At 0 it starts a new lookup: the arguments are remembered, the
// record is cleared and the top level is worked out. Otherwise it carries on a running one from
// AcceptSubject and lists the given level under Text. Result is kept by address and written when a
// row is picked later, so it must outlive the open list.
void TLink::LookupAccountSubject(quint8 Mode, const QString &Text, QWidget *Parent, TKJKMInfo &Result, int Left, int Top,
                                 QLineEdit *EditBox, QWidget *Next, const QColor &Color)
{
    // The list may have been destroyed with its former parent; every use of ListView below relies
    // on this call.
    EnsureList();
    if (Level == 0) {
        ListLeft = Left;
        ListTop = Top;
        ListColor = Color;
        SearchText = Text;
        SubjectMode = Mode;
        SubjectInfo = &Result;
        ListParent = Parent;
        Edit = EditBox;
        NextControl = Next;
        Kind = QStringLiteral("KJKM");
        Result = TKJKMInfo();
        if (ListView->parentWidget() != Parent) {
            ListView->setParent(Parent);
            ListView->hide();
        }
        QPalette pal = ListView->palette();
        pal.setColor(QPalette::Base, Color);
        ListView->setPalette(pal);
        SetColumns({QStringLiteral("科目代码"), QStringLiteral("科目名称"), QStringLiteral("科目分类")}, true);
    }
    PlaceList(Left, Top);
    ListView->clear();

    TDataSet &ds = *SubjectDataSet;
    QVariantList values;
    const QString source = SubjectSource(values);
    const QString pattern = mv::likePattern(Text, mv::LikeMode::Prefix);
    if (Level == 0) {
        // The list starts at the highest level that has a match. If "10" matches 1001 on level 1
        // and 100101 on level 2, the minimum is 1 and just 1001 is listed.
        ds.open(QStringLiteral(" select min(KMjb) as m_jb from ") + source + QStringLiteral(" where ")
                    + mv::textLike(QStringLiteral("KMDM")),
                values + QVariantList{pattern});
        const int top = ds.value(QStringLiteral("m_jb")).toInt();
        ds.close();
        // With no match the minimum is null and reads as 0; the lookup stays idle with an empty
        // record.
        if (top == 0)
            return;
        Level = top;
    }
    ds.open(QStringLiteral(" select * from ") + source + QStringLiteral(" where KMjb = ? and ") + mv::textLike(QStringLiteral("KMDM"))
                + QStringLiteral(" order by KMDM"),
            values + QVariantList{Level, pattern});
    if (ds.isEmpty())
        return;
    // A lone match that still has a next level is listed instead of settled, so that the user can
    // open it with Enter.
    if (ds.recordCount() == 1 && ds.value(QStringLiteral("SFMJ")).toInt() == 0) {
        copySubject(Result, ds);
        FocusNext();
        ListView->hide();
        Level = 0;
        return;
    }
    for (ds.first(); !ds.eof(); ds.next())
        AddRow({ds.text(QStringLiteral("KMDM")), ds.text(QStringLiteral("KMMC")), ds.text(QStringLiteral("KMFL"))});
    ds.close();
    ShowList();
}

// Reads the chosen subject again by its code, then either settles it or opens the level below by
// calling the lookup once more.
void TLink::AcceptSubject()
{
    QTreeWidgetItem *row = ListView->Selected();
    if (!row || !SubjectInfo)
        return;
    TDataSet &ds = *SubjectDataSet;
    QVariantList values;
    const QString source = SubjectSource(values);
    SearchText = row->text(0);
    ds.open(QStringLiteral("select * from ") + source + QStringLiteral(" where ") + mv::textEquals(QStringLiteral("KMDM")),
            values + QVariantList{SearchText});
    if (ds.isEmpty())
        return;
    if (ds.value(QStringLiteral("SFMJ")).toInt() != 1) {
        copySubject(*SubjectInfo, ds);
        ListView->hide();
        FocusNext();
        Level = 0;
        return;
    }
    // A subject with a next level: list the subjects one level deeper under it.
    Level = ds.value(QStringLiteral("KMjb")).toInt() + 1;
    // Level is now above 0, so the call skips its setup and keeps the record, edit and next
    // control. For 1001 on level 1 it lists the codes starting with 1001 on level 2, such as
    // 100101, but not 10010101 on level 3.
    const QString text = SearchText;
    LookupAccountSubject(0, text, ListParent, *SubjectInfo, ListLeft, ListTop, Edit, NextControl, ListColor);
}

void TLink::LookupDepartmentBank(quint8 Mode, const QString &Text, const QString &Dept, TDataSet *DataSet, QWidget *Parent, int Left,
                                 int Top, int Width, int Height, TBMYHInfo &Result, QLineEdit *EditBox, QWidget *Next, const QColor &Color)
{
    EnsureList();
    // Kept for AcceptBank, which needs the department to find the picked row again; the list
    // doesn't show it.
    BankDeptCode = Dept;
    BankDataSet = DataSet;
    if (Level == 0) {
        BankMode = Mode;
        BankInfo = &Result;
        BeginLookup(QStringLiteral("BmYh"), Mode, Text, DataSet, Parent, Left, Top, Width, Height, EditBox, Next, Color,
                    {QStringLiteral("开户行"), QStringLiteral("帐号")}, false);
        Result = TBMYHInfo();
    }
    ListView->clear();
    if (!DataSet)
        throw mv::DbError(QStringLiteral("查找没有数据集"));
    TDataSet &ds = *DataSet;
    ds.close();
    // The typed text is matched against the start of the bank's name, within the one department.
    ds.open(QStringLiteral(" select f_khh,f_zh,f_dh,f_dz from ") + mv::periodTable(g_sCurPeriod, QStringLiteral("_Bmyhda"))
                + QStringLiteral("  where ") + mv::textEquals(QStringLiteral("f_bmbm")) + QStringLiteral(" and ")
                + mv::textLike(QStringLiteral("f_khh")) + QStringLiteral(" order by f_khh,f_zh"),
            {Dept, mv::likePattern(Text, mv::LikeMode::Prefix)});
    if (ds.isEmpty()) {
        EndLookup();
        return;
    }
    if (ds.recordCount() == 1) {
        // The record is filled before Settle moves the focus, so whatever reacts to the focus
        // change already finds the account in it.
        copyBank(Result, ds);
        Settle();
        return;
    }
    // The column order matters: AcceptBank takes text 0 as the bank and text 1 as the account
    // number.
    for (ds.first(); !ds.eof(); ds.next())
        AddRow({ds.text(QStringLiteral("f_khh")), ds.text(QStringLiteral("f_zh"))});
    ds.close();
    ShowList();
}

// The list holds neither telephone nor address and its query is closed by now, so the picked
// account is queried again for the full record.
void TLink::AcceptBank()
{
    QTreeWidgetItem *row = ListView->Selected();
    if (!row || !BankDataSet || !BankInfo)
        return;
    TDataSet &ds = *BankDataSet;
    ds.close();
    // The row picked is found by its bank and its account: two accounts at one bank are two
    // different picks.
    ds.open(QStringLiteral(" select f_khh,f_zh,f_dh,f_dz from ") + mv::periodTable(g_sCurPeriod, QStringLiteral("_Bmyhda"))
                + QStringLiteral("  where ") + mv::textEquals(QStringLiteral("f_bmbm")) + QStringLiteral(" and ")
                + mv::textEquals(QStringLiteral("f_khh")) + QStringLiteral(" and ") + mv::textEquals(QStringLiteral("f_zh")),
            {BankDeptCode, row->text(0), row->text(1)});
    // The account is no longer there: nothing is copied and the list stays open for another
    // choice.
    if (ds.isEmpty())
        return;
    copyBank(*BankInfo, ds);
    Settle();
}
