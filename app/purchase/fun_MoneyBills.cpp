/*
 * Turns what a payment or receipt window holds into a storable bill, hands it on for saving, and
 * reads bills, balances and bank accounts back from the period's tables. Typed input goes through
 * CheckMoneyBill first, whose finished bill SaveMoneyBillEntry then passes to SaveMoneyBill;
 * LoadMoneyBill returns a stored bill with the stamp that a later change or deletion must present.
 * The kind picks texts, columns, archive and balance table, so both kinds share one path. Balances
 * and department accounts are read from the period in g_sCurPeriod, while LoadMoneyBill takes its
 * period from the caller.
 */
#include "fun_MoneyBills.h"

#include "Database.h"
#include "fun_BillSave.h"
#include "fun_BillShare.h"
#include "fun_DecimalKind.h"
#include "fun_PublicUnit.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"

#include <QSqlQuery>

namespace {

// Every kind other than pkGathering counts as a payment here, so callers must pass one of the two
// money kinds. MoneyBillTexts is where another kind is turned away.
bool isReceipt(int kind)
{
    return kind == pkGathering;
}

// One flag sets both caption and icon, so the two can't disagree: true gives "警告" with the error
// icon, false gives "提示" without it.
TMoneyCheck refusal(const QString &message, bool warning, TMoneyField focus)
{
    TMoneyCheck c;
    c.ok = false;
    c.message = message;
    c.caption = warning ? QStringLiteral("警告") : QStringLiteral("提示");
    c.errorIcon = warning;
    c.focus = focus;
    return c;
}

} // namespace

// Both tables are built once, on first use, and live until the program ends, so callers may keep
// the reference. The values are matched to the fields of TMoneyBillTexts by position: a field
// added or moved there must be added or moved in both lists here.
const TMoneyBillTexts &MoneyBillTexts(int kind)
{
    static const TMoneyBillTexts payment{
        pkPayment,
        QStringLiteral("付款单录入"),
        QStringLiteral("付款单查询"),
        QStringLiteral("付款单"),
        QStringLiteral("付款单号："),
        QStringLiteral("付款部门"),
        QStringLiteral("供 应 商"),
        QStringLiteral("应付帐款余额"),
        QStringLiteral("付款方式"),
        QStringLiteral("付款金额"),
        QStringLiteral("付款种类"),
        QStringLiteral("供应商不能为空"),
        QStringLiteral("付款金额不能为空"),
        QStringLiteral("付款金额不是有效的数字，请重新录入"),
        QStringLiteral("供应商编码和供应商名称不一致，请重新录入"),
        QStringLiteral("当前期中没有该付款单！"),
        QStringLiteral("当前查询业务期内没有符合条件的记录！"),
        QStringLiteral("正在删除的付款单不在当前期内，不能对其进行删除操作！"),
        true,
        QStringLiteral("当前查询期内已经没有记录！"),
    };
    static const TMoneyBillTexts receipt{
        pkGathering,
        QStringLiteral("收款单录入"),
        QStringLiteral("收款单查询"),
        QStringLiteral("收款单"),
        QStringLiteral("收款单号："),
        QStringLiteral("收款部门"),
        QStringLiteral("客    户"),
        QStringLiteral("应收帐款余额"),
        QStringLiteral("收款方式"),
        QStringLiteral("收款金额"),
        QStringLiteral("收款种类"),
        QStringLiteral("客户不能为空"),
        QStringLiteral("收款金额不能为空"),
        QStringLiteral("收款金额不是有效的数字，请重新录入"),
        QStringLiteral("客户编码和客户名称不一致，请重新录入"),
        QStringLiteral("当前期中没有该收款单！"),
        QStringLiteral("当前查询的业务期中没有符合条件的记录！"),
        QStringLiteral("正在删除的收款单不在当前期内，不能对其进行删除操作！"),
        false,
        QStringLiteral("当前查询业务期内没有符合条件的记录！"),
    };
    // Tested before the choice below, because isReceipt would quietly give the payment texts for
    // an unknown kind.
    if (kind != pkPayment && kind != pkGathering)
        throw mv::DbError(QStringLiteral("没有这种单据：%1").arg(kind));
    return isReceipt(kind) ? receipt : payment;
}

const QStringList &MoneyMethodTexts()
{
    // Bills store the position, not the text: 1 is "支票". Reordering or inserting in the middle
    // would relabel bills already stored, so a new entry belongs at the end. The same holds for
    // MoneyKindTexts.
    static const QStringList texts{QStringLiteral("现金"), QStringLiteral("支票"), QStringLiteral("汇票"), QStringLiteral("其他")};
    return texts;
}

