#include "CoreTestSupport.h"

#include "fun_SQLPublic.h"

namespace coretest {

void CoreDbTest::BeforeOpen()
{
    // The seed archive is unpacked into the temporary folder: one of its own per test.
    m_tmp.emplace(path(QStringLiteral("tmp")));
    SetProgramEndHandler([this](bool atOnce) { programEnds.append(atOnce); });
}

void CoreDbTest::TearDown()
{
    apptest::ClearCoreHandlers();
    m_tmp.reset();
    apptest::ProgramDbTest::TearDown();
}

} // namespace coretest
