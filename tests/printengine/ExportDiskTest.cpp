// Every file the print engine writes, into a folder on a disk that is full or read-only: the
// export names the file and its folder and says why in the user's words (the system's English
// goes to the log only), and leaves nothing of the file behind.
#include "ExportTestSupport.h"
#include "SmallDisk.h"

#include "PdfOutput.h"
#include "mdlExcel.h"
#include "mdlHtml.h"
#include "mdlRask.h"

#include <QDir>
#include <QFileInfo>

#include <functional>

using namespace lantra;

namespace {

struct DiskExport {
    const char *name;
    const char *file;
    bool readOnly;
    const char *prefix; // what the export says before the file's failure
    // Writes the file; what it says of the failure (empty when written).
    std::function<QString(clsPrint &, const QString &path)> write;
};

QString html(clsPrint &print, const QString &path)
{
    QString error;
    return WriteHtmlFile(print, ScreenTwips{15, 15}, path, &error) ? QString() : error;
}

QString raskParameters(clsPrint &print, const QString &path)
{
    QString error;
    return WriteRaskParFile(print, RaskPeriod{QStringLiteral("0012"), 2003, 5, QStringLiteral("甲公司")}, path, &error) ? QString() : error;
}

QString workbook(clsPrint &print, const QString &path)
{
    QString error;
    return WriteExcelWorkbook(BuildExcelSheet(print), path, &error) == ExcelWriteResult::Written ? QString() : error;
}

QString pdf(clsPrint &print, const QString &path)
{
    return RenderToPdf(print, path, 1, 1, [](int, int) { return true; }).errDescription;
}

QString schemeFile(clsPrint &print, const QString &path)
{
    const SchemeFileResult r = print.WriteSchemeFile(path, print.CurrentSchemeText(QStringLiteral("甲")));
    return r.outcome == SchemeFileResult::Done ? QString() : r.message;
}

const DiskExport kDiskExports[] = {
    {"html_read_only", "report.html", true, "", html},
    {"html_full", "report.html", false, "", html},
    {"rask_parameters_read_only", "RaskPar.txt", true, "", raskParameters},
    {"rask_parameters_full", "RaskPar.txt", false, "", raskParameters},
    {"workbook_read_only", "report.xlsx", true, "", workbook},
    {"workbook_full", "report.xlsx", false, "", workbook},
    {"pdf_read_only", "report.pdf", true, "", pdf},
    {"pdf_full", "report.pdf", false, "", pdf},
    {"scheme_file_read_only", "schemes.txt", true, "导出过程中错误！\r\n", schemeFile},
    {"scheme_file_full", "schemes.txt", false, "导出过程中错误！\r\n", schemeFile},
};

class ExportDisk : public printtest::PrintTest, public ::testing::WithParamInterface<DiskExport> {};

TEST_P(ExportDisk, SaysWhichFolderAndWhyAndLeavesNoFile)
{
    const DiskExport &c = GetParam();
    clsPrint print;
    exporttest::setUpReport(print);
    exporttest::drawFirstPage(print);
    const QString folder = path(QStringLiteral("disk"));
    mvtest::SmallDisk disk(folder, c.readOnly);
    if (!disk.skipReason.isEmpty())
        GTEST_SKIP() << disk.skipReason.toStdString();
    const QString file = QDir(folder).filePath(QString::fromUtf8(c.file));

    const QString said = c.write(print, file);
    const QString why = c.readOnly ? QStringLiteral("不能写入（没有写入权限或磁盘只读）") : QStringLiteral("磁盘空间不足");
    EXPECT_EQ(said, QString::fromUtf8(c.prefix) + QStringLiteral("无法写入文件“%1”：文件夹“%2”").arg(file, folder) + why);
    QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    left.removeAll(QStringLiteral("filler"));
    EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(' ')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Rows, ExportDisk, ::testing::ValuesIn(kDiskExports), mvtest::RowName());

} // namespace
