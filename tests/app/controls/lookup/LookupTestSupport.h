// What the lookup suites share: a fresh database of each kind with the main data module on
// it, the current period's tables, the code-level scheme 333 for every tree archive and a
// small set of archive rows; and a window that hosts a lookup as an entry form does.
#pragma once

#include "AppTestSupport.h"

#include <QLineEdit>
#include <QVariant>
#include <QWidget>
#include <memory>

class TLink;

namespace lookuptest {

// The period of every fixture.
inline const QString kPeriod = QStringLiteral("202301");

class LookupDbTest : public apptest::ProgramDbTest {
protected:
    void SetUp() override;

    void exec(const QString &sql, const QVariantList &values = {});
    // "tb202301" + suffix.
    static QString table(const char *suffix);
    // Inserts a row that gives the named columns their values and every other column an
    // empty text or 0 (binary columns stay empty), so the row passes the table's NOT NULLs.
    void insertRow(const QString &table, const QVariantMap &values);

    // Archive rows.
    void addMaterial(const QString &code, const QString &name, int level, int leaf, const QString &spec = QString(),
                     const QString &articleNo = QString(), const QString &barcode = QString());
    void addSupplier(const QString &code, const QString &name, int level, int leaf);
    void addDepartment(const QString &code, const QString &name, int level, int leaf);
    void addProject(const QString &code, const QString &name, int level, int leaf, const QString &remark = QString());
    void addClient(const QString &code, const QString &name, int level, int leaf);
    void addStoreRoom(const QString &code, const QString &name);
    void addClerk(const QString &code, const QString &name, const QVariant &department);
    void addPosition(const QString &store, const QString &position);
    void addKit(const QString &code, const QString &name, const QList<QPair<QString, double>> &contents);
    void addBank(const QString &department, const QString &bank, const QString &account, const QString &phone);
    void addPeriod(const QString &period, const QString &start, const QString &end);

    // The materials tree of the suites (scheme 333):
    //   001 钢材 > 001001 圆钢 > 001001001 圆钢Φ10 [Φ10], 001001002 圆钢Φ12
    //             001002 角钢 > 001002001 角钢50
    //   002 木材 > 002001 松木
    //   003 油料 (a leaf on the first level)
    void addMaterialTree();
};

// A window as an entry form sets one up for a lookup: a panel hosting the list, the edit the
// text comes from and the control that takes the focus after a pick.
struct HostWindow {
    HostWindow();
    bool showActive();
    std::unique_ptr<QWidget> window;
    QWidget *panel = nullptr;
    QLineEdit *edit = nullptr;
    QLineEdit *next = nullptr;
};

// Presses a key on the widget (the lookup's list, a dialog's edit).
void press(QWidget *widget, int key);

// The rows of the lookup's list, cells joined by "|".
QStringList rowsOf(const TLink &link);

} // namespace lookuptest
