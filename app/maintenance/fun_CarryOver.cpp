#include "fun_CarryOver.h"

#include "FixedValues.h"
#include "fun_MaintenanceSql.h"
#include "fun_PeriodTotals.h"
#include "fun_SQLPublic.h"
#include "fun_WorkTable.h"
#include "fun_UnitOfWork.h"
#include "var_GlobeUnit.h"

#include <QDate>
#include <QMap>
#include <QSqlQuery>

const QString g_sCarryFailed = QStringLiteral("结转失败,请稍侯重试!");

QString PeriodText(const QString &period)
{
    return period.left(4) + QStringLiteral("年第") + period.mid(4, 2) + QStringLiteral("期");
}

QString NextPeriodCode(const QString &period, const QString &referenceDate)
{
    const QString year = period.left(4);
    if (referenceDate.left(4) > year)
        return referenceDate.left(4) + QStringLiteral("01");
    return year + QStringLiteral("%1").arg(period.mid(4, 2).toInt() + 1, 2, 10, QLatin1Char('0'));
}

bool PeriodNumberTooHigh(const QString &period)
{
    return period.mid(4).toInt() > 12;
}

bool ShownPeriodsPassTwelve(const QString &shownCurrent, const QString &shownNext)
{
    return shownNext.toInt() == shownCurrent.toInt() + 1 && shownCurrent.mid(4, 2).toInt() + 1 > 12;
}

namespace {

QDate dateOf(const QString &date)
{
    if (date.size() != 8)
        return QDate();
    for (QChar c : date)
        if (!c.isDigit())
            return QDate();
    return QDate(date.left(4).toInt(), date.mid(4, 2).toInt(), date.mid(6, 2).toInt());
}

} // namespace

QString NextDayText(const QString &date)
{
    const QDate d = dateOf(date);
    return d.isValid() ? d.addDays(1).toString(QStringLiteral("yyyyMMdd")) : QString();
}

bool ValidateCarryDate(const QString &date, const QString &currentPeriod, const QString &today, mv::Connection &conn)
{
    const QVariant start = conn.scalar(QStringLiteral("select f_qsrq from tbxtjzq where f_jzq=?"), {currentPeriod});
    if (!start.isValid() || !dateOf(date).isValid())
        return false;
    return date >= start.toString().trimmed() && date <= today;
}

QString ProposedCarryDate(const QString &currentPeriod, const QString &today, mv::Connection &conn)
{
    const int month = currentPeriod.mid(4, 2).toInt();
    const QDate first(currentPeriod.left(4).toInt(), month, 1);
    if (!first.isValid())
        return today;
    const QString last = first.addMonths(1).addDays(-1).toString(QStringLiteral("yyyyMMdd"));
    if (last >= today || PeriodNumberTooHigh(NextPeriodCode(currentPeriod, last)))
        return today;
    return ValidateCarryDate(last, currentPeriod, today, conn) ? last : today;
}

QStringList OtherDesktopHosts(mv::Connection &conn)
{
    QStringList hosts;
    // The connections of the database this desktop is connected to, whatever the settings
    // call it; each desktop introduces itself by its host name.
    const QString own = mv::connectionApplicationName().trimmed().toLower();
    for (const QString &name : conn.otherSessionNames()) {
        const QString host = name.trimmed();
        if (host.toLower() != own)
            hosts.append(host);
    }
    return hosts;
}

QString OtherDesktopsQuestion(const QStringList &hosts)
{
    QString text = QStringLiteral("发现来自主机：");
    for (const QString &h : hosts)
        text += QStringLiteral("\r\t") + h;
    text += QStringLiteral("\r正对系统进行操作，\r请先断开它们的连接！\r确认要继续结转到下期？");
    return text;
}

