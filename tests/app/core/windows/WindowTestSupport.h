// What the window suites share: a new database of each kind on the main data module, the
// core's windows installed, and helpers that answer the program's dialogs the way a user
// fills them in.
#pragma once

#include "CoreTestSupport.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class TFrmQuarnTovka;

namespace wintest {

// Answers the next login dialog by typing code and password and pressing OK.
void answerLogin(mvtest::DialogScript &script, const QString &code, const QString &password);
// Answers the next login dialog with Cancel, after checking what it proposes.
void cancelLogin(mvtest::DialogScript &script, QStringList *proposed = nullptr);

// The calls the fake openers saw: opener name and right code.
using OpenerCalls = QList<QPair<QString, QString>>;

class WindowDbTest : public coretest::CoreDbTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new database (period 202301, company "测试单位") with its parameters loaded.
    void newDatabase();
    // SetUp() and then newDatabase(), the database made as the copy at once (SetUpNewDatabase).
    void SetUpWithNewDatabase();
    // An operator of the current period.
    void addOperator(const QString &code, const QString &name, const QString &password);
    void grant(const QString &operatorCode, const QString &rightCode);
    // Registers a fake opener under that name: it records the call and follows the opener
    // protocol (rights check, then a log entry).
    void fakeOpener(const QString &name);
    // Logs an operator in directly.
    void loginAs(const QString &code, const QString &name);
    TFrmQuarnTovka *createMainWindow();

    OpenerCalls calls;
    TFrmQuarnTovka *mainWindow = nullptr;

private:
    static void registerWindows();
    static void loadNewDatabase();
};

// Closes and frees the windows the program keeps between uses.
void destroyProgramWindows();

} // namespace wintest
