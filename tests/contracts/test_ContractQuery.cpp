// The contract query on both database kinds: the store lists what the condition selects in
// the order of type, template, parties and date; the condition dialog and the result window
// through the dialog seam; the list printed and previewed through the print engine.
#include "ContractTestSupport.h"
#include "PrintTestSupport.h"

#include "ContractStore.h"
#include "Lantra.h"
#include "clsContract.h"
#include "frmContractQuery.h"
#include "frmPreview.h"
#include "frmPrn.h"
#include "frmQuerySet.h"
#include "mdlContract.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTableWidget>

using namespace dorvell;

namespace {

// Gives each test six contracts under two types and four templates, and ways to run the query as a
// user would. The dialogs are answered from a script in the order they open, so a test queues its
// answers before it makes the call that opens them.
class ContractQueryTest : public contracttest::ContractDbTest {
protected:
    void SetUp() override
    {
        ContractDbTest::SetUp();
        // The base may have skipped or failed the test, and then there is no point in filling
        // tables.
        if (IsSkipped() || HasFatalFailure())
            return;
        // B类 goes in before A类, so a list in the order of entry would differ from one in the order
        // of names.
        const qint64 b = addType(QStringLiteral("B类"));
        const qint64 a = addType(QStringLiteral("A类"));
        const qint64 steel = addTemplate(a, QStringLiteral("钢材合同"));
        // If % and _ were read as wildcards, a search for 100%_ would also find 100ab模板; that is
        // what the next template is there to show.
        const qint64 percent = addTemplate(a, QStringLiteral("100%_模板"));
        const qint64 letters = addTemplate(a, QStringLiteral("100ab模板"));
        const qint64 wood = addTemplate(b, QStringLiteral("木材合同"));
        // The four numbers are the left, top, right and bottom margins. The top one is NULL and
        // the left one has a fifth decimal, for the test of the print copy.
        c1 = addContract(steel, QStringLiteral("O'Brien公司"), QStringLiteral("乙一"), QStringLiteral("20230105"),
                         {1.23456, std::nullopt, 2.5, 0.1}, QByteArray("{\\rtf1 steel}"));
        // This one and c5 differ only in their date, and the later date is entered first, so their
        // order in a list depends on sorting by date.
        c2 = addContract(steel, QStringLiteral("甲二"), QStringLiteral("乙一"), QStringLiteral("20230301"));
        c3 = addContract(percent, QStringLiteral("甲一"), QStringLiteral("乙二"), QStringLiteral("20221231"));
        c4 = addContract(wood, QStringLiteral("100%公司"), QStringLiteral("乙三"), QStringLiteral("20230105"));
        c5 = addContract(steel, QStringLiteral("甲二"), QStringLiteral("乙一"), QStringLiteral("20230201"));
        c6 = addContract(letters, QStringLiteral("甲三"), QStringLiteral("乙四"), QStringLiteral("20230110"));
    }

    // The ids in the order the store lists them, since the tests check order as well as choice. A
    // failed query is reported here with its message.
    QList<qint64> ids(const ContractCondition &condition)
    {
        const ContractListResult result = ContractStore(conn()).ListContracts(condition);
        EXPECT_TRUE(result.ok) << result.message.toStdString();
        QList<qint64> list;
        for (const ContractListRow &row : result.rows)
            list.append(row.id);
        return list;
    }

    // Runs ShowQuery; the condition dialog gets the input, the result window the handler.
    void showQuery(const ConditionInput &input, const std::function<void(frmContractQuery &)> &onResult, mvtest::DialogScript &script,
                   int width = 800)
    {
        // Queues the answer to the condition dialog first and the one to the result window second,
        // the order in which ShowQuery opens them. Without a handler the second is not queued. The
        // handler runs inside ShowQuery, so it may use the test's local variables by reference and
        // queue further answers for the dialogs it opens.
        script.answerWith(fillCondition(input));
        if (onResult)
            script.answerWith([onResult](const mv::DialogRequest &request) {
                auto *form = qobject_cast<frmContractQuery *>(request.dialog);
                EXPECT_NE(form, nullptr) << "expected the result window";
                if (form)
                    onResult(*form);
                return mv::DialogReply{QDialog::Rejected, {}};
            });
        // 0xE11E is 57630 unsigned and -7906 as a signed 16-bit number, the form number the print
        // schemes are kept under.
        CreateContractObject()->ShowQuery(conn(), QStringLiteral("测试单位"), QStringLiteral("张三"), 100, 50, width, 600,
                                          QStringLiteral("tbStdPrnPrj"), QStringLiteral("tbStdPrnHead"), QStringLiteral("tbStdPrnFoot"),
                                          QStringLiteral("tbStdPrnCol"), qint16(0xE11E));
    }

