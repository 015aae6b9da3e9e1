/*
 * Runs the statements shared by archives whose codes nest by prefix, taking table, columns and
 * leaf rule from m_shape. ReadLevel fetches one level of the tree, and NextCodeAt finds the
 * highest code under a parent and derives the following one. The save, load and delete helpers
 * find a row by its code and leave the archive's own columns to callbacks. Saving or deleting a
 * row does not touch its parent's leaf flag; SetParentLeafFlag is a separate call. Statements on
 * the query from Query() share one data set, so each is closed before the next begins.
 */
#include "cls_TreeDocuments.h"

#include "Database.h"
#include "cls_DataSet.h"
#include "fun_ArchivesShareFunction.h"
#include "fun_SQLPublic.h"

#include <QSet>

namespace {

// Codes compare without regard to case, trailing blanks ignored, as the database compares
// them.
QString codeKey(const QString &code)
{
    // Only trailing blanks go: "ab1 " becomes "AB1", while a leading blank stays part of the key.
    qsizetype end = code.size();
    while (end > 0 && code[end - 1] == QLatin1Char(' '))
        --end;
    return code.left(end).toUpper();
}

// Blanks around the number are accepted, so " 2 " gives 2; an empty text or "2a" throws instead of
// passing for level 0.
int wholeLevel(const QString &text)
{
    bool ok = false;
    const int level = text.trimmed().toInt(&ok);
    if (!ok)
        throw mv::DbError(QStringLiteral("级别“%1”不是整数").arg(text));
    return level;
}

} // namespace

TTreeDocuments::TTreeDocuments(TDataSet **query, const QString &period, const Shape &shape) : TDocuments(query, period), m_shape(shape) {}

QString TTreeDocuments::Table() const
{
    return TableName(m_shape.suffix);
}

TTreeLevel TTreeDocuments::ReadTopLevel()
{
    // The empty parent switches off the prefix condition, so the whole level is read.
    return ReadLevel(wholeLevel(LevelText()), QString());
}

TTreeLevel TTreeDocuments::ReadLevel(int lev, const QString &parent)
{
    const QList<int> lengths = CodeLevelLengths(GetSysParam(m_shape.schemeParam, Conn()).trimmed());
    const QString code = m_shape.codeColumn;
    // The full code length expected on this level: with lengths 2, 4 and 7, level 2 expects 4. A
    // level outside the scheme gets -1, which no code can match, so all its rows count as misfits.
    const int levelLength = lev >= 1 && lev <= lengths.size() ? lengths[lev - 1] : -1;
    // Adds the condition and its value together, so placeholders and values stay in step. The
    // value must follow the level, because f_jb=? comes first in the statement.
    auto prefixCondition = [&](QVariantList &values) {
        if (parent.isEmpty())
            return QString();
        values.append(parent);
        return QStringLiteral(" and ")
               + mv::textKey(QStringLiteral("substr(") + code + QStringLiteral(",1,") + QString::number(parent.size()) + QLatin1Char(')'))
               + QStringLiteral(" = ") + mv::textKey(QStringLiteral("?"));
    };

    QVariantList values{lev};
    const QString sql = QStringLiteral("select distinct ") + code + QLatin1Char(',') + m_shape.nameColumn + QStringLiteral(",f_mj from ")
                        + Table() + QStringLiteral(" where f_jb=?") + prefixCondition(values) + QStringLiteral(" order by ") + code;
    TDataSet *q = Query();
    CloseQuery(q);
    q->open(sql, values);
    TTreeLevel result;
    QList<int> leafFlags;
    for (q->first(); !q->eof(); q->next()) {
        const QString rowCode = q->text(0);
        // Only the first misfit is remembered. Skipping the row before both appends keeps
        // leafFlags and result.rows parallel, which the index loop below relies on.
        if (rowCode.size() != levelLength) {
            if (result.misfitCode.isEmpty())
                result.misfitCode = rowCode;
            continue;
        }
        result.rows.append({rowCode, q->text(1), false});
        leafFlags.append(q->value(2).toInt());
    }
    CloseQuery(q);

    if (m_shape.leafFromFlag) {
        // Flag 0 means the row has children; a null flag also converts to 0 and is shown as having
        // them.
        for (qsizetype i = 0; i < result.rows.size(); ++i)
            result.rows[i].hasChildren = leafFlags[i] == 0;
        return result;
    }
    // Which codes have a row on the next level: one look at that level for the whole level.
    QSet<QString> parents;
    // Each code of the next level is cut to this level's length to get its parent: with length 2,
    // "0102" marks "01". When the level is outside the scheme there are no rows to mark, so the
    // query is skipped.
    if (levelLength > 0) {
        QVariantList next{lev + 1};
        TDataSet pSet(&Conn());
        TDataSet *p = &pSet;
        CloseQuery(p);
        p->open(QStringLiteral("select ") + code + QStringLiteral(" from ") + Table() + QStringLiteral(" where f_jb=?")
                    + prefixCondition(next),
                next);
        for (p->first(); !p->eof(); p->next())
            parents.insert(codeKey(p->text(0).left(levelLength)));
        CloseQuery(p);
    }
    for (TTreeLevelRow &row : result.rows)
        row.hasChildren = parents.contains(codeKey(row.code));
    return result;
}

QString TTreeDocuments::NextCode(const QString &parentCode, int segmentLength)
{
    // A level text that is no integer gives an empty code here, whereas ReadTopLevel throws for
    // it.
    bool ok = false;
    const int level = LevelText().trimmed().toInt(&ok);
    return ok ? NextCodeAt(level, parentCode, segmentLength) : QString();
}

