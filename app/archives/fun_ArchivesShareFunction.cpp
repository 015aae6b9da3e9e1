#include "fun_ArchivesShareFunction.h"

#include "AdvGrids.h"
#include "Database.h"
#include "MsgBox.h"
#include "dmd_ArchivesDataModule.h"
#include "dmd_DataModule.h"
#include "fun_PublicUnit.h"

#include <QDialog>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

QString ArchivePeriod;
bool CodeOverwriteConfirmed = false;
QString &g_sArchivePeriod = ArchivePeriod;
bool &g_bSaveConfirmed = CodeOverwriteConfirmed;

namespace {

// Table and column names reach SQL as text; only plain names of our own may.
QString plainName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plain.match(name).hasMatch())
        throw mv::DbError(QStringLiteral("名称“%1”无效").arg(name));
    return name;
}

TDataSet *updateQuery()
{
    return CreatePOSDM()->POSUpdate;
}

mv::Connection &archiveConnection()
{
    mv::Connection *conn = updateQuery()->connection();
    if (!conn)
        throw mv::DbError(QStringLiteral("数据库未连接"));
    return *conn;
}

// Whether a row of the table holds the code in the column; POSUpdate is left closed.
bool codeExists(const QString &table, const QString &column, const QString &code)
{
    TDataSet *q = updateQuery();
    CloseQuery(q);
    const QString col = QStringLiteral("f_") + plainName(column);
    q->open(QStringLiteral("select ") + col + QStringLiteral(" from ") + plainName(table)
                + QStringLiteral(" where ") + mv::textEquals(col),
            {code});
    const bool found = !q->isEmpty();
    CloseQuery(q);
    return found;
}

} // namespace

QString CodeCompareKey(const QString &code, mv::DbKind kind)
{
    qsizetype end = code.size();
    while (end > 0 && code[end - 1] == QLatin1Char(' '))
        --end;
    const QString trimmed = code.left(end);
    return kind == mv::DbKind::Jet ? UpperCaseAscii(trimmed) : trimmed.toUpper();
}

// ---------------------------------------------------------------------------------------
// Code-level rules

QList<int> CodeLevelLengths(const QString &scheme, bool *valid)
{
    QList<int> lengths;
    int sum = 0;
    for (QChar c : scheme) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            if (valid)
                *valid = false;
            return {};
        }
        sum += c.unicode() - '0';
        lengths.append(sum);
    }
    if (valid)
        *valid = true;
    return lengths;
}

int CodeLevelOf(const QString &code, const QList<int> &levelLengths)
{
    for (int i = 0; i < levelLengths.size(); ++i)
        if (levelLengths[i] == code.size())
            return i + 1;
    return 0;
}

QString ParentCodeOf(const QString &code, int level, const QList<int> &levelLengths)
{
    if (level < 2 || level > levelLengths.size())
        return QString();
    return code.left(levelLengths[level - 2]);
}

int SegmentLength(int level, const QList<int> &levelLengths)
{
    if (level < 1 || level > levelLengths.size())
        return 0;
    return levelLengths[level - 1] - (level > 1 ? levelLengths[level - 2] : 0);
}

bool IsLastCodeLevel(int level, const QList<int> &levelLengths)
{
    return level >= levelLengths.size();
}

QString NextCodeAfter(const QString &parent, const QString &maxCode, int segmentLength)
{
    if (segmentLength <= 0)
        return QString();
    if (maxCode.isEmpty())
        return parent + QString(segmentLength - 1, QLatin1Char('0')) + QLatin1Char('1');
    const QString segment = maxCode.right(segmentLength);
    for (QChar c : segment)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QString();
    bool ok = false;
    const qulonglong value = segment.toULongLong(&ok);
    if (!ok)
        return QString();
    const QString next = QString::number(value + 1);
    if (next.size() > segmentLength)
        return QString();
    return parent + next.rightJustified(segmentLength, QLatin1Char('0'));
}

QString ReadCodeLevelScheme(const QString &paramName)
{
    TDataSet *q = updateQuery();
    CloseQuery(q);
    q->open(QStringLiteral("select f_csz from tbsysmsg where ") + mv::textEquals(QStringLiteral("f_csmc")),
            {paramName});
    const QString scheme = q->text(0).trimmed();
    CloseQuery(q);
    return scheme;
}

// ---------------------------------------------------------------------------------------
// Routines of the archive windows

