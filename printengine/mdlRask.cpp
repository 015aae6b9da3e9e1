/*
 * Turns the engine's grid, head and foot lines into a fixed-layout GBK text file and passes its
 * path to an external generator library. BuildRaskParLines first settles which columns are
 * written, and the header count, width line, titles and cells all run over that one list, so their
 * column numbers agree. It pushes each line into a sink; WriteRaskParFile supplies one that writes
 * to a file committed at the end. RaskParameterPath gives the default place, and CallRaskFormGen
 * needs the finished file before it is called.
 */
#include "mdlRask.h"

#include "FlexGrid.h"
#include "FileFault.h"
#include "Gbk.h"
#include "clsPrintCore.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QSaveFile>
#include <QStandardPaths>
#include <dlfcn.h>
#include <memory>

namespace lantra {

namespace {

// A record is 180 bytes of text, 10 of kind and two 5-byte numbers, 200 in all. Lengths are GBK
// bytes, in which a Chinese character takes two.
constexpr int kTextBytes = 180;
constexpr int kNumberBytes = 5;
const QByteArray kVariableColumnEntry = mv::toGbk(QStringLiteral("100 项目栏"));

// Words of a column title that make the column a numeric one for the report system.
bool isDataColumnTitle(const QString &title)
{
    // A match anywhere in the title counts, so "金额" and "余额" both qualify through "额".
    for (const char *word : {"数量", "单价", "外币", "汇率", "额", "账龄"})
        if (title.contains(QString::fromUtf8(word)))
            return true;
    return false;
}

QByteArray padded(QByteArray bytes, int length)
{
    // Pads only; longer input comes back uncut and shifts whatever follows it on the line.
    if (bytes.size() < length)
        bytes.append(QByteArray(length - bytes.size(), ' '));
    return bytes;
}

// One 200-byte record: text, kind, row, column. A text longer than its field is written
// whole; a line break inside it becomes one blank, so that a record stays on its line.
QByteArray record(const QString &text, const QByteArray &kind, int row, int col)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QByteArray line = padded(mv::toGbk(t), kTextBytes);
    line += kind;
    line += padded(QByteArray::number(row), kNumberBytes);
    line += padded(QByteArray::number(col), kNumberBytes);
    return line;
}

QByteArray kindBytes(const char *kind)
{
    // The kinds passed here have three Chinese characters, six GBK bytes, so four blanks fill the
    // 10-byte field.
    return mv::toGbk(QString::fromUtf8(kind)) + QByteArray("    ");
}

// Puts a field at its character position (from 1); a line already past it gets one blank.
void placeField(QString &line, int position, const QString &text)
{
    // With "001" on the line and position 6, two blanks are added and the text starts at character
    // 6. A line of exactly position - 1 characters gets no blank, so the fields touch; a longer
    // one pushes the field right. Positions count characters before the GBK conversion, not bytes.
    if (line.size() <= position - 1)
        line += QString(position - 1 - line.size(), QLatin1Char(' '));
    else
        line += QLatin1Char(' ');
    line += text;
}

QString s_parameterFolder;

} // namespace

