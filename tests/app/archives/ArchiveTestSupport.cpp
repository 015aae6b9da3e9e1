/*
 * Drives the archive windows from a test the way a user would and collects what they show. Each
 * helper that opens dialogs sets up a DialogScript with its answers first and then triggers the
 * window, because the click or key press returns after the dialogs have been answered. What the
 * dialogs said comes back to the caller, while checks on the dialogs themselves are made inside
 * the answers. The rest searches trees, lists the other desktop's cases and writes JPEG files.
 */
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

namespace archivetest {

QTreeWidgetItem *findTreeNode(QTreeWidgetItem *root, const QString &code)
{
    // Nodes are taken from the front and children added at the back, so the search goes level by
    // level and the match nearest the root wins. The root must not be null.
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
    // The answers are used in the order they are added: options, file, then the messages. The
    // script has to exist before the click that opens the first dialog.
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
    // The first two texts belong to the options and file dialogs, so dropping them leaves the
    // messages of the import.
    return script.texts().mid(2);
}

TPreviewLines previewLines(QAbstractButton *previewButton)
{
    TPreviewLines lines;
    mvtest::DialogScript script;
    script.answerWith([&lines](const mv::DialogRequest &r) {
        auto *preview = qobject_cast<lantra::frmPreview *>(r.dialog);
        EXPECT_TRUE(preview) << r.caption.toStdString();
        // EXPECT_TRUE does not stop the test, so a dialog of another type must be kept away from
        // the pointer here.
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

// The four combinations of what the other desktop did and what this window then does; the name
// tells the cases apart in test output.
const OtherDesktopCase kOtherDesktopCases[4] = {
    {"deleted_then_saved", true, false},
    {"changed_then_saved", false, false},
    {"deleted_then_deleted", true, true},
    {"changed_then_deleted", false, true},
};

QStringList staleRefusalTexts()
{
    return {QStringLiteral("单据已被其他用户删除或修改，请重新调出单据！")};
}

QStringList pressCtrl(QWidget *widget, Qt::Key key, int answer)
{
    mvtest::DialogScript script;
    script.always(answer);
    // sendEvent delivers the key at once and does not take ownership, so the event can live on the
    // stack and the widget needs no focus.
    QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
    QCoreApplication::sendEvent(widget, &press);
    return script.texts();
}

void writeJpeg(const QString &path, const QImage &image, int quality)
{
    // RGB888 gives the three bytes per pixel, red first, that input_components and JCS_RGB
    // announce below.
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
    // Has to follow jpeg_set_defaults, which would otherwise put the default quality back.
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // Lines are fetched one at a time because QImage may pad each to a multiple of four bytes.
        // libjpeg wants a non-const pointer but just reads the pixels.
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    // Writes out what is still buffered, so it must come before the file is closed.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(out);
}

void clickAwayFromCellEditor(TOpeningEntryWindow *window, QWidget *field, int gridColumn)
{
    EXPECT_TRUE(window->edtCELLS->hasFocus());
    if (field)
        QTest::mouseClick(field, Qt::LeftButton);
    else
        QTest::mouseClick(window->sgdinput->viewport(), Qt::LeftButton, {}, window->sgdinput->CellRect(gridColumn, 3).center());
    // Lets reactions to the click that were queued rather than run at once take place before the
    // focus and row are checked.
    QCoreApplication::processEvents();
    // The editor went with the focus, or on to the cell clicked.
    EXPECT_TRUE(field ? !window->edtCELLS->hasFocus() : window->CurRow == 3);
}

} // namespace archivetest
