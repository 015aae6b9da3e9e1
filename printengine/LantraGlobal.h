// Export macros and the error type of the print engine: LANTRACORE_EXPORT marks what the
// paging core (LantraCore: layout, paging, rendering, scheme files, exports; no widget)
// exports, LANTRA_EXPORT what the library of its windows (Lantra) exports.
#pragma once

#include <QString>
#include <stdexcept>

#if defined(_WIN32)
#if defined(LANTRA_BUILDING)
#define LANTRA_EXPORT __declspec(dllexport)
#else
#define LANTRA_EXPORT __declspec(dllimport)
#endif
#if defined(LANTRACORE_BUILDING)
#define LANTRACORE_EXPORT __declspec(dllexport)
#else
#define LANTRACORE_EXPORT __declspec(dllimport)
#endif
#else
#define LANTRA_EXPORT __attribute__((visibility("default")))
#define LANTRACORE_EXPORT __attribute__((visibility("default")))
#endif

namespace lantra {

// An error raised inside the engine: a number and a description, as the engine reports
// them to the user or hands them back to the caller of StartPreview and StartPrint.
class LANTRACORE_EXPORT EngineError : public std::runtime_error {
public:
    EngineError(int number, const QString &description);
    int number() const { return m_number; }
    QString description() const { return m_description; }

private:
    int m_number;
    QString m_description;
};

// The error numbers the engine uses.
enum ErrorNumber {
    errOverflow = 6,
    errSubscript = 9,
    errDivisionByZero = 11,
    errTypeMismatch = 13,
    errPrinter = 482,
    errDatabase = 3000,
    errState = 5
};

// Raisers for the common cases, with Chinese descriptions.
[[noreturn]] LANTRACORE_EXPORT void raiseOverflow();
[[noreturn]] LANTRACORE_EXPORT void raiseSubscript();
[[noreturn]] LANTRACORE_EXPORT void raiseDivisionByZero();
[[noreturn]] LANTRACORE_EXPORT void raiseTypeMismatch();

} // namespace lantra
