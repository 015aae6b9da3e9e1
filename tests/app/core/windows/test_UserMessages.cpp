// The windows' side of the core's messages: each message becomes one box with its own text,
// caption and icon and the OK button only.
#include "MsgBox.h"
#include "TestHarness.h"
#include "fun_UserMessages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Pairs an icon value of the core with the flag the box must carry for it; the name becomes the
// suffix of the test's name.
struct BoxCase {
    const char *name;
    TUserMessage::Icon icon;
    int boxIcon;
};

// GoogleTest finds this overload through the argument's namespace and prints the name for a
// failing row instead of its raw bytes.
void PrintTo(const BoxCase &c, std::ostream *os)
{
    *os << c.name;
}

class UserMessageBoxes : public ::testing::TestWithParam<BoxCase> {};

TEST_P(UserMessageBoxes, ShowTheMessageAsItStands)
{
    const BoxCase &c = GetParam();
    mvtest::DialogScript script;
    // The reply is set before the call because the box is answered while ShowUserMessage runs.
    script.answer(mv::IDOK);
    // The caption ends in a space, so trimming it on the way would fail the comparison below.
    ShowUserMessage({QStringLiteral("数据库建立失败,请删除数据库文件重试！"), QStringLiteral("信息 "), c.icon});
    // Stops the test here when no box came, since first() on an empty list is not allowed.
    ASSERT_EQ(script.count(), 1);
    EXPECT_EQ(script.texts().first(), QStringLiteral("数据库建立失败,请删除数据库文件重试！"));
    EXPECT_EQ(script.captions().first(), QStringLiteral("信息 "));
    EXPECT_EQ(script.shown().first().icon, c.boxIcon);
    EXPECT_EQ(script.shown().first().buttons, int(mv::MB_OK));
}

INSTANTIATE_TEST_SUITE_P(Icons, UserMessageBoxes,
                         ::testing::Values(BoxCase{"None", TUserMessage::None, mv::MB_ICONNONE},
                                           BoxCase{"Information", TUserMessage::Information, mv::MB_ICONINFORMATION},
                                           BoxCase{"Error", TUserMessage::Error, mv::MB_ICONERROR}),
                         [](const ::testing::TestParamInfo<BoxCase> &info) { return std::string(info.param.name); });

} // namespace