    static std::function<mv::DialogReply(const mv::DialogRequest &)> fillCondition(const ConditionInput &input)
    {
        // The input is captured by value, because the answer may run after the caller's own copy
        // is gone. OK goes through the dialog's own handler and the reply carries the dialog's
        // result, so an input the dialog refuses is not reported as accepted.
        return [input](const mv::DialogRequest &request) {
            auto *dialog = qobject_cast<frmQuerySet *>(request.dialog);
            EXPECT_NE(dialog, nullptr) << "expected the condition dialog";
            // EXPECT only records the failure, and ASSERT cannot be used in a function that
            // returns a value, so the null pointer needs its own way out.
            if (!dialog)
                return mv::DialogReply{};
            EXPECT_EQ(request.caption, QStringLiteral("合同查询条件设定"));
            dialog->chkName->setChecked(input.byName);
            dialog->txtName->setText(input.name);
            dialog->chkJ->setChecked(input.byPartyA);
            dialog->txtJ->setText(input.partyA);
            dialog->chkY->setChecked(input.byPartyB);
            dialog->txtY->setText(input.partyB);
            dialog->chkDate->setChecked(input.byDate);
            dialog->txtDate1->setText(input.dateFrom);
            dialog->txtDate2->setText(input.dateTo);
            dialog->cmdOKClick();
            return mv::DialogReply{dialog->result(), {}};
        };
    }

    // The texts of one column from top to bottom; a cell that was never set reads as empty, so the
    // number of entries is the number of rows.
    static QStringList column(const frmContractQuery &form, int c)
    {
        QStringList cells;
        for (int r = 0; r < form.flgResult->rowCount(); ++r) {
            const QTableWidgetItem *item = form.flgResult->item(r, c);
            cells.append(item ? item->text() : QString());
        }
        return cells;
    }

    // Filled in SetUp in the order of entry.
    qint64 c1 = 0, c2 = 0, c3 = 0, c4 = 0, c5 = 0, c6 = 0;
};

// The clauses are joined by "and": a contract has to meet each of them to be listed.
ContractCondition condition(std::initializer_list<std::pair<ContractCondition::Kind, QString>> clauses)
{
    ContractCondition c;
    for (const auto &[kind, value] : clauses)
        c.add(kind, value);
    return c;
}

using K = ContractCondition::Kind;

} // namespace

TEST_P(ContractQueryTest, StoreListsTheSelectedContractsInOrder)
{
    // A类 comes first with its templates 100%_模板 (c3), 100ab模板 (c6) and 钢材合同. In the last,
    // O'Brien公司 (c1) stands before 甲二, whose two contracts follow by date, c5 then c2. B类 has only
    // c4.
    EXPECT_EQ(ids({}), (QList<qint64>{c3, c6, c1, c5, c2, c4})) << "type, template, party A, party B, date";
    EXPECT_EQ(ids(condition({{K::TemplatePrefix, QStringLiteral("100%_")}})), (QList<qint64>{c3})) << "% and _ stand for themselves";
    EXPECT_EQ(ids(condition({{K::TemplatePrefix, QStringLiteral("材合同")}})), QList<qint64>{}) << "a prefix, not a substring";
    EXPECT_EQ(ids(condition({{K::PartyAPrefix, QStringLiteral("o'brien")}})), (QList<qint64>{c1}))
        << "a quote is a character; case does not count";
    EXPECT_EQ(ids(condition({{K::PartyAPrefix, QStringLiteral("100%")}})), (QList<qint64>{c4}));
    // Both ends of the range count: c5 is dated exactly on the first day and c2 on the last, while
    // c1 of the same template is earlier.
    EXPECT_EQ(ids(condition({{K::TemplatePrefix, QStringLiteral("钢")},
                             {K::DateFrom, QStringLiteral("20230201")},
                             {K::DateTo, QStringLiteral("20230301")}})),
              (QList<qint64>{c5, c2}));
    // Three contracts have the party 乙一, but only c1 is not after 20230105; c4 has that date with
    // another party.
    EXPECT_EQ(ids(condition({{K::PartyBPrefix, QStringLiteral("乙一")}, {K::DateTo, QStringLiteral("20230105")}})), (QList<qint64>{c1}));
}