namespace {

void report(const TCarryProgress &progress, int position, const QString &status = QString())
{
    if (progress)
        progress(position, status);
}

bool periodListed(mv::Connection &conn, const QString &period)
{
    return mv::isPeriodCode(period) && conn.scalar(QStringLiteral("select f_jzq from tbxtjzq where f_jzq=?"), {period}).isValid();
}

// Copies a whole table of the old period into the same table of the new one.
void copyWhole(mv::Connection &conn, const QString &suffix, const QString &from, const QString &to)
{
    CopyTableRows(conn, mv::periodTable(from, suffix), mv::periodTable(to, suffix));
}

// Moves the rows dated after the carry date from the old period's table to the new one's.
void MoveRowsToPeriod(mv::Connection &conn, const QString &suffix, const QString &oldPeriod, const QString &dateColumn,
                      const QString &newPeriod, const QString &carryDate)
{
    MoveTableRows(conn, mv::periodTable(oldPeriod, suffix), mv::periodTable(newPeriod, suffix), dateColumn + QStringLiteral(">?"),
                  {carryDate});
}

void DropTablesOfPeriod(mv::Connection &conn, const QString &period)
{
    for (const QString &table : TablesOfPeriod(conn, period))
        DropTableQuietly(conn, table);
    DropMaterialNameIndex(period, conn);
}

struct ArchiveGroup {
    const char *status;
    QStringList suffixes;
};

QList<ArchiveGroup> archiveGroups(bool jet)
{
    QList<ArchiveGroup> groups;
    if (jet)
        groups = {{"正在初始化操作员档案...", {"_czyda", "_tcda", "_tcnr"}}, {"正在初始化客户档案...", {"_khda", "_xmcbda", "_bmyhda"}}};
    else
        groups = {{"正在初始化操作员档案...", {"_czyda", "_xmcbda"}}, {"正在初始化客户档案...", {"_khda", "_bmyhda"}}};
    groups += QList<ArchiveGroup>{{"正在初始化供应商档案...", {"_gysda"}},    {"正在初始化材料档案...", {"_clda"}},
                                  {"正在初始化部门档案...", {"_bmda"}},       {"正在初始化仓库档案...", {"_ckda"}},
                                  {"正在初始化入库类型档案...", {"_rklxda"}}, {"正在初始化出库类型档案...", {"_cklxda"}},
                                  {"正在初始化材料员档案...", {"_clyda"}},    {"正在初始化仓位档案...", {"_cwda"}}};
    return groups;
}

// The totals carried, each by its daily table (the ledger carries the period table with it).
struct TotalsGroup {
    const char *status;
    TTotalsTable daily;
};

QList<TotalsGroup> totalsGroups(bool jet)
{
    const TotalsGroup stock = {"正在初始化材料月合计表...", ttDay};
    const TotalsGroup payables = {"正在初始化应付月合计表...", ttDayPayable};
    const TotalsGroup receivables = {"正在初始化应收月合计表...", ttDayReceivable};
    const TotalsGroup batches = {"正在初始化应收月批次表...", ttDayBatch};
    if (jet)
        return {stock, receivables, payables, batches};
    return {stock, payables, receivables, batches};
}

struct DatedTable {
    const char *suffix;
    const char *dateColumn;
};

const DatedTable kMovedTables[] = {{"_cgddmx", "f_ddrq"}, {"_clck", "f_ckrq"}, {"_clpd", "f_lrrq"}, {"_clrk", "f_rkrq"},
                                   {"_clsy", "f_syrq"},   {"_clyk", "f_ykrq"}, {"_czrz", "f_jrsj"}, {"_fkmx", "f_djrq"},
                                   {"_jhfp", "f_djrq"},   {"_pdsy", "f_pdrq"}, {"_pdxz", "f_pdrq"}, {"_skmx", "f_djrq"}};

// Opening entries move on the server kind only; with the file kind they stay in the old
// period, as the two forms of the carry always did.
const DatedTable kServerMovedOpenings[] = {
    {"_clkccsh", "f_cshrq"}, {"_ztclcsh", "f_cshrq"}, {"_yfzkcsh", "f_cshrq"}, {"_zgclcsh", "f_cshrq"}};

// A committed carry: the period it reached becomes the current one.
TCarryResult succeeded(const QString &period, const TCarryProgress &progress)
{
    g_sCurPeriod = period;
    TCarryResult result;
    result.ok = true;
    result.period = period;
    result.status = QStringLiteral("成功结转到") + period + QStringLiteral("期");
    report(progress, 100, result.status);
    return result;
}

// Thrown by a table that could not go back; the window shows its message first.
struct TableBackError : mv::DbError {
    TableBackError(const QString &message, const QString &cause) : mv::DbError(cause), text(message) {}
    QString text;
};

// Runs a carry as one unit of work: committed whole or not at all. A failure leaves the
// result's status at the database layer's words for what it recognises (a full disk, a file
// that cannot be written, the server gone, another program holding the file), else at
// g_sCarryFailed; error keeps the database's own text for the log, and a table that could not
// go back gives tableMessage.
bool runCarry(mv::Connection &conn, TCarryResult &result, const std::function<void(mv::Connection &)> &body)
{
    const TServiceResult run = RunUnitOfWork(
        conn,
        [&](mv::Connection &c) {
            body(c);
            return TServiceResult::done();
        },
        [&](const mv::DbError &e) {
            result.error = e.logText();
            if (const auto *table = dynamic_cast<const TableBackError *>(&e))
                result.tableMessage = table->text;
            return g_sCarryFailed;
        });
    if (!run.ok())
        result.status = run.message;
    return run.ok();
}

} // namespace

