#include "cls_TreeDocuments.h"

#include "Database.h"
#include "MsgBox.h"
#include "dmd_ArchivesDataModule.h"
#include "dmd_DataModule.h"
#include "fun_ArchivesShareFunction.h"
#include "fun_SQLPublic.h"
#include "res_ArchiveImages.h"

#include <QSet>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace {

// Codes compare without regard to case, trailing blanks ignored, as the database compares
// them.
QString codeKey(const QString &code)
{
    qsizetype end = code.size();
    while (end > 0 && code[end - 1] == QLatin1Char(' '))
        --end;
    return code.left(end).toUpper();
}

int wholeLevel(const QString &text)
{
    bool ok = false;
    const int level = text.trimmed().toInt(&ok);
    if (!ok)
        throw mv::DbError(QStringLiteral("级别“%1”不是整数").arg(text));
    return level;
}

} // namespace

TreeDrawingSuspended::TreeDrawingSuspended(QTreeWidget *tree) : m_tree(tree), m_was(tree && tree->updatesEnabled())
{
    if (m_tree)
        m_tree->setUpdatesEnabled(false);
}

TreeDrawingSuspended::~TreeDrawingSuspended()
{
    if (m_tree)
        m_tree->setUpdatesEnabled(m_was);
}

TTreeDocuments::TTreeDocuments(TDataSet **query, const QString &period, const Shape &shape)
    : TDocuments(query, period), m_shape(shape)
{
}

QString TTreeDocuments::Table() const
{
    return TableName(m_shape.suffix);
}

void TTreeDocuments::FillLevel(const QString &level, QTreeWidget *tree, QTreeWidgetItem *node, bool withClear)
{
    const QList<int> lengths = CodeLevelLengths(GetSysParam(m_shape.schemeParam).trimmed());
    const QString code = m_shape.codeColumn;
    int lev;
    QString parent;
    if (node) {
        lev = wholeLevel(level);
        parent = GetDelimitedField(node->text(0), QLatin1Char(' '), 1);
    } else {
        if (tree)
            tree->clear();
        lev = wholeLevel(LevelText());
    }
    const int levelLength = lev >= 1 && lev <= lengths.size() ? lengths[lev - 1] : -1;
    auto prefixCondition = [&](QVariantList &values) {
        if (parent.isEmpty())
            return QString();
        values.append(parent);
        return QStringLiteral(" and ") + mv::textKey(QStringLiteral("substr(") + code + QStringLiteral(",1,") + QString::number(parent.size()) + QLatin1Char(')'))
               + QStringLiteral(" = ") + mv::textKey(QStringLiteral("?"));
    };

    QVariantList values{lev};
    const QString sql = QStringLiteral("select distinct ") + code + QLatin1Char(',') + m_shape.nameColumn
                        + QStringLiteral(",f_mj from ") + Table() + QStringLiteral(" where f_jb=?") + prefixCondition(values)
                        + QStringLiteral(" order by ") + code;
    TDataSet *q = Query();
    CloseQuery(q);
    q->open(sql, values);
    struct Row {
        QString code;
        QString name;
        int leafFlag;
    };
    QList<Row> rows;
    for (q->first(); !q->eof(); q->next())
        rows.append({q->text(0), q->text(1), q->value(2).toInt()});
    CloseQuery(q);

    // Which codes have a row on the next level: one look at that level for the whole fill.
    QSet<QString> parents;
    if (!m_shape.leafFromFlag && levelLength > 0) {
        QVariantList next{lev + 1};
        TDataSet *p = CreatePOSDM()->POSUpdate;
        CloseQuery(p);
        p->open(QStringLiteral("select ") + code + QStringLiteral(" from ") + Table() + QStringLiteral(" where f_jb=?")
                    + prefixCondition(next),
                next);
        for (p->first(); !p->eof(); p->next())
            parents.insert(codeKey(p->text(0).left(levelLength)));
        CloseQuery(p);
    }

    TreeDrawingSuspended suspended(tree);
    if (node && withClear)
        qDeleteAll(node->takeChildren());
    // Suppliers are read from the highest code down, each new node going in front, so a
    // code that fits no level keeps the nodes above it; departments are read upwards.
    QList<QTreeWidgetItem *> nodes;
    const bool downwards = m_shape.leafFromFlag;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Row &row = rows[downwards ? rows.size() - 1 - i : i];
        if (row.code.size() != levelLength) {
            mv::messageBox(m_shape.codeLabel + row.code + QStringLiteral("不符合编码级别定义，请检查！"), QStringLiteral("提示"),
                           mv::MB_OK, mv::MB_ICONINFORMATION);
            break;
        }
        auto *item = new QTreeWidgetItem(QStringList{row.code + QLatin1Char(' ') + row.name});
        const bool hasChildren = m_shape.leafFromFlag ? row.leafFlag == 0 : parents.contains(codeKey(row.code));
        if (hasChildren) {
            SetTreeNodeImages(item, 2, 3);
            auto *placeholder = new QTreeWidgetItem(item, QStringList{QString()});
            SetTreeNodeImages(placeholder, 5, 4);
        } else {
            SetTreeNodeImages(item, 4, 5);
        }
        if (downwards)
            nodes.prepend(item);
        else
            nodes.append(item);
    }
    if (node)
        node->addChildren(nodes);
    else if (tree)
        tree->addTopLevelItems(nodes);
    else
        qDeleteAll(nodes);
    if (node && tree && tree->topLevelItemCount() > 0 && tree->topLevelItem(0) == node)
        node->setExpanded(true);
}