TEST_P(ContractQueryTest, StoreGivesAContractForThePrintProgram)
{
    ContractStore store(conn());
    const ContractPrintCopy copy = store.LoadContractCopy(c1);
    ASSERT_TRUE(copy.ok) << copy.message.toStdString();
    ASSERT_TRUE(copy.found);
    EXPECT_EQ(copy.templateName, QStringLiteral("钢材合同"));
    EXPECT_DOUBLE_EQ(copy.margins.left, 1.2346) << "four decimals";
    EXPECT_DOUBLE_EQ(copy.margins.top, 0) << "NULL counts as 0";
    EXPECT_DOUBLE_EQ(copy.margins.right, 2.5);
    EXPECT_DOUBLE_EQ(copy.margins.bottom, 0.1);
    EXPECT_EQ(copy.body, QByteArray("{\\rtf1 steel}"));
    // c2 was added without a text. It counts as found with an empty body, which keeps it apart
    // from a contract that does not exist.
    const ContractPrintCopy empty = store.LoadContractCopy(c2);
    EXPECT_TRUE(empty.found);
    EXPECT_TRUE(empty.body.isEmpty());
    // c6 was added last, so an id 100 beyond it belongs to no contract.
    EXPECT_FALSE(store.LoadContractCopy(c6 + 100).found);

    // Both the print copy and the list need the template's name, so without this table both calls
    // must fail and say so through ok and message, each with its own opening words.
    conn().run(QStringLiteral("drop table tb_Template"));
    const ContractPrintCopy failed = store.LoadContractCopy(c1);
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(failed.message.startsWith(QStringLiteral("读取合同时出错："))) << failed.message.toStdString();
    const ContractListResult list = store.ListContracts({});
    EXPECT_FALSE(list.ok);
    EXPECT_TRUE(list.message.startsWith(QStringLiteral("查询合同时出错：")));
}

TEST_P(ContractQueryTest, CancelledConditionOpensNoResultWindow)
{
    mvtest::DialogScript script;
    // The only answer queued; the count below shows that no second window asked for one.
    script.answer(QDialog::Rejected);
    CreateContractObject()->ShowQuery(conn(), QStringLiteral("测试单位"), QStringLiteral("张三"), 0, 0, 0, 0, QStringLiteral("P"),
                                      QStringLiteral("H"), QStringLiteral("F"), QStringLiteral("C"), qint16(-7906));
    EXPECT_EQ(script.count(), 1) << "only the condition dialog";
    // Cancelling leaves no condition behind, yet the print table names and the form number are
    // already set from the arguments.
    EXPECT_FALSE(gsQueryCondition.has_value());
    EXPECT_EQ(gsPrnPrj, QStringLiteral("P"));
    EXPECT_EQ(gsPrnHead, QStringLiteral("H"));
    EXPECT_EQ(gsPrnFoot, QStringLiteral("F"));
    EXPECT_EQ(gsPrnCol, QStringLiteral("C"));
    EXPECT_EQ(giFormID, -7906);
}

