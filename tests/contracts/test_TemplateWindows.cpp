// The template window, its dialogs and the template editor, driven through their handlers
// with every dialog answered by script: adding types and templates from the tree, the
// editor opening under the lock, writing areas and styles, saving, import and export,
// preview and print through the stand-in print program, and the page dialog.
#include "ContractTestSupport.h"

#include "ContractStore.h"
#include "EntryArea.h"
#include "PageArea.h"
#include "RichTextBars.h"
#include "RichTextTools.h"
#include "Rtf.h"
#include "clsContract.h"
#include "frmPageSet.h"
#include "frmTemplateEdit.h"
#include "frmTemplateManagement.h"
#include "frmTypeDialogs.h"
#include "mdlPrintProgram.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeWidget>

using namespace dorvell;

namespace {

// The reply for a scripted dialog whose handler has already pressed the buttons itself.
mv::DialogReply accepted()
{
    return {QDialog::Accepted, {}};
}

class TemplateWindowTest : public contracttest::ContractDbTest {
protected:
    // The connection, operator and title have to be set before FormLoad, which builds the window
    // title and the tree from them.
    void prepare(frmTemplateManagement &w, const QString &op = QStringLiteral("张三"))
    {
        w.gcnCM = &conn();
        w.gsOperator = op;
        w.gsTitle = QStringLiteral("测试单位");
        w.FormLoad();
    }
    // Node keys are "U" for the root, "T" plus the id for a type and "C" plus the id for a
    // template. A failed ASSERT leaves this helper but not the calling test, which then runs on
    // with the old selection.
    void select(frmTemplateManagement &w, const QString &key)
    {
        QTreeWidgetItem *node = w.Node(key);
        ASSERT_NE(node, nullptr) << key.toStdString();
        w.tvTemplate->setCurrentItem(node);
        w.ShowNode(node);
    }
    ContractStore store() { return ContractStore(conn()); }
};

// An editor on a template, opened as the template window opens it.
struct Editor {
    frmTemplateEdit edit;
    Editor(mv::Connection &conn, qint64 id, const QString &op = QStringLiteral("张三"))
    {
        // The lock comes before FormLoad, in the same order as in the template window. Without it
        // the store would refuse the editor's saves.
        ContractStore(conn).TakeTemplateLock(id, op);
        edit.iTemplateID = id;
        edit.gsOperator = op;
        edit.gcnCM = &conn;
        edit.FormLoad();
    }
    // The anchor is set at start and the caret moved to the end of the range; a length of 0 gives
    // a bare caret with nothing selected.
    void select(int start, int length)
    {
        QTextCursor c(edit.rtbEdit->document());
        c.setPosition(start);
        c.setPosition(start + length, QTextCursor::KeepAnchor);
        edit.rtbEdit->setTextCursor(c);
    }
};

} // namespace