void BuildRaskParLines(clsPrintCore &engine, const RaskPeriod &period, const RaskLineSink &sink, const ExportProgress &progress)
{
    auto report = [&](double v) {
        if (progress)
            progress(int(v));
    };
    const FlexGrid &grid = ExportGrid(engine);
    // T is the first data row, and row T - 1 holds the titles. A grid without fixed rows is read
    // as if row 0 were the title row, so its data starts at row 1.
    const int T = grid.FixedRows() == 0 ? 1 : grid.FixedRows();
    const int rows = grid.Rows();
    const ExportColumns columns = CollectVariableColumns(engine);
    report(1);

    // The written columns: every variable column, the grid's columns that have a width.
    struct Column {
        // Index into the ExportColumns list, not a grid column; gridColumn() or digits()
        // translates it.
        int position;
        bool variable;
        bool data;
        QString title;
    };
    QList<Column> written;
    for (int p = 0; p < columns.count(); ++p) {
        if (columns.isHead(p)) {
            written.append({p, true, false, QStringLiteral("可变标题") + columns.digits(p)});
        } else if (columns.isFoot(p)) {
            written.append({p, true, false, QStringLiteral("可变页尾") + columns.digits(p)});
        } else {
            const int g = columns.gridColumn(p);
            // The width is cut to a whole number before the test, so a column of width 0.9 is left
            // out like one of 0. Column attributes are numbered one above the grid's columns,
            // hence g + 1.
            if (qint64(ColAttrAt(engine, g + 1).dColWidth) == 0)
                continue;
            const QString title = grid.TextMatrix(T - 1, g);
            written.append({p, false, isDataColumnTitle(title), title});
        }
    }

    const HeadFootList &heads = engine.GetHeads();
    const HeadFootList &foots = engine.GetFoots();
    QString header = period.sZt;
    placeField(header, 6, QString::number(rows - T));
    // The column count agrees with the columns written below.
    placeField(header, 10, QString::number(written.size()));
    placeField(header, 14, heads.isEmpty() ? QStringLiteral("查询结果") : ExportHeadText(heads.first().sContent));
    sink(mv::toGbk(header));
    report(3);

    const QByteArray dataKind = kindBytes("数据栏");
    const QByteArray itemKind = kindBytes("项目栏");
    QByteArray columnLine;
    for (const Column &c : written) {
        if (c.variable) {
            columnLine += kVariableColumnEntry;
            continue;
        }
        // A width of 56.68 gives 200, written as "200 ". Four width bytes and six kind bytes make
        // every entry 10 bytes, the same length as kVariableColumnEntry, so the entries can be
        // joined without separators.
        const qint32 v = RoundL(ColAttrAt(engine, columns.gridColumn(c.position) + 1).dColWidth * 10 / 2.834);
        QByteArray width = QByteArray::number(v);
        width = width.size() >= 4 ? width.left(4) : padded(width, 4);
        columnLine += width + mv::toGbk(c.data ? QStringLiteral("数据栏") : QStringLiteral("项目栏"));
    }
    sink(columnLine);
    report(5);
    sink(mv::toGbk(PadLeftZeros(QString::number(period.iYear), 4) + PadLeftZeros(QString::number(period.iMonth), 2)
                   + QStringLiteral("01元      ") + period.sDwmc));

    // The first head line already stands in the header, so this record starts from the second. It
    // is written even when no text is left, keeping the titles at the same place in the file.
    QStringList headTexts;
    for (qsizetype i = 1; i < heads.size(); ++i)
        headTexts << ExportHeadText(heads.at(i).sContent);
    sink(record(headTexts.join(','), kindBytes("表头栏"), -1, -1));
    const QByteArray titleKind = kindBytes("标题栏");
    for (int n = 0; n < written.size(); ++n)
        sink(record(written.at(n).title, titleKind, -1, n + 1));
    report(7);

    for (int r = T; r < rows; ++r) {
        for (int n = 0; n < written.size(); ++n) {
            const Column &c = written.at(n);
            const QString text = c.variable ? VariableCellText(engine, r, columns.digits(c.position))
                                            : grid.TextMatrix(r, columns.gridColumn(c.position));
            sink(record(text, c.data ? dataKind : itemKind, r - T + 1, n + 1));
        }
        // Since r stays below rows, the value stays below 87.
        report(7 + 80.0 * r / rows);
    }
    QStringList footTexts;
    for (const clsHeadFoot &f : foots)
        footTexts << ExportFootText(f.sContent);
    sink(record(footTexts.join(','), kindBytes("表尾栏"), -1, -1));
}

QString RaskConnectionText(const QString &server, const QString &login, const QString &password, const QString &database)
{
    return QStringLiteral("DRIVER={SQL Server};SERVER=") + server + QStringLiteral(";UID=") + login + QStringLiteral(";PWD=") + password
           + QStringLiteral(";DATABASE=") + database;
}

QString EngineLibraryFolder()
{
    // Looks up the loaded module that contains this very function, so the result is the library's
    // folder and not that of the running program.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&EngineLibraryFolder), &info) == 0 || !info.dli_fname)
        return QString();
    return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
}

