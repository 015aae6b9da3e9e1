/*
 * Writes, reads and deletes one material row and maintains the code tree around it. A save runs in
 * a unit of work: saveRow looks the code up, turns the numeric texts into numbers, inserts or
 * updates, and lets SavePhoto finish the row. Several methods work on the query behind Query() and
 * close it when done, while LoadRecord and the leaf-flag check open a local one. Save and delete
 * keep their error for LastFailure; ReadTreeLevel, UpdateParentLeafFlag and SavePhoto let theirs
 * through. GetNextCode reads the level from f_jb, so that field must be set first.
 */
#include "Cls_MaterialArchives.h"

#include "Database.h"
#include "cls_DataSet.h"
#include "fun_ArchivesShareFunction.h"
#include "fun_MaterialPhoto.h"
#include "fun_SQLPublic.h"
#include "fun_UnitOfWork.h"

#include <optional>

namespace {

// The numeric fields are texts; they reach the database as numbers or not at all.
QVariant numberValue(const QString &text, const char *what)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // An empty text also leaves ok false, so a blank numeric field stops the save instead of being
    // stored as 0. Blanks around a number are harmless: " 12.5 " gives 12.5.
    if (!ok)
        throw mv::DbError(QStringLiteral("%1“%2”不是数字").arg(QString::fromUtf8(what), text));
    return v;
}

QVariant wholeValue(const QString &text, const char *what)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // The text is parsed as a double, so "12.0" and "1e3" pass as 12 and 1000, while "12.5" fails
    // because the cast cuts it to 12. The bounds are those of a 32-bit int, so 3000000000 is
    // refused although it is whole.
    if (!ok || v != double(qint64(v)) || v > 2147483647.0 || v < -2147483648.0)
        throw mv::DbError(QStringLiteral("%1“%2”不是整数").arg(QString::fromUtf8(what), text));
    return qint64(v);
}

} // namespace

TMaterial::TMaterial(TDataSet **query, const QString &period) : TDocuments(query, period) {}

QString TMaterial::Table() const
{
    return TableName(QStringLiteral("_clda"));
}

int TMaterial::SaveRecord()
{
    int result = 0;
    // The row and its photo are one save: a photo that cannot be stored takes the row back
    // with it. The unit joins the caller's when there is one.
    RunUnitOfWork(
        Conn(),
        [&](mv::Connection &) {
            try {
                result = saveRow();
                return TServiceResult::done();
            } catch (const std::exception &) {
                // KeepFailure stores the exception being handled, so it has to be called inside
                // this handler.
                KeepFailure();
                CloseQuery(Query());
                result = 0;
                // Thrown on so that the unit of work learns the step failed; returning normally
                // would report it as done.
                throw;
            }
        },
        QString());
    return result;
}

int TMaterial::saveRow()
{
    const QString table = Table();
    TDataSet *q = Query();
    CloseQuery(q);
    q->open(QStringLiteral("select f_clbm from ") + table + QStringLiteral(" where ") + mv::textEquals(QStringLiteral("f_clbm")), {f_clbm});
    const bool exists = !q->isEmpty();
    CloseQuery(q);

    // These conversions come before the first write, so a bad number throws while the table is
    // still unchanged. The level is converted only in the insert branch, because an update does
    // not write it.
    const QVariant tax = numberValue(f_clsl, "税率");
    const QVariant ratio2 = numberValue(f_dwbl2, "中包装率");
    const QVariant ratio3 = numberValue(f_dwbl3, "大包装率");
    const QVariant lastPrice = numberValue(f_zhjj, "最后进价");
    const QVariant plannedCost = numberValue(f_jhcb, "计划成本");
    const QVariant maxStock = numberValue(f_zgkc, "最高库存");
    const QVariant minStock = numberValue(f_zdkc, "最低库存");
    const QVariant category = wholeValue(f_cllb, "材料类别");
    const QVariant shelfLife = wholeValue(f_bzq, "保质期");
    int result;
    if (!exists) {
        // A new material is always a leaf.
        ExecArchiveSql(Conn(),
                       QStringLiteral("Insert into ") + table
                           + QStringLiteral("(f_clbm,f_clhh,f_clmc,f_cltm,f_clcd,f_ggxh,f_clsl,f_jldw1,f_jldw2,f_dwbl2,"
                                            "f_Jldw3,f_dwbl3,f_jb,f_zhjj,f_jhcb,f_zgkc,f_zdkc,f_cllb,f_bzq,f_mj) "
                                            "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,1)"),
                       {f_clbm, f_clhh, f_clmc, f_cltm, f_clcd, f_ggxh, tax, f_jldw1, f_jldw2, ratio2, f_jldw3, ratio3,
                        wholeValue(f_jb, "级别"), lastPrice, plannedCost, maxStock, minStock, category, shelfLife});
        result = 1;
    } else {
        // The level and the leaf flag belong to the tree, not to the edit.
        ExecArchiveSql(Conn(),
                       QStringLiteral("update ") + table
                           + QStringLiteral(" set f_clhh=?,f_clmc=?,f_cltm=?,f_clcd=?,f_Ggxh=?,f_Jldw1=?,f_Jldw2=?,"
                                            "f_clsl=?,f_dwbl2=?,f_Jldw3=?,f_dwbl3=?,f_zhjj=?,f_jhcb=?,f_cllb=?,"
                                            "f_zgkc=?,f_bzq=?,f_zdkc=? where ")
                           + mv::textEquals(QStringLiteral("f_clbm")),
                       {f_clhh, f_clmc, f_cltm, f_clcd, f_ggxh, f_jldw1, f_jldw2, tax, ratio2, f_jldw3, ratio3, lastPrice, plannedCost,
                        category, maxStock, shelfLife, minStock, f_clbm});
        result = 2;
    }
    // Has to follow the insert: SavePhoto is an update by code, and for a new material it would
    // find no row to change before this point.
    SavePhoto(f_clbm);
    return result;
}