TEST_P(TemplateWindowTest, TypesAndTemplatesAreAddedFromTheTreeAndTheEditorOpensOnTheNewOne)
{
    // The script hands out its answers in the order in which they were queued, one to each dialog
    // or message that appears. A test therefore queues them before the click that needs them.
    mvtest::DialogScript script;
    frmTemplateManagement w;
    prepare(w);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("测试单位模板管理"));
    ASSERT_EQ(w.tvTemplate->topLevelItemCount(), 1);
    EXPECT_EQ(w.tvTemplate->topLevelItem(0)->text(0), QStringLiteral("合同"));
    EXPECT_TRUE(w.PICBack->isHidden());

    select(w, QStringLiteral("U"));
    // The blank name brings up a message while this dialog is still open, and that message takes
    // the next queued answer. The dialog has to survive the refusal for the second click to add
    // the type.
    script.answerWith([](const mv::DialogRequest &r) {
        auto *d = qobject_cast<frmTypeDialog *>(r.dialog);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("合同类别    增加"));
        d->txtName->setText(QStringLiteral("  "));
        d->cmdAddClick();
        d->txtName->setText(QStringLiteral("购销"));
        d->cmdAddClick();
        return accepted();
    });
    script.answer(mv::IDOK); // 类别名称没有输入。
    w.ButtonClick(QStringLiteral("KeyAdd"));
    // Index 0 belongs to the type dialog itself, which was asked for first, so the message raised
    // inside it is at index 1.
    EXPECT_EQ(script.texts().at(1), QStringLiteral("类别名称没有输入。"));
    const qint64 type = lastId(QStringLiteral("tb_ContractType"), QStringLiteral("ct_pkid"));
    QTreeWidgetItem *typeNode = w.tvTemplate->currentItem();
    ASSERT_NE(typeNode, nullptr);
    // The new type becomes the current node, and the next KeyAdd relies on that: on a type it adds
    // a template, on the root it added a type.
    EXPECT_EQ(typeNode->data(0, Qt::UserRole).toString(), QStringLiteral("T%1").arg(type));

    // A template added to the type opens in the editor at once.
    bool editorSeen = false;
    script.answerWith([](const mv::DialogRequest &r) {
        auto *d = qobject_cast<frmAddTemplate *>(r.dialog);
        EXPECT_EQ(d->fraTemplate->title(), QStringLiteral("购销"));
        d->txtName->setText(QStringLiteral("钢材'合同"));
        d->cmdAddClick();
        return accepted();
    });
    // An ASSERT can't be used in a lambda that returns a value, so a wrong dialog is met with
    // EXPECT and an early return. editorSeen shows afterwards that the handler got past that
    // point.
    script.answerWith([&](const mv::DialogRequest &r) {
        auto *e = qobject_cast<frmTemplateEdit *>(r.dialog);
        EXPECT_NE(e, nullptr);
        if (!e)
            return accepted();
        editorSeen = true;
        EXPECT_EQ(e->windowTitle(), QStringLiteral("模板编辑器　　　正在编辑　合同模板：钢材'合同"));
        EXPECT_EQ(e->bars->cboFontName->currentText(), QStringLiteral("宋体"));
        EXPECT_EQ(e->bars->cboFontSize->currentText(), QStringLiteral("小五"));
        EXPECT_EQ(e->page, (PageSettings{0, 12242, 15842, 0, 0, 0, 0}));
        // The lock is already in the database when the editor appears, so a second desktop would
        // see it from the start.
        EXPECT_EQ(store().LoadTemplate(e->iTemplateID).lockedPerson, QStringLiteral("张三"));
        e->rtbEdit->insertPlainText(QStringLiteral("甲方："));
        // The button inserts an entry area and leaves the caret behind its closing bracket; the
        // full stop typed next lands outside the area.
        e->ButtonClick(QStringLiteral("KeyJName"));
        e->rtbEdit->insertPlainText(QStringLiteral("。"));
        e->ButtonClick(QStringLiteral("KeySave"));
        // A successful save clears the flag, so reject() closes without asking. No answer is
        // queued for such a question.
        EXPECT_FALSE(e->modified);
        e->reject();
        return accepted();
    });
    // One click uses two queued handlers, first the name dialog and then the editor on the
    // template it created.
    w.ButtonClick(QStringLiteral("KeyAdd"));
    ASSERT_TRUE(editorSeen);
    const qint64 t = lastId(QStringLiteral("tb_Template"), QStringLiteral("t_pkid"));
    const TemplateRecord saved = store().LoadTemplate(t);
    EXPECT_TRUE(saved.lockedPerson.isEmpty()) << "closing frees the lock";
    QTextDocument doc;
    ASSERT_TRUE(mv::rtfToDocument(saved.body, &doc));
    // The saved RTF is read back as a document, so this compares the text and not the bytes. The
    // area added by KeyJName carries the code 40.
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("甲方：【40 】。"));
    EXPECT_FALSE(w.PICBack->isHidden()) << "the template is shown again after the editor";
    EXPECT_EQ(w.rtbContract->toPlainText(), QStringLiteral("甲方：【40 】。"));
    EXPECT_EQ(w.tvTemplate->currentItem()->data(0, Qt::UserRole).toString(), QStringLiteral("C%1").arg(t));
}

