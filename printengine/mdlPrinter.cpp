#include "mdlPrinter.h"

#include "MsgBox.h"
#include "Printer.h"
#include "clsPrintCore.h"
#include "mdlMain.h"

#include <QPageSize>
#include <QPrinterInfo>
#include <cmath>
#include <limits>

namespace lantra {

bool IsPaperSupported(qint16 paperSize, double width, double height)
{
    Printer &printer = Printer::instance();
    int minW, minL, maxW, maxL;
    printer.extents(&minW, &minL, &maxW, &maxL);
    // Extents are 16-bit tenths of a millimetre.
    const double loW = qint16(minW) / 10.0, loL = qint16(minL) / 10.0;
    const double hiW = qint16(maxW) / 10.0, hiL = qint16(maxL) / 10.0;
    if (loW <= width && width <= hiW && loL <= height && height <= hiL)
        return true;
    return paperSize != 256 && printer.paperCodes().contains(paperSize);
}

bool SetPrinterPage(const QString &deviceName, qint16 paperSize, double width, double height, qint16 orientation)
{
    Printer &printer = Printer::instance();
    if (deviceName != printer.DeviceName() || !printer.setPage(paperSize, width, height, orientation)) {
        // 1801: the printer name is invalid.
        mv::messageBox(QStringLiteral("Error changing Page settings. Error Code: 1801"), QStringLiteral("Print Error"), mv::MB_OK,
                       mv::MB_ICONWARNING);
        return false;
    }
    return true;
}

PaperChoices LoadPaperList(clsPrintCore &engine)
{
    PaperChoices out;
    for (const clsPaperAttr &p : engine.GetCustomPapers())
        out.papers.append(p);

    // Qt's page sizes stand for the driver's paper names and sizes; the PDF printer offers
    // every standard size, so a machine without a printer always shows the same list.
    Printer &printer = Printer::instance();
    QList<QPageSize> sizes;
    if (printer.isPdf()) {
        for (int id = 0; id < int(QPageSize::LastPageSize); ++id)
            sizes.append(QPageSize(QPageSize::PageSizeId(id)));
    } else {
        sizes = QPrinterInfo::printerInfo(printer.DeviceName()).supportedPageSizes();
    }
    QList<qint16> seen;
    for (const QPageSize &size : sizes) {
        const int code = size.windowsId();
        if (code <= 0 || code == 256 || code > std::numeric_limits<qint16>::max() || seen.contains(qint16(code)))
            continue;
        seen.append(qint16(code));
        const QSizeF mm = size.size(QPageSize::Millimeter);
        // Drivers give sizes in tenths of a millimetre.
        out.papers.append({qint16(code), size.name(), std::nearbyint(mm.width() * 10) / 10.0, std::nearbyint(mm.height() * 10) / 10.0});
    }
    out.papers.append({qint16(256), QStringLiteral("自定义大小"), 0, 0});

    int minW, minL, maxW, maxL;
    printer.extents(&minW, &minL, &maxW, &maxL);
    out.minWidth = minW / 10;
    out.minHeight = minL / 10;
    out.maxWidth = maxW / 10;
    out.maxHeight = maxL / 10;
    return out;
}

} // namespace lantra