int TMaterial::LoadRecord()
{
    try {
        // A local query on the same connection leaves the caller's query as it is.
        TDataSet q(&Conn());
        q.open(QStringLiteral("select * from ") + Table() + QStringLiteral(" where ") + mv::textEquals(QStringLiteral("f_clbm")), {f_clbm});
        if (q.isEmpty())
            return 0;
        // The code is read back as well, because the match ignores case and trailing blanks and
        // the stored spelling may differ from the one asked for.
        f_clbm = q.text(QStringLiteral("f_clbm"));
        f_clhh = q.text(QStringLiteral("f_clhh"));
        f_clmc = q.text(QStringLiteral("f_clmc"));
        f_cltm = q.text(QStringLiteral("f_cltm"));
        f_clcd = q.text(QStringLiteral("f_clcd"));
        f_ggxh = q.text(QStringLiteral("f_ggxh"));
        f_clsl = q.text(QStringLiteral("f_clsl"));
        f_jldw1 = q.text(QStringLiteral("f_jldw1"));
        f_jldw2 = q.text(QStringLiteral("f_jldw2"));
        f_dwbl2 = q.text(QStringLiteral("f_dwbl2"));
        f_jldw3 = q.text(QStringLiteral("f_jldw3"));
        f_dwbl3 = q.text(QStringLiteral("f_dwbl3"));
        f_jb = q.text(QStringLiteral("f_jb"));
        f_mj = q.text(QStringLiteral("f_mj"));
        f_zhjj = q.text(QStringLiteral("f_zhjj"));
        f_jhcb = q.text(QStringLiteral("f_jhcb"));
        f_zgkc = q.text(QStringLiteral("f_zgkc"));
        f_zdkc = q.text(QStringLiteral("f_zdkc"));
        f_cllb = q.text(QStringLiteral("f_cllb"));
        f_bzq = q.text(QStringLiteral("f_bzq"));
        const QVariant photo = q.value(QStringLiteral("f_zp"));
        if (!photo.isNull())
            Photo.append(photo.toByteArray());
        return 1;
    } catch (const std::exception &) {
        return 0;
    }
}

bool TMaterial::DeleteRecord()
{
    try {
        // Conn() and Table() are called inside the try, so a missing connection or a malformed
        // period also ends as false with the error kept.
        ExecArchiveSql(Conn(),
                       QStringLiteral("delete from ") + Table() + QStringLiteral(" where ") + mv::textEquals(QStringLiteral("f_clbm")),
                       {f_clbm});
        return true;
    } catch (const std::exception &) {
        KeepFailure();
        return false;
    }
}