QString GetDelimitedField(const QString &text, QChar separator, int n)
{
    if (n < 1)
        return QString();
    int separators = 0;
    int start = 0;
    int end = int(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] != separator)
            continue;
        ++separators;
        if (separators == n - 1)
            start = i + 1;
        if (separators == n) {
            end = i;
            break;
        }
    }
    if (separators < n - 1)
        return QString();
    if (start == 0 && end == text.size())
        return QString();
    return text.mid(start, end - start);
}

void CloseQuery(TDataSet *query)
{
    if (!query || !query->active())
        return;
    if (!query->isEmpty())
        query->first();
    query->close();
}

void CloseTable(TDataSet *table)
{
    CloseQuery(table);
}

void ExecArchiveSql(const QString &sql, const QVariantList &values)
{
    TDataSet *q = updateQuery();
    CloseQuery(q);
    archiveConnection().run(sql, values);
    CloseQuery(q);
}

void ShowCellEditor(TAdvStringGrid *grid, QLineEdit *edit, int column, int row)
{
    if (!grid || !edit)
        return;
    const QRect cell = grid->CellRect(column, row);
    // The cell rectangle is in the grid's viewport; the edit lies on the grid's parent.
    QWidget *host = edit->parentWidget();
    QPoint origin = grid->viewport()->pos() + grid->pos();
    if (host && (host == grid->parentWidget() || host->isAncestorOf(grid)))
        origin = grid->viewport()->mapTo(host, QPoint(0, 0));
    int top;
    int height;
    if (row != 0) {
        top = cell.top() + origin.y() + 1;
        height = cell.height();
    } else {
        top = cell.top() + origin.y() + 2;
        height = cell.height() - 1;
    }
    const int left = cell.left() + origin.x() + 2;
    edit->setGeometry(left, top, cell.width() - 1, height);
    edit->show();
    edit->raise();
    edit->setFocus();
    edit->setText(grid->Cells(column, row));
    edit->setCursorPosition(int(edit->text().size()));
}

void RebuildCodeLevels(const QString &table, const QString &paramName, const QString &column)
{
    const QString t = plainName(table);
    const QString c = QStringLiteral("f_") + plainName(column);
    const QString scheme = ReadCodeLevelScheme(paramName);
    bool valid = false;
    const QList<int> lengths = CodeLevelLengths(scheme, &valid);
    if (!valid)
        throw mv::DbError(QStringLiteral("编码级别定义“%1”不是数字").arg(scheme));
    mv::Connection &conn = archiveConnection();
    const QString key = mv::textKey(c);
    // The codes that have a row of the next level under them go into a keyed work table, and
    // the leaf flags are set by probing it: each statement reads the table once and looks
    // each code up by key, so the rebuild stays linear in the rows whatever the planner
    // believes about a table that a bulk import has just filled.
    const QString parents = QStringLiteral("mv_level_parents");
    conn.run(QStringLiteral("drop table if exists ") + parents);
    conn.run(QStringLiteral("create temporary table ") + parents + QStringLiteral(" (k varchar(255) primary key)"));
    const QString isParent = QStringLiteral("exists (select 1 from ") + parents + QStringLiteral(" p where p.k=") + key
                             + QLatin1Char(')');
    for (int level = 1; level <= lengths.size(); ++level) {
        const QString len = QString::number(lengths[level - 1]);
        const QString fits = QStringLiteral(" where length(") + c + QStringLiteral(")=") + len;
        conn.run(QStringLiteral("update ") + t + QStringLiteral(" set f_jb=") + QString::number(level) + fits
                 + QStringLiteral(" and (f_jb is null or f_jb<>") + QString::number(level) + QStringLiteral(")"));
        // The parents as the next level's rows stand now.
        conn.run(QStringLiteral("delete from ") + parents);
        conn.run(QStringLiteral("insert into ") + parents + QStringLiteral(" (k) select distinct ")
                 + mv::textKey(QStringLiteral("substr(x.") + c + QStringLiteral(",1,") + len + QLatin1Char(')'))
                 + QStringLiteral(" from ") + t + QStringLiteral(" x where x.f_jb=") + QString::number(level + 1)
                 + QStringLiteral(" and x.") + c + QStringLiteral(" is not null"));
        if (conn.kind() == mv::DbKind::SqlServer)
            conn.run(QStringLiteral("analyze ") + parents);
        conn.run(QStringLiteral("update ") + t + QStringLiteral(" set f_mj=0") + fits + QStringLiteral(" and f_mj<>0 and ")
                 + isParent);
        conn.run(QStringLiteral("update ") + t + QStringLiteral(" set f_mj=1") + fits
                 + QStringLiteral(" and (f_mj=0 or f_mj is null) and not ") + isParent);
    }
    conn.run(QStringLiteral("drop table ") + parents);
}

