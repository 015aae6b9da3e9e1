// The store suites start no print program: nothing to close after a test.
#include "ContractTestSupport.h"

namespace contracttest {

void closePrintProgram() {}

} // namespace contracttest