TEST_P(ContractQueryTest, ResultWindowListsAndAsksAgain)
{
    mvtest::DialogScript script;
    ConditionInput input;
    input.byPartyA = true;
    // The leading space is meant: the two contracts of 甲二 are found all the same.
    input.partyA = QStringLiteral(" 甲二");
    // The checks inside the handler count only if it is called, so this flag is tested at the end.
    bool ran = false;
    showQuery(
        input,
        [&](frmContractQuery &form) {
            ran = true;
            EXPECT_EQ(form.windowTitle(), QStringLiteral("测试单位合同查询"));
            EXPECT_EQ(form.geometry().topLeft(), QPoint(100, 50)) << "placed on the caller's rectangle";
            EXPECT_EQ(form.geometry().size(), QSize(800, 600));
            // 100 pixels at 15 twips each.
            EXPECT_EQ(form.start.iStartLeft, 1500);
            EXPECT_EQ(form.gsOperator, QStringLiteral("张三"));
            EXPECT_EQ(column(form, 0), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
            EXPECT_EQ(column(form, 1), (QStringList{QStringLiteral("A类"), QStringLiteral("A类")}));
            EXPECT_EQ(column(form, 2), (QStringList{QStringLiteral("钢材合同"), QStringLiteral("钢材合同")}));
            EXPECT_EQ(column(form, 5), (QStringList{QStringLiteral("2023年02月01日"), QStringLiteral("2023年03月01日")}));
            // The spare width goes to the name and the parties.
            const int names = form.flgResult->columnWidth(2);
            EXPECT_GT(names, form.flgResult->columnWidth(0) * 3);

            // "查询" cancelled: the list stays.
            script.answer(QDialog::Rejected);
            form.Toolbar1ButtonClick(QStringLiteral("Query"));
            EXPECT_EQ(form.Rows().size(), 2);
            // A date that does not read: the warning, the dialog stays; then corrected.
            ConditionInput dates;
            dates.byDate = true;
            // Month and day without leading zeros are read; the other end names a 32nd day, which
            // is what makes the dialog refuse the input.
            dates.dateFrom = QStringLiteral("2023年1月1日");
            dates.dateTo = QStringLiteral("2023-1-32");
            script.answerWith([&script, dates](const mv::DialogRequest &request) {
                auto *dialog = qobject_cast<frmQuerySet *>(request.dialog);
                EXPECT_NE(dialog, nullptr);
                if (!dialog)
                    return mv::DialogReply{};
                dialog->chkDate->setChecked(true);
                dialog->txtDate1->setText(dates.dateFrom);
                dialog->txtDate2->setText(dates.dateTo);
                // The warning is shown within cmdOKClick, so its answer has to be in the queue
                // before the click.
                script.answer(mv::IDOK);
                dialog->cmdOKClick();
                EXPECT_EQ(dialog->result(), 0) << "still open";
                dialog->txtDate2->setText(QStringLiteral("2023年01月31日"));
                dialog->cmdOKClick();
                return mv::DialogReply{dialog->result(), {}};
            });
            form.Toolbar1ButtonClick(QStringLiteral("Query"));
            // January 2023 holds c6, c1 and c4. They come by type and template, so c6 of the 10th
            // stands before the two of the 5th; c3, one day before January, is out.
            ASSERT_EQ(form.Rows().size(), 3);
            EXPECT_EQ(form.Rows()[0].id, c6);
            EXPECT_EQ(form.Rows()[1].id, c1);
            EXPECT_EQ(form.Rows()[2].id, c4);
            // Nothing matches: one empty line, and nothing to print.
            ConditionInput none;
            none.byName = true;
            none.name = QStringLiteral("无此合同");
            script.answerWith(fillCondition(none));
            form.Toolbar1ButtonClick(QStringLiteral("Query"));
            // An empty result still shows one line in the table, so whether there is anything to
            // print must be told from Rows(), not from the row count.
            EXPECT_EQ(form.flgResult->rowCount(), 1);
            EXPECT_TRUE(form.Rows().isEmpty());
            script.answer(mv::IDOK).answer(mv::IDOK);
            form.Toolbar1ButtonClick(QStringLiteral("Preview"));
            form.Toolbar1ButtonClick(QStringLiteral("Print"));
        },
        script);
    EXPECT_TRUE(ran);
    const QStringList texts = script.texts();
    // The dialogs in order: 0 condition, 1 result window, 2 the cancelled query, 3 the query by
    // date, 4 its warning, 5 the query without a match, 6 and 7 the messages for preview and
    // print.
    ASSERT_EQ(texts.size(), 8);
    EXPECT_EQ(texts[4], QStringLiteral("时间输入格式不正确。"));
    EXPECT_EQ(script.captions()[4], QStringLiteral("提示"));
    EXPECT_EQ(script.shown()[4].icon, mv::MB_ICONWARNING);
    EXPECT_EQ(texts[6], QStringLiteral("无数据可供预览!"));
    EXPECT_EQ(script.captions()[6], QStringLiteral("提示窗"));
    EXPECT_EQ(script.shown()[6].icon, mv::MB_ICONINFORMATION);
    EXPECT_EQ(texts[7], QStringLiteral("无数据可供预览!"));
}

TEST_P(ContractQueryTest, ListPrintsAndPreviewsThroughThePrintEngine)
{
    const QString pdf = path(QStringLiteral("list.pdf"));
    // This setting is shared by the whole process, so it is put back to empty after ShowQuery;
    // otherwise later printing would also go to this file.
    lantra::Printer::setPdfOutputFile(pdf);
    mvtest::DialogScript script;
    showQuery(
        {},
        [&](frmContractQuery &form) {
            // Printing opens two dialogs, the print dialog and then the wait window, so two
            // answers are queued before the button is pressed.
            script.answerWith([](const mv::DialogRequest &request) {
                auto *dialog = qobject_cast<lantra::frmPrn *>(request.dialog);
                EXPECT_NE(dialog, nullptr) << "expected the print dialog";
                if (!dialog)
                    return mv::DialogReply{};
                dialog->cmdOK_Click();
                return mv::DialogReply{dialog->result(), {}};
            });
            script.answerWith(printtest::runPrintWait);
            form.Toolbar1ButtonClick(QStringLiteral("Print"));
            ASSERT_NE(form.msfPreview, nullptr);
            // One heading row and the six contracts, since the condition is empty.
            EXPECT_EQ(form.msfPreview->Rows(), 7);
            EXPECT_EQ(form.msfPreview->TextMatrix(0, 2), QStringLiteral("合同名称"));
            EXPECT_EQ(form.msfPreview->ColAlignment(0), lantra::flexAlignRightCenter);

            int pages = 0;
            // The page count is read while the preview is open and kept in a variable, as the
            // window is within reach only during its answer.
            script.answerWith([&pages](const mv::DialogRequest &request) {
                auto *preview = qobject_cast<lantra::frmPreview *>(request.dialog);
                EXPECT_NE(preview, nullptr) << "expected the preview window";
                if (preview)
                    pages = preview->totalPages();
                return mv::DialogReply{QDialog::Accepted, {}};
            });
            form.Toolbar1ButtonClick(QStringLiteral("Preview"));
            EXPECT_EQ(pages, 1);
            // The list's columns print as wide as their texts, not with the window's spare width.
            EXPECT_LT(form.msfPreview->ColWidth(2), form.flgResult->columnWidth(2) * 15);
            EXPECT_EQ(form.msfPreview->ColWidth(5), form.flgResult->columnWidth(5) * 15);
        },
        script, 1400); // a window wider than the paper
    lantra::Printer::setPdfOutputFile(QString());

    const QString page = printtest::pdfText(pdf);
    EXPECT_TRUE(page.contains(QStringLiteral("测试单位合同查询结果"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("第1／1页")));
    EXPECT_TRUE(page.contains(QStringLiteral("制表: 张三")));
    EXPECT_TRUE(page.contains(QStringLiteral("O'Brien公司")));
    EXPECT_TRUE(page.contains(QStringLiteral("2022年12月31日"))) << page.toStdString();
    // The type itself is not looked for; that A类 comes before B类 on paper is seen from their
    // templates.
    EXPECT_LT(page.indexOf(QStringLiteral("100%_模板")), page.indexOf(QStringLiteral("木材合同")));
}

namespace {

// A default print scheme of the list under a form number, with its six columns.
void insertListScheme(mv::Connection &conn, int form, int rows, int orientation = 1)
{
    // Adds scheme number 1 of the given form, with the rows per page and the orientation in its
    // settings. The columns are numbered from 1 to 6, one for each column of the list.
    printtest::insertScheme(conn, form, 1, QStringLiteral("合同"), true, {{"F_Rows", rows}, {"F_iPara4", orientation}});
    for (int c = 1; c <= 6; ++c)
        printtest::insertColumn(conn, form, 1, c, 25);
}

} // namespace

TEST_P(ContractQueryTest, ListSchemesAreKeptUnderTheSignedFormNumber)
{
    // The two schemes differ in rows per page, so the page count tells which was used: 6 pages
    // with one row each under 57630, 3 pages with two rows each under -7906.
    insertListScheme(conn(), 57630, 1); // the unsigned reading: not the list's
    insertListScheme(conn(), -7906, 2);
    mvtest::DialogScript script;
    int pages = 0;
    showQuery(
        {},
        [&](frmContractQuery &form) {
            script.answerWith([&pages](const mv::DialogRequest &request) {
                if (auto *preview = qobject_cast<lantra::frmPreview *>(request.dialog))
                    pages = preview->totalPages();
                return mv::DialogReply{QDialog::Accepted, {}};
            });
            form.PrintQueryList(0);
        },
        script);
    EXPECT_EQ(pages, 3) << "six contracts, two rows a page";
}

TEST_P(ContractQueryTest, PrintEngineErrorsAreShown)
{
    // A stored scheme the engine cannot use (an orientation beyond 16 bits): it gives up
    // before its window, and the list says why.
    insertListScheme(conn(), -7906, 30, 70000);
    mvtest::DialogScript script;
    showQuery(
        {},
        [&](frmContractQuery &form) {
            // Any further dialog is answered with OK, so that an unexpected one does not stall the
            // test; the count of texts below then shows that only the error message came after the
            // two windows.
            script.always(mv::IDOK);
            form.PrintQueryList(0);
        },
        script);
    const QStringList texts = script.texts();
    ASSERT_EQ(texts.size(), 3) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts[2].startsWith(QStringLiteral("打印出错："))) << texts[2].toStdString();
    // The opening words 打印出错： are 5 characters long, so a longer text has something after them.
    EXPECT_GT(texts[2].size(), 5) << "with the engine's own description";
    EXPECT_EQ(script.captions()[2], QStringLiteral("提示"));
}

// The TEST_P tests above run only through this line, which supplies the database kinds as their
// parameter.
MORVANE_DB_SUITE(ContractQueryTest);
