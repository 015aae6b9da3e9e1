// The guard where the program's events are delivered: whatever a handler lets escape ends
// the user's action with a plain message through the dialog seam, and the program and the
// window go on taking events.
#include "Database.h"
#include "GuardedApplication.h"
#include "MsgBox.h"
#include "TestHarness.h"
#include "fun_ErrorDisplay.h"
#include "fun_PublicUnit.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

struct EscapeCase {
    const char *name;
    std::function<void()> raise;
    QString shown;
};

const EscapeCase kEscapes[] = {
    {"server_gone",
     [] {
         throw mv::DbError(QStringLiteral("server closed the connection unexpectedly"), mv::DbFailure::ConnectionLost,
                           QStringLiteral("select 1"));
     },
     QStringLiteral("操作没有完成：") + mv::failureMessage(mv::DbFailure::ConnectionLost)},
    {"statement_fault",
     [] { throw mv::DbError(QStringLiteral("syntax error at or near"), mv::DbFailure::Other, QStringLiteral("select from")); },
     QStringLiteral("操作没有完成：数据库执行出错（详细原因已记入日志）！")},
    {"value_not_a_number", [] { throw EConvertError(QStringLiteral("“abc”不是有效的整数")); },
     QStringLiteral("操作没有完成：“abc”不是有效的整数")},
    {"program_fault", [] { throw std::logic_error("index out of range"); }, QStringLiteral("操作没有完成，详细原因已记入日志。")},
    {"not_a_std_exception", [] { throw 42; }, QStringLiteral("操作没有完成，详细原因已记入日志。")},
};

// A window whose button runs the case's failure on its first press and counts every press.
class FailingWindow : public QWidget {
public:
    explicit FailingWindow(std::function<void()> raise) : m_raise(std::move(raise))
    {
        auto *layout = new QVBoxLayout(this);
        button = new QPushButton(QStringLiteral("导入"), this);
        layout->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, this, [this] {
            ++presses;
            if (presses == 1)
                m_raise();
        });
    }
    QPushButton *button = nullptr;
    int presses = 0;

private:
    std::function<void()> m_raise;
};

class EventGuard : public ::testing::TestWithParam<EscapeCase> {
protected:
    void SetUp() override { m_previous = mv::setEscapedErrorWords(&EscapedErrorText); }
    void TearDown() override { mv::setEscapedErrorWords(m_previous); }

private:
    mv::EscapedErrorWords m_previous = nullptr;
};

TEST_P(EventGuard, AFailedClickIsToldAndTheWindowGoesOn)
{
    const EscapeCase &c = GetParam();
    FailingWindow window(c.raise);
    window.show();
    mvtest::DialogScript script;
    script.answer(mv::IDOK);
    QTest::mouseClick(window.button, Qt::LeftButton);
    ASSERT_EQ(script.count(), 1);
    EXPECT_EQ(script.texts().first(), c.shown);
    EXPECT_EQ(script.shown().first().icon, int(mv::MB_ICONERROR));
    EXPECT_FALSE(script.texts().first().contains(QStringLiteral("select"))) << "the statement is for the log only";

    // The window is still there and takes the next press as any other.
    EXPECT_TRUE(window.isVisible());
    QTest::mouseClick(window.button, Qt::LeftButton);
    EXPECT_EQ(window.presses, 2);
    EXPECT_EQ(script.count(), 1);
}

INSTANTIATE_TEST_SUITE_P(Escapes, EventGuard, ::testing::ValuesIn(kEscapes), mvtest::RowName());

// A posted call (a timer, a queued slot) is delivered by the same guard.
TEST(EventGuardPosted, AFailedTimerIsToldAndLaterEventsStillRun)
{
    const mv::EscapedErrorWords previous = mv::setEscapedErrorWords(&EscapedErrorText);
    mvtest::DialogScript script;
    script.answer(mv::IDOK);
    bool later = false;
    QTimer::singleShot(0, [] { throw mv::DbError(QStringLiteral("gone"), mv::DbFailure::ConnectionLost); });
    QTimer::singleShot(0, [&later] { later = true; });
    QTest::qWait(0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(later);
    ASSERT_EQ(script.count(), 1);
    EXPECT_EQ(script.texts().first(), QStringLiteral("操作没有完成：") + mv::failureMessage(mv::DbFailure::ConnectionLost));
    mv::setEscapedErrorWords(previous);
}

} // namespace
