// Bill windows as a user meets them: opened from the main window's menu and typed by keys.
#pragma once

#include "BillTestSupport.h"

#include <memory>

class QMdiSubWindow;
class TFrmQuarnTovka;

namespace billtest {

// The main window over the program database with the bill windows' commands, as the program
// starts it (the entered-text rule installed); positions and batches are not kept, so a line is
// typed through its material, quantity and price. What a test left typed goes without a
// question at its end.
// 修改 (Ctrl+E) where the focus is, the number typed into its dialog over what it proposes;
// how many times the number was asked for.
int CallUpByKeys(const QString &number);

class BillMenuTest : public BillDbTest {
protected:
    BillMenuTest();
    ~BillMenuTest() override;
    void SetUp() override;
    void TearDown() override;
    // The window its menu command opens, active and taking keys; its frame.
    QMdiSubWindow *openFromMenu(const char *caption);
    static int callUpByKeys(const QString &number) { return CallUpByKeys(number); }

    std::unique_ptr<TFrmQuarnTovka> mainWindow;
};

} // namespace billtest
