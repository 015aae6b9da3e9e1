// The report-system transfer: the report of the preview written as the fixed-layout
// parameter file "RaskPar.txt" and handed to the report-format generator RaskFormGen.
// BuildRaskParLines produces the file's lines (GBK bytes) from the engine without any
// window; TransferToRask (mdlExportCommands) is the preview's menu command around it.
#pragma once

#include "LantraGlobal.h"
#include "mdlExport.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace lantra {

class clsPrintCore;

inline const QString RaskParameterFile = QStringLiteral("RaskPar.txt");

// The period, company and task of one transfer.
struct RaskPeriod {
    QString sZt;
    qint32 iYear = 0;
    qint32 iMonth = 0;
    QString sDwmc;
};

using RaskLineSink = std::function<void(const QByteArray &)>;
// Hands the lines of the parameter file, in GBK without line ends, to the sink; reports
// the progress milestones up to 87. Raises EngineError when the engine's grids or lists
// lack what is read.
LANTRACORE_EXPORT void BuildRaskParLines(clsPrintCore &engine, const RaskPeriod &period, const RaskLineSink &sink,
                                         const ExportProgress &progress = {});

// "DRIVER={SQL Server};SERVER=...;UID=...;PWD=...;DATABASE=...".
LANTRACORE_EXPORT QString RaskConnectionText(const QString &server, const QString &login, const QString &password, const QString &database);

// The folder of the print engine library.
LANTRACORE_EXPORT QString EngineLibraryFolder();
// Where the parameter file goes: the library's folder, or a writable data folder of the
// program when the library's folder cannot be written.
LANTRACORE_EXPORT QString ChooseRaskFolder(const QString &libraryFolder);
// Names the folder of the parameter file; empty (the start) chooses it as above.
LANTRACORE_EXPORT void SetRaskParameterFolder(const QString &folder);
LANTRACORE_EXPORT QString RaskParameterPath();

// Calls GenerateRaskFormatForm of the RaskFormGen library (loaded by name at the first
// call and kept); false with the reason when the library or its function is missing or
// the generator reports a failure.
LANTRACORE_EXPORT bool CallRaskFormGen(const QString &parameterPath, const QString &connection, QString *error);

// Writes the parameter file at the path (GBK, CR LF after each line), replacing a file of
// an earlier transfer; the file is there only when all of it is written. False with the
// reason otherwise.
LANTRACORE_EXPORT bool WriteRaskParFile(clsPrintCore &engine, const RaskPeriod &period, const QString &path, QString *error,
                                        const ExportProgress &progress = {});

} // namespace lantra