TEST_P(TemplateWindowTest, DeletingKeepsItsRulesAndALockedTemplateAsksFirst)
{
    const qint64 type = addType(QStringLiteral("购销"));
    const qint64 t = addTemplate(type, QStringLiteral("钢材"));
    const qint64 spare = addTemplate(type, QStringLiteral("木材"));
    // The contract makes the first template undeletable, while the spare one has none and can be
    // removed.
    addContract(t, QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("20240101"));
    mvtest::DialogScript script;
    frmTemplateManagement w;
    prepare(w);
    select(w, QStringLiteral("T%1").arg(type));
    // A type that still has templates is refused outright, with no question before it, so one
    // answer is enough.
    script.answer(mv::IDOK);
    w.ButtonClick(QStringLiteral("KeyDelete"));
    select(w, QStringLiteral("C%1").arg(t));
    // For a template the question comes first and the rule is checked after the Yes, so two
    // answers are needed.
    script.answer(mv::IDYES).answer(mv::IDOK);
    w.ButtonClick(QStringLiteral("KeyDelete"));
    select(w, QStringLiteral("C%1").arg(spare));
    script.answer(mv::IDYES);
    w.ButtonClick(QStringLiteral("KeyDelete"));
    // Comparing the whole list also proves that no further dialog appeared: one for the type, two
    // for the first template and one for the spare.
    EXPECT_EQ(script.texts(),
              (QStringList{QStringLiteral("模板库里还有购销的模板，不能删除分类。"), QStringLiteral("您确实要删除模板钢材吗？"),
                           QStringLiteral("合同库里还有钢材的合同，不能删除模板。"), QStringLiteral("您确实要删除模板木材吗？")}));
    EXPECT_EQ(w.Node(QStringLiteral("C%1").arg(spare)), nullptr);
    // The selection falls back to the deleted template's type, and the preview is hidden because
    // no template is selected any more.
    EXPECT_EQ(w.tvTemplate->currentItem(), w.Node(QStringLiteral("T%1").arg(type)));
    EXPECT_TRUE(w.PICBack->isHidden());

    // Held by somebody (this operator too): the forced-unlock question.
    store().TakeTemplateLock(t, QStringLiteral("张三"));
    select(w, QStringLiteral("C%1").arg(t));
    // After No the editor must not open; the script has no answer waiting for it.
    script.answer(mv::IDNO);
    w.ButtonClick(QStringLiteral("KeyModify"));
    EXPECT_EQ(script.texts().last(), QStringLiteral("模板正在被张三编辑中。请稍后再试。\n您要强行解开吗？"));
    store().TakeTemplateLock(t, QStringLiteral("李四"));
    // Yes moves the lock from 李四 to this operator before the editor is shown, which the handler
    // checks from inside the dialog.
    script.answer(mv::IDYES);
    script.answerWith([&](const mv::DialogRequest &r) {
        auto *e = qobject_cast<frmTemplateEdit *>(r.dialog);
        EXPECT_EQ(store().LoadTemplate(t).lockedPerson, QStringLiteral("张三"));
        e->reject();
        return accepted();
    });
    w.ButtonClick(QStringLiteral("KeyModify"));
    // An empty queue shows that both the question and the editor came up.
    EXPECT_EQ(script.pending(), 0);
    EXPECT_TRUE(store().LoadTemplate(t).lockedPerson.isEmpty());

    // Modify, preview and print on the root do nothing.
    select(w, QStringLiteral("U"));
    for (const char *key : {"KeyModify", "KeyPreview", "KeyPrint", "KeyDelete"})
        w.ButtonClick(QString::fromLatin1(key));
    // The seven are four from the deletions, the question answered No, the question answered Yes
    // and the editor. The four clicks on the root added none.
    EXPECT_EQ(script.count(), 7);
}

TEST_P(TemplateWindowTest, ASaveAfterAForcedTakeOverIsRefusedAndClosingLeavesTheOtherLock)
{
    const qint64 t = addTemplate(addType(QStringLiteral("购销")), QStringLiteral("钢材"));
    mvtest::DialogScript script;
    // This takes the lock as A; B's take-over below happens while A's window is still open.
    Editor a(conn(), t, QStringLiteral("A"));
    std::unique_ptr<mv::Connection> second = openSecond(QStringLiteral("desktopB"));
    ContractStore(*second).TakeTemplateLock(t, QStringLiteral("B"));
    a.edit.rtbEdit->insertPlainText(QStringLiteral("A的文字"));
    EXPECT_TRUE(a.edit.modified);
    script.answer(mv::IDOK);
    a.edit.ButtonClick(QStringLiteral("KeySave"));
    EXPECT_EQ(script.texts().last(), QStringLiteral("您所编辑的模板已被其他用户解除锁定，请选择其他方式保存。"));
    // A refused save has to keep the flag, or closing would drop A's text without a question.
    EXPECT_TRUE(a.edit.modified);
    // Closing: save? No.
    script.answer(mv::IDNO);
    // Closing releases the lock under A's name, which no longer matches the holder, so B's lock
    // stays.
    a.edit.reject();
    EXPECT_EQ(script.texts().last(), QStringLiteral("模版已经修改，是否需要保存？"));
    EXPECT_EQ(store().LoadTemplate(t).lockedPerson, QStringLiteral("B"));
    // The body is still empty, so neither the refused save nor the closing wrote any of A's text.
    EXPECT_TRUE(store().LoadTemplate(t).body.isEmpty());
}

