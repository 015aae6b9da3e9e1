// The contracts window, its header dialogs and the contract editor, driven through their
// handlers with every dialog answered by script: a contract made from a template and filled
// in, the claim with its forced take-over, the lock, deletion, the page view without marks,
// the update from the template, export, preview and print.
#include "ContractTestSupport.h"

#include "ContractStore.h"
#include "EntryArea.h"
#include "PageArea.h"
#include "RichTextBars.h"
#include "Rtf.h"
#include "frmContractDialogs.h"
#include "frmContractEdit.h"
#include "frmDorvell.h"
#include "frmTypeDialogs.h"
#include "mdlPrintProgram.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTreeWidget>

using namespace dorvell;

namespace {

// The reply for a scripted dialog whose handlers the script has already driven itself; it carries
// no further value.
mv::DialogReply accepted()
{
    return {QDialog::Accepted, {}};
}

// Writes the text with the program's own RTF writer, so a stored body is one that its reader
// accepts.
QByteArray rtfOf(const QString &text)
{
    QTextDocument doc;
    doc.setPlainText(text);
    return mv::documentToRtf(&doc);
}

// Reads a stored body back as raw text. Unlike the editor's view, it still shows the two code
// digits after each opening mark.
QString plainOf(const QByteArray &rtf)
{
    QTextDocument doc;
    mv::rtfToDocument(rtf, &doc);
    return doc.toPlainText();
}

// Sends one key press per character straight to the widget, which needs no focus for it. The key
// code is 0, so the widget has to go by the event's text.
void typeKeys(QWidget *w, const QString &text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

// The counterpart for keys such as Backspace: a key code without text.
void key(QWidget *w, int k)
{
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// The window tests share a template with three entry areas. In the tests below, areas coded 82 and
// 02 keep their length when filled, while 40 and 00 grow with their text. The margin of 2.5 shows
// up in the editor as 1418.
class ContractWindowTest : public contracttest::ContractDbTest {
protected:
    void SetUp() override
    {
        ContractDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        type = addType(QStringLiteral("购销"));
        steel = addTemplate(type, QStringLiteral("钢材"));
        conn().run(QStringLiteral("update tb_Template set t_LeftMargin = 2.5, t_Template = ? where t_pkid = ?"),
                   {rtfOf(QStringLiteral("合同【82    】甲方【40 】金额【02   】元")), steel});
    }
    // The connection, operator, title and lock permission are plain members of the window and must
    // be set before FormLoad, which works with them.
    void prepare(frmDorvell &w, bool powerLock = true, const QString &op = QStringLiteral("张三"))
    {
        w.gcnCM = &conn();
        w.gsOperator = op;
        w.gsTitle = QStringLiteral("测试单位");
        w.gbHasPowerLock = powerLock;
        w.FormLoad();
    }
    // Makes the node current and then calls the click handler by hand, since no mouse is involved.
    // Keys are a letter and an id, such as G for a template and C for a contract. A failed ASSERT
    // leaves only this helper, so the calling test goes on.
    void select(frmDorvell &w, const QString &key)
    {
        QTreeWidgetItem *node = w.Node(key);
        ASSERT_NE(node, nullptr) << key.toStdString();
        w.tvTemplate->setCurrentItem(node);
        w.NodeClick(node);
    }
    ContractStore store() { return ContractStore(conn()); }
    qint64 type = 0, steel = 0;
};

} // namespace

TEST_P(ContractWindowTest, AContractIsMadeFilledInAndSavedWhileTheFixedTextStays)
{
    mvtest::DialogScript script;
    frmDorvell w;
    prepare(w);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("测试单位合同制作"));
    select(w, QStringLiteral("G%1").arg(steel));
    // Set inside the second dialog's script. Without it the test could pass although the editor
    // never opened and its checks never ran.
    bool edited = false;
    // Scripted answers are queued before the button is pressed and used up in the order the
    // dialogs appear: first the header, then the editor.
    script.answerWith([](const mv::DialogRequest &r) {
        auto *d = qobject_cast<frmContractHeader *>(r.dialog);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("增加新合同"));
        EXPECT_EQ(d->txtName->text(), QStringLiteral("钢材"));
        d->txtJ->setText(QStringLiteral(" O'Brien 公司 "));
        d->txtY->setText(QStringLiteral("乙方"));
        d->dtpDate->setDate(QDate(2024, 3, 15));
        d->cmdAddClick();
        EXPECT_EQ(d->txtJ->text(), QStringLiteral("O'Brien 公司")) << "the box shows the trimmed name";
        return accepted();
    });
    script.answerWith([&](const mv::DialogRequest &r) {
        auto *e = qobject_cast<frmContractEdit *>(r.dialog);
        EXPECT_NE(e, nullptr);
        // EXPECT_NE does not stop the function, and ASSERT cannot be used in a lambda that returns
        // a value, so the null pointer is caught here.
        if (!e)
            return accepted();
        edited = true;
        EXPECT_EQ(e->windowTitle(), QStringLiteral("合同文本编辑器    正在编辑合同：钢材"));
        EXPECT_EQ(e->rtbEdit1->toPlainText(), QStringLiteral("合同【    】甲方【 】金额【   】元"));
        EXPECT_EQ(e->page.leftMargin, 1418);
        // Fills the areas from the contract's header. The first keeps its four places, so the two
        // characters of the template name are followed by two blanks; the second grows from one
        // blank to the whole name of party A; the third is left for typing.
        e->ButtonClick(QStringLiteral("KeyCheckValue"));
        EXPECT_EQ(e->rtbEdit1->toPlainText(), QStringLiteral("合同【钢材  】甲方【O'Brien 公司】金额【   】元"));
        // Typing in the fixed text changes nothing; in the fixed-length area it keeps the length.
        QTextCursor c(e->rtbEdit1->document());
        // Position 1 lies between the first two characters, in the fixed text, so both the typed
        // character and the Backspace must be dropped.
        c.setPosition(1);
        e->rtbEdit1->setTextCursor(c);
        typeKeys(e->rtbEdit1, QStringLiteral("改"));
        key(e->rtbEdit1, Qt::Key_Backspace);
        // Looked up rather than written as a number, because the party A area has just grown and
        // moved everything after it. Here the last mark is at 24, so the area starts at 25.
        const int amount = int(e->rtbEdit1->toPlainText().lastIndexOf(QStringLiteral("【"))) + 1;
        c.setPosition(amount);
        e->rtbEdit1->setTextCursor(c);
        // Four digits go into an area of three blanks, and the result is 120: the length stays
        // three.
        typeKeys(e->rtbEdit1, QStringLiteral("1200"));
        EXPECT_EQ(e->rtbEdit1->toPlainText(), QStringLiteral("合同【钢材  】甲方【O'Brien 公司】金额【120】元"));
        // Saving clears the modified flag, so the reject that follows closes the editor without a
        // question that the script has no answer for.
        e->ButtonClick(QStringLiteral("KeySave"));
        EXPECT_FALSE(e->model.bModified);
        e->reject();
        return accepted();
    });
    w.ButtonClick(QStringLiteral("KeyAdd"));
    ASSERT_TRUE(edited);
    const qint64 id = lastId(QStringLiteral("tb_Contract"), QStringLiteral("c_pkid"));
    EXPECT_EQ(w.tvTemplate->currentItem()->text(0), QStringLiteral("O'Brien 公司--乙方--2024年03月15日"));
    const ContractRecord saved = store().LoadContract(id);
    // The codes 82, 40 and 02, hidden in the editor, must be back in the stored text, or the areas
    // would be lost the next time it is opened.
    EXPECT_EQ(plainOf(saved.body), QStringLiteral("合同【82钢材  】甲方【40O'Brien 公司】金额【02120】元"));
    EXPECT_FALSE(saved.beingEdited) << "closing gives the claim up";
    EXPECT_TRUE(saved.editPerson.isEmpty());

