// The feedback library's binding: loaded by name, ShowForm looked up at every call, nothing
// called when the library or the function is missing.
#include "TestHarness.h"

#include "Gbk.h"
#include "fun_FeedbackLibrary.h"

#include <QCoreApplication>
#include <QFile>
#include <dlfcn.h>

namespace {

// The fake feedback library counts its calls: what must not reach a library is checked
// against that count. It is opened by the dynamic linker itself, so its count stays readable
// after the program unloads its own handle.
struct FakeParvel {
    void *handle = nullptr;
    int (*calls)() = nullptr;
    const char *(*text)() = nullptr;
    int (*mode)() = nullptr;
    ~FakeParvel()
    {
        if (handle)
            dlclose(handle);
    }
    bool load()
    {
        const QByteArray file = QFile::encodeName(QCoreApplication::applicationDirPath() + QStringLiteral("/libtest_fake_parvel.so"));
        handle = dlopen(file.constData(), RTLD_NOW);
        if (!handle)
            return false;
        calls = reinterpret_cast<int (*)()>(dlsym(handle, "FakeParvelCalls"));
        text = reinterpret_cast<const char *(*)()>(dlsym(handle, "FakeParvelText"));
        mode = reinterpret_cast<int (*)()>(dlsym(handle, "FakeParvelMode"));
        return calls && text && mode;
    }
};

TEST(Feedback, MissingLibraryOrFunctionDoesNothing)
{
    FakeParvel fake;
    ASSERT_TRUE(fake.load());
    const int before = fake.calls();
    EXPECT_FALSE(LoadFeedbackLibrary(QStringLiteral("NoSuchParvelLibrary")));
    ShowFeedbackForm(QStringLiteral("x"), 1);
    EXPECT_EQ(fake.calls(), before) << "no library: nothing is called";
    // A library without ShowForm: loaded, and nothing is called.
    ASSERT_TRUE(LoadFeedbackLibrary(QStringLiteral("mvgbk")));
    ShowFeedbackForm(QStringLiteral("x"), 0);
    EXPECT_EQ(fake.calls(), before);
    UnloadFeedbackLibrary();
    ShowFeedbackForm(QStringLiteral("x"), 0);
    EXPECT_EQ(fake.calls(), before);
}

TEST(Feedback, ShowFormGetsGbkTextAndMode)
{
    ASSERT_TRUE(LoadFeedbackLibrary(QStringLiteral("test_fake_parvel")));
    FakeParvel fake;
    ASSERT_TRUE(fake.load());
    const int before = fake.calls();
    ShowFeedbackForm(QStringLiteral("反馈信息"), 1);
    EXPECT_EQ(fake.calls(), before + 1);
    EXPECT_EQ(QByteArray(fake.text()), mv::toGbk(QStringLiteral("反馈信息")));
    EXPECT_EQ(fake.mode(), 1);
    ShowFeedbackForm(QString(), 0);
    EXPECT_EQ(fake.mode(), 0);
    EXPECT_EQ(fake.calls(), before + 2);
    // Once unloaded, the library is no longer reached.
    UnloadFeedbackLibrary();
    ShowFeedbackForm(QStringLiteral("x"), 1);
    EXPECT_EQ(fake.calls(), before + 2);
}

} // namespace
