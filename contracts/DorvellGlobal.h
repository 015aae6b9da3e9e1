// Export macro of the contract library.
#pragma once

#if defined(_WIN32)
#if defined(DORVELL_BUILDING)
#define DORVELL_EXPORT __declspec(dllexport)
#else
#define DORVELL_EXPORT __declspec(dllimport)
#endif
#else
#define DORVELL_EXPORT __attribute__((visibility("default")))
#endif
