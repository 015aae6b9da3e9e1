/*
 * Describes two result windows, runs their opening queries and deletes log rows by date. Both
 * windows get their behaviour from a TResultSpec handed to TQueryResultWindow. The log window
 * keeps its date range as held stamps: the constructor sets them before the first run, and after a
 * clearing FilterRecord searches again with whatever is held then. The period list has no
 * conditions and opens its data directly.
 */
#include "frm_logsearch.h"

#include "DBGridEh.h"
#include "MsgBox.h"
#include "frm_Calendar.h"
#include "fun_OperationLog.h"
#include "fun_PublicUnit.h"
#include "fun_SearchPublic.h"
#include "var_GlobeUnit.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {

void info(QWidget *owner, const QString &text)
{
    mv::messageBox(text, QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONINFORMATION, owner);
}

} // namespace

TResultSpec LogResultSpec()
{
    TResultSpec s;
    s.caption = QStringLiteral("操作日志查询");
    s.gridKey = QStringLiteral("czrzcx");
    s.printTitle = QStringLiteral("操作日志查询");
    s.columns = {{"f_czybm", "操作员编码"}, {"f_czymc", "操作员名称"}, {"f_qxmc", "功能模块"},
                 {"f_jrsj", "进入时间"},    {"f_tcsj", "退出时间"},    {"f_bz", "备注"}};
    s.def = [](const query::TQueryConditions &, int) { return query::LogQueryDef(); };
    s.logStamps = true;
    s.noFooter = true;
    s.printFooter = false;
    s.cleanButton = true;
    s.noPeriodMessage = QStringLiteral("查询错误！");
    TConditionSpec &c = s.conditions;
    c.caption = QStringLiteral("操作日志查询条件");
    c.storeKey.clear();
    c.categoryBox = false;
    c.clearKeepsTexts = true;
    c.fields = {ConditionField("czybm", "操作编码：", "Czybm"), ConditionField("czymc", "操作名称：", "Czymc"),
                ConditionField("qxbm", "权限编码：", "Qxbm"), ConditionField("qxmc", "权限名称：", "Qxmc")};
    return s;
}

TResultSpec CarryOverResultSpec()
{
    TResultSpec s;
    s.caption = QStringLiteral("结转期查询");
    s.gridKey = QStringLiteral("jzqcx");
    s.printTitle = QStringLiteral("结转期查询");
    s.columns = {{"f_jzq", "结转期"}, {"f_qsrq", "起始日期"}, {"f_jsrq", "结束日期"}, {"f_bz", "备注"}};
    s.noFooter = true;
    s.printFooter = false;
    // With listOnly the window takes no conditions, so neither def nor conditions is filled in.
    s.listOnly = true;
    return s;
}

Tfrmlogsearchcondition::Tfrmlogsearchcondition(QWidget *parent) : TQueryConditionDialog(LogResultSpec().conditions, parent) {}

Tfrmlogsearch::Tfrmlogsearch(QWidget *parent) : TQueryResultWindow(LogResultSpec(), parent)
{
    // Today's log of the current period.
    const QString today = GetTodayText(MainConnection());
    const QString day = NormalizeDateText(today, QStringLiteral("."));
    // The stamps have to be held before RunSearch, which takes its conditions from there.
    HeldForChange().beginDate = query::LogBeginStamp(day);
    HeldForChange().endDate = query::LogEndStamp(day);
    WriteDateLine(today, today);
    // Naming the period skips the choice of periods by date, so only the current one is read.
    RunSearch({g_sCurPeriod});
    AutoSizeGridColumns(sgdview);
}

void Tfrmlogsearch::FilterRecord()
{
    // The first eight characters of a held stamp are its day: a stamp beginning 20240305 is
    // written as 2024.03.05.
    WriteDateLine(FormatYMDText(Held().beginDate.left(8), QStringLiteral(".")), FormatYMDText(Held().endDate.left(8), QStringLiteral(".")));
    // Without a given period the held dates decide which periods are read, which can be more than
    // the one the window opened with.
    RunSearch();
    AfterRun();
}

void Tfrmlogsearch::btncleanClick()
{
    auto dlg = std::make_unique<Tfrmdatecondition>(this);
    if (mv::execDialog(dlg.get()) == QDialog::Accepted)
        FilterRecord();
}

