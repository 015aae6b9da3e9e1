// The two values of a bill row's deleted flag (f_scbz).
//
// A bill is the rows of one number whose flag is live; deleting a bill, or saving over it,
// marks its live rows deleted and keeps them as the one deleted copy the key allows beside
// the new live rows. Every query of bills reads the live rows only.
//
// The values are string literals so that a statement's text is put together by the compiler
// (" where f_scbz='" MV_ROW_LIVE "'"): the text the database sees stays a literal, which
// SQLite's planner needs to use the partial indexes of the live rows. Wrap them where a
// QString is wanted: QStringLiteral(MV_ROW_LIVE), QLatin1String(MV_ROW_DELETED).
#pragma once

// A live row: part of its bill, counted everywhere.
#define MV_ROW_LIVE "0"
// A deleted row: the copy of a deleted or replaced bill, counted nowhere.
#define MV_ROW_DELETED "1"