    // The page view shows the contract as it prints.
    select(w, QStringLiteral("C%1").arg(id));
    EXPECT_EQ(w.rtbContract->toPlainText(), QStringLiteral("合同钢材  甲方O'Brien 公司金额120元"));
    EXPECT_TRUE(w.Button(QStringLiteral("KeyLocked"))->isEnabled());
}

TEST_P(ContractWindowTest, TheClaimIsAskedForTakenOverAndGivenUpByTheHeaderDialog)
{
    const qint64 id = addContract(steel, QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("20240101"));
    // Plays another operator's claim by writing it directly; there is a single contract in the
    // table, so no condition is needed.
    conn().run(QStringLiteral("update tb_Contract set c_BeingEdit = '1', c_EditPerson = '李四'"));
    mvtest::DialogScript script;
    frmDorvell w;
    prepare(w);
    select(w, QStringLiteral("C%1").arg(id));
    // Answering no must leave the other operator's claim untouched.
    script.answer(mv::IDNO);
    w.ButtonClick(QStringLiteral("KeyModify"));
    EXPECT_EQ(script.texts().last(), QStringLiteral("合同正在被李四编辑,无法修改，请稍后再试。\n您要强行解开吗"));
    EXPECT_EQ(store().LoadContract(id).editPerson, QStringLiteral("李四"));
    // Yes forces the claim. The header dialog opens after that, and the check inside the script
    // shows that the claim already carries the new name.
    script.answer(mv::IDYES);
    script.answerWith([&](const mv::DialogRequest &r) {
        auto *d = qobject_cast<frmContractHeader *>(r.dialog);
        EXPECT_EQ(d->txtJ->text(), QStringLiteral("甲"));
        EXPECT_EQ(d->dtpDate->date(), QDate(2024, 1, 1));
        EXPECT_EQ(store().LoadContract(id).editPerson, QStringLiteral("张三"));
        d->reject();
        return mv::DialogReply{QDialog::Rejected, {}};
    });
    w.ButtonClick(QStringLiteral("KeyModify"));
    EXPECT_FALSE(store().LoadContract(id).beingEdited) << "cancelling gives the claim up";

    // A changed header: the node's new text, then the editor on it.
    script.answerWith([](const mv::DialogRequest &r) {
        auto *d = qobject_cast<frmContractHeader *>(r.dialog);
        d->txtY->setText(QStringLiteral("丙"));
        d->cmdAddClick();
        return accepted();
    });
    // Answers the editor that follows an accepted header. It is closed at once, unmodified, so
    // nothing is asked and no claim may remain.
    script.answerWith([](const mv::DialogRequest &r) {
        r.dialog->reject();
        return accepted();
    });
    w.ButtonClick(QStringLiteral("KeyModify"));
    EXPECT_EQ(w.tvTemplate->currentItem()->text(0), QStringLiteral("甲--丙--2024年01月01日"));
    EXPECT_EQ(store().LoadContract(id).partyB, QStringLiteral("丙"));
    EXPECT_FALSE(store().LoadContract(id).beingEdited);
}

