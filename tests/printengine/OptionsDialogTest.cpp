// The print-settings dialog driven offscreen over a preview window: tabs, the line editor,
// the column grid and its width editor, paper, fonts, and OK, Apply and Cancel.
#include "PrintTestSupport.h"

#include "PagePicture.h"
#include "UpDown.h"
#include "frmOptions.h"
#include "frmPreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>

using namespace lantra;

namespace {

// Gives each test an engine with three heads, one foot and four columns over sixty rows, and a
// preview for the dialog to work on. Tests change the engine or the preview's column list first
// and open the dialog afterwards.
class OptionsDialogTest : public printtest::PrintTest {
protected:
    void SetUp() override
    {
        printtest::PrintTest::SetUp();
        print.setDataSource(printtest::numberedGrid(60, 4));
        print.setHeadDataSource(printtest::makeGrid({{"甲", "乙", "丙"}, {"变一", "变二", "变三"}}, 1));
        // The three heads cover the cases of the line editor: a centred line that can be edited, a
        // variable line, and a line whose text may not be changed.
        print.AddHead(QStringLiteral("标题一"), true, true, kDefaultFontSpec, 1, 0, 12, true);
        print.AddHead(QStringLiteral("KVT001"), true, false, kDefaultFontSpec, 0, 3, 6, false);
        print.AddHead(QStringLiteral("不能改"), false, true, kDefaultFontSpec, 2, 4, 2, false);
        print.AddFoot(QStringLiteral("页尾"), true, true, kDefaultFontSpec, 0, 0, 5, true);
        // The layout comes before the backup and before the preview gets the engine, so both start
        // from finished settings.
        printtest::layOut(print);
        print.BackupSettings();
        preview = std::make_unique<frmPreview>();
        preview->setPrintObject(&print);
        // The dialog edits the preview's own copy of the columns, so a test can compare that list
        // with what the engine makes of it.
        CopyColAttrs(preview->cltCol, print.GetColAttrs());
        preview->resize(900, 700);
    }

    void TearDown() override
    {
        // The preview holds a pointer to the engine, so it goes first, before the base class
        // cleans up.
        preview.reset();
        printtest::PrintTest::TearDown();
    }

    // The dialog belongs to the caller and has the preview as its parent. It has to be destroyed
    // before the preview, which holds for a local variable in a test.
    std::unique_ptr<frmOptions> open()
    {
        auto dialog = std::make_unique<frmOptions>(preview.get());
        dialog->show();
        return dialog;
    }

    static QString cell(const frmOptions &d, int row, int col) { return d.fgColAttr->item(row, col)->text(); }

