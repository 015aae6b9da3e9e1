// What the database suites of the core share: a fresh database of each kind with the main
// data module connected to it, clean settings and a recorder of program ends.
#pragma once

#include "TestHarness.h"

#include "dmd_DataModule.h"

#include <QVariant>
#include <memory>

namespace coretest {

class CoreDbTest : public mvtest::DatabaseTest {
protected:
    void SetUp() override;
    void TearDown() override;

    mv::Connection &main() { return DM->g_conn; }
    // First column of the first row; invalid when there is none.
    QVariant value(const QString &sql, const QVariantList &values = {});
    QString text(const QString &sql, const QVariantList &values = {});
    int count(const QString &sql, const QVariantList &values = {});
    // Parameters, rights and the first period of a new database, made on the main
    // connection for the period (the company "测试单位", start date 20230105).
    void createNewDatabase(const QString &period = QStringLiteral("202301"));

    QList<bool> programEnds;   // each end asked for: true when at once

private:
    std::unique_ptr<TDM> m_dm;
    QByteArray m_oldTmp;
};

} // namespace coretest
