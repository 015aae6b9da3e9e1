/*
 * Keeps the table that maps departments and codes of this program to subjects of the accounting
 * product, one grid page per kind. Rows are listed with their archive names, checked, and written
 * back by delete and insert. Kinds differ in their key: most use department and code, kind 3 the
 * code alone, and kind 6 none. Subjects are checked against a list held in memory, which has to be
 * loaded or set before a save for the check to have effect. Refusals come back as results naming
 * the grid column to go to, while database errors are thrown.
 */
#include "fun_SubjectMapStore.h"

#include "fun_UnitOfWork.h"

#include <optional>

#include "fun_AccountConnection.h"

namespace links {

QString SubjectPageCaption(int kind)
{
    // The index is the kind, so the order of the captions must follow the numbering of the stored
    // rows.
    static const char *const captions[] = {"银行存款", "应付帐款", "原材料", "应交税金", "生产成本", "待处理财产损溢", "现金"};
    return kind >= 0 && kind < 7 ? QString::fromUtf8(captions[kind]) : QString();
}

QString SubjectPrintTitle(int kind)
{
    static const char *const titles[] = {"银行存款科目对照", "应付账款科目对照",       "原材料科目对照", "应交税金科目对照",
                                         "生产成本科目对照", "待处理财产损溢科目对照", "现金科目对照"};
    return kind >= 0 && kind < 7 ? QString::fromUtf8(titles[kind]) : QString();
}

// Compares with the rows passed in, not with the database, so the caller must leave the edited row
// out of them. An empty code never counts as a duplicate, which lets several unfinished rows stand
// on a page.
SubjectSaveResult CheckDuplicateKey(int kind, const QList<SubjectMapKey> &otherRows, const SubjectMapKey &key)
{
    SubjectSaveResult r;
    if (kind == 6)
        return r;
    for (const SubjectMapKey &other : otherRows) {
        // On page 3 the rate alone decides; elsewhere the same code under two departments is
        // allowed.
        const bool same = kind == 3 ? other.code == key.code : other.dept == key.dept && other.code == key.code;
        if (!same || key.code.isEmpty())
            continue;
        if (kind == 3) {
            r.message = QStringLiteral("该税率已经存在，请录入其他税率！");
            r.caption = QStringLiteral("提示");
            r.column = 0;
        } else {
            r.message = kind == 0   ? QStringLiteral("该部门编码及银行账号已经存在，请录入其他部门及银行账号！")
                        : kind == 1 ? QStringLiteral("该部门编码及供应商已经存在，请录入其他部门及供应商！")
                                    : QStringLiteral("该部门编码和材料编码已经存在，请录入其他部门及材料编码！");
            r.caption = QStringLiteral("提示：不能保存");
            r.column = 2;
        }
        return r;
    }
    return r;
}

QList<SubjectMapRow> SubjectMapStore::Load(int kind, const QString &period)
{
    // Every stored row is listed, also one whose department, account, supplier or material
    // is gone from the archives (its name then stays empty): a row that cannot be seen
    // cannot be corrected or deleted, and it still steers the vouchers.
    const QString depts = mv::periodTable(period, QStringLiteral("Bmda"));
    QString sql;
    // The bank name comes from a subquery with min, so an account found several times in the
    // archive still gives one row. All branches select five columns in the order of SubjectMapRow,
    // which the reading loop relies on.
    if (kind == 0)
        sql = QStringLiteral("select distinct m.f_bmbm, b.f_bmmc, m.f_xtbm, (select min(y.f_khh) from ")
              + mv::periodTable(period, QStringLiteral("Bmyhda"))
              + QStringLiteral(" y where y.f_zh = m.f_xtbm), m.f_kmdm from tbkjkmdz m left join ") + depts
              + QStringLiteral(" b on m.f_bmbm = b.f_bmbm where m.f_lb = 0 order by m.f_bmbm, m.f_xtbm");
    else if (kind == 1)
        sql = QStringLiteral("select distinct m.f_bmbm, b.f_bmmc, m.f_xtbm, g.f_gysmc, m.f_kmdm from tbkjkmdz m left join ") + depts
              + QStringLiteral(" b on m.f_bmbm = b.f_bmbm left join ") + mv::periodTable(period, QStringLiteral("gysda"))
              + QStringLiteral(" g on m.f_xtbm = g.f_gysbm where m.f_lb = 1 order by m.f_bmbm, m.f_xtbm");
    else if (kind == 2 || kind == 4 || kind == 5)
        sql = QStringLiteral("select distinct m.f_bmbm, b.f_bmmc, m.f_xtbm, c.f_clmc, m.f_kmdm from tbkjkmdz m left join ") + depts
              + QStringLiteral(" b on m.f_bmbm = b.f_bmbm left join ") + mv::periodTable(period, QStringLiteral("clda"))
              + QStringLiteral(" c on m.f_xtbm = c.f_clbm where m.f_lb = ? order by m.f_bmbm, m.f_xtbm");
    else
        sql = QStringLiteral("select f_bmbm, '', f_xtbm, '', f_kmdm from tbkjkmdz where f_lb = ? order by f_xtbm");
    // Kinds 0 and 1 are written into their statements, so a value is bound only from kind 2 up,
    // where there is a placeholder for it.
    QVariantList values;
    if (kind >= 2)
        values << kind;
    QSqlQuery q = m_conn.query(sql, values);
    QList<SubjectMapRow> rows;
    while (q.next())
        rows.append({q.value(0).toString().trimmed(), q.value(1).toString().trimmed(), q.value(2).toString().trimmed(),
                     q.value(3).toString().trimmed(), q.value(4).toString().trimmed()});
    return rows;
}

bool SubjectMapStore::LoadSubjects(mv::Connection &account, QString *message)
{
    // Cleared before anything can fail: when no connection is made the list stays empty, and
    // CheckSubject then lets any code pass.
    m_subjects.clear();
    AccountSettings s;
    if (!ReadAccountSettings(s))
        return false;
    const QString failed = QStringLiteral("连接会计科目数据服务器失败！");
    bool ok = false;
    try {
        int year = 0, month = 0;
        if (ConnectAccountSystem(account, s)) {
            ReadAccountPeriod(account, s, year, month);
            if (ConnectAccountSet(account, s)) {
                // The query lives in this inner block, so it is destroyed before the connection is
                // closed below.
                QSqlQuery q = account.query(QStringLiteral("select KMDM, SFMJ from ") + AccountTable(s.setId, QStringLiteral("_YE"))
                                                + QStringLiteral(" where KJN = ? and KJY = ?"),
                                            {year, month});
                while (q.next())
                    m_subjects.append(q.value(0).toString().trimmed() + QLatin1Char(',') + q.value(1).toString().trimmed());
                ok = true;
            }
        }
    } catch (const mv::DbError &) {
        ok = false;
    }
    account.close();
    if (!ok && message)
        *message = failed;
    return ok;
}

// Each entry is split at its first comma and the first entry with the code decides. With "1001,0"
// in the list 1001 passes; with "1001,1" it is refused as not being of the lowest level; without
// an entry it is refused as unknown.
QString SubjectMapStore::CheckSubject(const QString &code, int kind) const
{
    if (code.isEmpty() || m_subjects.isEmpty())
        return {};
    for (const QString &entry : m_subjects) {
        const int comma = entry.indexOf(QLatin1Char(','));
        if (entry.left(comma) != code)
            continue;
        if (entry.mid(comma + 1).startsWith(QLatin1Char('0')))
            return {};
        return SubjectPageCaption(kind) + QStringLiteral("页上的") + code + QStringLiteral("科目代码不是末级!\r\n请核实!");
    }
    return SubjectPageCaption(kind) + QStringLiteral("页上的") + code + QStringLiteral("科目代码不存在!\r\n请核实!");
}

// Checks run in a fixed order: subject, department, code. The first refusal returns with its
// message and column and nothing is written. An empty subject passes the subject check and is
// dealt with only after the key has been found complete.
SubjectSaveResult SubjectMapStore::Save(int kind, const SubjectMapKey &old, const SubjectMapRow &input)
{
    SubjectSaveResult r;
    SubjectMapRow row = input;
    row.dept = row.dept.trimmed();
    row.code = row.code.trimmed();
    row.subject = row.subject.trimmed();
    const int subjectColumn = kind == 3 ? 1 : kind == 6 ? 0 : 4;
    const QString refusal = QStringLiteral("提示：不能保存");
    r.message = CheckSubject(row.subject, kind);
    if (!r.message.isEmpty()) {
        r.caption = QStringLiteral("提示");
        r.column = subjectColumn;
        return r;
    }
    // Fields that are no part of the kind's key are blanked, so a stray department on the rate
    // page cannot produce a second row for the same rate.
    if (kind == 3 || kind == 6)
        row.dept.clear();
    if (kind == 6)
        row.code.clear();
    if (kind != 3 && kind != 6 && row.dept.isEmpty()) {
        r.message = QStringLiteral("部门编码不能为空，请将部门编码录入完整！");
        r.caption = refusal;
        r.column = 0;
        return r;
    }
    if (kind != 6 && row.code.isEmpty()) {
        r.message = kind == 0   ? QStringLiteral("银行账号不能为空，请将银行账号录入完整！")
                    : kind == 1 ? QStringLiteral("供应商编码不能为空，请将供应商编码录入完整！")
                    : kind == 3 ? QStringLiteral("税率不能为空，请将税率录入完整！")
                                : QStringLiteral("材料编码不能为空，请将材料编码录入完整！");
        r.caption = refusal;
        r.column = kind == 3 ? 0 : 2;
        return r;
    }
    // Here saved is false and the message empty, which is how the caller tells "nothing to write"
    // from a refusal.
    if (row.subject.isEmpty())
        return r; // nothing to store; an old row stays until the key is saved again
    // A failure goes on to the window as the database's error, which it tells in its kind's words.
    std::optional<mv::DbError> failure;
    const TServiceResult saved = RunUnitOfWork(
        m_conn,
        [&](mv::Connection &) {
            // A row first stored under department 01 and code A and now saved as 02 and A loses
            // its old row here. For a row never stored both old parts are empty and nothing is
            // removed.
            const bool moved = (!old.dept.isEmpty() || !old.code.isEmpty()) && (old.dept != row.dept || old.code != row.code);
            if (moved)
                Remove(kind, old);
            // One stored row per key: the subject of an existing key is replaced.
            m_conn.run(QStringLiteral("delete from tbkjkmdz where f_lb = ? and f_bmbm = ? and f_xtbm = ?"), {kind, row.dept, row.code});
            m_conn.run(QStringLiteral("insert into tbkjkmdz (f_lb, f_bmbm, f_xtbm, f_kmdm) values (?, ?, ?, ?)"),
                       {kind, row.dept, row.code, row.subject});
            return TServiceResult::done();
        },
        [&](const mv::DbError &e) {
            // The error is kept and thrown again after the unit of work has ended, so the caller
            // receives the database's own error; the empty text returned here is not shown.
            failure = e;
            return QString();
        });
    if (!saved.ok())
        throw failure.value_or(mv::DbError(saved.message));
    r.saved = true;
    r.message.clear();
    return r;
}

// Kind 6 clears its rows whatever their key, and kind 3 ignores the department. Save calls this
// inside its unit of work; a direct call runs as a single statement of its own.
void SubjectMapStore::Remove(int kind, const SubjectMapKey &key)
{
    if (kind == 6)
        m_conn.run(QStringLiteral("delete from tbkjkmdz where f_lb = 6"));
    else if (kind == 3)
        m_conn.run(QStringLiteral("delete from tbkjkmdz where f_lb = 3 and f_xtbm = ?"), {key.code.trimmed()});
    else
        m_conn.run(QStringLiteral("delete from tbkjkmdz where f_lb = ? and f_bmbm = ? and f_xtbm = ?"),
                   {kind, key.dept.trimmed(), key.code.trimmed()});
}

} // namespace links
