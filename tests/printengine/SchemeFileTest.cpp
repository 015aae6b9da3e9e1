// The scheme text file: export of saved schemes and of the current settings, import under
// new numbers and unique names, and files that are refused whole.
#include "PrintTestSupport.h"

#include "Gbk.h"
#include "frmExportPrjName.h"
#include "frmPreview.h"
#include "frmSelectExportPrj.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QRegularExpression>

using namespace lantra;

namespace {

// A line of 39 stars closes one scheme block. Inside the block, a line of 39 dollar signs closes
// each of the four sections: scheme row, heads, foots and columns. Two schemes therefore give two
// star lines and eight dollar lines.
const QString kStars = QString(39, '*');
const QString kDollars = QString(39, '$');

// Fixture with one bound engine and one dialog script. A test opens the preview through
// inPreview() and clicks toolbar keys there. Replies are queued before the click, because the
// dialogs are answered while the click is still running.
class SchemeFileTest : public printtest::PrintDbTest {
protected:
    void SetUp() override
    {
        printtest::PrintDbTest::SetUp();
        // A skip or fatal failure in the base SetUp() only returns from that function, so the
        // state has to be tested here before the connection is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        printtest::bindEngine(m_print, &conn());
        m_print.setDataSource(printtest::numberedGrid(20, 4));
        m_print.AddHead(QStringLiteral("标题"), true, true, kDefaultFontSpec, 1, 0, 10, true);
        m_print.AddFoot(QStringLiteral("制表："));
    }

    // Runs the action on the open preview, then closes it.
    void inPreview(const std::function<void(frmPreview &)> &action)
    {
        // Runs when StartPreview() opens the window. The lambda returns a value, so it cannot use
        // ASSERT macros, and the null test below keeps a failed cast from being dereferenced.
        m_script.answerWith([action](const mv::DialogRequest &request) {
            auto *preview = qobject_cast<frmPreview *>(request.dialog);
            mv::DialogReply reply;
            EXPECT_NE(preview, nullptr);
            if (preview)
                action(*preview);
            return reply;
        });
        // The action has finished when this returns, so callers can read files and tables right
        // after inPreview(). A failed ASSERT here ends only this helper, not the calling test.
        ASSERT_TRUE(m_print.StartPreview());
    }

    void storeMonthly(int form = 0, int prjID = 1, const QString &name = QStringLiteral("月报"))
    {
        // Whole, fractional, negative and text values are mixed, so a field that is dropped,
        // rounded or moved on its way through the file shows up in schemeRows().
        printtest::insertScheme(conn(), form, prjID, name, true,
                                {{"F_Rows", 25},
                                 {"F_FixHeight", 7.25},
                                 {"F_FormLeft", 12.5},
                                 {"F_Thousand", 1},
                                 {"F_sPara5", QStringLiteral("备用")},
                                 {"F_dPara1", 241.0},
                                 {"F_dPara2", 140.0},
                                 {"F_iPara3", -2}});
        // Line breaks and single quotes are the characters the file cannot hold as they are: rows
        // end at line breaks and texts are enclosed in quotes.
        printtest::insertHead(conn(), true, form, prjID, 1, QStringLiteral("第一行\r\n第二行"));
        printtest::insertHead(conn(), true, form, prjID, 2, QStringLiteral("O'Brien的'报表'"), QStringLiteral("0,1,黑体,11,0,1,255,"), 2,
                              3.5);
        printtest::insertHead(conn(), false, form, prjID, 1, QStringLiteral("第<当前页号>页"));
        for (int c = 1; c <= 4; ++c)
            printtest::insertColumn(conn(), form, prjID, c, 10.125 * c, c == 4 ? 2 : 1);
    }

