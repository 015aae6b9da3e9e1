// Version texts: three whole numbers joined by "." ("8.1.20"), compared part by part as
// numbers, so "8.1.3" is lower than "8.1.20".
#pragma once

#include <QString>

// True when version a is lower than version b; equal versions give false. A text that is not
// three dot-separated whole numbers (an empty text included) throws EConvertError: such a
// version is neither lower nor higher.
bool IsLowerVersion(const QString &a, const QString &b);
// True for a dotted text of three whole numbers.
bool IsVersionText(const QString &version);
