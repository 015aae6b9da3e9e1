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

#include <functional>

class QObject;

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
    // window of a print, or in the preview's status panel, and a stop given before stops the
    // run; an error of the run is shown. False after an error.
    bool DrawPages(DrawTarget &target, qint16 fromPage, qint16 toPage, qint16 rowPages, double zoom);

    // Prints pages fromPage..toPage `copies` times on the printer, one page at a time from
    // the event loop of the window `owner` (a modal dialog's own loop): between pages that
    // loop runs, so the stop commands act, and nothing runs inside a page. An error ends its
    // copy. `finished` is called once, from that loop, when the last copy is done or a stop
    // was given; the run ends without it if its owner goes first.
    void PrintPages(QObject *owner, qint16 fromPage, qint16 toPage, int copies, std::function<void()> finished);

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