const QStringList &MoneyKindTexts()
{
    static const QStringList texts{QStringLiteral("货款"), QStringLiteral("欠款"), QStringLiteral("预收款")};
    return texts;
}

QString MoneyListText(const QStringList &list, int index)
{
    return index >= 0 && index < list.size() ? list[index] : QString();
}

// The test is whether a figure was read, not what it is, so a figure of 0 still returns true.
// *amount is left untouched on false.
bool ReadMoneyAmount(const QString &text, double *amount)
{
    const std::optional<double> v = ReadTypedFigure(text);
    if (!v)
        return false;
    *amount = *v;
    return true;
}

// Stops at the first failure, leaving *bill untouched. The tests that need no database come first,
// so an incomplete form is refused before any code is looked up.
TMoneyCheck CheckMoneyBill(mv::Connection &conn, int kind, const TMoneyBillInput &in, TMoneyBill *bill)
{
    const TMoneyBillTexts &t = MoneyBillTexts(kind);
    // Trimming here serves the test alone: a field of blanks counts as empty, while the names go
    // to the code checks below exactly as typed.
    if (in.date.trimmed().isEmpty())
        return refusal(QStringLiteral("单据日期不能为空"), true, mfNone);
    if (in.number.trimmed().isEmpty())
        return refusal(QStringLiteral("单据号不能为空"), true, mfNumber);
    if (in.departmentName.trimmed().isEmpty())
        return refusal(QStringLiteral("部门不能为空"), true, mfDepartment);
    if (in.clerkName.trimmed().isEmpty())
        return refusal(QStringLiteral("业务员不能为空"), true, mfClerk);
    if (in.partnerName.trimmed().isEmpty())
        return refusal(t.partnerEmpty, true, mfPartner);
    // Tested apart from the number check that follows, so a blank amount gets its own message and
    // not the one for an unreadable figure.
    if (in.amountText.trimmed().isEmpty())
        return refusal(t.amountEmpty, true, mfAmount);
    double amount = 0;
    if (!ReadMoneyAmount(in.amountText, &amount))
        return refusal(t.amountNotNumber, true, mfAmount);
    // From here on the refusals are "提示" rather than "警告": the fields are filled, but code and
    // name don't belong together.
    if (!CheckDepartmentCodeName(conn, in.departmentCode, in.departmentName))
        return refusal(QStringLiteral("部门编码和部门名称不一致，请重新录入"), false, mfDepartment);
    if (!CheckMaterialManCodeName(conn, in.clerkCode, in.clerkName))
        return refusal(QStringLiteral("业务员编码和业务员名称不一致，请重新录入"), false, mfClerk);
    // The partner code means a client on a receipt and a supplier on a payment, so the kind
    // decides which archive it is checked against.
    const bool partnerOk = isReceipt(kind) ? CheckClientCodeName(conn, in.partnerCode, in.partnerName)
                                           : CheckSupplierCodeName(conn, in.partnerCode, in.partnerName);
    if (!partnerOk)
        return refusal(t.partnerMismatch, false, mfPartner);

    TMoneyBill b;
    b.f_djh = in.number.trimmed();
    b.f_djrq = in.date;
    // "2024.03.05" becomes "20240305". LoadMoneyBill compares dates as text, which needs the
    // stored form to be free of dots.
    b.f_djrq.remove(QLatin1Char('.'));
    b.department = in.departmentCode;
    b.clerk = in.clerkCode;
    b.ownBank = in.ownBank;
    b.ownAccount = in.ownAccount;
    b.partner = in.partnerCode;
    b.partnerBank = in.partnerBank;
    b.partnerAccount = in.partnerAccount;
    b.maker = in.maker;
    b.method = in.method;
    // Stored as the amount column shows it: a half cent typed beyond it rounds away from zero.
    b.amount = RoundTo(amount, DecimalKind::Amount);
    b.kind = in.kind;
    b.remark = CleanRemark(in.remark, TRemarkQuote::Typographic);
    *bill = b;
    // A default TMoneyCheck has ok set to true and no message, which is the success result.
    return {};
}

// SaveMoneyBill has finished its own transaction when it returns. Trouble with the counter
// afterwards therefore doesn't undo the bill; it is reported through notKept beside a result that
// is still ok.
TServiceResult SaveMoneyBillEntry(mv::Connection &conn, int kind, const TMoneyBill &bill, const TPurchaseEditState &edit)
{
    TServiceResult r = SaveMoneyBill(conn, kind, bill, edit);
    // The station's counter moves on only after the commit, and only for a new bill.
    if (r.ok() && !edit.editing)
        r.nextNumber = AdvancePurchaseBillNumber(kind, bill.f_djh, false, r.notKept);
    return r;
}