TEST_P(ContractWindowTest, LockDeleteAndTheirRefusals)
{
    const qint64 id = addContract(steel, QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("20240101"));
    mvtest::DialogScript script;
    {
        // A window of its own, without the lock permission; it is destroyed at the end of the
        // block, before the permitted one is made.
        frmDorvell plain;
        prepare(plain, false);
        select(plain, QStringLiteral("C%1").arg(id));
        EXPECT_FALSE(plain.Button(QStringLiteral("KeyLocked"))->isEnabled()) << "without the power-lock flag";
    }
    frmDorvell w;
    prepare(w);
    // Even with the permission the lock button stays disabled until a contract is selected.
    select(w, QStringLiteral("U"));
    EXPECT_FALSE(w.Button(QStringLiteral("KeyLocked"))->isEnabled());
    select(w, QStringLiteral("C%1").arg(id));
    QAction *lock = w.Button(QStringLiteral("KeyLocked"));
    // A real click toggles a checkable action before its handler runs, so the test sets the new
    // state first and then calls the handler.
    lock->setChecked(true);
    w.ButtonClick(QStringLiteral("KeyLocked"));
    EXPECT_TRUE(store().LoadContract(id).locked);
    // Two dialogs follow: the question whether to delete, then the refusal because of the lock.
    script.answer(mv::IDYES).answer(mv::IDOK);
    w.ButtonClick(QStringLiteral("KeyDelete"));
    script.answer(mv::IDOK);
    w.ButtonClick(QStringLiteral("KeyModify"));
    lock->setChecked(false);
    w.ButtonClick(QStringLiteral("KeyLocked"));
    // With the contract unlocked but claimed by someone else, locking fails and the button must
    // spring back and go grey.
    conn().run(QStringLiteral("update tb_Contract set c_BeingEdit = '1', c_EditPerson = '李四'"));
    lock->setChecked(true);
    script.answer(mv::IDOK);
    w.ButtonClick(QStringLiteral("KeyLocked"));
    EXPECT_FALSE(lock->isChecked());
    EXPECT_FALSE(lock->isEnabled());
    conn().run(QStringLiteral("update tb_Contract set c_BeingEdit = '0', c_EditPerson = ''"));
    // A template that still has a contract cannot be deleted, although the question is asked
    // first.
    select(w, QStringLiteral("G%1").arg(steel));
    script.answer(mv::IDYES).answer(mv::IDOK);
    w.ButtonClick(QStringLiteral("KeyDelete"));
    select(w, QStringLiteral("C%1").arg(id));
    script.answer(mv::IDYES);
    w.ButtonClick(QStringLiteral("KeyDelete"));
    // The whole run is compared at once, so an extra, missing or misplaced message fails the test.
    // The successful lock, unlock and final deletion add no message beyond the deletion's
    // question.
    EXPECT_EQ(
        script.texts(),
        (QStringList{QStringLiteral("您确实要删除甲--乙--2024年01月01日吗？"), QStringLiteral("合同已被锁定，请先解除锁定或刷新后再试。"),
                     QStringLiteral("合同甲--乙--2024年01月01日已被锁定,无法修改，请先解除锁定或刷新后再试。"),
                     QStringLiteral("合同正在被李四编辑,无法锁定，请稍后再试。"), QStringLiteral("您确实要删除钢材吗？"),
                     QStringLiteral("合同库里还有钢材的合同，不能删除合同。"), QStringLiteral("您确实要删除甲--乙--2024年01月01日吗？")}));
    EXPECT_EQ(store().LoadContract(id).found, false);
    // After the deletion the selection moves up to the template's node and the page view is
    // hidden, so nothing keeps pointing at the deleted contract.
    EXPECT_EQ(w.tvTemplate->currentItem(), w.Node(QStringLiteral("G%1").arg(steel)));
    EXPECT_TRUE(w.PICBack->isHidden());
}

