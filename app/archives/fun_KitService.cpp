/*
 * Keeps kits in two period tables, one with a code and name per kit, the other with a kit code,
 * material code and quantity per line. Checks on the typed input come before a unit of work
 * starts, while the check for a taken code runs inside it, next to the insert. SaveContent
 * replaces a kit's lines as a whole, after DuplicateCode and ParseQuantity have passed the input.
 * The reads go straight to the connection.
 */
#include "fun_KitService.h"

#include "Database.h"
#include "fun_UnitOfWork.h"
#include "cls_DataSet.h"
#include "fun_DecimalKind.h"
#include "fun_PublicUnit.h"
#include "fun_TextLimit.h"

#include <QRegularExpression>
#include <QSet>
#include <functional>
#include <cmath>

namespace KitService {

namespace {

QString heads(const QString &period)
{
    return mv::periodTable(period, QStringLiteral("_TCda"));
}

QString lines(const QString &period)
{
    return mv::periodTable(period, QStringLiteral("_TCnr"));
}

// Looks only at whether the query gave a valid value; the stored spelling of the code is not used.
bool codeExists(mv::Connection &conn, const QString &period, const QString &code)
{
    return conn
        .scalar(QStringLiteral("select f_tcbm from ") + heads(period) + QStringLiteral(" where ")
                    + mv::textEquals(QStringLiteral("f_tcbm")),
                {code})
        .isValid();
}

} // namespace

QList<TKitHead> Kits(mv::Connection &conn, const QString &period)
{
    QList<TKitHead> kits;
    QSqlQuery q = conn.query(QStringLiteral("select f_tcbm,f_tcmc from ") + heads(period) + QStringLiteral(" order by f_tcbm"));
    while (q.next())
        kits.append({q.value(0).toString().trimmed(), q.value(1).toString()});
    return kits;
}

QList<TKitLine> Content(mv::Connection &conn, const QString &period, const QString &kitCode)
{
    QList<TKitLine> result;
    // The name comes from the material archive and the quantity from the kit line. Both material
    // codes go through textKey, so they are matched by the same comparison key and not by their
    // raw text.
    QSqlQuery q = conn.query(QStringLiteral("select a.f_clbm,a.f_clmc,b.f_bzsl from ") + mv::periodTable(period, QStringLiteral("_clda"))
                                 + QStringLiteral(" a,") + lines(period) + QStringLiteral(" b where ")
                                 + mv::textKey(QStringLiteral("a.f_clbm")) + QStringLiteral("=") + mv::textKey(QStringLiteral("b.f_spbm"))
                                 + QStringLiteral(" and ") + mv::textEquals(QStringLiteral("b.f_tcbm"))
                                 + QStringLiteral(" order by a.f_clbm"),
                             {kitCode});
    while (q.next())
        result.append({q.value(0).toString(), q.value(1).toString(), FormatDecimal(DecimalKind::Quantity, q.value(2).toDouble())});
    return result;
}

bool KitCodeExists(mv::Connection &conn, const QString &period, const QString &code)
{
    return codeExists(conn, period, code);
}

TServiceResult Create(mv::Connection &conn, const QString &period, const QString &code, const QString &name)
{
    // The whole text must be digits, and leading zeros count: "0012" passes with four, while an
    // empty text, "12a" and the nine digits "123456789" are refused.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,8}$"));
    if (!digits.match(code).hasMatch())
        return TServiceResult::refused(QStringLiteral("套件编码只能是1到8位数字！"));
    if (TextTooLong(name, 40))
        return TServiceResult::refused(QStringLiteral("套件名称不能超过40个字！"));
    return RunUnitOfWork(
        conn,
        [&](mv::Connection &conn) {
            // Under the insert's transaction, so a code another desktop just took is told as taken.
            if (codeExists(conn, period, code))
                return TServiceResult::refused(QStringLiteral("套件编码%1已存在，请检查！").arg(code));
            conn.run(QStringLiteral("insert into ") + heads(period) + QStringLiteral("(f_tcbm,f_tcmc) values(?,?)"), {code, name});
            return TServiceResult::done();
        },
        PrefixedFailure(QStringLiteral("保存套件时出错，套件没有保存：")));
}

TServiceResult Rename(mv::Connection &conn, const QString &period, const QString &code, const QString &name)
{
    // Only the length is checked. A code that is not stored gets no refusal: the update then
    // matches no row and the result is still done.
    if (TextTooLong(name, 40))
        return TServiceResult::refused(QStringLiteral("套件名称不能超过40个字！"));
    return RunUnitOfWork(
        conn,
        [&](mv::Connection &conn) {
            conn.run(QStringLiteral("update ") + heads(period) + QStringLiteral(" set f_tcmc=? where ")
                         + mv::textEquals(QStringLiteral("f_tcbm")),
                     {name, code});
            return TServiceResult::done();
        },
        PrefixedFailure(QStringLiteral("修改套件名称时出错，名称没有改变：")));
}

TServiceResult Delete(mv::Connection &conn, const QString &period, const QString &code)
{
    return RunUnitOfWork(
        conn,
        [&](mv::Connection &conn) {
            // Head and lines go in one unit of work. If only the head went, the lines would stay
            // under a code that Create then takes as free, and a new kit with that code would show
            // the old contents.
            conn.run(QStringLiteral("Delete from ") + heads(period) + QStringLiteral(" where ") + mv::textEquals(QStringLiteral("f_tcbm")),
                     {code});
            conn.run(QStringLiteral("Delete from ") + lines(period) + QStringLiteral(" where ") + mv::textEquals(QStringLiteral("f_tcbm")),
                     {code});
            return TServiceResult::done();
        },
        PrefixedFailure(QStringLiteral("删除套件时出错，套件没有删除：")));
}

QString DuplicateCode(mv::Connection &conn, const QList<TKitLine> &kitLines)
{
    QSet<QString> seen;
    for (const TKitLine &line : kitLines) {
        const QString code = line.code.trimmed();
        if (code.isEmpty())
            continue;
        // The key follows the connection's text case, so two spellings the database treats as one
        // code should meet here. With the lines "A1", "" and " A1 ", the blank one is skipped and
        // the third, trimmed, finds the key of the first; "A1" is returned as it stands in the
        // later line.
        const QString key = mv::compareKey(code, conn.textCase());
        if (seen.contains(key))
            return code;
        seen.insert(key);
    }
    return QString();
}

bool ParseQuantity(const QString &text, double *value)
{
    // The one reading of a typed figure: "1.2.3" or "1e3" is no quantity.
    const std::optional<double> v = ReadTypedFigure(text);
    // On a false return value is left untouched. A caller that only wants the yes or no may pass
    // null for it.
    if (!v || !std::isfinite(*v))
        return false;
    if (value)
        *value = *v;
    return true;
}

TServiceResult SaveContent(mv::Connection &conn, const QString &period, const QString &kitCode, const QList<TKitLine> &kitLines)
{
    // Duplicates are looked for before lines without a quantity are dropped, so a material in two
    // lines is refused even when one of them has no quantity.
    const QString duplicate = DuplicateCode(conn, kitLines);
    if (!duplicate.isEmpty())
        return TServiceResult::refused(QStringLiteral("存在重复的商品编码%1，请检查！").arg(duplicate));
    QList<QPair<QString, double>> rows;
    for (int i = 0; i < kitLines.size(); ++i) {
        const QString code = kitLines[i].code.trimmed();
        const QString quantity = kitLines[i].quantity.trimmed();
        // A line lacking either part is left out before its quantity is read, so odd text beside
        // an empty code raises no refusal.
        if (code.isEmpty() || quantity.isEmpty())
            continue;
        double value = 0;
        if (!ParseQuantity(quantity, &value))
            return TServiceResult::refused(QStringLiteral("第%1行的数量“%2”不是数字，请检查！").arg(i + 1).arg(quantity));
        rows.append({code, value});
    }
    return RunUnitOfWork(
        conn,
        [&](mv::Connection &conn) {
            // The old lines go first and the new ones follow in the same unit of work, so a failed
            // insert brings the old contents back. When rows is empty, the kit loses its contents
            // but keeps its head.
            conn.run(QStringLiteral("delete from ") + lines(period) + QStringLiteral(" where ") + mv::textEquals(QStringLiteral("f_tcbm")),
                     {kitCode});
            for (const auto &[code, quantity] : rows)
                conn.run(QStringLiteral("insert into ") + lines(period) + QStringLiteral("(f_tcbm,f_spbm,f_bzsl) values(?,?,?)"),
                         {kitCode, code, quantity});
            return TServiceResult::done();
        },
        PrefixedFailure(QStringLiteral("保存套件内容时出错，套件内容没有改变：")));
}

} // namespace KitService
