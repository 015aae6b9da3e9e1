#include "ArchiveTestSupport.h"

#include "dmd_ArchivesDataModule.h"
#include "fun_ArchiveViews.h"
#include "fun_ArchivesShareFunction.h"
#include "fun_MaterialImport.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"

#include "clsPrint.h"
#include "frmPreview.h"
#include "frm_ImportCondition.h"
#include "frm_OpeningEntryWindow.h"
#include "AdvGrids.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include <QDir>
#include <cstdio>
#include <jpeglib.h>
#include <xlsxwriter.h>

namespace archivetest {

const QString ArchiveDbTest::kPeriod = QStringLiteral("202301");
const QString ArchiveDbTest::kTable = QStringLiteral("tb202301_clda");

void ArchiveDbTest::BeforeOpen()
{
    m_tmp.emplace(path(QStringLiteral("tmp")));
}

void ArchiveDbTest::SetUp()
{
    apptest::ProgramDbTest::SetUp();
    if (HasFatalFailure() || IsSkipped())
        return;
    createProgramDatabase(kPeriod, QStringLiteral("20230101"));
    LoadSysParams();
    g_sCurPeriod = kPeriod;
    logInAdministrator();
    ArchivePeriod = kPeriod;
}

void ArchiveDbTest::TearDown()
{
    FreePOSDM();
    ArchivePeriod.clear();
    CodeOverwriteConfirmed = false;
    m_tmp.reset();
    apptest::ProgramDbTest::TearDown();
}

void ArchiveDbTest::addMaterial(const QString &code, const QString &name, int level, int leaf)
{
    main().run(QStringLiteral("insert into ") + kTable + QStringLiteral(" (f_clbm, f_clmc, f_cltm, f_jb, f_mj) values (?, ?, '', ?, ?)"),
               {code, name, level, leaf});
}

QString ArchiveDbTest::levelAndLeaf(const QString &code)
{
    TDataSet q(&main());
    q.open(QStringLiteral("select f_jb, f_mj from ") + kTable + QStringLiteral(" where f_clbm = ?"), {code});
    if (q.isEmpty())
        return QString();
    return q.text(0) + QLatin1Char('/') + q.text(1);
}

void ArchiveDbTest::addPeriodTotal(const QString &code, const QString &column, double value)
{
    main().run(QStringLiteral("insert into tb202301_clyhj (f_ckbm, f_cwbm, f_clbm, ") + column
                   + QStringLiteral(") values ('01', '', ?, ?)"),
               {code, value});
}

void ArchiveDbTest::setScheme(const QString &scheme)
{
    SetSysParam(QStringLiteral("CLJB"), scheme, main());
    g_sMaterialLevels = scheme;
}

QTreeWidgetItem *findTreeNode(QTreeWidgetItem *root, const QString &code)
{
    QList<QTreeWidgetItem *> todo{root};
    while (!todo.isEmpty()) {
        QTreeWidgetItem *n = todo.takeFirst();
        if (TreeNodeCode(n) == code)
            return n;
        for (int i = 0; i < n->childCount(); ++i)
            todo.append(n->child(i));
    }
    return nullptr;
}

QStringList runSheetImport(QAbstractButton *importButton, const QString &file, const QList<QVariantList> &rows, bool cover, int messages)
{
    writeWorkbook(file, rows);
    mvtest::DialogScript script;
    script
        .answerWith([cover](const mv::DialogRequest &r) {
            EXPECT_EQ(r.caption, QStringLiteral("导入选项"));
            qobject_cast<TfrmImportCondition *>(r.dialog)->rbCover->setChecked(cover);
            return mv::DialogReply{QDialog::Accepted, {}};
        })
        .answerWith([&file](const mv::DialogRequest &r) {
            EXPECT_EQ(r.caption, QStringLiteral("xlsx选择"));
            // Only the workbooks the reader takes are offered.
            EXPECT_EQ(r.text, QStringLiteral("Excel File(*.xlsx)"));
            return mv::DialogReply{mv::IDOK, file};
        });
    for (int i = 0; i < messages; ++i)
        script.answer(mv::IDOK);
    importButton->click();
    return script.texts().mid(2);
}

TPreviewLines previewLines(QAbstractButton *previewButton)
{
    TPreviewLines lines;
    mvtest::DialogScript script;
    script.answerWith([&lines](const mv::DialogRequest &r) {
        auto *preview = qobject_cast<lantra::frmPreview *>(r.dialog);
        EXPECT_TRUE(preview) << r.caption.toStdString();
        if (preview) {
            for (const lantra::clsHeadFoot &h : preview->PrintObject()->GetHeads())
                lines.heads << h.sContent + QLatin1Char('@') + QString::number(h.iAlign);
            for (const lantra::clsHeadFoot &h : preview->PrintObject()->GetFoots())
                lines.foots << h.sContent + QLatin1Char('@') + QString::number(h.iAlign);
        }
        return mv::DialogReply{QDialog::Rejected, {}};
    });
    previewButton->click();
    EXPECT_EQ(script.count(), 1);
    return lines;
}

const OtherDesktopCase kOtherDesktopCases[4] = {
    {"deleted_then_saved", true, false},
    {"changed_then_saved", false, false},
    {"deleted_then_deleted", true, true},
    {"changed_then_deleted", false, true},
};

QStringList staleRefusalTexts(const OtherDesktopCase &c, const QString &number)
{
    QStringList shown{QStringLiteral("单据已被其他用户删除或修改，请重新调出单据！")};
    if (c.weDelete)
        shown.prepend(QStringLiteral("确定要删除单据号为") + number + QStringLiteral("的单据吗？"));
    return shown;
}

QStringList pressCtrl(QWidget *widget, Qt::Key key, int answer)
{
    mvtest::DialogScript script;
    script.always(answer);
    QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
    QCoreApplication::sendEvent(widget, &press);
    return script.texts();
}

void writeWorkbook(const QString &path, const QList<QVariantList> &rows)
{
    const QByteArray file = path.toLocal8Bit();
    lxw_workbook *book = workbook_new(file.constData());
    ASSERT_NE(book, nullptr);
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            const QVariant &v = rows[r][c];
            if (v.isNull())
                continue;
            if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
                worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), v.toDouble(), nullptr);
            else
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), v.toString().toUtf8().constData(), nullptr);
        }
    }
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
}