TEST_P(ContractWindowTest, ThePageViewDropsTheMarks)
{
    QTextDocument doc;
    // One string covers the cases. An area loses its marks and its two digits, so 【01___】 becomes
    // ___. Doubled marks become a single one, three in a row are a literal mark followed by an
    // area, and a lone opening mark at the end stays.
    doc.setPlainText(QStringLiteral("a【01___】b【【c】】d【【【00__】e【"));
    StripEntryMarks(&doc);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("a___b【c】d【__e【"));
}

TEST_P(ContractWindowTest, UpdateExportPreviewAndPrintFromTheEditor)
{
    const qint64 id = addContract(steel, QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("20240101"), {1, 1, 1, 1},
                                  rtfOf(QStringLiteral("旧文本【00 】")));
    // The editor is opened directly here, without the window that normally claims first, so the
    // test takes the claim for the same operator.
    ASSERT_TRUE(store().TakeEditClaim(id, QStringLiteral("张三"), QString()).taken);
    // Stands in for the started print program and records the arguments of each start, so it has
    // to be in place before the first preview.
    contracttest::StandIn standIn(path(QStringLiteral("bin")));
    // These programs need not stay: nothing here waits for one to end.
    qputenv("TESSAL_STAY", "1");
    mvtest::DialogScript script;
    frmContractEdit e;
    e.gcnCM = &conn();
    e.gsOperator = QStringLiteral("张三");
    e.iContractID = id;
    e.FormLoad();
    ASSERT_TRUE(e.bLoaded);
    EXPECT_EQ(e.sContractDate, QStringLiteral("2024年01月01日"));

    // A template whose page is not complete: nothing changes.
    conn().run(QStringLiteral("update tb_Template set t_PaperWidth = null"));
    // Creating a contract fills missing paper sizes with defaults, but updating from the template
    // refuses them. The margin stays at the contract's own 1, which is 567, and does not become
    // the template's 1418.
    script.answer(mv::IDOK);
    e.ButtonClick(QStringLiteral("KeyTemplate"));
    EXPECT_EQ(script.texts().last(), QStringLiteral("更新模板失败。"));
    EXPECT_EQ(e.page.leftMargin, 567);
    EXPECT_EQ(e.rtbEdit1->toPlainText(), QStringLiteral("旧文本【 】"));
    // A body that is no RTF: page and text stay as they were.
    conn().run(QStringLiteral("update tb_Template set t_PaperWidth = 21.59, t_PaperOrientation = 0, "
                              "t_PaperHeight = 27.94, t_RightMargin = 0, t_TopMargin = 0, t_BottomMargin = 0"));
    // The good body is kept so that it can be put back for the update that succeeds.
    const QVariant body = conn().scalar(QStringLiteral("select t_Template from tb_Template"));
    // The page is complete now, so the body is the one thing wrong. The unchanged margin shows
    // that the page is not taken over before the text has proved readable.
    conn().run(QStringLiteral("update tb_Template set t_Template = ?"), {QByteArray("PK\x03\x04 not rtf")});
    script.answer(mv::IDOK);
    e.ButtonClick(QStringLiteral("KeyTemplate"));
    EXPECT_EQ(script.texts().last(), QStringLiteral("更新模板失败。"));
    EXPECT_EQ(e.page.leftMargin, 567);
    EXPECT_EQ(e.rtbEdit1->toPlainText(), QStringLiteral("旧文本【 】"));
    conn().run(QStringLiteral("update tb_Template set t_Template = ?"), {body});
    e.ButtonClick(QStringLiteral("KeyTemplate"));
    EXPECT_EQ(e.page.leftMargin, 1418);
    EXPECT_EQ(e.rtbEdit1->toPlainText(), QStringLiteral("合同【    】甲方【 】金额【   】元"));
    EXPECT_FALSE(e.model.bModified) << "closing right after asks nothing";

    // The first answer is the chosen path, in a folder that does not exist; the second closes the
    // failure message.
    script.answer(mv::IDOK, path(QStringLiteral("missing/folder/x.rtf"))).answer(mv::IDOK);
    e.ButtonClick(QStringLiteral("KeyOutput"));
    EXPECT_TRUE(script.texts().last().startsWith(QStringLiteral("导出失败。")));
    // The failure message was shown last, so the save dialog is the one before it. Its suggested
    // name joins template, party A, party B and date with underscores.
    EXPECT_EQ(script.shown().at(script.count() - 2).initial, QStringLiteral("钢材_甲_乙_2024年01月01日.rtf"));
    // A name taken without the extension gets it, so the file opens by a double click.
    script.answer(mv::IDOK, path(QStringLiteral("钢材_甲_乙")));
    e.ButtonClick(QStringLiteral("KeyOutput"));
    QFile exported(path(QStringLiteral("钢材_甲_乙.rtf")));
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    EXPECT_TRUE(mv::looksLikeRtf(exported.readAll()));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("钢材_甲_乙"))));

    e.ButtonClick(QStringLiteral("KeyPreview"));
    // The program is started as a separate process, so the test waits for its record. Each record
    // holds the file first and the switch second.
    ASSERT_TRUE(standIn.waitForStarts(1));
    EXPECT_EQ(standIn.starts().at(0).at(1), QStringLiteral("/preview"));
    EXPECT_EQ(QFileInfo(standIn.starts().at(0).at(0)).fileName(), QStringLiteral("钢材"));
    // The text taken from the template was exported and previewed but not saved, so closing must
    // give the claim up and leave the old body in the database.
    e.reject();
    EXPECT_FALSE(store().LoadContract(id).beingEdited);
    EXPECT_EQ(plainOf(store().LoadContract(id).body), QStringLiteral("旧文本【00 】")) << "the stored text is kept";

    // The contracts window writes its preview switch capitalised.
    frmDorvell w;
    prepare(w);
    select(w, QStringLiteral("C%1").arg(id));
    w.ButtonClick(QStringLiteral("KeyPreview"));
    ASSERT_TRUE(standIn.waitForStarts(2));
    EXPECT_EQ(standIn.starts().at(1).at(1), QStringLiteral("/Preview"));
    w.ButtonClick(QStringLiteral("KeyPrint"));
    ASSERT_TRUE(standIn.waitForStarts(3));
    EXPECT_EQ(standIn.starts().at(2).at(1), QStringLiteral("/p"));
}

