/*
 * Supplies the operation log's query definition, its whole-day stamps, the clearing of log rows
 * over a date range, and the period list. LogQueryDef only describes the statement;
 * BuildQueryStatement turns it into one SELECT for each period that LogPeriods finds. Log stamps
 * are twelve digits and the dates of periods and deletions eight, so each kind sorts by time as
 * plain text, but the stamps are cut to eight before the two kinds are compared. DeleteLogRows
 * looks up its own periods inside its transaction.
 */
#include "fun_OperationLog.h"

#include "FixedValues.h"
#include "cls_DataSet.h"
#include "fun_SearchHelpers.h"
#include "fun_UnitOfWork.h"

namespace query {

namespace {

// "YYYYMMDDHHMM" as year, "年", month, "月", day, "日", hour, "点", minute, "分".
QString stampText(const QString &column)
{
    // The blank test matters for the exit time, which is empty while a window is open: without it
    // the column would show the bare separators.
    return BlankWhenEmpty(column, QStringLiteral("substr(%1,1,4)||'年'||substr(%1,5,2)||'月'||substr(%1,7,2)||'日'"
                                                 "||substr(%1,9,2)||'点'||substr(%1,11,2)||'分'")
                                      .arg(column));
}

} // namespace

TQueryDef LogQueryDef()
{
    TQueryDef def;
    def.lineSuffix = QStringLiteral("_czrz");
    def.lineAlias = QStringLiteral("czrz");
    def.dateColumn = QStringLiteral("czrz.f_jrsj");
    def.outputList = QStringLiteral("czrz.f_czybm as f_czybm,czyda.f_czymc as f_czymc,czrz.f_qxbm as f_qxbm,qx.f_qxmc as f_qxmc,")
                     + stampText(QStringLiteral("czrz.f_jrsj")) + QStringLiteral(" as f_jrsj,") + stampText(QStringLiteral("czrz.f_tcsj"))
                     + QStringLiteral(" as f_tcsj,czrz.f_bz as f_bz");
    // The operator archive comes from the same period as the log rows; tbqx has no leading
    // underscore, so it is joined under that very name in each period.
    def.joins = {{QStringLiteral("_czyda"), QStringLiteral("czyda"), QStringLiteral("czrz.f_czybm=czyda.f_czybm")},
                 {QStringLiteral("tbqx"), QStringLiteral("qx"), QStringLiteral("czrz.f_qxbm=qx.f_qxbm")}};
    // Entered within the range, left within it, or open across all of it.
    def.dateWhere = QStringLiteral("((czrz.f_jrsj>=? and czrz.f_jrsj<=?) or (czrz.f_tcsj>=? and czrz.f_tcsj<=?)"
                                   " or (czrz.f_jrsj<=? and czrz.f_tcsj>=?))");
    // One letter for each "?" of dateWhere, in order. In the third pair the begin stamp goes to
    // the entry time and the end stamp to the exit time, which finds a row that covers the range
    // without starting or ending in it.
    def.dateBinds = QStringLiteral("BEBEBE");
    def.clauses = {
        {QStringLiteral("czybm"), QStringLiteral("操作员编码："), QStringLiteral("czrz.f_czybm"), TClauseForm::BeginsWith, false,
         QString()},
        {QStringLiteral("czymc"), QStringLiteral("操作员名称："), QStringLiteral("czyda.f_czymc"), TClauseForm::BeginsWith, false,
         QString()},
        {QStringLiteral("qxbm"), QStringLiteral("权限编码："), QStringLiteral("czrz.f_qxbm"), TClauseForm::BeginsWith, false, QString()},
        {QStringLiteral("qxmc"), QStringLiteral("权限名称："), QStringLiteral("qx.f_qxmc"), TClauseForm::BeginsWith, false, QString()},
    };
    return def;
}

QString LogBeginStamp(const QString &date)
{
    return date + QStringLiteral("0000");
}

QString LogEndStamp(const QString &date)
{
    // "20240531" gives "202405312400", which as text lies above the day's last minute
    // "202405312359" and below the next day's "202406010000".
    return date + QStringLiteral("2400");
}

QStringList LogPeriods(mv::Connection &conn, const QString &beginStamp, const QString &endStamp)
{
    // The period table holds days: the stamps' days find the last day of a closed period too.
    return ListPeriodsInDateRange(conn, beginStamp.left(8), endStamp.left(8)).split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

TServiceResult DeleteLogRows(mv::Connection &conn, const QString &beginDate, const QString &endDate)
{
    return RunUnitOfWork(
        conn,
        [&](mv::Connection &conn) {
            // The periods of the database the rows are deleted from, read in the same unit.
            const QStringList periods = ListPeriodsInDateRange(conn, beginDate, endDate).split(QLatin1Char(';'), Qt::SkipEmptyParts);
            // An empty exit time compares as less than an end date, so the test f_tcsj<>'' is what
            // keeps the rows of open windows from being deleted.
            for (const QString &period : periods)
                conn.run(QStringLiteral("delete from ") + mv::periodTable(period, QStringLiteral("_czrz"))
                             + QStringLiteral(" where substr(f_jrsj,1,8)>=? and substr(f_tcsj,1,8)<=? and f_tcsj<>''"),
                         {beginDate, endDate});
            return TServiceResult::done();
        },
        QStringLiteral("数据库查询异常!"));
}

QString PeriodListSql()
{
    auto words = [](const QString &column) {
        return QStringLiteral("substr(%1,1,4)||'年'||substr(%1,5,2)||'月'||substr(%1,7,2)||'日'").arg(column);
    };
    // Period "202405" shows as "2024年第05期". The sort name f_jzq is both the column and this text,
    // and both give the same order because year and number have fixed widths. MV_OPEN_END_DATE has
    // to be a string literal, as it is joined to its neighbours at compile time.
    return QStringLiteral(" select substr(f_jzq,1,4)||'年第'||substr(f_jzq,5,2)||'期' as f_jzq, ") + words(QStringLiteral("f_qsrq"))
           + QStringLiteral(" as f_qsrq, (case when f_jsrq='" MV_OPEN_END_DATE "' then '----年--月--日' else ")
           + words(QStringLiteral("f_jsrq")) + QStringLiteral(" end) as f_jsrq, f_bz from tbxtjzq order by f_jzq");
}

} // namespace query
