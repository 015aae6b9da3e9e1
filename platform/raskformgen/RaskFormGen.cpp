/*
 * Turns a parameter file into a task file in one pass: the raw bytes are split into lines, the
 * first three are decoded as header, columns and period, and the records are sorted into head,
 * foot, column titles and data rows before all is written out. Failures go through failWith, which
 * stores the message and returns 1 for a parameter file not given or not opened, 2 for malformed
 * content and 3 for a failed write.
 */
#include "RaskFormGen.h"

#include "FileFault.h"
#include "Gbk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

namespace {

// GetRaskFormGenError hands out a pointer into this buffer, so the pointer holds only until the
// next GenerateRaskFormatForm call.
QByteArray g_lastError;

int failWith(int code, const QString &text)
{
    g_lastError = mv::toGbk(text);
    return code;
}

struct Record {
    QString text;
    QString kind;
    int row = 0;
    int col = 0;
};

// The last 20 bytes of a record are its kind, row and column; what comes before is its
// text, which may run past its 180 bytes.
bool parseRecord(const QByteArray &line, Record &r)
{
    if (line.size() < 200)
        return false;
    // Cut as bytes before decoding, since a GBK character may take two: kind 10, row 5, column 5.
    // A 206-byte line thus has 186 bytes of text.
    const QByteArray tail = line.right(20);
    r.text = mv::fromGbk(line.left(line.size() - 20)).trimmed();
    r.kind = mv::fromGbk(tail.left(10)).trimmed();
    bool okRow = false, okCol = false;
    r.row = tail.mid(10, 5).trimmed().toInt(&okRow);
    r.col = tail.mid(15, 5).trimmed().toInt(&okCol);
    return okRow && okCol;
}

// Tabs separate cells in the task file, so one inside a cell would shift those after it.
QString cleanCell(QString text)
{
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return text;
}

} // namespace

extern "C" int GenerateRaskFormatForm(const char *parameterPath, const char *connection)
{
    g_lastError.clear();
    if (!parameterPath || !*parameterPath)
        return failWith(1, QStringLiteral("没有给出参数文件。"));
    const QString path = QFile::decodeName(parameterPath);
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return failWith(1, QStringLiteral("不能打开参数文件 %1：%2").arg(path, in.errorString()));
    QList<QByteArray> lines = in.readAll().split('\n');
    for (QByteArray &l : lines)
        if (l.endsWith('\r'))
            l.chop(1);
    // A final line break leaves one empty element; it would otherwise fail as a record.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.size() < 5)
        return failWith(2, QStringLiteral("参数文件 %1 不完整。").arg(path));

    const QStringList header = mv::fromGbk(lines.at(0)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (header.size() < 3)
        return failWith(2, QStringLiteral("参数文件的第一行不正确。"));
    const QString task = header.at(0);
    // The title is everything from the fourth word on, with runs of spaces reduced to one.
    const QString title = header.mid(3).join(QLatin1Char(' '));
    const QString columnLine = mv::fromGbk(lines.at(1));
    const QString period = mv::fromGbk(lines.at(2));

    struct Column {
        QString width, kind, title;
    };
    QList<Column> columns;
    // Seven characters per column, four for the width and three for the kind; 15 characters give
    // two columns and the last one is dropped.
    for (int i = 0; i + 7 <= columnLine.size(); i += 7)
        columns.append({columnLine.mid(i, 4).trimmed(), columnLine.mid(i + 4, 3), QString()});

    QString head, foot;
    // Sorted by row number, so rows are written in ascending order whatever their order in the
    // file.
    QMap<int, QStringList> rows;
    for (qsizetype i = 3; i < lines.size(); ++i) {
        Record r;
        if (!parseRecord(lines.at(i), r))
            return failWith(2, QStringLiteral("参数文件第 %1 行不正确。").arg(i + 1));
        if (r.kind == QStringLiteral("表头栏")) {
            head = r.text;
        } else if (r.kind == QStringLiteral("表尾栏")) {
            foot = r.text;
        } else if (r.kind == QStringLiteral("标题栏")) {
            if (r.col >= 1 && r.col <= columns.size())
                columns[r.col - 1].title = r.text;
        } else {
            // Cells may come in any order: column 3 in a new row first adds three empty cells,
            // then fills the third. A column below 1 adds the row but no cell.
            QStringList &cells = rows[r.row];
            while (cells.size() < r.col)
                cells.append(QString());
            if (r.col >= 1)
                cells[r.col - 1] = cleanCell(r.text);
        }
    }

    const QString taskPath = QFileInfo(path).dir().filePath(QStringLiteral("Rask%1.task").arg(task));
    QStringList out;
    out << QStringLiteral("任务=") + task << QStringLiteral("标题=") + title << QStringLiteral("期间=") + period.left(6)
        << QStringLiteral("单位=") + period.mid(16) << QStringLiteral("参数文件=") + path
        << QStringLiteral("连接=") + (connection ? mv::fromGbk(connection) : QString()) << QStringLiteral("表头=") + head
        << QStringLiteral("表尾=") + foot;
    // The three texts go in through a single arg() call, so a "%1" inside a title is not replaced.
    for (int c = 0; c < columns.size(); ++c)
        out << QStringLiteral("列=%1\t%2\t%3\t%4").arg(c + 1).arg(columns.at(c).kind, columns.at(c).width, cleanCell(columns.at(c).title));
    for (auto it = rows.constBegin(); it != rows.constEnd(); ++it)
        out << QStringLiteral("行=%1\t").arg(it.key()) + it.value().join(QLatin1Char('\t'));

    // QSaveFile replaces the target only on commit, so a failed write leaves an earlier task file
    // as it was.
    QSaveFile file(taskPath);
    if (!file.open(QIODevice::WriteOnly))
        return failWith(3, mv::fileWriteFailureText(taskPath, file));
    const QByteArray bytes = out.join(QLatin1Char('\n')).toUtf8() + '\n';
    if (file.write(bytes) != bytes.size())
        return failWith(3, mv::fileWriteFailureText(taskPath, file));
    if (const QString failed = mv::commitSaveFile(file); !failed.isEmpty())
        return failWith(3, failed);
    return 0;
}

extern "C" const char *GetRaskFormGenError()
{
    return g_lastError.constData();
}