TCarryResult CarryOverPeriod(mv::Connection &conn, const QString &currentPeriod, const QString &nextPeriod, const QString &carryDate,
                             const TCarryProgress &progress)
{
    TCarryResult result;
    result.period = currentPeriod;
    result.status = g_sCarryFailed;
    const bool jet = conn.kind() == mv::DbKind::Sqlite;
    const bool ok = runCarry(conn, result, [&](mv::Connection &conn) {
        report(progress, 0);
        if (!periodListed(conn, currentPeriod) || !mv::isPeriodCode(nextPeriod) || nextPeriod <= currentPeriod
            || PeriodNumberTooHigh(nextPeriod) || NextDayText(carryDate).isEmpty())
            throw mv::DbError(QStringLiteral("结转期间或结转日期无效"));
        const QString &cur = currentPeriod;
        const QString &next = nextPeriod;

        report(progress, 0, QStringLiteral("正在建立月表..."));
        DropTablesOfPeriod(conn, next);
        NoteMaintenanceStep(QStringLiteral("CreatePeriodTables"));
        CreatePeriodTables(next, conn);
        int position = 20;
        report(progress, position);

        const QList<ArchiveGroup> groups = archiveGroups(jet);
        for (int i = 0; i < groups.size(); ++i) {
            report(progress, position, QString::fromUtf8(groups[i].status));
            for (const QString &suffix : groups[i].suffixes)
                copyWhole(conn, suffix, cur, next);
            if (i >= 2)
                report(progress, position += 5);
        }

        const QList<TotalsGroup> totals = totalsGroups(jet);
        for (int i = 0; i < totals.size(); ++i) {
            report(progress, position, QString::fromUtf8(totals[i].status));
            CarryTotalsForward(conn, totals[i].daily, cur, next, carryDate);
            if (i < 3)
                report(progress, position += 5);
        }

        for (const DatedTable &t : kMovedTables)
            MoveRowsToPeriod(conn, QString::fromLatin1(t.suffix), cur, QString::fromLatin1(t.dateColumn), next, carryDate);
        if (!jet) {
            for (const DatedTable &t : kServerMovedOpenings)
                MoveRowsToPeriod(conn, QString::fromLatin1(t.suffix), cur, QString::fromLatin1(t.dateColumn), next, carryDate);
            copyWhole(conn, QStringLiteral("_tcda"), cur, next);
            copyWhole(conn, QStringLiteral("_tcnr"), cur, next);
        }
        report(progress, position += 5);

        report(progress, position, QStringLiteral("正在修改系统参数..."));
        NoteMaintenanceStep(QStringLiteral("SetSysParam"));
        SetSysParam(QStringLiteral("DQYWQ"), next, conn);
        DropMaterialNameIndex(cur, conn);
        EnsureMaterialNameIndex(next, conn);
        RunMaintenanceStep(conn, QStringLiteral(" update tbxtjzq set  f_jsrq=? where f_jzq=?"), {carryDate, cur});
        RunMaintenanceStep(conn, QStringLiteral(" delete from tbxtjzq where f_jzq>=?"), {next});
        RunMaintenanceStep(conn, QStringLiteral(" insert into tbxtjzq(f_jzq,f_qsrq,f_jsrq,f_bz)  values(?,?,?,?)"),
                           {next, NextDayText(carryDate), QStringLiteral(MV_OPEN_END_DATE), QString()});

        // The totals of both periods and the new openings belong to the carry: committed
        // with it or not at all, never a new period over stale openings.
        RebuildMonthlyTotals(cur, conn);
        RebuildMonthlyTotals(next, conn);
        CarryOpeningBalances(cur, next, conn);
    });
    return ok ? succeeded(nextPeriod, progress) : result;
}