    clsPrint print;
    std::unique_ptr<frmPreview> preview;
};

TEST_F(OptionsDialogTest, CtrlTabStepsThroughTheTabsAndOnlyTheShownPageIsEnabled)
{
    auto d = open();
    QStringList captions;
    for (int i = 0; i < d->tbsOptions->count(); ++i)
        captions << d->tbsOptions->tabText(i);
    EXPECT_EQ(captions, (QStringList{"页面", "标题", "页尾", "表格", "列属性"}));
    EXPECT_EQ(d->tbsOptions->tabToolTip(3), QStringLiteral("设置表格参数"));
    for (int step = 1; step <= 6; ++step) {
        // The key goes to a text box and to the column grid in turn, so the shortcut has to work
        // whichever control receives it. Six steps over five tabs also cover the wrap: step 5
        // returns to tab 0 and step 6 shows tab 1.
        QTest::keyClick(step % 2 ? static_cast<QWidget *>(d->txtFormRows) : d->fgColAttr, Qt::Key_Tab, Qt::ControlModifier);
        const int current = step % 5;
        EXPECT_EQ(d->tbsOptions->currentIndex(), current) << step;
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(d->picOptions[i]->isEnabled(), i == current) << step << " page " << i;
    }
}

TEST_F(OptionsDialogTest, TheLineNumberBoxClampsAndEditsReachTheEngineOnApply)
{
    auto d = open();
    frmOptions::LineTab &h = d->Head;
    EXPECT_EQ(h.cur, 1);
    EXPECT_EQ(h.txtIndex->text(), QStringLiteral("1"));
    EXPECT_EQ(h.udIndex->Max(), 3);
    EXPECT_FALSE(h.txtLeftRight->isEnabled()) << "a centred line";
    EXPECT_FALSE(h.txtContent->isReadOnly());

    struct Step {
        const char *typed;
        int shown;
    };
    for (const Step &s : {Step{"0", 1}, Step{"99", 3}, Step{"abc", 1}, Step{"2.5", 2}}) {
        h.txtIndex->setText(QString::fromUtf8(s.typed));
        // Setting the text does not move the focus, so the handler is called directly.
        d->txtIndex_LostFocus(h);
        EXPECT_EQ(h.cur, s.shown) << s.typed;
        EXPECT_EQ(h.txtIndex->text(), QString::number(s.shown)) << s.typed;
    }
    // Line 2 is a variable line: shown by its mark, read-only.
    EXPECT_EQ(d->lineContentText(h), QStringLiteral("变动页头001"));
    EXPECT_TRUE(h.txtContent->isReadOnly());
    h.chkVisible->setChecked(false);
    h.cmbAlign->setCurrentIndex(1);
    d->cmbAlign_Click(h);
    EXPECT_FALSE(h.txtLeftRight->isEnabled());
    // Typed into a disabled box on purpose: the alignment is centred, yet the distance has to
    // survive and reach the engine.
    h.txtLeftRight->setText(QStringLiteral("7.5"));
    h.udIndex->stepDown(); // to line 1, keeping line 2's edits
    EXPECT_EQ(h.cur, 1);
    // The editor shows the mark 变动页头002, while the engine is expected to receive kvt002. The
    // translation works in both directions.
    d->setLineContentText(h, QStringLiteral("变动页头002"));
    h.txtTop->setText(QStringLiteral("15"));
    // Line 3 may not have its text changed; the box is read-only.
    h.txtIndex->setText(QStringLiteral("3"));
    d->txtIndex_LostFocus(h);
    EXPECT_TRUE(h.txtContent->isReadOnly());
    EXPECT_EQ(d->lineContentText(h), QStringLiteral("不能改"));
    EXPECT_EQ(print.GetHeads()[0].sContent, QStringLiteral("标题一")) << "nothing reaches the engine before Apply";

    d->cmdApply_Click();
    const HeadFootList &heads = print.GetHeads();
    EXPECT_EQ(heads[0].sContent, QStringLiteral("kvt002"));
    EXPECT_EQ(heads[0].dBottomDist, 15);
    EXPECT_FALSE(heads[1].bVisible);
    EXPECT_EQ(heads[1].iAlign, 1);
    EXPECT_EQ(heads[1].dLRDist, 7.5) << "written although the box is disabled";
    EXPECT_EQ(heads[1].sContent, QStringLiteral("kvt001"));
    EXPECT_EQ(heads[2].sContent, QStringLiteral("不能改"));
    EXPECT_TRUE(heads[0].bReplaceContent) << "never written by the dialog";
    EXPECT_EQ(d->Foot.cur, 1);
    EXPECT_EQ(d->lineContentText(d->Foot), QStringLiteral("页尾"));
}

TEST_F(OptionsDialogTest, AnEngineWithoutFootsShowsNoLine)
{
    // The feet are removed before the dialog opens. Line number 0 then means that there is no
    // line, and Apply must not write to one.
    print.GetFoots().clear();
    auto d = open();
    EXPECT_EQ(d->Foot.cur, 0);
    EXPECT_FALSE(d->Foot.chkVisible->isEnabled());
    EXPECT_FALSE(d->Foot.txtIndex->isEnabled());
    d->cmdApply_Click();
    EXPECT_TRUE(print.GetFoots().isEmpty());
}

TEST_F(OptionsDialogTest, TheWidthEditorOpensOnATypedCharacterAndWritesOnEnterUpAndDown)
{
    auto d = open();
    // Controls on a page that is not shown are disabled, so the column page has to be in front
    // before keys are sent to its grid.
    d->tbsOptions->setCurrentIndex(4);
    QTableWidget *g = d->fgColAttr;
    ASSERT_EQ(g->rowCount(), 4);
    EXPECT_EQ(cell(*d, 0, 1), QStringLiteral("列0"));
    const QString original = cell(*d, 0, 2);
    g->setFocus();
    g->setCurrentCell(0, 2);

    // A typed character replaces the old width and the cursor stands behind it, so that typing can
    // go on.
    QTest::keyClick(g, Qt::Key_5);
    ASSERT_TRUE(d->isEditing());
    EXPECT_EQ(d->txtEdit->text(), QStringLiteral("5"));
    EXPECT_EQ(d->txtEdit->cursorPosition(), 1);
    QTest::keyClick(d->txtEdit, Qt::Key_Escape);
    EXPECT_FALSE(d->isEditing());
    EXPECT_EQ(cell(*d, 0, 2), original) << "Esc drops the edit";
    EXPECT_TRUE(d->isVisible()) << "and does not close the dialog";

    QTest::keyClick(g, Qt::Key_5);
    QTest::keyClick(d->txtEdit, Qt::Key_Return);
    EXPECT_FALSE(d->isEditing());
    EXPECT_EQ(cell(*d, 0, 2), QStringLiteral("5"));

    // Space opens the cell's own text; Up on the first row writes and stays.
    QTest::keyClick(g, Qt::Key_Space);
    EXPECT_EQ(d->txtEdit->text(), QStringLiteral("5"));
    // The cursor stands at the end after Space as well, so the 0 turns 5 into 50.
    QTest::keyClick(d->txtEdit, Qt::Key_0);
    QTest::keyClick(d->txtEdit, Qt::Key_Up);
    EXPECT_EQ(cell(*d, 0, 2), QStringLiteral("50"));
    EXPECT_EQ(g->currentRow(), 0);
    QTest::keyClick(g, Qt::Key_7);
    QTest::keyClick(d->txtEdit, Qt::Key_Down);
    EXPECT_EQ(cell(*d, 0, 2), QStringLiteral("7"));
    EXPECT_EQ(g->currentRow(), 1);
    d->fgColAttr_DblClick(3, 2);
    QTest::keyClick(d->txtEdit, Qt::Key_Down);
    EXPECT_EQ(g->currentRow(), 3) << "the last row stays";

    // A width still open when Apply runs is not part of it; OK writes it first.
    g->setCurrentCell(1, 2);
    QTest::keyClick(g, Qt::Key_9);
    // Row 1 still has its editor open with 9 in it. Apply takes the 7 finished in row 0 and leaves
    // the open editor alone.
    d->cmdApply_Click();
    EXPECT_EQ(preview->cltCol[0].dColWidth, 7) << "stored as typed, before the engine rescales";
    EXPECT_NE(preview->cltCol[1].dColWidth, 9);
    EXPECT_TRUE(d->isEditing());
    d->cmdOK_Click();
    EXPECT_EQ(preview->cltCol[1].dColWidth, 9);
    EXPECT_FALSE(d->isVisible());
}

TEST_F(OptionsDialogTest, AlignmentsCycleAndPageBreaksToggleAfterTheFixedColumns)
{
    // Set before the dialog opens, so that a single step shows the interesting moves: 9 wraps
    // round to 0, and 3 goes on to 4.
    preview->cltCol[0].iColAlign = 9;
    preview->cltCol[1].iHeadColAlign = 3;
    auto d = open();
    QTableWidget *g = d->fgColAttr;
    d->fgColAttr_DblClick(0, 3);
    EXPECT_EQ(cell(*d, 0, 3), QStringLiteral("0.左上对齐"));
    g->setCurrentCell(1, 4);
    QTest::keyClick(g, Qt::Key_Space);
    EXPECT_EQ(cell(*d, 1, 4), QStringLiteral("4.中中对齐"));
    QTest::keyClick(g, Qt::Key_A);
    EXPECT_EQ(cell(*d, 1, 4), QStringLiteral("4.中中对齐")) << "only space cycles";

    // Editing, then changing the fixed columns, refills the grid from the column list.
    d->txtFixCols->setText(QStringLiteral("2"));
    EXPECT_EQ(cell(*d, 0, 3), QStringLiteral("9.默认")) << "unapplied edits are dropped";
    EXPECT_EQ(cell(*d, 0, 5), kFixedColumnText);
    EXPECT_EQ(cell(*d, 1, 5), kFixedColumnText);
    // Neither double click may set a break: column 1 is fixed, and column 2 starts the first
    // column page anyway. Column 3 is the first one that can begin another page.
    d->fgColAttr_DblClick(1, 5);
    d->fgColAttr_DblClick(2, 5);
    EXPECT_EQ(cell(*d, 1, 5), kFixedColumnText);
    EXPECT_EQ(cell(*d, 2, 5), QString()) << "the first column after the fixed ones";
    d->fgColAttr_DblClick(3, 5);
    EXPECT_EQ(cell(*d, 3, 5), kPageBreakText);
    g->setCurrentCell(3, 5);
    // Return and Backspace switch the break like a double click. After three switches in all it is
    // set, and Apply has two column pages to count.
    QTest::keyClick(g, Qt::Key_Return);
    EXPECT_EQ(cell(*d, 3, 5), QString());
    QTest::keyClick(g, Qt::Key_Backspace);
    EXPECT_EQ(cell(*d, 3, 5), kPageBreakText);

    d->cmdApply_Click();
    QList<qint16> pages;
    for (const clsColAttr &a : preview->cltCol)
        pages << a.iInPage;
    // Fixed columns are stored with page -1 and the others count from 1, going up by one at the
    // break before column 3.
    EXPECT_EQ(pages, (QList<qint16>{-1, -1, 1, 2}));
    EXPECT_EQ(print.FixCols(), 2);
    EXPECT_EQ(print.GetColPageCount(), 2);
    EXPECT_EQ(preview->totalPages(), 4) << "two column pages of two row pages, redrawn";
}

TEST_F(OptionsDialogTest, ApplyChecksFirstOkClosesEvenAfterARefusalAndCancelKeepsWhatWasApplied)
{
    print.setChangeRows(false);
    auto d = open();
    EXPECT_FALSE(d->txtFormRows->isEnabled());
    EXPECT_TRUE(d->chkDefPrj->isChecked());
    EXPECT_FALSE(d->chkDefPrj->isEnabled()) << "a default scheme stays default";
    EXPECT_FALSE(d->txtPreNextCol->isEnabled());
    EXPECT_FALSE(d->txtSalaryHeight->isEnabled());
    EXPECT_FALSE(d->txtFixHeight->isEnabled());

    // One above the limit. The box is disabled, but its text is still checked on Apply.
    d->txtFormRows->setText(QStringLiteral("501"));
    // A valid change next to the wrong one. It shows that everything is checked before anything is
    // written, as the engine keeps its 20.
    d->txtFormLeft->setText(QStringLiteral("35"));
    {
        mvtest::DialogScript script;
        script.answer(mv::IDOK);
        d->cmdApply_Click();
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("行数必须在1~500之间")});
        EXPECT_EQ(script.captions(), QStringList{QStringLiteral("警告")});
    }
    EXPECT_EQ(print.FormLeft(), 20) << "nothing written";
    EXPECT_TRUE(d->isVisible());

    d->txtFormRows->setText(QStringLiteral("20"));
    d->cmdApply_Click();
    EXPECT_EQ(print.Rows(), 20);
    EXPECT_EQ(print.FormLeft(), 35);
    EXPECT_EQ(print.PreNextCol(), -1);
    EXPECT_EQ(preview->totalPages(), 3) << "sixty rows at twenty a page, redrawn";
    EXPECT_EQ(preview->panelText(1), QStringLiteral("当前页为第1/3页"));

    d->tbsOptions->setCurrentIndex(3);
    d->chkPreNext->setChecked(true);
    EXPECT_TRUE(d->txtPreNextCol->isEnabled());
    {
        mvtest::DialogScript script;
        script.answer(mv::IDOK);
        // Refused because carry-forward has been switched on without a column for its text; the
        // engine still holds -1, which stands for none.
        d->cmdApply_Click();
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("承上页、转下页所在列错误！")});
    }
    d->txtPreNextCol->setText(QStringLiteral("2"));
    d->cmdApply_Click();
    EXPECT_TRUE(print.PreNext());
    // The box counts columns from 1 and the engine from 0, so 2 is stored as 1.
    EXPECT_EQ(print.PreNextCol(), 1);

    d->txtFormLeft->setText(QStringLiteral("40"));
    d->cmdCancel_Click();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(print.FormLeft(), 35) << "Cancel keeps what Apply wrote and drops the rest";

    auto again = open();
    EXPECT_EQ(again->txtFormRows->text(), QStringLiteral("20"));
    again->txtForms->setText(QStringLiteral("101"));
    // The same check for OK: the valid top margin must not be written when the number of tables is
    // refused, although the dialog closes.
    again->txtFormTop->setText(QStringLiteral("5"));
    mvtest::DialogScript script;
    script.answer(mv::IDOK);
    again->cmdOK_Click();
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("每页表数必须在1~100之间")});
    EXPECT_FALSE(again->isVisible()) << "OK closes after the refusal";
    EXPECT_EQ(again->result(), QDialog::Accepted);
    EXPECT_EQ(print.FormTop(), 30);
}

