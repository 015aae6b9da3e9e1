// Values with a fixed meaning in stored rows and in the program.
//
// They are string literals so that a statement's text is put together by the compiler
// (" where f_czybm='" MV_PRESET_OPERATOR "'"), and the text the database sees stays a
// literal. Wrap them where a QString is wanted: QStringLiteral(MV_OPEN_END_DATE),
// QLatin1String(MV_PRESET_OPERATOR).
#pragma once

// The open end date: an eight-digit yyyyMMdd date after every real one. The open period's
// row in TbXtJzq ends on it (the period runs until further notice), a date range that ends
// on it is open at its end, and a batch's production date that holds it is no real date.
#define MV_OPEN_END_DATE "99999999"

// The preset operator: the operator code the program is delivered with. It holds every right,
// its rights are given back at each upgrade, and it may be neither changed nor removed.
#define MV_PRESET_OPERATOR "739"

// The preset operator's password as delivered; the login window proposes it on the first run.
#define MV_PRESET_PASSWORD "739"