TEST_P(ContractWindowTest, AnEditorWhoseClaimWasTakenOverCannotSaveAndLeavesTheOtherClaim)
{
    const qint64 id = addContract(steel, QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("20240101"), {},
                                  rtfOf(QStringLiteral("金额【00 】")));
    ASSERT_TRUE(store().TakeEditClaim(id, QStringLiteral("A"), QString()).taken);
    mvtest::DialogScript script;
    frmContractEdit a;
    a.gcnCM = &conn();
    a.gsOperator = QStringLiteral("A");
    a.iContractID = id;
    a.FormLoad();
    std::unique_ptr<mv::Connection> second = openSecond(QStringLiteral("desktopB"));
    // B takes the claim over from another connection while A's editor is open, and A's window gets
    // no notice of it.
    ASSERT_TRUE(ContractStore(*second).TakeEditClaim(id, QStringLiteral("B"), QString(), true, QStringLiteral("A")).taken);
    ASSERT_TRUE(a.rtbEdit1->InsertText(QStringLiteral("5")));
    EXPECT_TRUE(a.model.bModified);
    // Yes to saving, then OK to the refusal that names B.
    script.answer(mv::IDYES).answer(mv::IDOK);
    a.reject();
    EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("合同已经修改，是否需要保存？"),
                                           QStringLiteral("合同正在被B编辑,无法保存。请选择其他方式保存")}));
    EXPECT_EQ(a.result(), 0) << "a refused save keeps the window open";
    // No gives up A's changes, and closing releases the claim in A's name, which must not touch
    // the one B now holds.
    script.answer(mv::IDNO);
    a.reject();
    EXPECT_EQ(store().LoadContract(id).editPerson, QStringLiteral("B"));
}

