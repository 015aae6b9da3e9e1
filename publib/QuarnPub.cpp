// The exported functions: GBK texts in, results out, nothing thrown across the border.
#include "QuarnPub.h"

#include "CalendarDlg.h"
#include "Gbk.h"
#include "MsgBox.h"
#include "PubUi.h"
#include "SelectDirDlg.h"
#include "ZipArchive.h"
#include "ZwDosToWin.h"

#include <QMutex>

#include <cstring>

using namespace quarnpub;

namespace {

constexpr int kPathBuffer = 260;

// The preset folder of the folder browser, kept from its last call.
QMutex g_presetMutex;
QString g_presetFolder;

QString pathBuffer(const char *path)
{
    // The search stops after 260 bytes, so a buffer without a terminator is not read past its end;
    // its first 259 bytes are then taken as the path.
    const void *end = std::memchr(path, 0, kPathBuffer);
    const qsizetype len = end ? static_cast<const char *>(end) - path : kPathBuffer - 1;
    return mv::fromGbk(QByteArray(path, len));
}

} // namespace

extern "C" {

QUARNPUB_API int QuarnZip(const char *source, const char *target, int volumeLimit, const char *caption, int mode)
{
    UseArchiveWindows();
    // Converting the texts happens inside the try as well, before PackArchive's own catch applies,
    // so a failure there also ends as -2 and does not cross the C interface.
    try {
        return PackArchive(textArg(source), textArg(target), volumeLimit, textArg(caption), mode);
    } catch (...) {
        return -2;
    }
}

// Null texts become empty ones through textArg, so a null archive pointer looks for a file named
// just ".QRC".
QUARNPUB_API int QuarnUnZip(const char *archive, const char *target, const char *caption, int mode)
{
    UseArchiveWindows();
    try {
        return UnpackArchive(textArg(archive), textArg(target), textArg(caption), mode);
    } catch (...) {
        return -2;
    }
}

// path is input and output at once. It is written only just before returning 1, so every 0 leaves
// the caller's preset in place.
QUARNPUB_API int FolderDialog(void *owner, const char *title, int flags, char *path)
{
    // Every folder this browser offers is a file-system folder, which is all flag 1 asks.
    Q_UNUSED(flags);
    if (!path || !canShowWindows())
        return 0;
    try {
        QString preset;
        {
            // The lock covers just the store and the copy. The modal browser runs without it, so
            // an open browser does not block a call from another thread.
            QMutexLocker lock(&g_presetMutex);
            g_presetFolder = pathBuffer(path);
            preset = g_presetFolder;
        }
        // The browser opens at the preset folder, the way the shell's browser selects it
        // once it is initialised.
        const QString chosen = mv::askFolder(ownerWidget(owner), textArg(title), preset);
        if (chosen.isEmpty())
            return 0;
        const QByteArray bytes = mv::toGbk(chosen);
        // The terminator needs a byte too: 259 bytes of GBK text fit, 260 are refused. The check
        // is on the converted bytes, since a Chinese character takes two of them.
        if (bytes.size() >= kPathBuffer) {
            error(QStringLiteral("所选目录的路径太长！"));
            return 0;
        }
        // QByteArray keeps a zero after its data, so size + 1 copies the terminator along.
        std::memcpy(path, bytes.constData(), std::size_t(bytes.size()) + 1);
        return 1;
    } catch (...) {
        return 0;
    }
}

QUARNPUB_API int XzmlDialog(void *owner, char *path)
{
    if (!path || !canShowWindows())
        return 0;
    try {
        // The result outlives the inner block, which destroys the chooser before the folder
        // browser can open.
        int result = 0;
        {
            CSelectDirDlg dialog(ownerWidget(owner));
            result = mv::execDialog(&dialog);
        }
        if (result == QDialog::Accepted) {
            std::memcpy(path, "A:/", 4);
            return 1;
        }
        // The same buffer is passed on, so the browser opens at the caller's preset and its result
        // is returned unchanged.
        if (result == CSelectDirDlg::IDC_OTHER)
            return FolderDialog(owner, mv::toGbk(QStringLiteral("请选择目录")).constData(), 1, path);
        return 0;
    } catch (...) {
        return 0;
    }
}

QUARNPUB_API int ShowCalendar(int reserved1, int reserved2)
{
    Q_UNUSED(reserved1);
    Q_UNUSED(reserved2);
    if (!canShowWindows())
        return 0;
    try {
        CCalendarDlg dialog;
        return mv::execDialog(&dialog) == QDialog::Accepted ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

// A null path gives -1 without a message and an exception gives -5; otherwise the result of
// ConvertDosBackup is passed through.
QUARNPUB_API int ZwDosToWin(const char *path)
{
    if (!path)
        return -1;
    UseArchiveWindows();
    try {
        return ConvertDosBackup(QByteArray(path));
    } catch (...) {
        return -5;
    }
}

} // extern "C"