Tfrmdatecondition::Tfrmdatecondition(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("请选择清除日期范围"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowTitleHint);
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral("日期"), this);
    auto *row = new QHBoxLayout(group);
    const QString today = GetTodayText(MainConnection());
    auto addDate = [&](const QString &label, const QString &name) {
        row->addWidget(new QLabel(label, group));
        auto *edit = new QLineEdit(today, group);
        edit->setObjectName(name);
        auto *button = new QToolButton(group);
        button->setText(QStringLiteral("…"));
        row->addWidget(edit);
        row->addWidget(button);
        // edit and button are captured by value because the click comes after the constructor's
        // locals are gone. The calendar is built for each click and freed when its dialog ends.
        connect(button, &QToolButton::clicked, this, [this, edit, button] {
            std::unique_ptr<TfrmCalendar> calendar(TfrmCalendar::CreateForEdit(this, true, edit));
            calendar->move(mapToGlobal(button->geometry().topLeft()));
            mv::execDialog(calendar.get());
        });
        return edit;
    };
    edtBeginDate = addDate(QStringLiteral("开始日期："), QStringLiteral("edtBeginDate"));
    edtEndDate = addDate(QStringLiteral("结束日期："), QStringLiteral("edtEndDate"));
    layout->addWidget(group);
    auto *buttons = new QHBoxLayout;
    btnOk = new QPushButton(QStringLiteral("确定"), this);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnOk->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void Tfrmdatecondition::btnOkClick()
{
    // Empty fields are caught before the date check, which would otherwise report them as mistyped
    // dates.
    if (edtBeginDate->text().isEmpty() || edtEndDate->text().isEmpty()) {
        mv::messageBox(QStringLiteral("起始日期或结束日期不能为空值!"), QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONQUESTION, this);
        return;
    }
    // The dates are checked as the condition dialogs check them: a text that is no date
    // would otherwise clear from the beginning of time.
    const QString begin = NormalizeDateText(edtBeginDate->text(), QStringLiteral("."));
    const QString end = NormalizeDateText(edtEndDate->text(), QStringLiteral("."));
    // An empty result means the text is no date. Both are tested together first, so two wrong
    // dates bring one message that names both.
    if (begin.isEmpty() && end.isEmpty()) {
        info(this, QStringLiteral("开始日期和结束日期都输入错误,请重新输入"));
        return;
    }
    if (begin.isEmpty()) {
        info(this, QStringLiteral("开始日期输入错误,请重新输入"));
        return;
    }
    if (end.isEmpty()) {
        info(this, QStringLiteral("结束日期都输入错误,请重新输入"));
        return;
    }
    // The question shows the dates as typed, while the delete gets the normalized ones. Any answer
    // but yes leaves the dialog open with its dates.
    if (mv::messageBox(QStringLiteral("确定要清除") + edtBeginDate->text() + QStringLiteral("至") + edtEndDate->text()
                           + QStringLiteral("的操作日志吗？"),
                       QStringLiteral("询问"), mv::MB_YESNO, mv::MB_ICONQUESTION, this)
        != mv::IDYES)
        return;
    // After a failed delete the dialog is accepted too, once the message is answered, so
    // btncleanClick reads the log again in either case.
    const TServiceResult result = query::DeleteLogRows(MainConnection(), begin, end);
    if (!result.ok())
        mv::messageBox(result.message, QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONQUESTION, this);
    accept();
}

Tfrmcarryoversearch::Tfrmcarryoversearch(QWidget *parent) : TQueryResultWindow(CarryOverResultSpec(), parent)
{
    // A failed read leaves the window without rows and skips both the grid refresh and AfterRun.
    try {
        Data.open(query::PeriodListSql());
    } catch (const mv::DbError &) {
        mv::messageBox(QStringLiteral("查询数据库出错!"), QStringLiteral("错误"), mv::MB_OK, mv::MB_ICONERROR, this);
        return;
    }
    // Data was opened here and not through RunSearch, so the grid has to be told of the new rows
    // before AfterRun.
    sgdview->DataChanged();
    AfterRun();
}