TEST_P(ContractWindowTest, InputMethodTextAndStylesReachOnlyTheAreas)
{
    const qint64 id = addContract(steel, QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("20240101"), {},
                                  rtfOf(QStringLiteral("金额【00 】元")));
    ASSERT_TRUE(store().TakeEditClaim(id, QStringLiteral("张三"), QString()).taken);
    mvtest::DialogScript script;
    frmContractEdit e;
    e.gcnCM = &conn();
    e.gsOperator = QStringLiteral("张三");
    e.iContractID = id;
    e.FormLoad();
    // An input method's text goes in through the area's rules.
    EXPECT_TRUE(e.rtbEdit1->inputMethodQuery(Qt::ImEnabled).toBool());
    // Committed text arrives as an event of its own and bypasses the key handling. The two
    // characters go in before the blank, the area grows, and the line break is dropped.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("壹佰\n"));
    QApplication::sendEvent(e.rtbEdit1, &commit);
    EXPECT_EQ(e.rtbEdit1->toPlainText(), QStringLiteral("金额【壹佰 】元"));
    // Bold on the fixed text is refused; on the area's text it reaches the document.
    QTextCursor fixed(e.rtbEdit1->document());
    // Positions 0 to 2 select the two characters in front of the opening mark, which are fixed
    // text.
    fixed.setPosition(0);
    fixed.setPosition(2, QTextCursor::KeepAnchor);
    e.rtbEdit1->setTextCursor(fixed);
    e.bars->StyleCommand(QStringLiteral("Bold"));
    QTextCursor area(e.rtbEdit1->document());
    // The opening mark is at 2, so 3 to 5 covers the two characters just entered.
    area.setPosition(3);
    area.setPosition(5, QTextCursor::KeepAnchor);
    e.rtbEdit1->setTextCursor(area);
    e.bars->StyleCommand(QStringLiteral("Bold"));
    ASSERT_TRUE(e.SaveContract());
    QTextDocument saved;
    ASSERT_TRUE(mv::rtfToDocument(store().LoadContract(id).body, &saved));
    EXPECT_EQ(saved.toPlainText(), QStringLiteral("金额【00壹佰 】元"));
    // A cursor's charFormat describes the character before it, hence p + 1. In the stored text the
    // code digits take positions 3 and 4, so the characters at 3 and 4 in the editor are found at
    // 5 and 6.
    const auto boldAt = [&saved](int p) {
        QTextCursor c(&saved);
        c.setPosition(p + 1);
        return c.charFormat().fontWeight() >= QFont::DemiBold;
    };
    EXPECT_FALSE(boldAt(0)) << "the fixed text keeps its format";
    EXPECT_TRUE(boldAt(5));
    EXPECT_TRUE(boldAt(6));
    e.reject();
}

MORVANE_DB_SUITE(ContractWindowTest);
