// The kind of database the program was built for: the one thing the server edition changes
// in this library. It stands in a file of its own, so that the server edition's library
// (mvdb_server in CMakeLists.txt) compiles this file again and shares every other object.
#include "DbKind.h"

namespace mv {

DbKind buildDatabaseKind()
{
#ifdef MORVANE_SERVER_DATABASE
    return DbKind::Postgres;
#else
    return DbKind::Sqlite;
#endif
}

} // namespace mv
