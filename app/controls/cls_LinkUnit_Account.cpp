// The accounting-subject and department bank-account kinds of the lookup.
#include "cls_LinkUnit.h"

#include "Database.h"
#include "Registry.h"
#include "dmd_DataModule.h"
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

QString ReadAccountSetId()
{
    return ReadAccountInterface(QStringLiteral("ZTID"));
}

namespace {

// The accounting product names its tables after the account set ("ID" + set + "_YE"); the set
// id goes into a table name, so it must be a plain name.
QString accountTable(const QString &set, const char *suffix)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]+$"));
    if (!plain.match(set).hasMatch())
        throw mv::DbError(QStringLiteral("帐套号“%1”无效").arg(set));
    return QStringLiteral("ID") + set + QLatin1String(suffix);
}

// The accounting product's system file in its folder. Its name is spelt in more than one case;
// the folder is searched without regard to it.
QString accountSystemFile(const QString &folder)
{
    QString dir = folder;
    dir.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString wanted = QStringLiteral("QuarnWIN.mdb");
    const QString literal = dir + wanted;
    if (QFileInfo::exists(literal))
        return literal;
    const QFileInfo info(literal);
    const QStringList names = info.dir().entryList(QDir::Files);
    for (const QString &n : names)
        if (n.compare(wanted, Qt::CaseInsensitive) == 0)
            return info.dir().filePath(n);
    return literal;
}

void copySubject(TKJKMInfo &r, const TDataSet &ds)
{
    r.KMDM = ds.text(QStringLiteral("KMDM"));
    r.KMMC = ds.text(QStringLiteral("KMMC"));
    r.KMFL = ds.text(QStringLiteral("KMFL"));
    r.KMJB = ds.value(QStringLiteral("KMJB")).toInt();
    r.SFMJ = ds.value(QStringLiteral("SFMJ")).toInt();
}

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
    if (!DM)
        throw mv::DbError(QStringLiteral("数据库未连接"));
    const QString set = ReadAccountSetId();
    const QString balances = accountTable(set, "_YE");
    const QString columns = QStringLiteral("KMDM,KMMC,KMFL,KMJB,SFMJ");
    if (DM->conn_Account.kind() == mv::DbKind::Jet) {
        // The file database keeps the current year and month in the system file, opened afresh
        // on every search so that a changed folder holds at once.
        AccDataSet->close();
        AccConnection->close();
        const QString file = accountSystemFile(ReadAccountInterface(QStringLiteral("Path")));
        if (!QFileInfo::exists(file))
            throw mv::DbError(QStringLiteral("找不到财务系统数据库“%1”").arg(file));
        QString error;
        if (!AccConnection->openFile(file, &error))
            throw mv::DbError(error);
        AccDataSet->open(QStringLiteral("select DQKJN,DQKJY from ZTGL "));
        values << AccDataSet->value(0).toInt() << AccDataSet->value(1).toInt();
        AccDataSet->close();
        return QStringLiteral(" (select ") + columns + QStringLiteral(" from ") + balances
               + QStringLiteral(" where KJN=? and KJY=?) YE ");
    }
    const QString settings = accountTable(set, "_XTSZ");
    return QStringLiteral(" (select ") + columns + QStringLiteral(" from ") + balances
           + QStringLiteral(" where KJN=(select DQKJN from ") + settings + QStringLiteral(" limit 1) and KJY=(select DQKJY from ")
           + settings + QStringLiteral(" limit 1)) YE ");
}

void TLink::LookupAccountSubject(quint8 Mode, const QString &Text, QWidget *Parent, TKJKMInfo &Result,
                                 int Left, int Top, QLineEdit *EditBox, QWidget *Next, const QColor &Color)
{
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
        ds.open(QStringLiteral(" select min(KMjb) as m_jb from ") + source + QStringLiteral(" where ") + mv::textLike(QStringLiteral("KMDM")),
                values + QVariantList{pattern});
        const int top = ds.value(QStringLiteral("m_jb")).toInt();
        ds.close();
        if (top == 0)
            return;
        Level = top;
    }
    ds.open(QStringLiteral(" select * from ") + source + QStringLiteral(" where KMjb = ? and ") + mv::textLike(QStringLiteral("KMDM"))
                + QStringLiteral(" order by KMDM"),
            values + QVariantList{Level, pattern});
    if (ds.isEmpty())
        return;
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
    const QString text = SearchText;
    LookupAccountSubject(0, text, ListParent, *SubjectInfo, ListLeft, ListTop, Edit, NextControl, ListColor);
}

void TLink::LookupDepartmentBank(quint8 Mode, const QString &Text, const QString &Dept, TDataSet *DataSet,
                                 QWidget *Parent, int Left, int Top, int Width, int Height, TBMYHInfo &Result,
                                 QLineEdit *EditBox, QWidget *Next, const QColor &Color)
{
    EnsureList();
    BankDeptCode = Dept;
    BankDataSet = DataSet;
    if (Level == 0) {
        BankMode = Mode;
        BankInfo = &Result;
        BeginLookup(QStringLiteral("BmYh"), Mode, Text, DataSet, Parent, Left, Top, Width, Height, EditBox,
                    Next, Color, {QStringLiteral("开户行"), QStringLiteral("帐号")}, false);
        Result = TBMYHInfo();
    }
    ListView->clear();
    if (!DataSet)
        throw mv::DbError(QStringLiteral("查找没有数据集"));
    TDataSet &ds = *DataSet;
    ds.close();
    ds.open(QStringLiteral(" select f_khh,f_zh,f_dh,f_dz from ") + mv::periodTable(g_sCurPeriod, QStringLiteral("_Bmyhda"))
                + QStringLiteral("  where ") + mv::textEquals(QStringLiteral("f_bmbm")) + QStringLiteral(" and ")
                + mv::textLike(QStringLiteral("f_khh")) + QStringLiteral(" order by f_khh,f_zh"),
            {Dept, mv::likePattern(Text, mv::LikeMode::Prefix)});
    if (ds.isEmpty()) {
        EndLookup();
        return;
    }
    if (ds.recordCount() == 1) {
        copyBank(Result, ds);
        Settle();
        return;
    }
    for (ds.first(); !ds.eof(); ds.next())
        AddRow({ds.text(QStringLiteral("f_khh")), ds.text(QStringLiteral("f_zh"))});
    ds.close();
    ShowList();
}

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
    if (ds.isEmpty())
        return;
    copyBank(*BankInfo, ds);
    Settle();
}