// Writes *bill only when a row was found, so a false return leaves the caller's bill as it was.
bool LoadMoneyBill(mv::Connection &conn, int kind, const QString &period, const QString &number, const QString &dateFrom,
                   const QString &dateTo, const QString &filter, TMoneyBillShown *bill)
{
    const bool receipt = isReceipt(kind);
    const TPurchaseKindInfo &k = PurchaseKindInfo(kind);
    // Archive codes compare as every code does: without regard to case or trailing blanks.
    const auto join = [&period](const char *suffix, const char *alias, const QString &archiveCode, const QString &billCode) {
        // A left join, so the bill still loads when a code has no archive row; the missing name
        // comes back null and reads as empty text.
        return QStringLiteral(" left join ") + mv::periodTable(period, QString::fromLatin1(suffix)) + QLatin1Char(' ')
               + QString::fromLatin1(alias) + QStringLiteral(" on ") + mv::textKey(archiveCode) + QLatin1Char('=') + mv::textKey(billCode);
    };
    // Both lists must keep the same order, since the values are read by position below. Positions
    // 4 and 5 are our own bank and account, 7 and 8 the partner's: f_skyh and f_skzh are thus ours
    // on a receipt but the partner's on a payment, and f_fkyh and f_fkzh the other way round.
    const QString columns = receipt
                                ? QStringLiteral("b.f_djh,b.f_djrq,b.f_skbm,b.f_skjbr,b.f_skyh,b.f_skzh,b.f_khbm,b.f_fkyh,b.f_fkzh,"
                                                 "b.f_zdr,b.f_skfs,b.f_skje,b.f_skzl,b.f_bz,d.f_bmmc,c.f_clymc,c.f_clybm,p.f_mc,o.f_czymc")
                                : QStringLiteral(
                                    "b.f_djh,b.f_djrq,b.f_fkbm,b.f_fkjbr,b.f_fkyh,b.f_fkzh,b.f_gysbm,b.f_skyh,b.f_skzh,"
                                    "b.f_zdr,b.f_fkfs,b.f_fkje,b.f_fkzl,b.f_bz,d.f_bmmc,c.f_clymc,c.f_clybm,p.f_gysmc,o.f_czymc");
    QString sql = QStringLiteral("select ") + columns + QStringLiteral(" from ") + mv::periodTable(period, k.suffix) + QStringLiteral(" b")
                  + join("_bmda", "d", QStringLiteral("d.f_bmbm"), QStringLiteral("b.") + k.filterColumn)
                  + join("_clyda", "c", QStringLiteral("c.f_clybm"), receipt ? QStringLiteral("b.f_skjbr") : QStringLiteral("b.f_fkjbr"))
                  + (receipt ? join("_khda", "p", QStringLiteral("p.f_bm"), QStringLiteral("b.f_khbm"))
                             : join("_gysda", "p", QStringLiteral("p.f_gysbm"), QStringLiteral("b.f_gysbm")))
                  + join("_czyda", "o", QStringLiteral("o.f_czybm"), QStringLiteral("b.f_zdr")) + QStringLiteral(" where ")
                  + mv::liveBillRows(QStringLiteral("b")) + QStringLiteral(" and ") + mv::textLike(QStringLiteral("b.") + k.filterColumn);
    // Values are bound in the order of the placeholders: number for liveBillRows, pattern for
    // textLike, then the dates as they are appended. With only dateTo given, the list is number,
    // pattern, dateTo.
    QVariantList values{number, mv::likePattern(filter, mv::LikeMode::Prefix)};
    // Dates are compared as text, which gives calendar order for the YYYYMMDD form: "20240131"
    // sorts before "20240201". Both limits are inclusive.
    const QString date = mv::textOrder(QStringLiteral("b.f_djrq"), conn.kind());
    if (!dateFrom.isEmpty()) {
        sql += QStringLiteral(" and ") + date + QStringLiteral(">=?");
        values << dateFrom;
    }
    if (!dateTo.isEmpty()) {
        sql += QStringLiteral(" and ") + date + QStringLiteral("<=?");
        values << dateTo;
    }
    // The stamp first: a change in between refuses the window's save rather than letting it
    // overwrite what it never showed.
    const QByteArray stamp = PurchaseBillStamp(conn, kind, period, number);
    QSqlQuery q = conn.query(sql, values);
    if (!q.next())
        return false;
    TMoneyBillShown s;
    s.stamp = stamp;
    s.f_djh = q.value(0).toString();
    s.f_djrq = q.value(1).toString();
    s.department = q.value(2).toString();
    s.ownBank = q.value(4).toString();
    s.ownAccount = q.value(5).toString();
    s.partner = q.value(6).toString();
    s.partnerBank = q.value(7).toString();
    s.partnerAccount = q.value(8).toString();
    s.maker = q.value(9).toString();
    s.method = q.value(10).toInt();
    s.amount = q.value(11).toDouble();
    s.kind = q.value(12).toInt();
    s.remark = q.value(13).toString();
    s.departmentName = q.value(14).toString();
    s.clerkName = q.value(15).toString();
    // Position 16 is the code from the clerk archive, not the bill's own at position 3, so it is
    // empty when no archive row matches.
    s.clerk = q.value(16).toString();
    s.partnerName = q.value(17).toString();
    s.makerName = q.value(18).toString();
    *bill = s;
    return true;
}