QString PreviousPeriod(const QString &currentPeriod, mv::Connection &conn)
{
    QSqlQuery q = conn.query(QStringLiteral("select f_jzq from tbxtjzq where f_jzq < ? order by f_jzq Desc"), {currentPeriod});
    if (!q.next())
        return QString();
    return q.value(0).toString().trimmed();
}

QString CarryBackQuestion(const QString &previousPeriod)
{
    return QStringLiteral("该操作将结转回") + previousPeriod.left(4) + QStringLiteral("年第") + previousPeriod.mid(4, 2)
           + QStringLiteral("期,\r本期数据将插入上期,是否继续? ");
}

namespace {

// A table whose current rows are appended to the previous period's: a bill, sheet or log
// table by its suffix, or a daily totals table, which the ledger appends.
struct AppendedBack {
    const char *suffix; // none for a totals table
    TTotalsTable daily;
};
QString suffixOf(const AppendedBack &a)
{
    return a.suffix ? QString::fromLatin1(a.suffix) : TotalsTableSuffix(a.daily);
}

const AppendedBack kAppendedBack[] = {{"_clpd", {}},   {"_clsy", {}}, {nullptr, ttDay},        {nullptr, ttDayBatch},
                                      {"_czrz", {}},   {"_clrk", {}}, {"_clck", {}},           {"_clyk", {}},
                                      {"_pdxz", {}},   {"_pdsy", {}}, {nullptr, ttDayPayable}, {nullptr, ttDayReceivable},
                                      {"_cgddmx", {}}, {"_jhfp", {}}, {"_fkmx", {}},           {"_skmx", {}}};
const char *const kOpeningEntries[] = {"_clkccsh", "_ztclcsh", "_zgclcsh", "_yfzkcsh"};
const char *const kReplacedBack[] = {"_clda",   "_clyda",  "_bmyhda", "_bmda", "_ckda", "_cwda", "_czyda",
                                     "_rklxda", "_cklxda", "_gysda",  "_khda", "_tcda", "_tcnr"};

// Takes one table back; a failure of the table is said with its name.
void takeTableBack(const QString &current, const QString &suffix, const std::function<void()> &back)
{
    try {
        back();
    } catch (const mv::DbError &e) {
        // A full disk or a server gone is no fault of the table: it is said as it is, and a
        // conflict with another desktop runs the carry again.
        if (!e.userMessage().isEmpty())
            throw;
        // Only a key the previous period holds already is duplicate data; any other failure
        // of the table is said without blaming its rows.
        const QString where = QStringLiteral("结转表") + mv::periodTable(current, suffix) + QStringLiteral("返回上期时出错！");
        throw TableBackError(where
                                 + (e.failure() == mv::DbFailure::Constraint ? QStringLiteral("\r可能是表中有重复数据。")
                                                                             : QStringLiteral("\r") + DatabaseFailureReason(e)),
                             e.logText());
    }
}

void MoveRowsBackToPreviousPeriod(mv::Connection &conn, const QString &current, const QString &previous, bool emptyFirst,
                                  const QString &suffix)
{
    const QString target = mv::periodTable(previous, suffix);
    takeTableBack(current, suffix, [&] {
        if (emptyFirst)
            RunMaintenanceStep(conn, QStringLiteral("Delete from ") + target);
        CopyTableRows(conn, mv::periodTable(current, suffix), target);
    });
}

// The rows of the current period that would meet a row of the same key in the previous
// period: bills whose numbers both periods gave (each new period proposes 00000001 again).
// Said before anything changes, table by table with the numbers, so no bill is lost and the
// user knows which to renumber or remove.
QString carryBackClashes(mv::Connection &conn, const QString &current, const QString &previous, const QStringList &suffixes)
{
    QStringList tables;
    for (const QString &s : suffixes)
        tables.append(mv::periodTable(previous, s));
    const QMap<QString, QStringList> keys = conn.primaryKeys(tables);
    QStringList lines;
    for (const QString &s : suffixes) {
        const QStringList key = keys.value(mv::periodTable(previous, s).toLower());
        if (key.isEmpty())
            continue;
        QStringList match;
        for (const QString &k : key)
            match.append(QStringLiteral("p.") + k + QStringLiteral("=c.") + k);
        const QString from = QStringLiteral(" from ") + mv::periodTable(current, s) + QStringLiteral(" c where exists (select 1 from ")
                             + mv::periodTable(previous, s) + QStringLiteral(" p where ") + match.join(QStringLiteral(" and "))
                             + QLatin1Char(')');
        const QString head = QStringLiteral("结转表") + mv::periodTable(current, s) + QStringLiteral("：");
        if (!key.contains(QStringLiteral("f_djh"), Qt::CaseInsensitive)) {
            if (conn.scalar(QStringLiteral("select count(*)") + from).toLongLong() > 0)
                lines.append(head + QStringLiteral("有与上期相同的记录"));
            continue;
        }
        QStringList numbers;
        QSqlQuery q = conn.query(QStringLiteral("select distinct c.f_djh") + from + QStringLiteral(" order by c.f_djh"));
        while (q.next())
            numbers.append(q.value(0).toString().trimmed());
        if (numbers.isEmpty())
            continue;
        constexpr int kShown = 10;
        QString text = numbers.mid(0, kShown).join(QStringLiteral("，"));
        if (numbers.size() > kShown)
            text += QStringLiteral("等%1个单据号").arg(numbers.size());
        lines.append(head + text);
    }
    if (lines.isEmpty())
        return QString();
    return QStringLiteral("本期有与上期相同单据号的单据，不能结转回上期，数据未作任何改动：\r") + lines.join(QLatin1Char('\r'));
}

} // namespace

