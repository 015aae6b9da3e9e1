// Shows the template window and the template editor on a template that holds every kind of
// entry area in several fonts, then the contracts window and the contract editor on a
// contract made from it and filled in, and writes the template's and the contract's RTF
// beside the pictures, to look at them and to print them:  xvfb-run -a template_snapshot <folder>
#include "ContractStore.h"
#include "ContractSnapshot.h"
#include "Database.h"
#include "PageArea.h"
#include "RichTextTools.h"
#include "Rtf.h"
#include "EntryArea.h"
#include "frmContractEdit.h"
#include "frmDorvell.h"
#include "frmTemplateEdit.h"
#include "frmTemplateManagement.h"
#include "fun_SQLPublic.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeWidget>

using namespace dorvell;

namespace {

// A template text: a title in 黑体, clauses in 宋体 and 楷体, and one area of each kind.
QByteArray sampleTemplate()
{
    // One cursor writes the text from start to end. The areas come out in the order name, party A,
    // party B, date, quantity, price, place, that is 0 to 6, and main selects 4, 5 and 6 by these
    // numbers, so an area added or moved here changes what is filled in there.
    QTextDocument doc;
    QTextCursor c(&doc);
    // Every run gets a new format, so the bold of the title or the underline of an area does not
    // carry over into the next clause.
    const auto write = [&](const QString &text, const QString &face, double points, bool bold = false) {
        QTextCharFormat f;
        f.setFontFamilies({face});
        f.setFontPointSize(points);
        f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
        c.insertText(text, f);
    };
    // Writes the opening mark, two hex digits for kind and flags together, a body of spaces and
    // the closing mark. The font is taken from the text just before, so an area looks like its
    // clause; only the body is underlined.
    const auto area = [&](int kind, int flags, int length) {
        QTextCharFormat plain = c.charFormat();
        plain.setFontUnderline(false);
        c.insertText(QString(kAreaOpen) + PadHex2(IntToHex(qint16(kind | flags))), plain);
        QTextCharFormat under = plain;
        under.setFontUnderline(true);
        c.insertText(QString(length, QLatin1Char(' ')), under);
        c.insertText(QString(kAreaClose), plain);
    };
    QTextBlockFormat centre;
    centre.setAlignment(Qt::AlignHCenter);
    c.setBlockFormat(centre);
    write(QStringLiteral("钢材购销合同"), QStringLiteral("黑体"), 22, true);
    // An explicit empty block format ends the centring. The plain insertBlock calls further down
    // copy the format of the block they leave, so without this all the clauses would be centred
    // too.
    c.insertBlock(QTextBlockFormat());
    write(QStringLiteral("合同名称："), QStringLiteral("宋体"), 12);
    area(AreaKindName, 0, 16);
    c.insertBlock();
    write(QStringLiteral("甲方（供方）："), QStringLiteral("宋体"), 12);
    area(AreaKindPartyA, AreaPrintLine, 20);
    c.insertBlock();
    write(QStringLiteral("乙方（需方）："), QStringLiteral("宋体"), 12);
    area(AreaKindPartyB, AreaPrintLine, 20);
    c.insertBlock();
    write(QStringLiteral("订立时间："), QStringLiteral("宋体"), 12);
    // Twelve places of fixed length hold a date such as 2024年03月15日, which has 11 characters, with
    // one space left over.
    area(AreaKindDate, AreaFixedLength, 12);
    c.insertBlock();
    write(QStringLiteral("第一条  产品名称、数量、金额：钢材"), QStringLiteral("楷体"), 12);
    area(0, AreaFixedLength, 8);
    write(QStringLiteral("吨，单价"), QStringLiteral("楷体"), 12);
    area(0, 0, 6);
    write(QStringLiteral("元。"), QStringLiteral("楷体"), 12);
    c.insertBlock();
    write(QStringLiteral("第二条  质量标准按国家标准执行；交货地点："), QStringLiteral("宋体"), 10.5);
    area(0, AreaPrintLine, 24);
    write(QStringLiteral("。"), QStringLiteral("宋体"), 10.5);
    return mv::documentToRtf(&doc);
}

} // namespace

