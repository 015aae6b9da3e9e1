// The openers of the accounting link's three windows: voucher conversion, subject map and
// the location of the accounting product's database. Each checks the right; at most one of
// each window is open, and a second command brings it to the front.
#pragma once

#include <QString>

void OpenConvertToVoucherForm(const QString &rightCode);
void OpenAccountantSubjectSetupForm(const QString &rightCode);
void OpenFinancingPathSetupForm(const QString &rightCode);

// Registers the three openers.
void RegisterAccountInterfaceWindows();