QString TTreeDocuments::NextCodeAt(int level, const QString &parentCode, int segmentLength)
{
    TDataSet *q = Query();
    try {
        CloseQuery(q);
        // The maximum is taken only among codes of this level that start with the parent code, so
        // deeper descendants do not count.
        q->open(QStringLiteral("select max(") + m_shape.codeColumn + QStringLiteral(") from ") + Table()
                    + QStringLiteral(" where f_jb=? and ") + mv::textLike(m_shape.codeColumn),
                {level, mv::likePattern(parentCode, mv::LikeMode::Prefix)});
        const QString maxCode = q->text(0);
        CloseQuery(q);
        return NextCodeAfter(parentCode, maxCode, segmentLength);
    } catch (const std::exception &) {
        // A database error gives the same empty text as a used-up level, so the caller cannot tell
        // them apart.
        CloseQuery(q);
        return QString();
    }
}

void TTreeDocuments::SetParentLeafFlag(const QString &code, bool childAdded)
{
    const QString where = QStringLiteral(" where ") + mv::textEquals(m_shape.codeColumn);
    // Nothing here checks that the last child is really gone; the caller must know that before it
    // passes false.
    if (!childAdded) {
        ExecArchiveSql(Conn(), QStringLiteral("update ") + Table() + QStringLiteral(" set f_mj=1") + where, {code});
        return;
    }
    TDataSet updateSet(&Conn());
    TDataSet *update = &updateSet;
    CloseQuery(update);
    update->open(QStringLiteral("select f_mj from ") + Table() + where, {code});
    // A missing parent row, or one already marked 0, needs no write.
    const bool leaf = !update->isEmpty() && update->text(0).trimmed() == QLatin1String("1");
    CloseQuery(update);
    if (leaf)
        ExecArchiveSql(Conn(), QStringLiteral("update ") + Table() + QStringLiteral(" set f_mj=0") + where, {code});
}

int TTreeDocuments::SaveByCode(const QString &code, const QString &levelText, const std::function<void(int level)> &insert,
                               const std::function<void()> &update)
{
    TDataSet *q = Query();
    try {
        CloseQuery(q);
        q->open(QStringLiteral("select ") + m_shape.codeColumn + QStringLiteral(" from ") + Table() + QStringLiteral(" where ")
                    + mv::textEquals(m_shape.codeColumn),
                {code});
        // The answer is taken before the query is closed, and the query is closed before a
        // callback writes.
        const bool exists = !q->isEmpty();
        CloseQuery(q);
        if (!exists) {
            // The level is parsed only for an insert, so updating a stored row works whatever
            // levelText holds.
            bool ok = false;
            const int level = levelText.trimmed().toInt(&ok);
            if (!ok)
                return 0;
            insert(level);
            return 1;
        }
        update();
        return 2;
    } catch (const std::exception &) {
        KeepFailure();
        CloseQuery(q);
        return 0;
    }
}

// The code is a copy, so readRow may overwrite the field the caller passed in. If readRow throws
// midway, the result is 0 but fields it had already set keep their new values.
int TTreeDocuments::LoadByCode(QString code, const std::function<void(TDataSet &row)> &readRow)
{
    TDataSet *q = Query();
    try {
        CloseQuery(q);
        q->open(QStringLiteral("select * from ") + Table() + QStringLiteral(" where ") + mv::textEquals(m_shape.codeColumn), {code});
        if (q->isEmpty()) {
            CloseQuery(q);
            return 0;
        }
        // The row is handed over while the query is open; readRow must copy what it needs, as the
        // query is closed right after.
        readRow(*q);
        CloseQuery(q);
        return 1;
    } catch (const std::exception &) {
        CloseQuery(q);
        return 0;
    }
}

bool TTreeDocuments::DeleteByCode(const QString &code)
{
    try {
        ExecArchiveSql(Conn(), QStringLiteral("delete from ") + Table() + QStringLiteral(" where ") + mv::textEquals(m_shape.codeColumn),
                       {code});
        return true;
    } catch (const std::exception &) {
        KeepFailure();
        return false;
    }
}

int TTreeDocuments::SaveNamedRow(const QString &code, const QString &name, const QString &textColumn, const QString &text,
                                 const QString &levelText)
{
    const QString codeColumn = m_shape.codeColumn;
    const QString nameColumn = m_shape.nameColumn;
    // Column names cannot be bound as values, so textColumn goes into the SQL text itself and must
    // be a column name, not entered text. The level and leaf flag are written only on insert.
    return SaveByCode(
        code, levelText,
        [&](int level) {
            ExecArchiveSql(Conn(),
                           QStringLiteral("insert into ") + Table() + QLatin1Char('(') + codeColumn + QLatin1Char(',') + nameColumn
                               + QLatin1Char(',') + textColumn + QStringLiteral(",f_jb,f_mj) values(?,?,?,?,1)"),
                           {code, name, text, level});
        },
        [&] {
            ExecArchiveSql(Conn(),
                           QStringLiteral("update ") + Table() + QStringLiteral(" set ") + nameColumn + QStringLiteral("=?,") + textColumn
                               + QStringLiteral("=? where ") + mv::textEquals(codeColumn),
                           {name, text, code});
        });
}

int TTreeDocuments::LoadNamedRow(QString &code, QString &name, const QString &textColumn, QString &text, QString &level, QString &leaf)
{
    // When no row is found the callback does not run, and the five arguments keep their former
    // contents.
    return LoadByCode(code, [&](TDataSet &row) {
        code = row.text(m_shape.codeColumn);
        name = row.text(m_shape.nameColumn);
        text = row.text(textColumn);
        level = row.text(QStringLiteral("f_jb"));
        leaf = row.text(QStringLiteral("f_mj"));
    });
}
