// The RTF print program Tessal: where it is, how it is started on a document and how its
// windows are closed again.
//
// The program lies in the folder of this library's own file. A document to print or
// preview is written into the library's own temporary folder (made on first use, readable
// by this user only) under a file name made from its display name, and handed over as one
// argument. The file stays until the program is done with it: it is removed at the next
// preview, when the previewing window closes and when the library goes, once the program
// that got it has ended (a preview's program is ended by those same steps).
#pragma once

#include "DorvellGlobal.h"
#include "PageSettings.h"
#include "TessalCommand.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace dorvell {

// The switches as the windows write them: the template window, the template editor and the
// contract editor in lower case, the contracts window and the contract query capitalised.
inline const QString kPreviewSwitch = QStringLiteral("/preview");
inline const QString kPreviewSwitchCapital = QStringLiteral("/Preview");
inline const QString kPrintSwitch = QStringLiteral("/p");

// The folder of the library's own file.
DORVELL_EXPORT QString LibraryFolder();
// Where the print program is looked for: the library's folder unless another was set
// (tests and tools point it at a stand-in); an empty folder sets it back.
DORVELL_EXPORT void SetPrintProgramFolder(const QString &folder);
DORVELL_EXPORT QString PrintProgramFolder();
DORVELL_EXPORT QString PrintProgramPath();

// True when the program file is there; otherwise shows the message that it cannot be
// reached and gives false.
DORVELL_EXPORT bool CheckPrintProgram();

// A window's twips as the centimetres of the command line.
DORVELL_EXPORT double TwipsToCentimetres(int twips);

// A file name for a display name: characters a file name may not hold become "_", blanks
// and dots at either end go, at most 100 characters; an empty name becomes "文档".
DORVELL_EXPORT QString SafeFileName(const QString &displayName);

struct PrintProgramStart {
    bool ok = false;
    qint64 pid = 0;
    QString file;          // the document file handed over
    QStringList arguments; // what the program was given, after its own path
};

// Starts the program on the body (RTF bytes) without waiting for it. A missing program
// shows its message and starts nothing. A preview (any switch but kPrintSwitch) first
// closes the last preview's program and keeps the new process id in gdPrintTaskID.
DORVELL_EXPORT PrintProgramStart StartPrintProgram(const QString &displayName, const QByteArray &body, const QString &modeSwitch,
                                                   const mv::TessalMargins &margins);

// The same with the margins of a page (twips as centimetres).
DORVELL_EXPORT PrintProgramStart StartPrintProgramForPage(const QString &displayName, const QByteArray &body, const QString &modeSwitch,
                                                          const PageSettings &page);
// What a window that previews does when it goes: the last preview's program is ended and
// the files of finished prints are removed.
DORVELL_EXPORT void EndPreviewsOfWindow();

// Ends the print program with that process id (when it is still the program this library
// started), then sets gdPrintTaskID to 0 and removes the files whose programs are done.
DORVELL_EXPORT void CloseProcessWindows(qint64 taskId);
// Removes the document files whose programs have ended.
DORVELL_EXPORT void ReleasePrintFiles();
// The library's temporary folder; empty until the first document was written.
DORVELL_EXPORT QString PrintFileFolder();
// True while the process runs the print program this library started with that id.
DORVELL_EXPORT bool IsPrintProgramRunning(qint64 pid);

} // namespace dorvell
