/*
 * Writes documents to temporary files, starts the print program on them and keeps track of both
 * until the files can go. StartPrintProgram appends a PrintTask to the one static PrintFiles, and
 * closing, releasing and the running test all look processes up in that list. gdPrintTaskID names
 * the latest preview, so at most one is remembered at a time, while plain prints are known only by
 * their tasks. Since the program is started detached, its end is noticed only when one of these
 * functions checks.
 */
#include "mdlPrintProgram.h"

#include "FileFault.h"
#include "MsgBox.h"
#include "PageSettings.h"
#include "mdlContract.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QTemporaryDir>

#include <dlfcn.h>
#include <signal.h>

namespace dorvell {

namespace {

// A document handed to the program and the program's process.
struct PrintTask {
    qint64 pid = 0;
    QString program; // the program's file, resolved, to tell it from a reused id
    QString file;
    bool ended = false; // ended by this library: its file may go at once
};

struct PrintFiles {
    QString programFolder;
    QString folder;
    QList<PrintTask> tasks;

    ~PrintFiles()
    {
        // The library goes: what is done is removed; a document whose print still runs
        // stays for it, and so does the folder holding it.
        release();
        // rmdir removes only an empty folder, so one document still in use is enough to keep it.
        if (!folder.isEmpty())
            QDir().rmdir(folder);
    }

    void release()
    {
        // Runs backwards because removeAt shifts the later entries down, which would make a
        // forward loop skip one. The task reference is invalid after the removal, so its file is
        // deleted first.
        for (qsizetype i = tasks.size() - 1; i >= 0; --i) {
            const PrintTask &task = tasks[i];
            if (task.ended || !running(task)) {
                // A file that cannot be removed is left; the work goes on.
                QFile::remove(task.file);
                tasks.removeAt(i);
            }
        }
    }

    static bool running(const PrintTask &task)
    {
        // Signal 0 delivers nothing and only tests whether the process can be signalled. Ids of 0
        // or less are turned away first, because kill would take them as process groups.
        if (task.pid <= 0 || ::kill(pid_t(task.pid), 0) != 0)
            return false;
        // A process id may be reused once the program is gone; only the program itself
        // counts (an ended one that nobody reaped has no program file any more).
        const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(task.pid)).symLinkTarget();
        return !exe.isEmpty() && exe == task.program;
    }

    QString ensureFolder()
    {
        // A folder that has disappeared in the meantime is replaced by a new one.
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
        QTemporaryDir dir(QDir::temp().filePath(QStringLiteral("Dorvell-XXXXXX")));
        if (!dir.isValid())
            return QString();
        // Must come before dir goes out of scope, or its destructor would delete the folder just
        // made.
        dir.setAutoRemove(false);
        folder = dir.path();
        return folder;
    }
};

PrintFiles &printFiles()
{
    static PrintFiles files;
    return files;
}

// Does nothing itself; its address lies inside this library, which lets dladdr tell LibraryFolder
// the file it was loaded from.
void anchor() {}

} // namespace

QString LibraryFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&anchor), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    return QDir::currentPath();
}

void SetPrintProgramFolder(const QString &folder)
{
    printFiles().programFolder = folder;
}

