/*
 * Turns the receipts, requisitions and payments of a date range into vouchers in the accounting
 * product's database. Run checks the request, connects, loads the subject map and then lets each
 * chosen conversion read grouped rows from the main database. Each row finds its subjects by
 * longest-prefix lookup and is summed into a draft, and each draft with a leading line becomes one
 * numbered voucher. The request, dates, map, next number and result pointer are members set by
 * Run, so the conversions work only from within it. Vouchers are all written in one unit of work,
 * and a failure in any conversion undoes them all.
 */
#include "fun_VoucherRun.h"

#include "RowFlag.h"
#include "fun_UnitOfWork.h"

#include "fun_PublicUnit.h"

#include <QMap>
#include <stdexcept>

namespace links {

namespace {

// Voucher amounts are in cents, rounded as every other figure of the program.
double cents(double v)
{
    return RoundToPlaces(v, 2);
}

QString key(std::initializer_list<QString> parts)
{
    // The separator keeps neighbouring parts from running together, and parts sort in the order
    // given, which sets the order of the lines in a voucher.
    return QStringList(parts).join(QChar(0x1f));
}

} // namespace

// Sums of one voucher side, ordered by their grouping key.
struct VoucherRun::Side {
    // Amounts are added unrounded and rounded only when the lines are written. Entries come out in
    // key order, so the same data gives the same line order in every run.
    struct Sum {
        QString subject;
        QString word;
        double amount = 0;
    };
    QMap<QString, Sum> sums;
    void add(const QString &k, const QString &word, const QString &subject, double amount)
    {
        // A new key starts from zero. Word and subject are overwritten on each call, so the calls
        // for one key are expected to bring the same ones.
        Sum &s = sums[k];
        s.word = word;
        s.subject = subject;
        s.amount += amount;
    }
};

// One voucher under construction: the leading side first.
struct VoucherRun::Draft {
    // For receipts lead is the payable, second the material and third the tax. For requisitions
    // lead is the production cost and second the material, with third left empty. For payments
    // lead is the payable, second the bank and third the cash.
    Side lead, second, third;
};

QString VoucherRangeTag(const QString &b, const QString &e)
{
    // Expects dates of eight digits: 20240105 and 20240131 give {2024.01.05-2024.01.31}.
    return QStringLiteral("{") + b.left(4) + QLatin1Char('.') + b.mid(4, 2) + QLatin1Char('.') + b.mid(6, 2) + QLatin1Char('-') + e.left(4)
           + QLatin1Char('.') + e.mid(4, 2) + QLatin1Char('.') + e.mid(6, 2) + QLatin1Char('}');
}

QString VoucherAmountText(double value)
{
    return FormatWithDecimals(value, 2);
}

VoucherRun::VoucherRun(mv::Connection &main, mv::Connection &account) : m_main(main), m_acc(account) {}

QString VoucherRun::Check(const VoucherRequest &r)
{
    const QString b = StripDateSeparators(r.beginText, QStringLiteral("."));
    const QString e = StripDateSeparators(r.endText, QStringLiteral("."));
    if (b.isEmpty())
        return QStringLiteral("开始日期错误");
    if (e.isEmpty())
        return QStringLiteral("结束日期错误");
    // Text comparison orders the dates correctly because year, month and day stand in that order
    // with a fixed width.
    if (b > e)
        return QStringLiteral("开始日期不能大于结束日期");
    if (!r.inStore && !r.requisition && !r.payment)
        return QStringLiteral("请选择一个要转入会计系统的项目");
    if (r.preparer.trimmed().isEmpty())
        return QStringLiteral("请填写制证人姓名");
    if (r.mode != 0 && r.mode != 1)
        return QStringLiteral("请选择结转方式");
    return {};
}

namespace {

QString mapKey(int kind, const QString &dept, const QString &code)
{
    // Department and code are lowered here for both the index and the lookups, so matching ignores
    // case while the map rows keep their stored spelling.
    return QString::number(kind) + QChar(0x1f) + dept.toLower() + QChar(0x1f) + code.toLower();
}

} // namespace

// Indexes the map by kind, department and code, so that the longest prefixes of a line's
// codes are found by lookups rather than by scanning every map row.
void VoucherRun::IndexMap()
{
    // Both indexes hold positions in m_map, so they must be rebuilt whenever it changes. Where
    // several rows share a key the first one stays, and Run's sorted query makes that the row with
    // the lowest subject.
    m_index.clear();
    m_depts.clear();
    for (int i = 0; i < m_map.size(); ++i) {
        const MapRow &m = m_map[i];
        if (!m_index.contains(mapKey(m.kind, m.dept, m.code)))
            m_index.insert(mapKey(m.kind, m.dept, m.code), i);
        if (!m_depts.contains(mapKey(m.kind, m.dept, QString())))
            m_depts.insert(mapKey(m.kind, m.dept, QString()), i);
    }
}

// The map row of the kind whose department is the longest prefix of the line's department
// and, among those, whose code is the longest prefix of the line's code.
const VoucherRun::MapRow *VoucherRun::Best(int kind, const QString &dept, const QString &code) const
{
    // The department outranks the code. For department 1001 and code 0203, a row (1001, 03) does
    // not fit, so the search shortens the department and finds (10, 02). A row (1001, empty code)
    // would win over (10, 0203), because the empty prefix is tried last but still under the longer
    // department.
    for (qsizetype dl = dept.size(); dl >= 0; --dl) {
        const QString d = dept.left(dl);
        if (!m_depts.contains(mapKey(kind, d, QString())))
            continue;
        for (qsizetype cl = code.size(); cl >= 0; --cl) {
            const auto it = m_index.constFind(mapKey(kind, d, code.left(cl)));
            if (it != m_index.constEnd())
                return &m_map[it.value()];
        }
    }
    return nullptr;
}

// The first map row of the kind whose department is the longest prefix of the line's.
const VoucherRun::MapRow *VoucherRun::BestDept(int kind, const QString &dept) const
{
    // Ends with the empty prefix, so a map row without a department serves every line that has no
    // closer match. The pointer returned refers into m_map and holds only while that list is
    // unchanged.
    for (qsizetype dl = dept.size(); dl >= 0; --dl) {
        const auto it = m_depts.constFind(mapKey(kind, dept.left(dl), QString()));
        if (it != m_depts.constEnd())
            return &m_map[it.value()];
    }
    return nullptr;
}

// One row of any of the kinds is enough. A false return has already added its message to the
// result, and the caller turns it into a failure of the whole run.
bool VoucherRun::HasKinds(std::initializer_list<int> kinds) const
{
    for (const MapRow &m : m_map)
        for (int k : kinds)
            if (m.kind == k)
                return true;
    m_result->messages.append(QStringLiteral("请先进行科目设定"));
    return false;
}

QString VoucherRun::FirstSubject(int kind) const
{
    // Takes the map's order, which Run sorts by department, code and subject, so the choice does
    // not depend on the line being converted.
    for (const MapRow &m : m_map)
        if (m.kind == kind)
            return m.subject;
    return {};
}

// Header and lines of one voucher, six lines a page; a voucher without a leading line is
// dropped whole, so no line ever stands without its header and no number is used twice.
void VoucherRun::WriteVoucher(Voucher &v)
{
    // The two database kinds mark debit and credit differently: 0 and 1 on the server, J and D
    // otherwise.
    const bool server = m_acc.kind() == mv::DbKind::Postgres;
    const QString lines = AccountTable(m_s.setId, QStringLiteral("_PZGL_D"));
    const QString head = AccountTable(m_s.setId, QStringLiteral("_PZGL_M"));
    v.number = m_next;
    int page = 1, line = 0;
    for (const VoucherLine &l : v.lines) {
        // Lines count from 0 to 5 on each page. A voucher of eight lines fills page 1 with 0 to 5
        // and page 2 with 0 and 1.
        if (line > 5) {
            line = 0;
            ++page;
        }
        const QString flag = server ? (l.debit ? QStringLiteral("0") : QStringLiteral("1"))
                                    : (l.debit ? QStringLiteral("J") : QStringLiteral("D"));
        m_acc.run(QStringLiteral("insert into ") + lines
                      + QStringLiteral(" (PZLX, PZH, KJN, KJY, ZY, KMDM, DFKM, PZFYH, PZFYXH, JDBZ, SL, DJ, JE, WBJE, HL, JSFS, JSH, YWBH)"
                                       " values ('', ?, ?, ?, ?, ?, '', ?, ?, ?, 0, 0, ?, 0, 0, '', '', '')"),
                  {v.number, m_year, m_month, l.summary, l.subject, page, line, flag, VoucherAmountText(l.amount)});
        ++line;
    }
    // The voucher is dated the first day of the accounting period, not a day of the converted
    // range: year 2024 and month 3 give 2024.03.01.
    const QString date = QString::number(m_year) + QLatin1Char('.') + PadWithZeros(2, QString::number(m_month)) + QStringLiteral(".01");
    m_acc.run(QStringLiteral("insert into ") + head
                  + QStringLiteral(" (PZLX,PZH,PZRQ,KJN,KJY,YSPZZS,PZZT,ZZR,SHR,ZGR,DZR,PZBZ)"
                                   " values ('', ?, ?, ?, ?, 1, '0', ?, '', '', '', 0)"),
              {v.number, date, m_year, m_month, m_r.preparer.trimmed()});
    // The number moves on only after lines and header are written, so vouchers of one run are
    // numbered without gaps.
    ++m_next;
    m_result->vouchers.append(v);
}

namespace {

// The written lines of a side: zero amounts left out.
void addSide(QList<VoucherLine> &out, const VoucherRun::Side &side, bool debit, const QString &tag, double &total)
{
    for (const VoucherRun::Side::Sum &s : side.sums) {
        // Zero is tested after rounding, so a sum of 0.004 leaves no line. Negative sums stay on
        // their side with their sign. The total adds up the rounded amounts, which makes it match
        // the lines actually written.
        const double a = cents(s.amount);
        if (a == 0)
            continue;
        out.append({s.word + tag, s.subject, debit, a});
        total += a;
    }
}

} // namespace

// Vouchers whose leading lines are debits and whose other sums are credits.
void VoucherRun::WriteDebitVouchers(QMap<QString, Draft> &drafts)
{
    for (Draft &d : drafts) {
        Voucher v;
        double debit = 0, credit = 0;
        addSide(v.lines, d.lead, true, m_tag, debit);
        // Tested while only the leading side has been added; once the other sides are in, an empty
        // list would no longer show that the lead is missing.
        if (v.lines.isEmpty())
            continue;
        addSide(v.lines, d.second, false, m_tag, credit);
        addSide(v.lines, d.third, false, m_tag, credit);
        WriteVoucher(v);
    }
}

// Mode 1 reads purchase invoices and mode 0 the receipts, each with its own date and tax columns.
// Rows for which no payable subject is found are left out, and the result is still true; false
// means only that none of the needed kinds is in the map.
bool VoucherRun::ConvertInStore()
{
    if (!HasKinds({1, 2, 3}))
        return false;
    const bool invoice = m_r.mode == 1;
    const QString table = mv::periodTable(m_r.period, invoice ? QStringLiteral("_jhfp") : QStringLiteral("_clrk"));
    const QString date = invoice ? QStringLiteral("f_djrq") : QStringLiteral("f_rkrq");
    const QString tax = invoice ? QStringLiteral("f_jxsj") : QStringLiteral("f_sj");
    // The grouping is on the raw columns, so null and empty codes arrive as separate rows; they
    // read alike after coalesce and are added together under one key in the sides.
    QSqlQuery q = m_main.query(
        QStringLiteral("select coalesce(f_bmbm,''), coalesce(f_gysbm,''), coalesce(f_clbm,''), coalesce(f_clsl,0), "
                       "sum(f_je), sum(coalesce(")
            + tax + QStringLiteral(",0)) from ") + table + QStringLiteral(" where ") + date + QStringLiteral(">=? and ") + date
            + QStringLiteral("<=? and f_scbz='" MV_ROW_LIVE "' and abs(f_je)>0 group by f_bmbm, f_gysbm, f_clbm, f_clsl"),
        {m_begin, m_end});
    QMap<QString, Draft> drafts;
    QMap<QString, QMap<QString, double>> rates; // the input-tax groups' rates
    while (q.next()) {
        const QString dept = q.value(0).toString().trimmed(), sup = q.value(1).toString().trimmed();
        const QString mat = q.value(2).toString().trimmed();
        const double rate = q.value(3).toDouble(), je = q.value(4).toDouble(), sj = q.value(5).toDouble();
        const MapRow *lead = Best(1, dept, sup);
        if (!lead)
            continue;
        // Drafts are keyed by the map row found, not by the supplier, so suppliers covered by the
        // same prefix row share one voucher.
        const QString entry = key({lead->dept, lead->code});
        Draft &d = drafts[entry];
        // The payable takes amount plus tax, while the material and tax sides take one each, so
        // the unrounded sides balance.
        d.lead.add(key({dept, sup, lead->subject}), QStringLiteral("应付帐款"), lead->subject, je + sj);
        const MapRow *m = Best(2, dept, mat);
        // Without a map row the material line is still added, with an empty subject, so its amount
        // stays in the voucher.
        d.second.add(key({dept, sup, m ? m->code : QString(), m ? m->subject : QString()}), QStringLiteral("原材料"),
                     m ? m->subject : QString(), je);
        const MapRow *t = Best(3, dept, mat);
        const QString rateText = QString::number(rate, 'g', QLocale::FloatingPointShortest);
        const QString tk = key({dept, sup, t ? t->code : QString(), rateText, t ? t->subject : QString()});
        d.third.add(tk, QStringLiteral("进项税") + rateText, FirstSubject(3), sj);
    }
    for (Draft &d : drafts) {
        Voucher v;
        double pay = 0, mat = 0, taxTotal = 0;
        addSide(v.lines, d.lead, false, m_tag, pay);
        if (v.lines.isEmpty())
            continue;
        addSide(v.lines, d.second, true, m_tag, mat);
        // The last input-tax line takes the balance, so debit equals credit to the cent.
        const int n = int(d.third.sums.size());
        int i = 0;
        for (const Side::Sum &s : d.third.sums) {
            ++i;
            // Two materials of 10.004 each with 1.004 tax give a payable of 21.012, written as
            // 21.01. The materials are written as 10.00 twice, so a single tax line becomes 21.01
            // - 20.00 = 1.01 instead of its own 1.00.
            const double a = i < n ? cents(s.amount) : cents(pay - mat - taxTotal);
            if (a == 0)
                continue;
            v.lines.append({s.word + m_tag, s.subject, true, a});
            taxTotal += a;
        }
        WriteVoucher(v);
    }
    return true;
}

// Each row puts the same cost on both sides: debit production cost, credit material. Rows whose
// department matches no map row of kind 4 are skipped.
bool VoucherRun::ConvertRequisition()
{
    if (!HasKinds({2, 4}))
        return false;
    QSqlQuery q = m_main.query(
        QStringLiteral("select coalesce(f_bmbm,''), coalesce(f_clbm,''), sum(f_cb) from ")
            + mv::periodTable(m_r.period, QStringLiteral("_clck"))
            + QStringLiteral(" where f_ckrq>=? and f_ckrq<=? and f_scbz='" MV_ROW_LIVE "' and abs(f_cb)>0 group by f_bmbm, f_clbm"),
        {m_begin, m_end});
    QMap<QString, Draft> drafts;
    while (q.next()) {
        const QString dept = q.value(0).toString().trimmed(), mat = q.value(1).toString().trimmed();
        const double cb = q.value(2).toDouble();
        // The voucher is the department's: the longest production-cost department prefix.
        const MapRow *lead = BestDept(4, dept);
        if (!lead)
            continue;
        // Departments that meet in one map department share a voucher: with only 10 in the map,
        // 1001 and 1002 go together.
        Draft &d = drafts[lead->dept];
        // Looked up with the material as well, so the cost subject may come from a different map
        // row than the one that chose the voucher, or be empty when no code prefix fits.
        const MapRow *c = Best(4, dept, mat);
        const MapRow *m = Best(2, dept, mat);
        d.lead.add(key({dept, mat, c ? c->subject : QString()}), QStringLiteral("生产成本"), c ? c->subject : QString(), cb);
        d.second.add(key({dept, mat, m ? m->subject : QString()}), QStringLiteral("原材料"), m ? m->subject : QString(), cb);
    }
    WriteDebitVouchers(drafts);
    return true;
}

bool VoucherRun::ConvertPayment()
{
    if (!HasKinds({0, 1, 6}))
        return false;
    const QString cash = FirstSubject(6);
    // Way of payment 0 is cash and anything else, null included, counts as bank. Grouping by the
    // same case expression merges the different bank ways into one row.
    QSqlQuery q = m_main.query(QStringLiteral("select coalesce(f_fkbm,''), coalesce(f_gysbm,''), coalesce(f_skzh,''), "
                                              "case when f_fkfs=0 then 0 else 1 end, sum(f_fkje) from ")
                                   + mv::periodTable(m_r.period, QStringLiteral("_fkmx"))
                                   + QStringLiteral(" where f_djrq>=? and f_djrq<=? and f_scbz='" MV_ROW_LIVE "' and abs(f_fkje)>0 "
                                                    "group by f_fkbm, f_gysbm, f_skzh, case when f_fkfs=0 then 0 else 1 end"),
                               {m_begin, m_end});
    QMap<QString, Draft> drafts;
    while (q.next()) {
        const QString dept = q.value(0).toString().trimmed(), sup = q.value(1).toString().trimmed();
        const QString account = q.value(2).toString().trimmed();
        const bool bank = q.value(3).toInt() != 0;
        const double je = q.value(4).toDouble();
        const MapRow *lead = Best(1, dept, sup);
        if (!lead)
            continue;
        Draft &d = drafts[key({lead->dept, lead->code})];
        d.lead.add(key({dept, sup, lead->subject}), QStringLiteral("应付帐款"), lead->subject, je);
        if (bank) {
            const MapRow *b = Best(0, dept, account);
            // The account is part of the key, so payments through two accounts stay separate lines
            // even when both lead to the same subject.
            d.second.add(key({dept, sup, account, b ? b->subject : QString()}), QStringLiteral("银行"), b ? b->subject : QString(), je);
        } else {
            d.third.add(key({dept, sup}), QStringLiteral("现金"), cash, je);
        }
    }
    // Bank and cash both pay the entry's payables: both are credited.
    WriteDebitVouchers(drafts);
    return true;
}

VoucherResult VoucherRun::Run(const VoucherRequest &r)
{
    VoucherResult result;
    // Points at a local variable, so the helpers that add messages or vouchers may be called only
    // while Run is on the stack. It is set before the first check that can end the run.
    m_result = &result;
    m_r = r;
    const QString stop = Check(r);
    if (!stop.isEmpty()) {
        result.messages.append(stop);
        return result;
    }
    m_begin = StripDateSeparators(r.beginText, QStringLiteral("."));
    m_end = StripDateSeparators(r.endText, QStringLiteral("."));
    m_tag = VoucherRangeTag(m_begin, m_end);
    // Settings, connection and period are taken afresh for every run.
    if (!ReadAccountSettings(m_s)) {
        result.messages.append(QStringLiteral("请先进行财务系统路径设置"));
        return result;
    }
    const QString noConnection = QStringLiteral("连接不上会计软件数据库,请检查设置是否正确!");
    // The set id becomes part of table names in the statements, where it cannot be bound as a
    // value, so it is checked before any use.
    if (!IsValidSetId(m_s.setId) || !ConnectAccountSystem(m_acc, m_s)) {
        m_acc.close();
        result.messages.append(noConnection);
        return result;
    }
    m_year = m_month = 0;
    bool period = false;
    try {
        // A thrown database error and a plain false are treated alike: without year and month no
        // voucher could be numbered or dated.
        period = ReadAccountPeriod(m_acc, m_s, m_year, m_month);
    } catch (const mv::DbError &) {
        period = false;
    }
    if (!period) {
        m_acc.close();
        result.messages.append(QStringLiteral("无法读取会计软件的当前会计年度和月份,请检查财务系统路径设置"));
        return result;
    }
    if (!ConnectAccountSet(m_acc, m_s)) {
        result.messages.append(noConnection);
        return result;
    }
    const QString failed = QStringLiteral("自动生成会计凭证出错,请检查科目设置是否正确");
    try {
        // The map is read from the main database before the unit of work begins, so a failure here
        // ends the run with nothing written. The index has to be built after the last row is in.
        m_map.clear();
        QSqlQuery mq = m_main.query(
            QStringLiteral("select f_lb, f_bmbm, f_xtbm, f_kmdm from tbkjkmdz order by f_lb, f_bmbm, f_xtbm, f_kmdm"));
        while (mq.next())
            m_map.append({mq.value(0).toInt(), mq.value(1).toString().trimmed(), mq.value(2).toString().trimmed(),
                          mq.value(3).toString().trimmed()});
        IndexMap();
    } catch (const mv::DbError &e) {
        result.messages.append(DatabaseFailureMessage(e, failed));
        return result;
    }
    // The vouchers go to the accounting product's database in one unit of work there.
    const TServiceResult written = RunUnitOfWork(
        m_acc,
        [&](mv::Connection &) {
            result.vouchers.clear();
            const QVariant max = m_acc.scalar(QStringLiteral("select max(pzh) from ") + AccountTable(m_s.setId, QStringLiteral("_PZGL_M"))
                                                  + QStringLiteral(" where KJN=? and KJY=?"),
                                              {m_year, m_month});
            // Numbers run within one accounting year and month: a highest number of 17 continues
            // with 18, and a period without vouchers starts at 1. The lookup stands inside the
            // unit of work, ahead of the conversions that use the number.
            m_next = max.isNull() ? 1 : max.toInt() + 1;
            const auto step = [&](bool chosen, int kind, bool (VoucherRun::*fn)(), const char *what) {
                if (!chosen)
                    return;
                // Throwing is what makes the unit of work fail, so a conversion returning false
                // also takes back the vouchers of the steps before it. A failKind equal to the
                // step's number forces that outcome without converting.
                if (failKind == kind || !(this->*fn)())
                    throw std::runtime_error(what);
            };
            // The order decides the numbering: receipts come first, then requisitions, then
            // payments.
            step(r.inStore, 0, &VoucherRun::ConvertInStore, "转材料入库出错");
            step(r.requisition, 1, &VoucherRun::ConvertRequisition, "转部门领料出错");
            step(r.payment, 2, &VoucherRun::ConvertPayment, "转付款出错");
            return TServiceResult::done();
        },
        failed);
    if (!written.ok()) {
        // The vouchers collected so far were not kept in the database, so they must not be
        // reported. Messages added by the conversions stay and come before the general one.
        result.vouchers.clear();
        result.messages.append(written.message);
        return result;
    }
    result.done = true;
    result.messages.append(QStringLiteral("自动生成会计凭证成功！"));
    return result;
}

} // namespace links
