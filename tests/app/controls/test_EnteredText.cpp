// Text pasted or typed into a one-line edit of the program, and text an input method commits
// into a grid cell, enters cleaned: the edit and the cell hold the text a one-line value may
// hold (mv::enteredText), however the text came in.
#include "GridTestSupport.h"
#include "HostileTexts.h"
#include "TestHarness.h"
#include "fun_EnteredText.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>

using namespace gridtest;

namespace {

class EnteredTextEdits : public ::testing::TestWithParam<mvtest::THostileText> {};

TEST_P(EnteredTextEdits, APasteIntoAnyLineEditIsCleaned)
{
    const mvtest::THostileText &row = GetParam();
    InstallEnteredTextCleaning();
    QWidget window;
    auto *edit = new QLineEdit(&window);
    window.show(); // every line edit is cleaned from its first showing
    QApplication::clipboard()->setText(row.text);
    edit->setText(QStringLiteral("前"));
    edit->end(false);
    edit->paste();
    EXPECT_EQ(edit->text(), QStringLiteral("前") + row.entered);
    EXPECT_TRUE(edit->isModified());
    edit->clear();
    edit->insert(row.text); // typed, dropped or composed text takes the same way
    EXPECT_EQ(edit->text(), row.entered);
}

TEST_P(EnteredTextEdits, TextComposedIntoAGridCellIsCleaned)
{
    const mvtest::THostileText &row = GetParam();
    GridWindow w;
    setupEntryGrid(w.grid, {QStringLiteral("备注"), QStringLiteral("b")}, 3, goEditing);
    w.grid->Columns()->GetColumn(0)->SetWidth(40);
    ASSERT_TRUE(w.showActive());
    QInputMethodEvent commit;
    commit.setCommitString(row.text);
    QApplication::sendEvent(w.grid, &commit);
    EXPECT_EQ(w.grid->GetCells(0, 1), row.entered);
    EXPECT_TRUE(w.grid->Modifed());
}

INSTANTIATE_TEST_SUITE_P(Rows, EnteredTextEdits, ::testing::ValuesIn(mvtest::kHostileTexts), mvtest::RowName());

} // namespace