TEST_P(TemplateWindowTest, AreasStylesAndTheCheckInTheEditor)
{
    const qint64 t = addTemplate(addType(QStringLiteral("购销")), QStringLiteral("钢材"));
    mvtest::DialogScript script;
    Editor e(conn(), t);
    QTextEdit *text = e.edit.rtbEdit;
    text->insertPlainText(QStringLiteral("合同号"));
    e.edit.ButtonClick(QStringLiteral("KeyStart"));
    EXPECT_EQ(text->toPlainText(), QStringLiteral("合同号【00_】"));
    // The caret now stands behind the area, so the area buttons are off.
    EXPECT_FALSE(e.edit.Button(QStringLiteral("KeyFixLength"))->isEnabled());
    script.answer(mv::IDOK);
    // The handler is called directly although the button is disabled, which shows that it checks
    // for an area by itself.
    e.edit.ButtonClick(QStringLiteral("KeyFixLength"));
    EXPECT_EQ(script.texts().last(), QStringLiteral("请选择录入点！"));
    // The text is 合同号【00_】: the bracket opens at position 3, the digits stand at 4 and 5 and the
    // underscore at 6. Position 6 is therefore inside the area, which is what enables the buttons.
    e.select(6, 0);
    EXPECT_TRUE(e.edit.Button(QStringLiteral("KeyFixLength"))->isEnabled());
    e.edit.ButtonClick(QStringLiteral("KeyFixLength"));
    // The two presses together turn the code 00 into 12, in place and without changing the area's
    // length.
    e.edit.ButtonClick(QStringLiteral("KeyDate"));
    EXPECT_EQ(text->toPlainText(), QStringLiteral("合同号【12_】"));
    // The checked state follows the code of the area under the caret, not the last button pressed.
    EXPECT_TRUE(e.edit.Button(QStringLiteral("KeyFixLength"))->isChecked());
    EXPECT_FALSE(e.edit.Button(QStringLiteral("KeyPrintLine"))->isChecked());

    // Sizes by name, bold on a mixed selection, lowering and raising.
    e.select(0, 3);
    // The Chinese size name 五号 stands for 10.5 points.
    e.edit.bars->FontSizeChosen(QStringLiteral("五号"));
    EXPECT_DOUBLE_EQ(text->textCursor().charFormat().fontPointSize(), 10.5);
    // Making one of the three characters bold first gives the mixed selection that the next
    // command is tested on.
    e.select(0, 1);
    e.edit.bars->StyleCommand(QStringLiteral("Bold"));
    e.select(0, 3);
    e.edit.bars->StyleCommand(QStringLiteral("Bold"));
    EXPECT_TRUE(SelectionHasStyle(text->textCursor(), TextStyle::Bold)) << "a mixed selection becomes bold";
    // One press lowers the text by one screen pixel, and the offset is kept in twips. Two presses
    // down and one up leave it one pixel below the line.
    e.edit.bars->StyleCommand(QStringLiteral("KeyBottom"));
    e.edit.bars->StyleCommand(QStringLiteral("KeyBottom"));
    bool mixed = true;
    EXPECT_EQ(SelectionCharOffset(text->textCursor(), &mixed), -2 * TwipsPerPixelY());
    e.edit.bars->StyleCommand(QStringLiteral("KeyTop"));
    EXPECT_EQ(SelectionCharOffset(text->textCursor(), &mixed), -TwipsPerPixelY());
    e.edit.bars->ColourCommand(QStringLiteral("C7"));
    EXPECT_EQ(text->textCursor().charFormat().foreground().color(), QColor(192, 192, 192)) << "白色 is grey";

    // Closing with a broken area: the question, then the check keeps the window open.
    text->moveCursor(QTextCursor::End);
    // A closing bracket without an opening one breaks the marks.
    text->insertPlainText(QStringLiteral("】"));
    // Yes answers the question about saving and OK the message from the check, which stops the
    // save and with it the closing.
    script.answer(mv::IDYES).answer(mv::IDOK);
    e.edit.reject();
    EXPECT_EQ(script.texts().mid(script.count() - 2),
              (QStringList{QStringLiteral("模版已经修改，是否需要保存？"), QStringLiteral("录入点标志丢失。请检查。")}));
    EXPECT_EQ(e.edit.result(), 0);
    // QDialog's result is 0 both before closing and after a rejection, so the lock that is still
    // held is what tells the two apart.
    EXPECT_EQ(store().LoadTemplate(t).lockedPerson, QStringLiteral("张三")) << "still open, still locked";
    text->textCursor().deletePreviousChar();

    // A broken area: the check repairs what it can, then refuses the save.
    text->moveCursor(QTextCursor::End);
    // An opening bracket without a closing one gets a different message from the lone closing one
    // above; the same message also covers an area of more than 255 characters.
    text->insertPlainText(QStringLiteral("【"));
    script.answer(mv::IDOK);
    e.edit.ButtonClick(QStringLiteral("KeySave"));
    EXPECT_EQ(script.texts().last(), QStringLiteral("录入区标志丢失,或录入区长度大于255字符长度。请检查。"));
    EXPECT_TRUE(store().LoadTemplate(t).body.isEmpty());
    // A separate cursor is moved to the end, so the bracket is removed wherever the check has left
    // the editor's own caret.
    QTextCursor c(text->document());
    c.movePosition(QTextCursor::End);
    c.deletePreviousChar();
    e.edit.ButtonClick(QStringLiteral("KeySave"));
    const TemplateRecord saved = store().LoadTemplate(t);
    QTextDocument doc;
    ASSERT_TRUE(mv::rtfToDocument(saved.body, &doc));
    // In the stored text the area's underscore has become a blank: 【12_】 is saved as 【12 】.
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("合同号【12 】"));
    QTextCursor first(&doc);
    // A cursor reports the format of the character before it, so position 1 reads the first
    // character.
    first.setPosition(1);
    EXPECT_TRUE(first.charFormat().fontWeight() >= QFont::DemiBold);
    EXPECT_DOUBLE_EQ(first.charFormat().fontPointSize(), 10.5);
    // A half-point is 10 twips. At 96 dots per inch a pixel is 15 twips, or 1.5 half-points, and
    // RTF keeps whole ones, hence 2.
    EXPECT_EQ(mv::rtfRaise(first.charFormat()), -2) << "one pixel lower, in half-points";
    EXPECT_EQ(first.charFormat().fontFamilies().toStringList().value(0), QStringLiteral("宋体"));
    script.answer(mv::IDOK);
    e.edit.reject();
}

