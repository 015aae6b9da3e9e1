// The two print dialogs "打印" (the preview's and StartPrint's): the keyboard walks their
// controls in the order they stand, and the preview's checks and takes the page range and
// copies as StartPrint's does.
#include "PrintTestSupport.h"

#include "frmPrint.h"
#include "UpDown.h"
#include "frmPrn.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace lantra;

namespace {

// The controls of the dialog that Tab reaches (the arrows beside a box aside), in the order it
// reaches them, from the first box.
QList<QWidget *> tabWalk(QDialog &dialog, QWidget *first)
{
    // Follows the focus chain once round. The dialog is never shown here, so visibility and
    // enabling are asked relative to it; a plain isVisible() would be false for every control.
    QList<QWidget *> walk;
    QWidget *w = first;
    // The body runs before the test because w starts out equal to first. The bound of 50 counts
    // the controls collected, not those visited.
    do {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(&dialog) && w->isEnabledTo(&dialog)
            && !qobject_cast<UpDown *>(w->parentWidget()))
            walk.append(w);
        w = w->nextInFocusChain();
    } while (w != first && walk.size() < 50);
    return walk;
}

class PrintDialogsTest : public printtest::PrintTest {};

TEST_F(PrintDialogsTest, TabWalksTheControlsInTheOrderTheyStand)
{
    frmPrint preview;
    QList<QWidget *> expected{preview.txtFromPage, preview.txtToPage, preview.txtCopies, preview.ChkJO,
                              preview.chkNoLine,   preview.cmdOK,     preview.cmdCancel};
    EXPECT_EQ(tabWalk(preview, preview.txtFromPage), expected);
    preview.ChkJO->setChecked(true);
    // Before the inserts chkNoLine stands at index 4 and cmdOK at 5; inserting at 5 and then at 6
    // puts both options between them, in their own order.
    expected.insert(5, preview.OptionJO[0]);
    expected.insert(6, preview.OptionJO[1]);
    EXPECT_EQ(tabWalk(preview, preview.txtFromPage), expected) << "odd or even pages between 套打 and 确定";

    frmPrn start;
    const QList<QWidget *> startExpected{start.txtFromPage, start.txtToPage, start.txtCopies, start.cmbProject,
                                         start.chkNoLine,   start.cmdOK,     start.cmdCancel};
    EXPECT_EQ(tabWalk(start, start.txtFromPage), startExpected);
}

struct EntryCase {
    const char *name;
    const char *from, *to, *copies;
    const char *message; // empty: taken
    // Compared only for entries that are taken; the refused cases leave them 0.
    qint16 fromPage, toPage, copyCount;
};

class PreviewPrintEntries : public printtest::PrintTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(PreviewPrintEntries, AreCheckedThenTakenRounded)
{
    const EntryCase &c = GetParam();
    frmPrint dialog;
    dialog.TotalPages = 5;
    // Pkg starts true and its box is cleared further down, so a taken entry shows as Pkg turning
    // false and a refused one as Pkg still true. Form_Load is called by hand, after the fields it
    // starts from are set.
    dialog.Pkg = true;
    dialog.Form_Load();
    EXPECT_TRUE(dialog.chkNoLine->isChecked()) << "套打 starts from the preview's setting";
    dialog.txtFromPage->setText(QString::fromUtf8(c.from));
    dialog.txtToPage->setText(QString::fromUtf8(c.to));
    dialog.txtCopies->setText(QString::fromUtf8(c.copies));
    dialog.chkNoLine->setChecked(false);
    mvtest::DialogScript script;
    // Answers the message box that a refused entry opens during the click. For a taken entry no
    // box opens and texts() stays empty.
    script.always(mv::IDOK);
    dialog.cmdOK->click();
    if (*c.message) {
        EXPECT_EQ(script.texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_FALSE(dialog.Ok);
        EXPECT_TRUE(dialog.Pkg) << "nothing taken from a refused entry";
        return;
    }
    EXPECT_TRUE(script.texts().isEmpty());
    EXPECT_TRUE(dialog.Ok);
    EXPECT_FALSE(dialog.Pkg);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.FromPage, c.fromPage);
    EXPECT_EQ(dialog.ToPage, c.toPage);
    EXPECT_EQ(dialog.Copies, c.copyCount);
}

// The limits come from TotalPages = 5. A half rounds to the even number: 1.6 gives 2, 4.4 gives 4,
// but 2.5 gives 2 and not 3. Pages 6 to 6 are refused with the message for the first box alone,
// and 五, which is no number, gets the same message as a number out of range.
INSTANTIATE_TEST_SUITE_P(Cases, PreviewPrintEntries,
                         ::testing::Values(EntryCase{"whole", "1", "5", "1", "", 1, 5, 1},
                                           EntryCase{"rounded", "1.6", "4.4", "2.5", "", 2, 4, 2},
                                           EntryCase{"from_zero", "0", "5", "1", "起始页号必须在1~5之间!", 0, 0, 0},
                                           EntryCase{"from_past_end", "6", "6", "1", "起始页号必须在1~5之间!", 0, 0, 0},
                                           EntryCase{"to_before_from", "3", "2", "1", "终止页号必须在1~5之间,且大于等于起始页号!", 0, 0, 0},
                                           EntryCase{"no_number", "1", "五", "1", "终止页号必须在1~5之间,且大于等于起始页号!", 0, 0, 0},
                                           EntryCase{"too_many_copies", "1", "5", "101", "份数必须在1~100之间!", 0, 0, 0}),
                         [](const ::testing::TestParamInfo<EntryCase> &info) { return std::string(info.param.name); });

} // namespace
