// The feedback library: kept quiet at the program's start, its window from the menu, and
// the remark saved in the working folder.
#include "TestHarness.h"

#include "Gbk.h"
#include "SmallDisk.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLibrary>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

using ShowFormFn = void (*)(void *, const char *, int);

class Parvel : public mvtest::WorkspaceTest {
protected:
    void SetUp() override
    {
        mvtest::WorkspaceTest::SetUp();
        m_lib.setFileName(QStringLiteral(PARVEL_FILE));
        ASSERT_TRUE(m_lib.load()) << m_lib.errorString().toStdString();
        showForm = reinterpret_cast<ShowFormFn>(m_lib.resolve("ShowForm"));
        ASSERT_NE(showForm, nullptr);
    }
    void TearDown() override
    {
        delete form();
        mvtest::WorkspaceTest::TearDown();
    }
    static QDialog *form()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("ParvelFeedbackForm"))
                return qobject_cast<QDialog *>(w);
        return nullptr;
    }
    ShowFormFn showForm = nullptr;
    QLibrary m_lib;
};

TEST_F(Parvel, StartKeepsTheTextAndTheMenuOpensTheWindow)
{
    const QByteArray text = mv::toGbk(QStringLiteral("Quarn原材料管理软件 8.1.20"));
    showForm(nullptr, text.constData(), 1);
    EXPECT_EQ(form(), nullptr); // nothing at the start

    showForm(nullptr, nullptr, 0);
    QDialog *f = form();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->windowTitle(), QStringLiteral("反馈信息"));
    EXPECT_EQ(f->findChild<QLabel *>(QStringLiteral("head"))->text(), QStringLiteral("Quarn原材料管理软件 8.1.20"));
    // Asked again: the same window comes to the front.
    showForm(nullptr, text.constData(), 0);
    EXPECT_EQ(form(), f);
}

TEST_F(Parvel, SaveAddsTheRemarkToTheFeedbackFile)
{
    showForm(nullptr, mv::toGbk(QStringLiteral("程序 1.0")).constData(), 0);
    QDialog *f = form();
    ASSERT_NE(f, nullptr);
    auto *remark = f->findChild<QPlainTextEdit *>(QStringLiteral("remark"));
    auto *save = f->findChild<QPushButton *>(QStringLiteral("save"));
    auto *status = f->findChild<QLabel *>(QStringLiteral("status"));

    save->click(); // nothing written yet
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("feedback.txt"))));
    EXPECT_EQ(status->text(), QStringLiteral("请先写下反馈内容。"));

    for (const QString &t : {QStringLiteral("入库单打印太慢"), QStringLiteral("盘点表少一列")}) {
        remark->setPlainText(t);
        save->click();
        EXPECT_TRUE(remark->toPlainText().isEmpty());
    }
    QFile file(path(QStringLiteral("feedback.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString saved = QString::fromUtf8(file.readAll());
    EXPECT_EQ(saved.count(QStringLiteral("程序 1.0")), 2);
    EXPECT_LT(saved.indexOf(QStringLiteral("入库单打印太慢")), saved.indexOf(QStringLiteral("盘点表少一列")));
    EXPECT_TRUE(status->text().startsWith(QStringLiteral("反馈已保存到文件"))) << status->text().toStdString();
}

// A remark saved into a working folder on a full disk: the window says which file and why in
// the user's words, the remark stays in the window to save again, and the remarks saved
// before are neither lost nor followed by part of the new one.
TEST_F(Parvel, ARemarkThatCannotBeSavedIsSaidAndTheFileStaysAsItWas)
{
    const QString folder = path(QStringLiteral("disk"));
    const QByteArray earlier = "2024-01-05 10:00:00  程序 1.0\n入库单打印太慢\n\n";
    mvtest::SmallDisk disk(folder, false, {{QStringLiteral("feedback.txt"), earlier}});
    if (!disk.skipReason.isEmpty())
        GTEST_SKIP() << disk.skipReason.toStdString();
    ASSERT_TRUE(QDir::setCurrent(folder));
    const QString here = QDir::currentPath();

    showForm(nullptr, mv::toGbk(QStringLiteral("程序 1.0")).constData(), 0);
    QDialog *f = form();
    ASSERT_NE(f, nullptr);
    auto *remark = f->findChild<QPlainTextEdit *>(QStringLiteral("remark"));
    remark->setPlainText(QString(3000, QChar(0x76D8)));
    f->findChild<QPushButton *>(QStringLiteral("save"))->click();
    QDir::setCurrent(workDir());

    EXPECT_EQ(f->findChild<QLabel *>(QStringLiteral("status"))->text(),
              QStringLiteral("无法写入文件“%1/feedback.txt”：文件夹“%1”磁盘空间不足").arg(here));
    EXPECT_EQ(remark->toPlainText(), QString(3000, QChar(0x76D8)));
    QFile file(QDir(folder).filePath(QStringLiteral("feedback.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), earlier);
}

} // namespace