TEST_P(TemplateWindowTest, ImportExportPageSettingsPreviewAndPrint)
{
    const qint64 t = addTemplate(addType(QStringLiteral("购销")), QStringLiteral("钢材 合同"));
    contracttest::StandIn standIn(path(QStringLiteral("bin")));
    // These programs need not stay: nothing here waits for one to end.
    qputenv("TESSAL_STAY", "1");
    mvtest::DialogScript script;
    Editor e(conn(), t);
    e.edit.rtbEdit->insertPlainText(QStringLiteral("导出的文字【00 】"));
    // The proposed name, and a name taken without it, get the extension.
    const QString exported = path(QStringLiteral("out.rtf"));
    // The scripted file dialog returns a path without an extension. The export has to write
    // out.rtf and leave no file under the bare name.
    script.answer(mv::IDOK, path(QStringLiteral("out")));
    e.edit.ButtonClick(QStringLiteral("KeyOutput"));
    EXPECT_EQ(script.shown().last().initial, QStringLiteral("钢材 合同.rtf"));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("out"))));
    QFile file(exported);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(mv::looksLikeRtf(file.readAll()));
    file.close();

    // A binary .doc and a folder that cannot be read are refused with a message.
    QFile doc(path(QStringLiteral("word.doc")));
    ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
    // The literal is split because the "b" of "binary" is a hex digit and would be read as part of
    // the escape before it. The length is 8 bytes plus the 6 letters.
    doc.write(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"
                         "binary",
                         14));
    doc.close();
    // The first reply picks the file and the second closes the message about the failure.
    script.answer(mv::IDOK, path(QStringLiteral("word.doc"))).answer(mv::IDOK);
    e.edit.ButtonClick(QStringLiteral("KeyInput"));
    EXPECT_EQ(script.texts().last(), QStringLiteral("导入失败。文件不是RTF格式：word.doc"));
    script.answer(mv::IDOK, path(QStringLiteral("missing.rtf"))).answer(mv::IDOK);
    e.edit.ButtonClick(QStringLiteral("KeyInput"));
    EXPECT_TRUE(script.texts().last().startsWith(QStringLiteral("导入失败。")));
    // Two failed imports must leave the editor's text as it was.
    EXPECT_EQ(e.edit.rtbEdit->toPlainText(), QStringLiteral("导出的文字【00 】"));
    // The text is cleared so that the comparison below can succeed only through the import.
    e.edit.rtbEdit->clear();
    script.answer(mv::IDOK, exported);
    e.edit.ButtonClick(QStringLiteral("KeyInput"));
    EXPECT_EQ(e.edit.rtbEdit->toPlainText(), QStringLiteral("导出的文字【00 】"));

    // Page settings: landscape with a 2.5 cm left margin; the page alone sets no flag.
    e.edit.modified = false;
    // Choosing landscape swaps the sides, so 12242 by 15842 becomes 15842 by 12242. The margin of
    // 2.5 cm is 1417.5 twips and is rounded up to 1418.
    script.answerWith([](const mv::DialogRequest &r) {
        auto *d = qobject_cast<frmPageSet *>(r.dialog);
        d->OriH->click();
        d->txtLeft->setText(QStringLiteral("2.5"));
        d->cmdOKClick();
        return accepted();
    });
    e.edit.ButtonClick(QStringLiteral("KeyPaper"));
    EXPECT_EQ(e.edit.page, (PageSettings{1, 15842, 12242, 1418, 0, 0, 0}));
    EXPECT_FALSE(e.edit.modified);
    // The line is as wide as the page less its left and right margins: 15842 - 1418 - 0 = 14424
    // twips.
    EXPECT_EQ(e.edit.PICBack->lineWidth(), TwipsToPixels(15842 - 1418));

    e.edit.ButtonClick(QStringLiteral("KeyPreview"));
    // The program runs as a process of its own, so the test waits for it to report. Waiting before
    // the print click also fixes the order of the two entries.
    ASSERT_TRUE(standIn.waitForStarts(1));
    e.edit.ButtonClick(QStringLiteral("KeyPrint"));
    ASSERT_TRUE(standIn.waitForStarts(2));
    const QList<QStringList> starts = standIn.starts();
    // Entry 0 is the document's path, followed by the switches. The left margin goes out in
    // centimetres, worked out from the rounded twips as 1418 / 567.
    EXPECT_EQ(starts[0].mid(1, 3), (QStringList{QStringLiteral("/preview"), QStringLiteral("/L"), mv::tessalNumber(1418 / 567.0)}));
    EXPECT_EQ(starts[1].at(1), QStringLiteral("/p"));
    // The blank in the template's name must not split the path into two arguments.
    EXPECT_EQ(QFileInfo(starts[0].at(0)).fileName(), QStringLiteral("钢材 合同"));

    e.edit.ButtonClick(QStringLiteral("KeySave"));
    // The page is stored by KeySave although changing it did not set the modified flag.
    EXPECT_EQ(store().LoadTemplate(t).page, (PageSettings{1, 15842, 12242, 1418, 0, 0, 0}));
    e.edit.reject();
}

