// The feedback library Parvel: one function, looked up by name by the program that loads it.
//
// ShowForm(owner, text, mode): text is zero-terminated GBK. Mode 1 comes at the program's
// start: the library keeps the text (the program's name and version) and shows nothing.
// Mode 0 comes from the menu item "反馈信息": the window "反馈信息" opens (or comes to the
// front), headed by the last text handed over. The user writes a remark there; "保存" adds
// it with the date to the file "feedback.txt" in the working folder, "关闭" closes.
#pragma once

#if defined(PARVEL_LIBRARY_BUILD)
#define PARVEL_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define PARVEL_EXPORT extern "C"
#endif

PARVEL_EXPORT void ShowForm(void *owner, const char *text, int mode);