// Works through the store and the windows in the order a user would: types and templates, the
// saved template text, the template window and editor, a contract made from the template, its
// editor, and last the contracts window. Each stage needs the rows and ids of the one before.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(folder);
    QTemporaryDir work;
    mv::Connection conn(QStringLiteral("snapshot"));
    if (!conn.openFile(work.filePath(QStringLiteral("QuarnCL.db"))))
        return 1;
    CreateContractTables(conn);
    ContractStore store(conn);
    const qint64 sales = store.AddType(QStringLiteral("购销合同")).id;
    store.AddType(QStringLiteral("运输合同"));
    const qint64 steel = store.AddTemplate(sales, QStringLiteral("购销合同"), QStringLiteral("钢材购销合同")).id;
    store.AddTemplate(sales, QStringLiteral("购销合同"), QStringLiteral("木材购销合同"));
    // The lock is taken, the text saved and the lock released under one operator name; the same
    // name is given to the windows below.
    store.TakeTemplateLock(steel, QStringLiteral("张三"));
    const QByteArray body = sampleTemplate();
    store.SaveTemplate(steel, QStringLiteral("张三"), {0, 12242, 15842, 1134, 1134, 1134, 1134}, body);
    store.ReleaseTemplateLock(steel, QStringLiteral("张三"));
    // The file gets the same bytes that were stored. If it cannot be opened, the run goes on
    // without it.
    QFile rtf(QDir(folder).filePath(QStringLiteral("template.rtf")));
    if (rtf.open(QIODevice::WriteOnly))
        rtf.write(body);
    rtf.close();

    frmTemplateManagement window;
    window.gcnCM = &conn;
    window.gsTitle = QStringLiteral("测试单位");
    window.gsOperator = QStringLiteral("张三");
    window.resize(1000, 700);
    window.FormLoad();
    window.tvTemplate->expandAll();
    // Nodes are looked up by "C" and an id, here the template's; in the contracts window at the
    // end the same form carries the contract's id.
    QTreeWidgetItem *node = window.Node(QStringLiteral("C%1").arg(steel));
    window.tvTemplate->setCurrentItem(node);
    // Called directly, since no event loop runs in this program to deliver a user's click.
    window.ShowNode(node);
    save(&window, QDir(folder).filePath(QStringLiteral("template-window.png")));
    window.hide();

    // The lock was given back after the save, so it is taken anew before the editor opens on the
    // same template.
    store.TakeTemplateLock(steel, QStringLiteral("张三"));
    frmTemplateEdit editor;
    editor.iTemplateID = steel;
    editor.gsOperator = QStringLiteral("张三");
    editor.gcnCM = &conn;
    editor.resize(1000, 700);
    editor.FormLoad();
    QTextCursor c(editor.rtbEdit->document());
    // In the text as sampleTemplate writes it, the first mark is at 12 and the second at 40, so a
    // search from 20 finds party A's area. Adding 4 passes the mark and its two digits and puts
    // the caret one character into the body.
    c.setPosition(int(editor.rtbEdit->toPlainText().indexOf(kAreaOpen, 20)) + 4);
    editor.rtbEdit->setTextCursor(c);
    save(&editor, QDir(folder).filePath(QStringLiteral("template-editor.png")));
    // Cleared first, so that reject meets an editor with no changes pending.
    editor.modified = false;
    editor.reject();
    editor.hide();

    const qint64 contract = store
                                .NewContract(steel, QStringLiteral("钢材购销合同"), QStringLiteral("北京材料有限公司"),
                                             QStringLiteral("上海钢铁供应站"), QStringLiteral("20240315"))
                                .id;
    store.TakeEditClaim(contract, QStringLiteral("张三"), QString());
    {
        // The block ends the editor's life before the contracts window is loaded.
        frmContractEdit filling;
        filling.iContractID = contract;
        filling.gsOperator = QStringLiteral("张三");
        filling.gcnCM = &conn;
        filling.resize(1000, 700);
        filling.FormLoad();
        filling.FillValues();
        // SelectArea has to come before iAreaViewStart is read, because it sets that position. The
        // start is read anew for each area: typing 4500 makes area 5 grow from 6 to 10 characters,
        // which moves area 6 on by 4.
        filling.model.SelectArea(4);
        filling.rtbEdit1->setTextCursor([&] {
            QTextCursor at(filling.rtbEdit1->document());
            at.setPosition(filling.model.iAreaViewStart);
            return at;
        }());
        filling.rtbEdit1->InsertText(QStringLiteral("120"));
        filling.model.SelectArea(5);
        QTextCursor price(filling.rtbEdit1->document());
        price.setPosition(filling.model.iAreaViewStart);
        filling.rtbEdit1->setTextCursor(price);
        filling.rtbEdit1->InsertText(QStringLiteral("4500"));
        filling.model.SelectArea(6);
        QTextCursor place(filling.rtbEdit1->document());
        place.setPosition(filling.model.iAreaViewStart);
        filling.rtbEdit1->setTextCursor(place);
        filling.rtbEdit1->InsertText(QStringLiteral("上海宝山仓库"));
        filling.SaveContract();
        save(&filling, QDir(folder).filePath(QStringLiteral("contract-editor.png")));
        // Two exports of one contract: rtbEdit is the document itself, with the control digits of
        // its areas, while rtbEdit1 holds the visible copy without them, which is the one written
        // for printing.
        QFile exported(QDir(folder).filePath(QStringLiteral("contract.rtf")));
        if (exported.open(QIODevice::WriteOnly))
            exported.write(mv::documentToRtf(&filling.rtbEdit));
        QFile printed(QDir(folder).filePath(QStringLiteral("contract-print.rtf")));
        if (printed.open(QIODevice::WriteOnly))
            printed.write(mv::documentToRtf(filling.rtbEdit1->document()));
        filling.reject();
    }

    frmDorvell contracts;
    contracts.gcnCM = &conn;
    contracts.gsTitle = QStringLiteral("测试单位");
    contracts.gsOperator = QStringLiteral("张三");
    contracts.gbHasPowerLock = true;
    contracts.resize(1000, 700);
    contracts.FormLoad();
    contracts.tvTemplate->expandAll();
    QTreeWidgetItem *contractNode = contracts.Node(QStringLiteral("C%1").arg(contract));
    contracts.tvTemplate->setCurrentItem(contractNode);
    contracts.NodeClick(contractNode);
    save(&contracts, QDir(folder).filePath(QStringLiteral("contracts-window.png")));
    return 0;
}