TEST_P(TemplateWindowTest, ThePickerCopiesAnotherTemplatesTextAndThePageDialogRefusesNoNumber)
{
    const qint64 type = addType(QStringLiteral("购销"));
    const qint64 t = addTemplate(type, QStringLiteral("钢材"));
    const qint64 other = addTemplate(type, QStringLiteral("木材"));
    QTextDocument source;
    source.setPlainText(QStringLiteral("木材的条款【00 】"));
    // The text is written straight into the table, because SaveTemplate would first need the lock
    // on that template.
    conn().run(QStringLiteral("update tb_Template set t_Template = ? where t_pkid = ?"), {mv::documentToRtf(&source), other});
    mvtest::DialogScript script;
    Editor e(conn(), t);
    // The flag is cleared so that its being set afterwards can be put down to the picked text.
    e.edit.modified = false;
    script.answerWith([](const mv::DialogRequest &r) {
        auto *p = qobject_cast<frmTToT *>(r.dialog);
        EXPECT_EQ(p->txtType->text(), QStringLiteral("购销"));
        // The list holds both templates of the type, the one being edited included.
        EXPECT_EQ(p->cboTemplate->count(), 2);
        p->cboTemplate->setCurrentText(QStringLiteral("木材"));
        p->cmdOKClick();
        return accepted();
    });
    e.edit.ButtonClick(QStringLiteral("KeyTemplate"));
    EXPECT_EQ(e.edit.rtbEdit->toPlainText(), QStringLiteral("木材的条款【00 】"));
    EXPECT_TRUE(e.edit.modified);

    frmTToT gone;
    gone.gcnCM = &conn();
    // No type has this id, as a type deleted on another desktop would leave it. The picker reports
    // the failure and disables OK, so nothing can be chosen from an empty list.
    gone.iContractTypeID = type + 100;
    script.answer(mv::IDOK);
    gone.FormLoad();
    EXPECT_EQ(script.texts().last(), QStringLiteral("模板载入失败。"));
    EXPECT_FALSE(gone.cmdOK->isEnabled());

    frmPageSet page;
    // A width and height of 0 make the dialog propose 21.59 by 27.94 cm, whereas margins of 0 are
    // kept as they are.
    page.fields = PageSettings{0, 0, 0, 0, 0, 0, 0};
    page.FormLoad();
    EXPECT_EQ(page.txtWidth->text(), QStringLiteral("21.59"));
    EXPECT_EQ(page.txtHeight->text(), QStringLiteral("27.94"));
    EXPECT_EQ(page.txtTop->text(), QStringLiteral("0.00"));
    EXPECT_TRUE(page.OriV->isChecked());
    EXPECT_TRUE(page.cmdCancel->isDefault()) << "Enter cancels";
    page.txtTop->setText(QStringLiteral("一厘米"));
    script.answer(mv::IDOK);
    page.cmdOKClick();
    EXPECT_EQ(script.texts().last(), QStringLiteral("上边距必须是数字，请重新输入。"));
    // After the refusal the dialog has not been accepted and the page fields keep their former
    // values.
    EXPECT_EQ(page.result(), 0);
    EXPECT_EQ(page.fields.topMargin, 0);
    // The copied text set the modified flag, so closing asks whether to save.
    script.answer(mv::IDNO);
    e.edit.reject();
}

