// What the exchange window suites share: the program database with the exchange tables of
// both periods, January current, "01" the own store, the exchange program folder in the
// test's working folder, and store rooms added to the archive with their address and phone.
#pragma once

#include "AppTestSupport.h"
#include "ExchangeTestSupport.h"
#include "cls_Com.h"
#include "var_GlobeUnit.h"

namespace extest {

class ExchangeWindowDbTest : public apptest::ProgramDbTest {
protected:
    void SetUp() override
    {
        apptest::ProgramDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        createExchangeTables(main());
        g_sCurPeriod = kJan;
        g_sCompanyCode = QStringLiteral("01");
        SetExchangeProgramFolder(workDir());
    }
    void TearDown() override
    {
        SetExchangeProgramFolder(QString());
        apptest::ProgramDbTest::TearDown();
    }
    // phone null: no phone text at all.
    void addStore(const char *code, const char *name, const char *ip, const char *phone = nullptr)
    {
        insertRow(main(), kJan, QStringLiteral("ckda"),
                  {{QStringLiteral("f_ckbm"), QString::fromUtf8(code)},
                   {QStringLiteral("f_ckmc"), QString::fromUtf8(name)},
                   {QStringLiteral("f_ip"), QString::fromUtf8(ip)},
                   {QStringLiteral("f_dh"), phone ? QString::fromUtf8(phone) : QString()}});
    }
};

} // namespace extest