TTreeLevel TMaterial::ReadTreeLevel(int level, const QString &parent)
{
    const QList<int> lengths = CodeLevelLengths(GetSysParam(QStringLiteral("CLJB"), Conn()).trimmed());
    // The entry is the full code length of the level, not the length of its last segment, as it is
    // compared with code.size() below. A level outside the scheme gets -1, which no code matches,
    // so every row found then counts as a misfit.
    const int levelLength = level >= 1 && level <= lengths.size() ? lengths[level - 1] : -1;

    QString sql = QStringLiteral("select distinct f_clbm,f_clmc,f_mj from ") + Table() + QStringLiteral(" where f_jb=?");
    QVariantList values{level};
    if (!parent.isEmpty()) {
        // For the parent "01" this compares the first two characters of each code with "01". Both
        // sides go through textKey so that they are compared in the same form.
        sql += QStringLiteral(" and ") + mv::textKey(QStringLiteral("substr(f_clbm,1,") + QString::number(parent.size()) + QLatin1Char(')'))
               + QStringLiteral(" = ") + mv::textKey(QStringLiteral("?"));
        values.append(parent);
    }
    sql += QStringLiteral(" order by f_clbm");

    TDataSet *q = Query();
    CloseQuery(q);
    q->open(sql, values);
    // A code that fits no level is left out, so the rows that fit can still be reached.
    TTreeLevel result;
    for (q->first(); !q->eof(); q->next()) {
        const QString code = q->text(0);
        if (code.size() != levelLength) {
            // Only the first misfit is kept; with the ascending order that is the lowest such
            // code.
            if (result.misfitCode.isEmpty())
                result.misfitCode = code;
            continue;
        }
        // A null flag converts to 0 too, so such a row is shown as having children.
        result.rows.append({code, q->text(1), q->value(2).toInt() == 0});
    }
    CloseQuery(q);
    return result;
}

void TMaterial::GetNextCode(const QString &parentCode, int segmentLength, QString &code)
{
    code.clear();
    TDataSet *q = Query();
    try {
        CloseQuery(q);
        // Deeper descendants share the parent's prefix, so the level condition is what keeps them
        // out of the maximum. An aggregate returns one row even when nothing matches, so the first
        // child of a parent needs no separate case here.
        q->open(QStringLiteral("select max(f_clbm) from ") + Table() + QStringLiteral(" where f_jb=? and ")
                    + mv::textLike(QStringLiteral("f_clbm")),
                {wholeValue(f_jb, "级别"), mv::likePattern(parentCode, mv::LikeMode::Prefix)});
        const QString maxCode = q->text(0);
        CloseQuery(q);
        code = NextCodeAfter(parentCode, maxCode, segmentLength);
    } catch (const std::exception &) {
        // The error is neither thrown nor kept for LastFailure; the empty code is the caller's
        // only sign of it.
        CloseQuery(q);
        code.clear();
    }
}

QString TMaterial::GetNextCode(const QString &parentCode, int segmentLength)
{
    QString code;
    GetNextCode(parentCode, segmentLength, code);
    return code;
}

void TMaterial::UpdateParentLeafFlag(const QString &code, bool childAdded)
{
    const QString table = Table();
    const QString where = QStringLiteral(" where ") + mv::textEquals(QStringLiteral("f_clbm"));
    TDataSet *select = Query();
    // The flag is set to 1 without looking for remaining children, so the caller must know that
    // the last one is gone.
    if (!childAdded) {
        CloseQuery(select);
        Conn().run(QStringLiteral("update ") + table + QStringLiteral(" set f_mj=1") + where, {code});
        CloseQuery(select);
        return;
    }
    TDataSet updateSet(&Conn());
    TDataSet *update = &updateSet;
    CloseQuery(update);
    update->open(QStringLiteral("select f_mj from ") + table + where, {code});
    const bool leaf = !update->isEmpty() && update->text(0).trimmed() == QLatin1String("1");
    CloseQuery(update);
    // Only a parent still marked as a leaf is written; adding a second child finds the flag at 0
    // and runs no update.
    if (leaf) {
        CloseQuery(select);
        Conn().run(QStringLiteral("update ") + table + QStringLiteral(" set f_mj=0") + where, {code});
        CloseQuery(select);
    }
}

void TMaterial::SavePhoto(const QString &code)
{
    const QString sql = QStringLiteral("update ") + Table() + QStringLiteral(" set f_zp=? where ")
                        + mv::textEquals(QStringLiteral("f_clbm"));
    // An empty buffer writes null over the stored photo. Since each save passes through here, an
    // edit that should keep the photo needs it in the buffer beforehand, as LoadRecord puts it
    // there.
    if (Photo.isEmpty()) {
        Conn().run(sql, {QVariant(), code});
        return;
    }
    // The column holds complete bitmap files and nothing else.
    if (ImageFromPhotoBytes(Photo).isNull())
        throw mv::DbError(QStringLiteral("照片不是位图"));
    Conn().run(sql, {QVariant(Photo), code});
}