TEST_F(OptionsDialogTest, PaperIsChosenByNameOrSizeAndAnUnsupportedSizeAsks)
{
    print.AddCustomPaper(-1, QStringLiteral("票据"), 241, 140);
    // Number 256 is the user-defined size. With 210 by 297 the dialog still shows the paper as A4,
    // because it goes by the measurements.
    print.setPaperSize(256);
    print.setPaperWidth(210);
    print.setPaperHeight(297);
    auto d = open();
    EXPECT_EQ(d->cmbPaperSize->itemText(0), QStringLiteral("票据"));
    EXPECT_EQ(d->cmbPaperSize->currentText(), QStringLiteral("A4"));
    EXPECT_EQ(d->txtPaperWidth->text(), QStringLiteral("210.0"));
    EXPECT_EQ(d->txtPaperHeight->text(), QStringLiteral("297.0"));
    EXPECT_TRUE(d->optOrientation[0]->isChecked());
    EXPECT_FALSE(d->picOrientation[0]->isHidden());
    EXPECT_TRUE(d->picOrientation[1]->isHidden());

    // One millimetre off still counts as A4 and two do not, while the height may be three off.
    d->txtPaperWidth->setText(QStringLiteral("211"));
    EXPECT_EQ(d->cmbPaperSize->currentText(), QStringLiteral("A4"));
    d->txtPaperWidth->setText(QStringLiteral("212"));
    EXPECT_EQ(d->cmbPaperSize->currentText(), QStringLiteral("自定义大小"));
    d->txtPaperWidth->setText(QStringLiteral("210"));
    d->txtPaperHeight->setText(QStringLiteral("300"));
    EXPECT_EQ(d->cmbPaperSize->currentText(), QStringLiteral("A4")) << "3.05 mm for the height box";

    // Choosing the custom paper shows its size; across changes neither box.
    d->cmbPaperSize->setCurrentIndex(0);
    // Changing the index from code is not the user's click, so the handler that fills in the size
    // is called here.
    d->cmbPaperSize_Click();
    EXPECT_EQ(d->txtPaperWidth->text(), QStringLiteral("241.0"));
    EXPECT_EQ(d->cmbPaperSize->currentIndex(), 0);
    d->optOrientation[1]->setChecked(true);
    EXPECT_EQ(d->txtPaperWidth->text(), QStringLiteral("241.0"));
    EXPECT_TRUE(d->picOrientation[0]->isHidden());
    d->cmdApply_Click();
    EXPECT_EQ(print.PaperSize(), -1);
    EXPECT_EQ(print.Orientation(), 2);
    EXPECT_EQ(print.PaperWidth(), 241) << "upright";
    // The engine keeps 241 by 140 as the upright size, and the turned page is therefore 140 mm
    // wide in the preview.
    EXPECT_EQ(preview->picBigPage->widthTwips(), 140 * kTwipsPerMm) << "the page lies across";
    EXPECT_EQ(d->cmbPaperSize->currentIndex(), 0) << "rebuilt from the engine";

    // A user-defined size outside the printer's range asks; No keeps it, Yes takes the
    // printer's paper.
    const int user = d->cmbPaperSize->count() - 1;
    d->cmbPaperSize->setCurrentIndex(user);
    d->txtPaperWidth->setText(QStringLiteral("5"));
    d->txtPaperHeight->setText(QStringLiteral("5"));
    mvtest::DialogScript script;
    // One answer for each of the two Apply calls below. The first keeps 5 by 5 and the second lets
    // the printer's paper replace it, which also sets the orientation back to upright.
    script.answer(mv::IDNO).answer(mv::IDYES);
    d->cmdApply_Click();
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("纸张设置超出当前打印机所支持的范围，是否改为缺省值？")});
    EXPECT_EQ(script.shown().at(0).buttons, mv::MB_YESNO);
    EXPECT_EQ(print.PaperSize(), 256);
    EXPECT_EQ(print.PaperWidth(), 5);
    EXPECT_EQ(d->cmbPaperSize->currentIndex(), user);
    EXPECT_EQ(d->txtPaperWidth->text(), QStringLiteral("5.0"));
    d->cmdApply_Click();
    EXPECT_EQ(print.PaperSize(), 9);
    EXPECT_EQ(print.Orientation(), 1);
    EXPECT_NEAR(print.PaperHeight(), 297, 0.1);
    EXPECT_EQ(d->cmbPaperSize->currentText(), QStringLiteral("A4"));
}