    QStringList names()
    {
        QStringList out;
        QSqlQuery q = conn().query(QStringLiteral("select F_PrjName from tbStdPrnPrj order by F_FormID, F_PrjID"));
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    // Every stored row of a scheme but its key and name, in key order.
    QList<QVariantList> schemeRows(int form, int prjID)
    {
        QList<QVariantList> rows;
        const QList<QPair<QString, QString>> tables = {{QStringLiteral("tbStdPrnPrj"), QStringLiteral("F_PrjID")},
                                                       {QStringLiteral("tbStdPrnHead"), QStringLiteral("F_Index")},
                                                       {QStringLiteral("tbStdPrnFoot"), QStringLiteral("F_Index")},
                                                       {QStringLiteral("tbStdPrnCol"), QStringLiteral("F_Col")}};
        for (const auto &t : tables) {
            QSqlQuery q = conn().query(QStringLiteral("select * from ") + t.first
                                           + QStringLiteral(" where F_FormID=? and F_PrjID=? order by ") + t.second,
                                       {form, prjID});
            while (q.next()) {
                QVariantList row;
                for (int i = 0; i < q.record().count(); ++i) {
                    // PostgreSQL returns unquoted column names in lower case while another
                    // database may keep the declared spelling, so names are folded before they are
                    // compared.
                    const QString name = q.record().fieldName(i).toLower();
                    // The default flag is left out along with the key and the name, because an
                    // import stores it as 0 even when the source scheme, like the one from
                    // storeMonthly(), has it set.
                    if (name == QLatin1String("f_formid") || name == QLatin1String("f_prjid") || name == QLatin1String("f_prjname")
                        || name == QLatin1String("f_defprj"))
                        continue;
                    row << q.value(i).toString();
                }
                rows << row;
            }
        }
        return rows;
    }

    void writeFile(const QString &file, const QString &text)
    {
        // The file is flushed and closed when f goes out of scope, so an import after this call
        // sees the full content.
        QFile f(path(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(mv::toGbk(text));
    }

    // One block as the export writes it.
    static QString block(const QString &quotedName, int heads = 1, int cols = 4)
    {
        // The caller passes the name with its quotes, which lets a test hand in a damaged one such
        // as 'O'Brien'.
        QString t = QStringLiteral("\t0\t0\t") + quotedName
                    + QStringLiteral("\t0\t30\t1\t0\t1\t20\t0\t1\t1\t0\t0\t1\t0\t30\t20\t20\t20\t'0,0,宋体,9,0,0,0,'"
                                     "\t'0,0,宋体,9,0,0,0,'\t0\t2\t210\t297\t9\t1\t''\t''\r\n")
                    + kDollars + QStringLiteral("\r\n");
        for (int i = 1; i <= heads; ++i)
            t += QStringLiteral("\t0\t0\t%1\t1\t1\t'0,0,宋体,9,0,0,0,'\t1\t0\t10\t'标题'\r\n").arg(i);
        t += kDollars + QStringLiteral("\r\n");
        t += QStringLiteral("\t0\t0\t1\t1\t1\t'0,0,宋体,9,0,0,0,'\t0\t0\t1\t'制表：'\r\n") + kDollars + QStringLiteral("\r\n");
        for (int c = 1; c <= cols; ++c)
            t += QStringLiteral("\t0\t0\t%1\t42.5\t9\t4\t1\r\n").arg(c);
        // The dollar line closes the column section, the star line the block. The empty line that
        // ends an exported file is not added, so blocks can be joined.
        return t + kDollars + QStringLiteral("\r\n") + kStars + QStringLiteral("\r\n");
    }

    void importFile(frmPreview &p, const QString &file)
    {
        // Two dialogs come up, the file choice and the closing message. After the call that
        // message is the last entry of m_script.texts(), whether the import succeeded or was
        // refused.
        m_script.answer(mv::IDOK, path(file)).answer(mv::IDOK);
        p.tlbPreview_ButtonClick(QStringLiteral("keyPrjImport"));
    }

    clsPrint m_print;
    mvtest::DialogScript m_script;
};

// Exports two stored schemes, imports the file into the same report and compares the copies,
// numbers 3 and 4, with the originals, numbers 1 and 2.
TEST_P(SchemeFileTest, SavedSchemesGoToTheFileAndComeBackUnchanged)
{
    storeMonthly();
    // This scheme is given no heads, foots or columns, so its block has empty sections that must
    // still be closed by their dollar lines.
    printtest::insertScheme(conn(), 0, 2, QStringLiteral("周报"), false);
    inPreview([this](frmPreview &p) {
        // The replies follow the order of the dialogs: file name, the question whether to export
        // the current settings, the choice of schemes, the final message.
        m_script.answer(mv::IDOK, path(QStringLiteral("方案.txt")));
        m_script.answer(mv::IDNO);
        m_script.answerWith([](const mv::DialogRequest &request) {
            auto *dialog = qobject_cast<frmSelectExportPrj *>(request.dialog);
            EXPECT_EQ(request.caption, QStringLiteral("导出方案选择"));
            EXPECT_EQ(dialog->lstPrj->count(), 2);
            EXPECT_EQ(dialog->lstPrj->item(1)->checkState(), Qt::Checked);
            dialog->cmdOk->click();
            mv::DialogReply reply;
            reply.code = dialog->result();
            return reply;
        });
        m_script.answer(mv::IDOK);
        p.tlbPreview_ButtonClick(QStringLiteral("keyPrjExport"));
        EXPECT_EQ(m_script.texts().last(), QStringLiteral("方案导出完毕！"));

        importFile(p, QStringLiteral("方案.txt"));
        EXPECT_EQ(m_script.texts().last(), QStringLiteral("方案导入完毕！"));
        QStringList list;
        for (int i = 0; i < p.cmbProject->count(); ++i)
            list << p.cmbProject->itemText(i);
        // Both names are taken, so each copy gets the suffix ~~1. The entry for the caller's own
        // settings stays last.
        EXPECT_EQ(list, (QStringList{QStringLiteral("月报"), QStringLiteral("周报"), QStringLiteral("月报~~1"), QStringLiteral("周报~~1"),
                                     kOwnSettingsName}));
    });

    QFile file(path(QStringLiteral("方案.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Bytes that are not valid GBK would not survive decoding and encoding again, so equality
    // shows that the whole file is in that encoding.
    EXPECT_EQ(mv::toGbk(mv::fromGbk(bytes)), bytes) << "GBK text";
    const QString text = mv::fromGbk(bytes);
    EXPECT_TRUE(text.endsWith(kStars + QStringLiteral("\r\n\r\n")));
    EXPECT_EQ(text.count(kStars), 2);
    EXPECT_EQ(text.count(kDollars), 8);
    // A line break is written as @#$) and, in the next check, each single quote as )$#@, so
    // O'Brien的'报表' carries three such marks.
    EXPECT_TRUE(text.contains(QStringLiteral("'第一行@#$)第二行'")));
    EXPECT_TRUE(text.contains(QStringLiteral("'O)$#@Brien的)$#@报表)$#@'")));
    EXPECT_TRUE(text.startsWith(QStringLiteral("\t0\t1\t'月报'\t0\t25\t")));
    // A line break left unescaped would put the rest of a text on a line of its own, starting with
    // neither a TAB nor a separator.
    for (const QString &line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        EXPECT_TRUE(line.startsWith('\t') || line == kStars || line == kDollars) << line.toStdString();

    // Imported schemes are numbered on from the highest number, 2, so the copy of 月报 is 3 and that
    // of 周报 is 4.
    EXPECT_EQ(schemeRows(0, 3), schemeRows(0, 1)) << "the imported scheme is the saved one";
    EXPECT_EQ(schemeRows(0, 4), schemeRows(0, 2));
    EXPECT_EQ(conn().scalar(QStringLiteral("select F_DefPrj from tbStdPrnPrj where F_PrjID=3")).toInt(), 0);
    EXPECT_EQ(conn().scalar(QStringLiteral("select F_Content from tbStdPrnHead where F_PrjID=3 and F_Index=2")).toString(),
              QStringLiteral("O'Brien的'报表'"));
}

// Runs four exports in one preview: one that succeeds after a refused name, one cancelled at the
// file dialog, one cancelled at the name, and one of stored schemes when there are none.
TEST_P(SchemeFileTest, CurrentSettingsAreExportedUnderANameAskedFor)
{
    inPreview([this](frmPreview &p) {
        m_script.answer(mv::IDOK, path(QStringLiteral("当前.txt")));
        m_script.answer(mv::IDYES);
        m_script.answerWith([this](const mv::DialogRequest &request) {
            auto *dialog = qobject_cast<frmExportPrjName *>(request.dialog);
            EXPECT_EQ(request.caption, QStringLiteral("请设置导出方案名称"));
            dialog->txtExportPrjName->setText(QStringLiteral("  "));
            // Answers the message that refuses the blank name. An identical OK for the closing
            // message is already queued when this runs, so it makes no difference which of the two
            // each message takes.
            m_script.answer(mv::IDOK);
            dialog->cmdOk->click();
            dialog->txtExportPrjName->setText(QStringLiteral("当前设置"));
            dialog->cmdOk->click();
            mv::DialogReply reply;
            reply.code = dialog->result();
            return reply;
        });
        m_script.answer(mv::IDOK);
        p.tlbPreview_ButtonClick(QStringLiteral("keyPrjExport"));

        // Cancelling the file dialog or the name writes nothing and says nothing.
        const int shown = m_script.count();
        m_script.answer(mv::IDCANCEL);
        p.tlbPreview_ButtonClick(QStringLiteral("keyPrjExport"));
        m_script.answer(mv::IDOK, path(QStringLiteral("取消.txt"))).answer(mv::IDYES);
        m_script.answerWith([](const mv::DialogRequest &request) {
            auto *dialog = qobject_cast<frmExportPrjName *>(request.dialog);
            dialog->txtExportPrjName->setText(QStringLiteral("不用"));
            dialog->cmdCancel->click();
            mv::DialogReply reply;
            reply.code = dialog->result();
            return reply;
        });
        p.tlbPreview_ButtonClick(QStringLiteral("keyPrjExport"));
        // One dialog for the first cancel and three for the second: file, question and name. A
        // message after either cancel would raise the count.
        EXPECT_EQ(m_script.count(), shown + 4);

        // Choosing "No" with nothing saved.
        m_script.answer(mv::IDOK, path(QStringLiteral("空.txt"))).answer(mv::IDNO);
        m_script.answerWith([](const mv::DialogRequest &request) {
            auto *dialog = qobject_cast<frmSelectExportPrj *>(request.dialog);
            dialog->cmdOk->click();
            mv::DialogReply reply;
            reply.code = dialog->result();
            return reply;
        });
        m_script.answer(mv::IDOK);
        p.tlbPreview_ButtonClick(QStringLiteral("keyPrjExport"));
        EXPECT_EQ(m_script.texts().last(), QStringLiteral("没有保存的方案可以导出!"));
    });
    const QStringList texts = m_script.texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("方案名称不能为空！")));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("取消.txt"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("空.txt"))));

    QFile file(path(QStringLiteral("当前.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = mv::fromGbk(file.readAll()).split(QStringLiteral("\r\n"));
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("\t0\t0\t'当前设置'\t0\t30\t1\t0\t1\t20\t0\t1\t1\t0\t0\t1\t0\t30\t20\t20\t20\t")));
    EXPECT_EQ(lines[2], QStringLiteral("\t0\t0\t1\t1\t1\t'0,0,宋体,9,0,0,0,'\t1\t0\t10\t'标题'"));
    EXPECT_EQ(lines.count(kDollars), 4);
    // Fitted widths depend on the layout, so the width is matched as any number while 9, 4 and 1
    // are fixed. The anchors keep head and foot rows from matching.
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^\\t0\\t0\\t\\d\\t[\\d.]+\\t9\\t4\\t1$"))).size(), 4)
        << "the four fitted columns";
}

// Suffixes are counted per report. 月报 becomes 月报~~3 in form 0, one above the highest suffix there,
// but stays 月报 in form 7, where 日报~~5 is cut back to the free name 日报.
TEST_P(SchemeFileTest, ImportedNamesAreMadeUnique)
{
    printtest::insertScheme(conn(), 0, 1, QStringLiteral("月报"), false);
    printtest::insertScheme(conn(), 0, 2, QStringLiteral("月报~~2"), false);
    // 32767 is the largest signed 16-bit number, so importing 季报 cannot go one higher and has to
    // fail.
    printtest::insertScheme(conn(), 7, 1, QStringLiteral("季报~~32767"), false);
    // This file ends with the empty line an export adds and b.txt does not; both are accepted.
    writeFile(QStringLiteral("a.txt"), block(QStringLiteral("'月报'")) + QStringLiteral("\r\n"));
    writeFile(QStringLiteral("b.txt"), block(QStringLiteral("'日报~~5'")) + block(QStringLiteral("'月报'")));
    writeFile(QStringLiteral("c.txt"), block(QStringLiteral("'季报'")));
    inPreview([this](frmPreview &p) {
        importFile(p, QStringLiteral("a.txt"));
        // Imports go to the form set in the engine, not to the form 0 written in the rows of the
        // file.
        p.PrintObject()->setFormID(7);
        importFile(p, QStringLiteral("b.txt"));
        importFile(p, QStringLiteral("c.txt"));
    });
    EXPECT_EQ(names(), (QStringList{QStringLiteral("月报"), QStringLiteral("月报~~2"), QStringLiteral("月报~~3"),
                                    QStringLiteral("季报~~32767"), QStringLiteral("日报"), QStringLiteral("月报")}));
    EXPECT_EQ(conn().scalar(QStringLiteral("select max(F_PrjID) from tbStdPrnPrj where F_FormID=7")).toInt(), 3)
        << "fresh numbers after the report's largest";
    EXPECT_TRUE(m_script.texts().last().startsWith(QStringLiteral("导入过程中错误！\r\n"))) << "季报 would need the number 32768";
}

TEST_P(SchemeFileTest, DamagedFilesAreRefusedWhole)
{
    const QString good = block(QStringLiteral("'好的'"));
    QString lonelyQuote = block(QStringLiteral("'O'Brien'"));
    QString badNumber = block(QStringLiteral("'数字'"));
    badNumber.replace(QStringLiteral("\t42.5\t"), QStringLiteral("\t四十\t"));
    QString tabInText = block(QStringLiteral("'甲\t乙'"));
    QString missingField = block(QStringLiteral("'少'"));
    missingField.replace(QStringLiteral("\t9\t4\t1\r\n"), QStringLiteral("\t9\t4\r\n"));
    QString overlong = block(QStringLiteral("'") + QString(101, QChar(0x957F)) + '\'');
    // All four sections are complete; only the closing star line is missing.
    const QString truncated = good.left(good.indexOf(kStars));
    const QString headsFirst = kDollars + QStringLiteral("\r\n") + good;
    QString duplicateIndex = block(QStringLiteral("'重复'"), 2);
    // Only the second head matches, because a column row has 42.5 after its index. That head ends
    // up with index 1, like the first.
    duplicateIndex.replace(QStringLiteral("\t0\t0\t2\t1\t1\t"), QStringLiteral("\t0\t0\t1\t1\t1\t"));
    // The entry with a broken second block begins with a good one, which must leave no trace in
    // the tables either.
    const QList<QPair<const char *, QByteArray>> files = {
        {"not a scheme file", QByteArray("hello world\r\nline two\r\n")},
        {"second block broken", mv::toGbk(good + lonelyQuote)},
        {"a number that is none", mv::toGbk(badNumber)},
        {"a TAB inside a text", mv::toGbk(tabInText)},
        {"a field missing", mv::toGbk(missingField)},
        {"a name too long", mv::toGbk(overlong)},
        {"cut off before its end", mv::toGbk(truncated)},
        {"lines before the scheme row", mv::toGbk(headsFirst)},
        {"two heads with one number", mv::toGbk(duplicateIndex)},
        {"bytes that are no GBK", mv::toGbk(good) + QByteArray("\xff\xff\r\n")},
    };
    storeMonthly();
    const QStringList before = names();
    const int heads = printtest::rowCount(conn(), QStringLiteral("tbStdPrnHead"));
    const int cols = printtest::rowCount(conn(), QStringLiteral("tbStdPrnCol"));
    inPreview([&](frmPreview &p) {
        int n = 0;
        for (const auto &f : files) {
            SCOPED_TRACE(f.first);
            const QString name = QStringLiteral("bad%1.txt").arg(++n);
            QFile out(path(name));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(f.second);
            // This object is still alive during the import, so it has to be closed here for its
            // content to reach the file.
            out.close();
            importFile(p, name);
            EXPECT_TRUE(m_script.texts().last().startsWith(QStringLiteral("导入过程中错误！\r\n")))
                << m_script.texts().last().toStdString();
            EXPECT_EQ(m_script.captions().last(), QStringLiteral("错误"));
            EXPECT_EQ(p.cmbProject->count(), 2) << "the list is not changed";
        }
        // A file without any block is no error: it imports nothing and reports success.
        writeFile(QStringLiteral("empty.txt"), QString());
        importFile(p, QStringLiteral("empty.txt"));
        EXPECT_EQ(m_script.texts().last(), QStringLiteral("方案导入完毕！"));
    });
    // The names alone would not reveal rows left behind in the other tables, so heads, columns and
    // the single foot of storeMonthly() are counted too.
    EXPECT_EQ(names(), before);
    EXPECT_EQ(printtest::rowCount(conn(), QStringLiteral("tbStdPrnHead")), heads);
    EXPECT_EQ(printtest::rowCount(conn(), QStringLiteral("tbStdPrnCol")), cols);
    EXPECT_EQ(printtest::rowCount(conn(), QStringLiteral("tbStdPrnFoot")), 1);
}

// The core reads and writes the file and hands back the message; it shows nothing itself.
// The preview shows that very message, caption and icon.
TEST_P(SchemeFileTest, TheCoreHandsBackTheMessageAndThePreviewShowsIt)
{
    writeFile(QStringLiteral("bad.txt"), QStringLiteral("hello world\r\n"));
    writeFile(QStringLiteral("good.txt"), block(QStringLiteral("'好的'")));
    clsPrintCore core;
    core.setFormID(5);

    const SchemeFileResult refused = core.ImportSchemeFile(path(QStringLiteral("bad.txt")));
    EXPECT_EQ(refused.outcome, SchemeFileResult::Failed);
    EXPECT_TRUE(refused.message.startsWith(QStringLiteral("导入过程中错误！\r\n"))) << refused.message.toStdString();
    EXPECT_EQ(refused.caption, QStringLiteral("错误"));
    EXPECT_TRUE(refused.warning);
    EXPECT_TRUE(refused.names.isEmpty());
    EXPECT_TRUE(names().isEmpty());

    const SchemeFileResult imported = core.ImportSchemeFile(path(QStringLiteral("good.txt")));
    EXPECT_EQ(imported.outcome, SchemeFileResult::Done);
    EXPECT_EQ(imported.message, QStringLiteral("方案导入完毕！"));
    EXPECT_EQ(imported.caption, QStringLiteral("信息"));
    EXPECT_FALSE(imported.warning);
    EXPECT_EQ(imported.names, QStringList{QStringLiteral("好的")});

    QString text;
    // The added condition matches no row, so there is nothing to export although 好的 has just been
    // stored.
    const SchemeFileResult none = core.StoredSchemesText(QStringLiteral(" and (0=1)"), text);
    EXPECT_EQ(none.outcome, SchemeFileResult::NothingToExport);
    EXPECT_EQ(none.message, QStringLiteral("没有保存的方案可以导出!"));
    EXPECT_EQ(none.caption, QStringLiteral("警告"));
    EXPECT_TRUE(none.warning);

    // The folder does not exist, so writing has to fail, and the message must name both the file
    // and the folder.
    const QString nowhere = path(QStringLiteral("no/such/folder/out.txt"));
    const SchemeFileResult unwritable = core.WriteSchemeFile(nowhere, core.CurrentSchemeText(QStringLiteral("甲")));
    EXPECT_EQ(unwritable.outcome, SchemeFileResult::Failed);
    EXPECT_EQ(
        unwritable.message,
        QStringLiteral("导出过程中错误！\r\n无法写入文件“%1”：文件夹“%2”不存在").arg(nowhere, path(QStringLiteral("no/such/folder"))));
    EXPECT_EQ(unwritable.caption, QStringLiteral("错误"));

    const SchemeFileResult written = core.WriteSchemeFile(path(QStringLiteral("out.txt")), core.CurrentSchemeText(QStringLiteral("甲")));
    EXPECT_EQ(written.message, QStringLiteral("方案导出完毕！"));
    EXPECT_EQ(written.caption, QStringLiteral("信息"));
    QFile out(path(QStringLiteral("out.txt")));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QString file = mv::fromGbk(out.readAll());
    EXPECT_TRUE(file.startsWith(QStringLiteral("\t5\t0\t'甲'\t0\t"))) << file.left(40).toStdString();
    EXPECT_TRUE(file.endsWith(kStars + QStringLiteral("\r\n\r\n")));
    // This check has to stand before inPreview(), which puts dialogs into the same script.
    EXPECT_TRUE(m_script.empty()) << "the core showed nothing";

    // Imports the same file again, so the text the preview shows can be compared with the one the
    // core returned.
    inPreview([&](frmPreview &p) { importFile(p, QStringLiteral("bad.txt")); });
    ASSERT_FALSE(m_script.empty());
    const mv::DialogRequest shown = m_script.shown().last();
    EXPECT_EQ(shown.text, refused.message);
    EXPECT_EQ(shown.caption, refused.caption);
    EXPECT_EQ(shown.icon, mv::MB_ICONWARNING);
}

MORVANE_DB_SUITE(SchemeFileTest);

} // namespace