// Department is bound first and partner second, and both statements keep their conditions in that
// order. The sum is worked out by the database: 1000 + 500 - 300 gives 1200.
double GetCurrentMoneyBalance(mv::Connection &conn, int kind, const QString &department, const QString &partner)
{
    const bool receipt = isReceipt(kind);
    const QString sql = receipt ? QStringLiteral("select f_qcjsje + f_bqkpje - f_skje from ")
                                      + mv::periodTable(g_sCurPeriod, QStringLiteral("_ysyhj")) + QStringLiteral(" where ")
                                      + mv::textEquals(QStringLiteral("f_bmbm")) + QStringLiteral(" and ")
                                      + mv::textEquals(QStringLiteral("f_khbm"))
                                : QStringLiteral("select f_qcjsje + f_jhfpje - f_fkje from ")
                                      + mv::periodTable(g_sCurPeriod, QStringLiteral("_yfyhj")) + QStringLiteral(" where ")
                                      + mv::textEquals(QStringLiteral("f_bmbm")) + QStringLiteral(" and ")
                                      + mv::textEquals(QStringLiteral("f_gysbm"));
    QSqlQuery q = conn.query(sql, {department, partner});
    // A null in one of the three columns makes the whole sum null, which also reads as 0.
    return q.next() ? q.value(0).toDouble() : 0.0;
}

double GetCurrentPayable(mv::Connection &conn, const QString &department, const QString &supplier)
{
    return GetCurrentMoneyBalance(conn, pkPayment, department, supplier);
}

double GetCurrentReceivable(mv::Connection &conn, const QString &department, const QString &client)
{
    return GetCurrentMoneyBalance(conn, pkGathering, department, client);
}

void ReadCompanyBankAccount(mv::Connection &conn, QString *bank, QString *account)
{
    *bank = GetSysParam(QStringLiteral("KHH"), conn);
    *account = GetSysParam(QStringLiteral("ZH"), conn);
}

// Sorting by bank and then account makes "first" the same row on each call, whatever order the
// database would return. On false, neither output is touched.
bool ReadDepartmentBankAccount(mv::Connection &conn, const QString &department, QString *bank, QString *account)
{
    QSqlQuery q = conn.query(QStringLiteral("select f_khh,f_zh from ") + mv::periodTable(g_sCurPeriod, QStringLiteral("_Bmyhda"))
                                 + QStringLiteral(" where ") + mv::textEquals(QStringLiteral("f_bmbm"))
                                 + QStringLiteral(" order by f_khh,f_zh"),
                             {department});
    if (!q.next())
        return false;
    *bank = q.value(0).toString();
    *account = q.value(1).toString();
    return true;
}

// Position is the only link between a value and its print item, so the empty strings at rows 10,
// 15, 23 and 24 must stay to hold their places. Our own account comes before the bank, but the
// partner's bank before the account.
QStringList MoneyPrintHeadRows(const TMoneyPrintItems &i)
{
    return {i.number,
            i.year,
            i.month,
            i.day,
            i.departmentCode,
            i.departmentName,
            i.clerkName,
            i.ownAccount,
            i.ownBank,
            QString(),
            i.partnerCode,
            i.partnerName,
            i.partnerBank,
            i.partnerAccount,
            QString(),
            i.amount,
            MoneyListText(MoneyMethodTexts(), i.method),
            MoneyListText(MoneyKindTexts(), i.kind),
            i.makerCode,
            i.makerName,
            i.remark,
            i.balance,
            QString(),
            QString()};
}