QString TTreeDocuments::NextCode(const QString &parentCode, int segmentLength)
{
    TDataSet *q = Query();
    try {
        CloseQuery(q);
        q->open(QStringLiteral("select max(") + m_shape.codeColumn + QStringLiteral(") from ") + Table()
                    + QStringLiteral(" where f_jb=? and ") + mv::textLike(m_shape.codeColumn),
                {wholeLevel(LevelText()), mv::likePattern(parentCode, mv::LikeMode::Prefix)});
        const QString maxCode = q->text(0);
        CloseQuery(q);
        return NextCodeAfter(parentCode, maxCode, segmentLength);
    } catch (const std::exception &) {
        CloseQuery(q);
        return QString();
    }
}

void TTreeDocuments::SetParentLeafFlag(const QString &code, bool childAdded)
{
    const QString where = QStringLiteral(" where ") + mv::textEquals(m_shape.codeColumn);
    if (!childAdded) {
        ExecArchiveSql(QStringLiteral("update ") + Table() + QStringLiteral(" set f_mj=1") + where, {code});
        return;
    }
    TDataSet *update = CreatePOSDM()->POSUpdate;
    CloseQuery(update);
    update->open(QStringLiteral("select f_mj from ") + Table() + where, {code});
    const bool leaf = !update->isEmpty() && update->text(0).trimmed() == QLatin1String("1");
    CloseQuery(update);
    if (leaf)
        ExecArchiveSql(QStringLiteral("update ") + Table() + QStringLiteral(" set f_mj=0") + where, {code});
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
        const bool exists = !q->isEmpty();
        CloseQuery(q);
        if (!exists) {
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
        CloseQuery(q);
        return 0;
    }
}

int TTreeDocuments::LoadByCode(QString code, const std::function<void(TDataSet &row)> &readRow)
{
    TDataSet *q = Query();
    try {
        CloseQuery(q);
        q->open(QStringLiteral("select * from ") + Table() + QStringLiteral(" where ") + mv::textEquals(m_shape.codeColumn),
                {code});
        if (q->isEmpty()) {
            CloseQuery(q);
            return 0;
        }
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
        ExecArchiveSql(QStringLiteral("delete from ") + Table() + QStringLiteral(" where ") + mv::textEquals(m_shape.codeColumn),
                       {code});
        return true;
    } catch (const std::exception &) {
        CloseQuery(CreatePOSDM()->POSUpdate);
        return false;
    }
}

QString TreeNodeCode(const QTreeWidgetItem *node)
{
    return node ? GetDelimitedField(node->text(0), QLatin1Char(' '), 1) : QString();
}

int TreeNodeLevel(const QTreeWidgetItem *node)
{
    int level = 0;
    for (const QTreeWidgetItem *p = node ? node->parent() : nullptr; p; p = p->parent())
        ++level;
    return level;
}

void SelectTreeNode(QTreeWidget *tree, QTreeWidgetItem *node)
{
    if (!node)
        return;
    {
        const QSignalBlocker quiet(tree);
        for (QTreeWidgetItem *p = node->parent(); p; p = p->parent())
            p->setExpanded(true);
    }
    tree->setCurrentItem(node);
    tree->scrollToItem(node);
}