QString PrintProgramFolder()
{
    QString folder = printFiles().programFolder.isEmpty() ? LibraryFolder() : printFiles().programFolder;
    // PrintProgramPath appends the program's name directly, so the folder has to end in a slash.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString PrintProgramPath()
{
    return PrintProgramFolder() + QStringLiteral("Tessal");
}

bool CheckPrintProgram()
{
    const QFileInfo program(PrintProgramPath());
    if (program.isFile() && program.isExecutable())
        return true;
    mv::messageBox(QStringLiteral("打印组件Tessal.exe文件无法访问，\n请确认此文件与Dorvell.dll在同一目录。"), QStringLiteral("提示"),
                   mv::MB_OK, mv::MB_ICONWARNING);
    return false;
}

double TwipsToCentimetres(int twips)
{
    // An inch has 1440 twips and 2.54 cm, about 567 twips per centimetre; 1134 twips give 2.0.
    return twips / 567.0;
}

QString SafeFileName(const QString &displayName)
{
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    QString name;
    for (QChar ch : displayName)
        name += (ch.unicode() < 0x20 || ch.unicode() == 0x7F || forbidden.contains(ch)) ? QLatin1Char('_') : ch;
    // Trimming follows the replacement: " ..a/b. " first becomes " ..a_b. " and then "a_b". A name
    // made only of blanks and dots ends up empty and takes the fallback at the end.
    while (!name.isEmpty() && (name.front().isSpace() || name.front() == QLatin1Char('.')))
        name.remove(0, 1);
    while (!name.isEmpty() && (name.back().isSpace() || name.back() == QLatin1Char('.')))
        name.chop(1);
    name = name.left(100);
    return name.isEmpty() ? QStringLiteral("文档") : name;
}

PrintProgramStart StartPrintProgram(const QString &displayName, const QByteArray &body, const QString &modeSwitch,
                                    const mv::TessalMargins &margins)
{
    PrintProgramStart start;
    if (!CheckPrintProgram())
        return start;
    PrintFiles &files = printFiles();
    const bool preview = modeSwitch != kPrintSwitch;
    if (preview && gdPrintTaskID != 0)
        CloseProcessWindows(gdPrintTaskID);
    // Closing a preview has already released finished files; this call also covers plain prints
    // and a first preview.
    files.release();

    const QString folder = files.ensureFolder();
    if (folder.isEmpty()) {
        mv::messageBox(QStringLiteral("无法建立临时文件夹，不能打印。"), QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONWARNING);
        return start;
    }
    // A file of the same name may still belong to a print that runs.
    const QString base = SafeFileName(displayName);
    QString file = QDir(folder).filePath(base);
    // If "a" and "a(2)" exist, the loop settles on "a(3)".
    for (int n = 2; QFileInfo::exists(file); ++n)
        file = QDir(folder).filePath(QStringLiteral("%1(%2)").arg(base).arg(n));
    // An empty string from saveWholeFile means success; any other text is the start of the message
    // shown.
    if (const QString failed = mv::saveWholeFile(file, body); !failed.isEmpty()) {
        mv::messageBox(failed + QStringLiteral("，不能打印。"), QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONWARNING);
        return start;
    }

    const QString program = PrintProgramPath();
    start.arguments = mv::tessalArguments(file, modeSwitch, margins);
    qint64 pid = 0;
    if (!QProcess::startDetached(program, start.arguments, QDir::currentPath(), &pid)) {
        // No task has been recorded yet, so nothing else would ever remove this file.
        QFile::remove(file);
        mv::messageBox(QStringLiteral("打印组件Tessal.exe无法启动。"), QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONWARNING);
        return start;
    }
    PrintTask task;
    task.pid = pid;
    // Stored with links resolved because running() compares it with the target of /proc/<pid>/exe;
    // an unresolved path would make a live print look finished and its file would be deleted.
    task.program = QFileInfo(program).canonicalFilePath();
    task.file = file;
    files.tasks.append(task);
    if (preview)
        gdPrintTaskID = pid;
    start.ok = true;
    start.pid = pid;
    start.file = file;
    return start;
}

PrintProgramStart StartPrintProgramForPage(const QString &displayName, const QByteArray &body, const QString &modeSwitch,
                                           const PageSettings &page)
{
    // The margins are given by position: left, top, right, bottom.
    const mv::TessalMargins margins{TwipsToCentimetres(page.leftMargin), TwipsToCentimetres(page.topMargin),
                                    TwipsToCentimetres(page.rightMargin), TwipsToCentimetres(page.bottomMargin)};
    return StartPrintProgram(displayName, body, modeSwitch, margins);
}

void EndPreviewsOfWindow()
{
    if (gdPrintTaskID != 0)
        CloseProcessWindows(gdPrintTaskID);
    ReleasePrintFiles();
}

void CloseProcessWindows(qint64 taskId)
{
    PrintFiles &files = printFiles();
    for (PrintTask &task : files.tasks) {
        if (task.pid != taskId || task.ended)
            continue;
        // The id is checked against the program file first, so a process that merely got the same
        // number later is not signalled.
        if (PrintFiles::running(task))
            ::kill(pid_t(task.pid), SIGTERM);
        // SIGTERM only asks the process to end and nothing waits for it. The mark lets release()
        // below delete the file at once, even if the process is still shutting down.
        task.ended = true;
    }
    // Reset whatever id was passed, even when no task matched it.
    gdPrintTaskID = 0;
    files.release();
}

void ReleasePrintFiles()
{
    printFiles().release();
}

QString PrintFileFolder()
{
    return printFiles().folder;
}

bool IsPrintProgramRunning(qint64 pid)
{
    for (const PrintTask &task : printFiles().tasks)
        if (task.pid == pid)
            return PrintFiles::running(task);
    // An id without a task gives false, including one whose task was already released.
    return false;
}

} // namespace dorvell
