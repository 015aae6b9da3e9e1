/*
 * Checks and writes single materials of a period, whose codes form a tree. Save works out level
 * and parent from the code and hands the filled record, the parent and a refusal check to
 * SaveTreeRecord; Delete does the like with DeleteTreeRecord. Both read the level scheme anew on
 * each call and ask HasNoBusiness whether stock movements stand in the way.
 */
#include "fun_MaterialService.h"

#include "Cls_MaterialArchives.h"
#include "fun_ArchivesShareFunction.h"
#include "fun_PublicUnit.h"
#include "var_GlobeUnit.h"

#include <cmath>
#include <memory>

namespace MaterialService {

namespace {

const QString kCode = QStringLiteral("f_clbm");

std::unique_ptr<TMaterial> record(mv::Connection &conn, const QString &period)
{
    return MakeRecord<TMaterial>(conn, period);
}

QList<int> levelLengths(mv::Connection &conn)
{
    // An invalid scheme gives an empty list, whatever lengths were read from it.
    bool valid = false;
    const QList<int> lengths = CodeLevelLengths(ReadCodeLevelScheme(conn, QStringLiteral("Cljb")), &valid);
    return valid ? lengths : QList<int>();
}

} // namespace

QString Table(const QString &period)
{
    return mv::periodTable(period, QStringLiteral("_clda"));
}

bool HasNoBusiness(mv::Connection &conn, const QString &period, const QString &code)
{
    static const char *const quantities[] = {"f_qcsl", "f_rksl", "f_cksl", "f_qtsrsl", "f_qtzcsl", "f_ycsl", "f_yrsl", "f_sysl", "f_shsl"};
    static const char *const amounts[] = {"f_qcje", "f_rkje", "f_ckje", "f_qtsrje", "f_qtzcje", "f_ycje", "f_yrje", "f_syje", "f_shje"};
    QString columns;
    for (int i = 0; i < 9; ++i) {
        for (const char *c : {quantities[i], amounts[i]}) {
            if (!columns.isEmpty())
                columns += QLatin1Char(',');
            // The alias keeps the column's own name, by which the sums are read below.
            columns += QStringLiteral("sum(%1) as %1").arg(QString::fromLatin1(c));
        }
    }
    TDataSet qSet(&conn);
    TDataSet *q = &qSet;
    // Without a group by the select gives one row even for a code with no rows; its null sums read
    // as 0, so such a material counts as having no business.
    q->open(QStringLiteral("select ") + columns + QStringLiteral(" from ") + mv::periodTable(period, QStringLiteral("_clyhj"))
                + QStringLiteral(" where ") + mv::textEquals(kCode),
            {code});
    // The sums as the ledgers show them: rounded to the configured decimals.
    double quantity = 0;
    double amount = 0;
    for (int i = 0; i < 9; ++i) {
        // Absolute values keep columns from cancelling out: 5 in f_rksl and -5 in f_cksl add up to
        // 10. Within one column, rows of 5 and -5 do net to zero.
        quantity += std::fabs(RoundTo(q->value(QString::fromLatin1(quantities[i])).toDouble(), DecimalKind::Quantity));
        amount += std::fabs(RoundTo(q->value(QString::fromLatin1(amounts[i])).toDouble(), DecimalKind::Amount));
    }
    CloseQuery(q);
    return quantity < 0.000001 && amount < 0.000001;
}

TServiceResult Save(mv::Connection &conn, const QString &period, TMaterialInfo info, const QByteArray &photo)
{
    const QList<int> lengths = levelLengths(conn);
    const int level = CodeLevelOf(info.f_clbm, lengths);
    if (level == 0)
        return TServiceResult::refused(QStringLiteral("输入的材料编码不符合编码级别定义！"));
    const QString parent = ParentCodeOf(info.f_clbm, level, lengths);
    // The rules are read under the save's own transaction, so no bill can be stored for the
    // parent between the look at its business and the new code under it.
    auto refusal = [&]() -> QString {
        // The second check concerns only a new code whose parent has no children yet. Changing a
        // stored material, or adding beside existing children, passes whatever the parent's
        // movements.
        if (!MissingAncestorCode(Table(period), kCode, info.f_clbm, level, lengths, conn).isEmpty())
            return QStringLiteral("输入材料编码的上级编码不存在！\r\n无法保存！");
        // A leaf with stock movements does not become a category.
        if (!parent.isEmpty() && !ArchiveCodeExists(conn, Table(period), QStringLiteral("clbm"), info.f_clbm)
            && !CodeHasChildRows(Table(period), kCode, parent, conn) && !HasNoBusiness(conn, period, parent))
            return QStringLiteral("此材料已有业务发生，不能增加次级材料！");
        return QString();
    };
    // A material stored without a category choice takes the first category.
    bool ok = false;
    // toInt sets ok before it is tested: an empty text, "x" and "-1" all become "0", while "3"
    // stays.
    if (info.f_cllb.trimmed().toInt(&ok) < 0 || !ok)
        info.f_cllb = QStringLiteral("0");
    auto material = record(conn, period);
    // Copies the caller's fields first, so that the level from the code replaces whatever f_jb
    // they held.
    static_cast<TMaterialInfo &>(*material) = info;
    material->f_jb = QString::number(level);
    material->Photo = photo;
    return SaveTreeRecord(conn, *material, parent, QStringLiteral("保存材料信息的过程中，出现异常错误。"), refusal);
}

TServiceResult Delete(mv::Connection &conn, const QString &period, const QString &code)
{
    const QList<int> lengths = levelLengths(conn);
    auto material = record(conn, period);
    material->f_clbm = code;
    return DeleteTreeRecord(conn, *material, Table(period), kCode, ParentCodeOf(code, CodeLevelOf(code, lengths), lengths),
                            QStringLiteral("删除材料信息时，出现异常错误。"), [&] {
                                return HasNoBusiness(conn, period, code) ? QString()
                                                                         : QStringLiteral("此材料已有业务发生，不能删除此材料！");
                            });
}

} // namespace MaterialService
