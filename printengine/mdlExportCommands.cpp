/*
 * Runs the preview's export commands from the menu click to the closing message. Each command
 * first finds a preview that holds a report, then puts the window into its busy state and calls
 * the export with a progress callback. The busy state must end before a message box opens, or the
 * wait pointer and the full bar would stay behind it. Failures arrive as a result value or an
 * exception and are shown as one warning with the error text.
 */
#include "mdlExportCommands.h"

#include "MsgBox.h"
#include "clsPrint.h"
#include "frmPreview.h"
#include "frmRask.h"
#include "mdlExcel.h"
#include "mdlHtml.h"
#include "mdlRask.h"

#include <QAction>
#include <QFileInfo>
#include <QProgressBar>
#include <QStatusBar>
#include <cmath>

namespace lantra {

namespace {

const QString kExcelFilter = QStringLiteral("Microsoft Excel 工作表(*.xlsx);;所有文件(*.*)");
const QString kHtmlFilter = QStringLiteral("HTML Files(*.html *.htm);;所有文件(*.*)");

} // namespace

ExportBusy::ExportBusy(frmPreview *preview, const QString &status) : m_preview(preview)
{
    // Without a preview the object does nothing: setProgress and end test the pointer as well.
    if (!m_preview)
        return;
    m_preview->setCursor(Qt::WaitCursor);
    m_preview->setPanelText(2, status);
    m_preview->prgPreview->setRange(0, 100);
    m_preview->prgPreview->setValue(0);
    // The export does not return to the event loop until it ends: the status text is
    // painted now, the progress bar paints itself at each step.
    m_preview->stbPreview->repaint();
}

ExportBusy::~ExportBusy()
{
    end();
}

void ExportBusy::setProgress(double value)
{
    // Progress that arrives after end is dropped, so it cannot fill the bar again once the window
    // is back to normal. Values are held to the bar's range of 0 to 100 and rounded.
    if (m_preview && m_active)
        m_preview->prgPreview->setValue(int(std::lround(qBound(0.0, value, 100.0))));
}

ExportProgress ExportBusy::progress()
{
    // The callback holds this object's address, so it must not be called after the ExportBusy is
    // gone.
    return [this](int value) { setProgress(value); };
}

void ExportBusy::end()
{
    // The commands call end themselves and the destructor calls it again; the flag makes the
    // second call do nothing, so it cannot wipe a status text set in between.
    if (!m_active || !m_preview)
        return;
    m_active = false;
    m_preview->unsetCursor();
    m_preview->prgPreview->setValue(0);
    m_preview->setPanelText(2, QString());
}

frmPreview *ExportPreview()
{
    frmPreview *preview = frmPreview::current();
    return preview && preview->PrintObject() ? preview : nullptr;
}

frmPreview *ChooseExportFile(const QString &filter, QString &fileName)
{
    frmPreview *preview = ExportPreview();
    if (!preview)
        return nullptr;
    // The caller's name is overwritten even when the dialog is cancelled, so it means something
    // only when a preview is returned. The blank test trims a copy; the name itself is handed on
    // as it was given.
    fileName = mv::askSaveFileName(preview, QString(), QString(), filter, false);
    return fileName.trimmed().isEmpty() ? nullptr : preview;
}

void ConnectExportMenu(frmPreview *preview)
{
    // While the preview prints, only its stop key acts.
    auto run = [preview](void (*exportRoutine)()) {
        // The conditions are tested at each click, not when the menu is connected, because the
        // printing state and the report can change in between.
        return [preview, exportRoutine] {
            if (!preview->isPrinting() && preview->PrintObject())
                exportRoutine();
        };
    };
    // The preview is also the context object of these connections, so Qt drops them when it is
    // destroyed and the captured pointer is not used afterwards.
    QObject::connect(preview->key(QStringLiteral("keyExcel")), &QAction::triggered, preview, run(&ExportToExcel));
    QObject::connect(preview->key(QStringLiteral("keyHtml")), &QAction::triggered, preview, run(&ExportToHtml));
    QObject::connect(preview->key(QStringLiteral("keyRask")), &QAction::triggered, preview, run(&TransferToRask));
}

void ExportToExcel()
{
    QString fileName;
    frmPreview *preview = ChooseExportFile(kExcelFilter, fileName);
    if (!preview)
        return;
    // A name without an extension gets the workbook's own, as a spreadsheet program saves it.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".xlsx");

    ExportBusy busy(preview, QStringLiteral("正在保存 Microsoft Excel 工作表 ..."));
    // Failed is the starting value because an exception from the layout skips the assignment
    // below, and the switch must then show the warning.
    ExcelWriteResult result = ExcelWriteResult::Failed;
    QString error;
    try {
        const ExcelSheet sheet = BuildExcelSheet(*preview->PrintObject(), busy.progress());
        result = WriteExcelWorkbook(sheet, fileName, &error);
    } catch (const std::exception &e) {
        error = ExportErrorText(e);
    }
    if (result == ExcelWriteResult::Written)
        busy.setProgress(100);
    // Ends the busy state before any of the messages below; the destructor would run only after
    // the message box was closed.
    busy.end();
    switch (result) {
    case ExcelWriteResult::Written:
        mv::messageBox(QStringLiteral("另存为 Microsoft Excel 工作表完成。"), QStringLiteral("信息"), mv::MB_OK, mv::MB_ICONINFORMATION,
                       preview);
        break;
    case ExcelWriteResult::CannotStart:
        mv::messageBox(QStringLiteral("无法启动 Microsoft Excel，不能生成 Excel 工作表。"), QStringLiteral("信息"), mv::MB_OK,
                       mv::MB_ICONINFORMATION, preview);
        break;
    case ExcelWriteResult::Failed:
        mv::messageBox(QStringLiteral("生成Excel文件错误！ \r\n") + error, QStringLiteral("警告"), mv::MB_OK, mv::MB_ICONWARNING, preview);
        break;
    }
}

void ExportToHtml()
{
    QString fileName;
    frmPreview *preview = ChooseExportFile(kHtmlFilter, fileName);
    if (!preview)
        return;
    ExportBusy busy(preview, QStringLiteral("正在保存 HTML 文件 ..."));
    QString error;
    // No try block is needed around this call for standard exceptions raised while the lines are
    // built: WriteHtmlFile turns them into its error text and returns false.
    const bool written = WriteHtmlFile(*preview->PrintObject(), ScreenTwipsPerPixel(), fileName, &error, busy.progress());
    if (written)
        busy.setProgress(100);
    busy.end();
    if (written)
        mv::messageBox(QStringLiteral("另存为 HTML 文件完成。"), QStringLiteral("信息"), mv::MB_OK, mv::MB_ICONINFORMATION, preview);
    else
        mv::messageBox(QStringLiteral("生成 HTML 文件错误！ ") + error, QStringLiteral("警告"), mv::MB_OK, mv::MB_ICONWARNING, preview);
}

void TransferToRask()
{
    frmPreview *preview = ExportPreview();
    if (!preview)
        return;
    clsPrint &engine = *preview->PrintObject();
    QString sZt, sDwmc, sServer, sLogin, sPassword, sDatabase;
    qint16 iYear = 0;
    QVariant iMonth;
    engine.GetRaskPara(sZt, iYear, iMonth, sDwmc, sServer, sLogin, sPassword, sDatabase);
    // The choice dialog comes up only when the engine's parameters leave this text empty. The
    // year, month and other values still come from the engine.
    if (sZt.isEmpty()) {
        frmRask choice(preview);
        // When Form_Load returns false the dialog is not shown, and bRet alone decides whether the
        // command goes on. Leaving here shows no message.
        if (choice.Form_Load())
            mv::execDialog(&choice);
        if (!choice.bRet)
            return;
        sZt = choice.m_sZt;
    }

    const QString path = RaskParameterPath();
    QString error;
    // Stays false when writing the file fails, when the call returns false and when it throws, so
    // those cases share the warning below.
    bool done = false;
    {
        // The inner block limits the life of the busy state: if the parameter file cannot be
        // written, the destructor puts the window back before the warning opens.
        ExportBusy busy(preview, QStringLiteral("正在生成Rask表格 ..."));
        const RaskPeriod period{sZt, iYear, iMonth.toInt(), sDwmc};
        if (WriteRaskParFile(engine, period, path, &error, busy.progress())) {
            busy.setProgress(100);
            // The file is complete at this point, so the window returns to normal before
            // CallRaskFormGen takes over, not after it.
            busy.end();
            try {
                done = CallRaskFormGen(path, RaskConnectionText(sServer, sLogin, sPassword, sDatabase), &error);
            } catch (const std::exception &e) {
                error = ExportErrorText(e);
            }
        }
    }
    if (done)
        mv::messageBox(QStringLiteral("另存为 Quarn RASK格式完毕。"), QStringLiteral("信息"), mv::MB_OK, mv::MB_ICONINFORMATION, preview);
    else
        mv::messageBox(QStringLiteral("生成RASK格式错误！ \r\n") + error, QStringLiteral("警告"), mv::MB_OK, mv::MB_ICONWARNING, preview);
}

} // namespace lantra