TEST_F(OptionsDialogTest, TheFontChooserKeepsColourAndFractionalSizeAndCancelKeepsTheSpec)
{
    print.setColHeadFont(QStringLiteral("0,0,宋体,10.5,0,0,255,"));
    auto d = open();
    // Counts clearly red pixels. The limits leave room for the softened edges of the letters, and
    // the caller asks for more than 10, not for an exact number that would depend on the font.
    auto redPixels = [](const QImage &image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                n += c.red() > 150 && c.green() < 100 && c.blue() < 100;
            }
        return n;
    };
    EXPECT_GT(redPixels(d->picColHeadSample->image()), 10) << "the sample in the spec's colour";
    EXPECT_EQ(redPixels(d->picDataSample->image()), 0);
    // A click on a disabled button does nothing, so the page with the font buttons has to be the
    // one shown.
    d->tbsOptions->setCurrentIndex(3);

    // Confirming unchanged keeps the spec's face, its fractional size and its colour.
    mvtest::DialogScript script;
    script.answer(QDialog::Accepted);
    d->cmdColHeadFont->click();
    EXPECT_EQ(d->txtColHeadFont->text(), QStringLiteral("0,0,宋体,10.5,0,0,255,"));
    script.answer(QDialog::Accepted);
    d->cmdDataFont->click();
    EXPECT_EQ(d->txtDataFont->text(), kDefaultFontSpec);

    // Changes the font while the dialog is open and then accepts it. The cast is checked with
    // EXPECT because a lambda that returns a value cannot use ASSERT.
    script.answerWith([](const mv::DialogRequest &r) {
        auto *dialog = qobject_cast<QFontDialog *>(r.dialog);
        EXPECT_NE(dialog, nullptr);
        mv::DialogReply reply;
        if (!dialog)
            return reply;
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPointSize(14);
        f.setBold(true);
        f.setUnderline(true);
        dialog->setCurrentFont(f);
        reply.code = QDialog::Accepted;
        return reply;
    });
    d->cmdColHeadFont->click();
    // Bold and underline become 1 and the new face and size are taken over. The font dialog offers
    // no colour, so 255 has to come from the old spec.
    EXPECT_EQ(d->txtColHeadFont->text(), QStringLiteral("1,0,DejaVu Sans,14,0,1,255,"));
    EXPECT_GT(redPixels(d->picColHeadSample->image()), 10);

    script.answer(QDialog::Rejected);
    d->cmdColHeadFont->click();
    EXPECT_EQ(d->txtColHeadFont->text(), QStringLiteral("1,0,DejaVu Sans,14,0,1,255,")) << "Cancel keeps the spec";

    // The chooser changes just the text box of the dialog. The engine receives the spec with
    // Apply.
    d->cmdApply_Click();
    EXPECT_EQ(print.ColHeadFont(), QStringLiteral("1,0,DejaVu Sans,14,0,1,255,"));
}

} // namespace