// This is a plain TEST because the layout needs no database; the suite line below does not cover
// it.
TEST(PageAreaLayout, ANarrowPageIsCentredAndAWideOneScrollsBetweenItsEdges)
{
    QTextEdit *text = new QTextEdit;
    PageArea area(text);
    area.resize(900, 500);
    area.setPage({0, 12242, 15842, 1134, 1134, 0, 0});
    // The wrap width is the page less both side margins: 12242 - 2268 = 9974 twips, turned into
    // pixels.
    EXPECT_EQ(text->lineWrapColumnOrWidth(), TwipsToPixels(12242 - 2268));
    EXPECT_TRUE(area.HSC->isHidden());
    // The page is narrower than the 900 pixels of the area, so the space left over is shared
    // equally by the two sides.
    EXPECT_EQ(text->x(), (900 - text->width()) / 2);
    // At 15 twips to the pixel 30000 twips is 2000 pixels, well over 900, so the scroll bar has to
    // appear.
    area.setPage({1, 30000, 12242, 0, 0, 0, 0});
    area.show();
    EXPECT_FALSE(area.HSC->isHidden());
    area.ScrollToStart();
    EXPECT_EQ(text->x(), TwipsToPixels(60)) << "the page's left edge 60 twips inside";
    // The far end of the bar has to bring the right edge just inside the area; a range set too
    // short would leave the ends of the lines out of reach.
    area.HSC->setValue(area.HSC->maximum());
    EXPECT_EQ(text->x() + text->width(), 900 - TwipsToPixels(60)) << "its right edge 60 twips inside";
}

MORVANE_DB_SUITE(TemplateWindowTest);
