// A feedback library for the tests: records what the program hands to ShowForm.
#include <cstring>
#include <string>

namespace {
int g_calls = 0;
std::string g_text;
int g_mode = -1;
} // namespace

extern "C" __attribute__((visibility("default"))) void ShowForm(void *owner, const char *text, int mode)
{
    (void)owner;
    ++g_calls;
    g_text = text ? text : "";
    g_mode = mode;
}

extern "C" __attribute__((visibility("default"))) int FakeParvelCalls()
{
    return g_calls;
}
extern "C" __attribute__((visibility("default"))) const char *FakeParvelText()
{
    return g_text.c_str();
}
extern "C" __attribute__((visibility("default"))) int FakeParvelMode()
{
    return g_mode;
}