QString ChooseRaskFolder(const QString &libraryFolder)
{
    const QFileInfo folder(libraryFolder);
    // The writable test looks at the folder itself; an empty name, the result of a failed lookup,
    // goes straight to the data folder.
    if (!libraryFolder.isEmpty() && folder.isDir() && folder.isWritable())
        return folder.absoluteFilePath();
    QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (data.isEmpty())
        data = QDir::homePath();
    QDir().mkpath(data);
    return data;
}

void SetRaskParameterFolder(const QString &folder)
{
    s_parameterFolder = folder;
}

QString RaskParameterPath()
{
    const QString folder = s_parameterFolder.isEmpty() ? ChooseRaskFolder(EngineLibraryFolder()) : s_parameterFolder;
    return QDir(folder).filePath(RaskParameterFile);
}

bool CallRaskFormGen(const QString &parameterPath, const QString &connection, QString *error)
{
    using GenerateFn = int (*)(const char *, const char *);
    using ErrorFn = const char *(*)();
    static std::unique_ptr<QLibrary> library;
    static GenerateFn generate = nullptr;
    static ErrorFn lastError = nullptr;
    // The pointers are static, so a successful load serves later calls, while a failed one leaves
    // generate null and the next call tries again.
    if (!generate) {
        QString reason;
        for (const QString &candidate :
             {QDir(EngineLibraryFolder()).filePath(QStringLiteral("RaskFormGen")), QStringLiteral("RaskFormGen")}) {
            auto lib = std::make_unique<QLibrary>(candidate);
            if (!lib->load()) {
                // The first load error is kept, as it concerns the library beside the engine; a
                // library that loads but lacks the function replaces it with its own reason below.
                if (reason.isEmpty())
                    reason = lib->errorString();
                continue;
            }
            generate = reinterpret_cast<GenerateFn>(lib->resolve("GenerateRaskFormatForm"));
            if (!generate) {
                reason = QStringLiteral("报表格式生成程序中找不到 GenerateRaskFormatForm。");
                continue;
            }
            lastError = reinterpret_cast<ErrorFn>(lib->resolve("GetRaskFormGenError"));
            library = std::move(lib);
            break;
        }
        if (!generate) {
            if (error)
                *error = QStringLiteral("不能载入报表格式生成程序 RaskFormGen：") + reason;
            return false;
        }
    }
    // The path goes out in the file system's encoding and the connection text in GBK. Both arrays
    // are named variables so that their pointers stay valid during the call.
    const QByteArray path = QFile::encodeName(parameterPath);
    const QByteArray conn = mv::toGbk(connection);
    const int result = generate(path.constData(), conn.constData());
    if (result != 0) {
        if (error) {
            // The error function is optional: without it, or with an empty text from it, the
            // message carries the result code.
            const char *text = lastError ? lastError() : nullptr;
            *error = text && *text ? mv::fromGbk(text) : QStringLiteral("报表格式生成程序报告错误（代码 %1）。").arg(result);
        }
        return false;
    }
    return true;
}

bool WriteRaskParFile(clsPrintCore &engine, const RaskPeriod &period, const QString &path, QString *error, const ExportProgress &progress)
{
    // Declared outside the try block so that the handler can still cancel it.
    QSaveFile file(path);
    try {
        // A file of an earlier transfer never reaches the generator again.
        if (QFile earlier(path); earlier.exists() && !earlier.remove())
            throw EngineError(75, mv::fileWriteFailureText(path, earlier));
        if (!file.open(QIODevice::WriteOnly))
            throw EngineError(75, mv::fileWriteFailureText(path, file));
        bool writeFailed = false;
        BuildRaskParLines(
            engine, period,
            [&](const QByteArray &line) {
                // The sink returns nothing, so a short write is only noted here and raised after
                // the last line, before the commit. The 2 is for CR and LF.
                if (file.write(line + "\r\n") != line.size() + 2)
                    writeFailed = true;
            },
            progress);
        if (writeFailed)
            throw EngineError(75, mv::fileWriteFailureText(path, file));
        if (const QString failed = mv::commitSaveFile(file); !failed.isEmpty())
            throw EngineError(75, failed);
    } catch (const std::exception &e) {
        // Errors raised while the lines are built arrive here too; cancelling discards what was
        // written so far.
        file.cancelWriting();
        if (error)
            *error = ExportErrorText(e);
        return false;
    }
    return true;
}

} // namespace lantra
