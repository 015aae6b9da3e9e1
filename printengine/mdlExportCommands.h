// The preview's side of its three exports: the busy state of the window while an export
// runs, the choice of the file, the menu commands around the core's exports (mdlExcel,
// mdlHtml, mdlRask) and their closing messages.
#pragma once

#include "LantraGlobal.h"
#include "mdlExport.h"

#include <QString>

namespace lantra {

class frmPreview;

// The preview window while an export runs: the wait pointer, a status text in panel 2 and
// the progress bar from 0 to 100. Everything is put back when the object goes, whichever
// way the export ends.
class LANTRA_EXPORT ExportBusy {
public:
    ExportBusy(frmPreview *preview, const QString &status);
    ~ExportBusy();
    ExportBusy(const ExportBusy &) = delete;
    ExportBusy &operator=(const ExportBusy &) = delete;
    void setProgress(double value);
    // Puts the window back now (before a closing message).
    void end();
    ExportProgress progress();

private:
    frmPreview *m_preview;
    bool m_active = true;
};

// The preview whose report an export writes; null when no preview shows a report.
LANTRA_EXPORT frmPreview *ExportPreview();
// The preview and the file an export writes, asked for with the save dialog (an existing
// file is replaced without a question); null when no preview shows a report, the dialog
// was cancelled or the name is blank.
LANTRA_EXPORT frmPreview *ChooseExportFile(const QString &filter, QString &fileName);

// Connects the spreadsheet, HTML and report-system items of the preview's "其他" menu.
LANTRA_EXPORT void ConnectExportMenu(frmPreview *preview);

// The preview's "转换为Microsoft Excel格式".
LANTRA_EXPORT void ExportToExcel();
// The preview's "转换为HTML格式".
LANTRA_EXPORT void ExportToHtml();
// The preview's "转换为Quarn RASK格式".
LANTRA_EXPORT void TransferToRask();

} // namespace lantra
