// The report-format generator. GenerateRaskFormatForm reads a report-system parameter file
// ("RaskPar.txt": a header line, a column line, a period line and 200-byte records in GBK)
// and writes the report system's task file beside it: "Rask" + the task number + ".task",
// UTF-8 lines of "key=value" naming the parameter file and the database connection, the
// title, period and company, then one line per column and one per data row, cells
// separated by tabs.
#pragma once

#define RASKFORMGEN_EXPORT __attribute__((visibility("default")))

extern "C" {

// Both texts zero-terminated: the parameter file's path in the file-name encoding and the
// ODBC connection text in GBK. 0 when the task file is written; otherwise a failure whose
// description GetRaskFormGenError gives (GBK).
RASKFORMGEN_EXPORT int GenerateRaskFormatForm(const char *parameterPath, const char *connection);
RASKFORMGEN_EXPORT const char *GetRaskFormGenError();
}