TCarryResult CarryBackPeriod(mv::Connection &conn, const QString &currentPeriod, const QString &previousPeriod,
                             const TCarryProgress &progress)
{
    TCarryResult result;
    result.period = currentPeriod;
    result.status = g_sCarryFailed;
    const bool ok = runCarry(conn, result, [&](mv::Connection &conn) {
        report(progress, 0, QStringLiteral("正在结转回上期..."));
        if (!periodListed(conn, currentPeriod) || previousPeriod.isEmpty() || PreviousPeriod(currentPeriod, conn) != previousPeriod
            || !mv::isPeriodCode(previousPeriod))
            throw mv::DbError(QStringLiteral("上期“%1”不在会计期间表中").arg(previousPeriod));
        QStringList appended;
        for (const char *s : kOpeningEntries)
            appended.append(QString::fromLatin1(s));
        for (const AppendedBack &a : kAppendedBack)
            appended.append(suffixOf(a));
        const QString clashes = carryBackClashes(conn, currentPeriod, previousPeriod, appended);
        if (!clashes.isEmpty())
            throw TableBackError(clashes, QStringLiteral("duplicate keys in the previous period"));
        for (const char *s : kOpeningEntries)
            MoveRowsBackToPreviousPeriod(conn, currentPeriod, previousPeriod, false, QString::fromLatin1(s));
        report(progress, 20);
        for (const AppendedBack &a : kAppendedBack) {
            if (a.suffix)
                MoveRowsBackToPreviousPeriod(conn, currentPeriod, previousPeriod, false, suffixOf(a));
            else
                takeTableBack(currentPeriod, suffixOf(a), [&] { AppendDailyTotalsBack(conn, a.daily, currentPeriod, previousPeriod); });
        }
        report(progress, 40);
        for (const char *s : kReplacedBack)
            MoveRowsBackToPreviousPeriod(conn, currentPeriod, previousPeriod, true, QString::fromLatin1(s));
        report(progress, 60);
        AddMissingPeriodTotals(conn, currentPeriod, previousPeriod);
        report(progress, 65, QStringLiteral("正在修改系统参数..."));
        NoteMaintenanceStep(QStringLiteral("SetSysParam"));
        SetSysParam(QStringLiteral("DQYWQ"), previousPeriod, conn);
        DropMaterialNameIndex(currentPeriod, conn);
        EnsureMaterialNameIndex(previousPeriod, conn);
        RunMaintenanceStep(conn, QStringLiteral(" update tbxtjzq set  f_jsrq='" MV_OPEN_END_DATE "' where f_jzq=?"), {previousPeriod});
        RunMaintenanceStep(conn, QStringLiteral(" delete from tbxtjzq where f_jzq>?"), {previousPeriod});
        RebuildMonthlyTotals(previousPeriod, conn);
    });
    return ok ? succeeded(previousPeriod, progress) : result;
}