bool ConfirmOverwriteCode(const QString &table, const QString &column, const QString &code)
{
    bool result = true;
    if (codeExists(table, column, code))
        result = mv::messageBox(QStringLiteral("该编码") + code + QStringLiteral("已经存在，是否覆盖？"),
                                QStringLiteral("提示"), mv::MB_YESNO, mv::MB_ICONQUESTION) == mv::IDYES;
    CodeOverwriteConfirmed = result;
    return result;
}

bool CheckEditFilled(QLineEdit *edit)
{
    if (edit && !edit->text().trimmed().isEmpty())
        return true;
    mv::messageBox(QStringLiteral("输入信息不完整，请检查"), QStringLiteral("提示"), mv::MB_OK,
                   mv::MB_ICONINFORMATION);
    if (edit)
        edit->setFocus();
    return false;
}

bool ConfirmSaveInput()
{
    return mv::messageBox(QStringLiteral("是否保存输入的信息？"), QStringLiteral("提示"), mv::MB_YESNO,
                          mv::MB_ICONQUESTION) != mv::IDNO;
}

bool CheckCodeInUse(const QString &label, const QString &table, const QString &column,
                    const QString &code, int mode)
{
    if (!codeExists(table, column, code))
        return false;
    const QString tail = mode == 0 ? QStringLiteral("已经发生业务，不能删除！") : QStringLiteral("已经发生业务，不能修改！");
    mv::messageBox(label + code + tail, QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONINFORMATION);
    return true;
}

bool CheckCodeInUse(const QString &label, const QString &table, const QString &column, int mode,
                    const QString &code)
{
    return CheckCodeInUse(label, table, column, code, mode);
}

bool BrowseForFolder(const QString &title, const QString &rootFolder, QString &folderPath)
{
    folderPath.clear();
    QString start = QDir::currentPath();
    if (!rootFolder.isEmpty()) {
        const QString root = QDir::cleanPath(QDir(rootFolder).absolutePath());
        if (start != root && !start.startsWith(root + QLatin1Char('/')))
            start = root;
    }
    const QString chosen = mv::askFolder(nullptr, title, start);
    if (chosen.isEmpty())
        return false;
    folderPath = chosen;
    return true;
}

void GetArchivePeriodStartDate(const QString &period, QString &startDate)
{
    TDataSet &ads = DM->g_ads;
    CloseQuery(&ads);
    ads.open(QStringLiteral(" Select f_qsrq from tbxtjzq where ") + mv::textEquals(QStringLiteral("f_jzq")), {period});
    startDate = ads.isEmpty() ? QString() : ads.text(0);
    CloseQuery(&ads);
}

QString GetArchivePeriodStartDate(const QString &period)
{
    QString startDate;
    GetArchivePeriodStartDate(period, startDate);
    return startDate;
}

bool InputTextDialog(const QString &caption, const QString &prompt, QString &value)
{
    QDialog form;
    form.setWindowTitle(caption);
    form.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    const QSize units = GetAverageCharSize(QFontMetrics(form.font()));
    // Dialog units: a quarter of the average character width, an eighth of its height.
    auto x = [&units](int du) { return du * units.width() / 4; };
    auto y = [&units](int du) { return du * units.height() / 8; };
    form.setFixedSize(x(180), y(63));

    auto *label = new QLabel(prompt, &form);
    label->setObjectName(QStringLiteral("Prompt"));
    label->move(x(8), y(8));
    label->adjustSize();

    auto *edit = new QLineEdit(&form);
    edit->setObjectName(QStringLiteral("Edit"));
    edit->setMaxLength(255);
    edit->setGeometry(label->x(), y(19), x(164), edit->sizeHint().height());
    edit->setText(value);
    edit->selectAll();

    auto *ok = new QPushButton(QStringLiteral("确定"), &form);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setGeometry(x(38), y(41), x(50), y(14));
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &form, &QDialog::accept);
    auto *cancel = new QPushButton(QStringLiteral("退出"), &form);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    cancel->setGeometry(x(92), y(41), x(50), y(14));
    QObject::connect(cancel, &QPushButton::clicked, &form, &QDialog::reject);

    if (mv::execDialog(&form) != QDialog::Accepted)
        return false;
    value = edit->text();
    return true;
}

QSize GetAverageCharSize(const QFontMetrics &metrics)
{
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return QSize(metrics.horizontalAdvance(letters) / 52, metrics.height());
}
