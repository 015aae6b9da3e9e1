/*
 * Adds the supplier's own table, messages and payables test to the shared handling of coded
 * archives, where the code's level, the codes above it and the codes below it are judged. Save and
 * Delete each build a fresh record for the period, fill it and hand it on with a callback that
 * supplies the level or a further reason to refuse. PrintBranch joins supplier rows to two
 * short-lived lookup tables and passes the open set to its caller. ImportSpec only describes the
 * sheet and its row checks.
 */
#include "fun_SupplierService.h"

#include "cls_GoodsSupplierArchives.h"
#include "fun_ArchivesShareFunction.h"
#include "fun_BillShare.h"
#include "fun_PublicUnit.h"
#include "fun_UnitOfWork.h"

#include <QDateTime>
#include <QRegularExpression>
#include <cmath>
#include <memory>

namespace SupplierService {

namespace {

// Filled by position: bad level, missing parent, save failed, has children, delete failed. A
// swapped pair would still compile and show the user the wrong message.
const TCodedArchiveTexts kTexts = {
    QStringLiteral("输入的供应商编码不符合编码级别定义！"), QStringLiteral("输入供应商编码的上级编码不存在！\r\n无法保存！"),
    QStringLiteral("保存供应商信息的过程中，出现异常错误。"), QStringLiteral("此商品供应商存在分类供应商！\r\n此供应商无法删除！"),
    QStringLiteral("删除供应商信息时，出现异常错误。")};

std::unique_ptr<TGoodsSupplier> record(mv::Connection &conn, const QString &period)
{
    return MakeRecord<TGoodsSupplier>(conn, period);
}

} // namespace

QString Table(const QString &period)
{
    return mv::periodTable(period, QStringLiteral("_gysda"));
}

bool HasPayables(mv::Connection &conn, const QString &period, const QString &code)
{
    QSqlQuery q = conn.query(QStringLiteral("select sum(f_qcswje),sum(f_qcjsje),sum(f_rkje),sum(f_jhfpje),sum(f_fkje) from ")
                                 + mv::periodTable(period, QStringLiteral("_yfyhj")) + QStringLiteral(" where ")
                                 + mv::textEquals(QStringLiteral("f_gysbm")),
                             {code});
    if (!q.next())
        return false;
    double total = 0;
    for (int i = 0; i < 5; ++i)
        total += std::fabs(RoundTo(q.value(i).toDouble(), DecimalKind::Amount));
    return total >= 0.000001;
}

// An empty code names no supplier and is let through. One that already has sub-codes passes too,
// before payables are read, so the refusal only meets a supplier about to gain its first
// sub-supplier.
QString AddChildRefusal(mv::Connection &conn, const QString &period, const QString &code)
{
    if (code.isEmpty() || CodeHasChildRows(Table(period), QStringLiteral("f_gysbm"), code, conn))
        return QString();
    return HasPayables(conn, period, code) ? QStringLiteral("此供应商已有业务发生，不能增加次级供应商！") : QString();
}

TServiceResult Save(mv::Connection &conn, const QString &period, const TGoodsSupplierInfo &info)
{
    auto supplier = record(conn, period);
    // Copies only the TGoodsSupplierInfo part of the record. Its level is overwritten by the
    // callback below, which SaveCodedRecord calls after working the level out from the code and
    // before the record is written.
    static_cast<TGoodsSupplierInfo &>(*supplier) = info;
    return SaveCodedRecord(
        conn, *supplier, info.f_gysbm, [&](int level) { supplier->f_jb = QString::number(level); }, kTexts);
}

QString DeleteRefusal(mv::Connection &conn, const QString &period, const QString &code)
{
    return CodedDeleteRefusal(conn, *record(conn, period), code, kTexts);
}

TServiceResult Delete(mv::Connection &conn, const QString &period, const QString &code)
{
    auto supplier = record(conn, period);
    supplier->f_gysbm = code;
    // The payables test is asked only after the check for sub-suppliers found nothing, so a
    // supplier with both is refused for its sub-suppliers.
    return DeleteCodedRecord(conn, *supplier, code, kTexts, [&]() -> QString {
        return HasPayables(conn, period, code) ? QStringLiteral("此供应商已有业务发生，不能删除供应商！") : QString();
    });
}

bool RebuildLevels(mv::Connection &conn, const QString &period)
{
    return RebuildCodedLevels(conn, *record(conn, period));
}

// Nineteen captions, matched by position to the select list in PrintBranch; a column added,
// dropped or moved there has to change here too. The fifth, for instance, heads b.name2.
QStringList PrintCaptions()
{
    return {QStringLiteral("编码"),       QStringLiteral("供应商名称"), QStringLiteral("助字符"),   QStringLiteral("供应商类别"),
            QStringLiteral("供应商类型"), QStringLiteral("注册资金"),   QStringLiteral("资信材料"), QStringLiteral("邮政编码"),
            QStringLiteral("地址"),       QStringLiteral("电话"),       QStringLiteral("传真"),     QStringLiteral("网址"),
            QStringLiteral("EMail"),      QStringLiteral("开户行"),     QStringLiteral("帐号"),     QStringLiteral("税号"),
            QStringLiteral("法人"),       QStringLiteral("联系人"),     QStringLiteral("省内外")};
}

bool PrintBranch(mv::Connection &conn, const QString &period, const QString &operatorCode, const QString &branchCode,
                 const std::function<void(TDataSet &rows)> &print, QString *reason)
{
    // The operator code becomes part of two table names: letters, digits and "_" only.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]{1,20}$"));
    if (!plain.match(operatorCode).hasMatch()) {
        if (reason)
            *reason = QStringLiteral("操作员编码“%1”不能用作临时表名，无法打印。").arg(operatorCode);
        return false;
    }
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    // The time to the second keeps successive prints of one operator apart, and the last digit
    // separates the two tables: operator 7 gets temp7, fourteen time digits, then 1 or 2.
    const QString t1 = QStringLiteral("temp") + operatorCode + stamp + QLatin1Char('1');
    const QString t2 = QStringLiteral("temp") + operatorCode + stamp + QLatin1Char('2');
    TDataSet rows(&conn);
    TDataSet *q = &rows;
    const TServiceResult printed = RunUnitOfWork(
        conn,
        [&](mv::Connection &conn) {
            conn.run(QStringLiteral("create table ") + t1 + QStringLiteral("(id varchar(4) not null,name1 varchar(10) not null)"));
            for (const auto &[id, name] : {std::pair{"0", "省内"}, std::pair{"1", "省外"}})
                conn.run(QStringLiteral("insert into ") + t1 + QStringLiteral("(id,name1) values(?,?)"),
                         {QString::fromUtf8(id), QString::fromUtf8(name)});
            conn.run(QStringLiteral("create table ") + t2 + QStringLiteral("(id varchar(4) not null,name2 varchar(10) not null)"));
            for (const auto &[id, name] :
                 {std::pair{"0", "厂商"}, std::pair{"1", "中间商"}, std::pair{"2", "进口"}, std::pair{"3", "其他"}})
                conn.run(QStringLiteral("insert into ") + t2 + QStringLiteral("(id,name2) values(?,?)"),
                         {QString::fromUtf8(id), QString::fromUtf8(name)});
            // Left joins keep a supplier whose f_snw or f_gyslx matches no lookup id; its text is
            // then null, and the row still prints.
            const QString from = QStringLiteral("(") + Table(period) + QStringLiteral(" a left join ") + t1
                                 + QStringLiteral(" c on c.id=a.f_snw) left join ") + t2 + QStringLiteral(" b on b.id=a.f_gyslx");
            OpenBranchRows(q, from,
                           QStringLiteral("a.f_gysbm,a.f_gysmc,a.f_zjf,a.f_gyslb,b.name2,a.f_zczj,a.f_zxcl,a.f_yzbm,a.f_dz,a.f_dh,"
                                          "a.f_cz,a.f_http,a.f_email,a.f_khh,a.f_zh,a.f_sh,a.f_fr,a.f_lxr,c.name1"),
                           QStringLiteral("a.f_gysbm"), branchCode);
            print(*q);
            // The open set reads from both lookup tables, so it is closed before they are dropped.
            CloseQuery(q);
            conn.run(QStringLiteral("drop table ") + t1);
            conn.run(QStringLiteral("drop table ") + t2);
            return TServiceResult::done();
        },
        [](const mv::DbError &e) { return DatabaseFailureReason(e); });
    if (!printed.ok()) {
        CloseQuery(q);
        if (reason)
            *reason = printed.message;
    }
    return printed.ok();
}

TArchiveImportSpec ImportSpec(const QString &period, const QList<int> &levelLengths)
{
    TArchiveImportSpec spec;
    spec.titles = {QStringLiteral("供应商编码"), QStringLiteral("供应商名称"), QStringLiteral("助记符"),     QStringLiteral("供应商类别"),
                   QStringLiteral("注册资金"),   QStringLiteral("资信材料"),   QStringLiteral("邮政编码"),   QStringLiteral("地址"),
                   QStringLiteral("电话"),       QStringLiteral("传真"),       QStringLiteral("网址"),       QStringLiteral("EMail"),
                   QStringLiteral("开户行"),     QStringLiteral("账号"),       QStringLiteral("税号"),       QStringLiteral("法人"),
                   QStringLiteral("联系人"),     QStringLiteral("省内外"),     QStringLiteral("供应商类型"), QStringLiteral("级别"),
                   QStringLiteral("末级否")};
    spec.table = Table(period);
    const char *const columns[] = {"f_gysbm", "f_gysmc", "f_Zjf", "f_Gyslb", "f_Zczj", "f_Zxcl", "f_Yzbm", "f_Dz",  "f_Dh",   "f_Cz",
                                   "f_Http",  "f_EMail", "f_Khh", "f_Zh",    "f_Sh",   "f_Fr",   "f_Lxr",  "f_Snw", "f_Gyslx"};
    const int widths[] = {20, 60, 20, 16, 60, 255, 20, 255, 20, 20, 30, 30, 255, 30, 30, 8, 255, 10, 10};
    // Sheet columns count from 1 and these arrays from 0, hence i + 1. Names, widths and titles
    // must keep one order: i = 17 ties f_Snw, width 10, to sheet column 18, titled 省内外.
    for (int i = 0; i < 19; ++i)
        spec.columns.append({QString::fromLatin1(columns[i]), i + 1, TArchiveImportColumn::Text, widths[i], {}});
    spec.columns.append({QStringLiteral("f_Jb"), 20, TArchiveImportColumn::Whole, 0, QStringLiteral("1")});
    spec.columns.append({QStringLiteral("f_Mj"), 21, TArchiveImportColumn::Whole, 0, QStringLiteral("1")});
    spec.keyColumns = {0};
    spec.problemHeading = QStringLiteral("编码级别定义有问题或Excel表格中以下数据有问题请检查数据： ");
    // levelLengths is captured by value because the check lives on in the returned spec. An empty
    // code skips the level test, but the name is judged regardless, so a row with neither gives
    // two messages.
    spec.check = [levelLengths](int row, const QStringList &cells) {
        QStringList lines;
        if (cells[0].isEmpty())
            lines << QStringLiteral("第%1行供应商编码不能为空").arg(row);
        else if (CodeLevelOf(cells[0], levelLengths) == 0)
            lines << QStringLiteral("第%1行供应商编码:%2不符合编码级别定义").arg(row).arg(cells[0]);
        if (cells[1].isEmpty())
            lines << QStringLiteral("第%1行供应商编码:%2的供应商名称不能为空").arg(row).arg(cells[0]);
        return lines;
    };
    return spec;
}

} // namespace SupplierService
