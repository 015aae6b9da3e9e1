// The two kinds of database, and the kind the program was built for: apart from Database.h,
// so that DatabaseKind.cpp, compiled again for the server edition, reads no Qt header.
#pragma once

namespace mv {

// Numbers as the program stores them: 0 the file database, 1 the server database.
enum class DbKind { Sqlite = 0, Postgres = 1 };

// The kind this program was built for.
DbKind buildDatabaseKind();

} // namespace mv