void writeJpeg(const QString &path, const QImage &image, int quality)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    FILE *out = std::fopen(path.toLocal8Bit().constData(), "wb");
    ASSERT_NE(out, nullptr);
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = JDIMENSION(rgb.width());
    cinfo.image_height = JDIMENSION(rgb.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(out);
}

QVariantList materialCaptions()
{
    QVariantList row;
    for (const QString &c : g_slMaterialImportCaptions)
        row.append(c);
    return row;
}

QVariantList materialRow(const QString &code, const QString &name, const QMap<int, QVariant> &cells)
{
    QVariantList row(21);
    row[0] = code.isNull() ? QVariant() : QVariant(code);
    row[2] = name.isNull() ? QVariant() : QVariant(name);
    for (auto it = cells.begin(); it != cells.end(); ++it)
        row[it.key() - 1] = it.value();
    return row;
}

void clickAwayFromCellEditor(TOpeningEntryWindow *window, QWidget *field, int gridColumn)
{
    EXPECT_TRUE(window->edtCELLS->hasFocus());
    if (field)
        QTest::mouseClick(field, Qt::LeftButton);
    else
        QTest::mouseClick(window->sgdinput->viewport(), Qt::LeftButton, {}, window->sgdinput->CellRect(gridColumn, 3).center());
    QCoreApplication::processEvents();
    // The editor went with the focus, or on to the cell clicked.
    EXPECT_TRUE(field ? !window->edtCELLS->hasFocus() : window->CurRow == 3);
}

} // namespace archivetest
