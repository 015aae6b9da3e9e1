// clsPrint: the print engine's public class. A caller creates one for each print or
// preview, hands it the connection and the names of the four scheme tables, the grid to
// print and any settings, adds head and foot lines and merged cells, and calls StartPreview
// or StartPrint; both return when the preview window, or the print dialog and the printing,
// are finished. The paging itself is the core's (clsPrintCore); this class adds the
// windows: the preview, the print dialog and its progress window, the scheme-file dialogs,
// and the messages of the core's results.
#pragma once

#include "LantraGlobal.h"
#include "clsPrintCore.h"

#include <QString>

namespace lantra {

class LANTRA_EXPORT clsPrint : public clsPrintCore {
public:
    clsPrint();
    ~clsPrint() override;

    // Run the start sequence and show the preview window, or the print dialog and print.
    // False when the start failed; ErrorDescription() then says why (nothing was shown).
    bool StartPreview();
    bool StartPrint();
    int ErrorNumber() const { return m_errNumber; }
    QString ErrorDescription() const { return m_errDescription; }

    // The core's scheme loading; a failing database says "数据库错误！".
    bool LoadScheme(const qint16 &iPrjID);

    // The renderer for the windows: on the printer each page is announced in the progress
    // window of a print, or in the preview's status panel, and the stop commands act
    // between pages; an error of the run is shown.
    void DrawPages(DrawTarget &target, qint16 fromPage, qint16 toPage, qint16 rowPages, double zoom);

    // The preview's scheme-file commands: the file, the choice and the name are asked for
    // here, the core writes or reads the file, and its result is shown.
    void ExportSchemes();
    void ImportSchemes();

private:
    bool start(qint16 mode);
    void StartOutput(qint16 mode);
    bool announcePage(int page);
    void showSchemeDatabaseError();

    int m_errNumber = 0;
    QString m_errDescription;
};

} // namespace lantra
