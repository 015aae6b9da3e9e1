/* Archive and utility library QuarnPub: the functions other programs call by name.
 *
 * Texts are zero-terminated GBK strings; results are 32-bit integers. Every function may be
 * called from a program without a Qt application object and from any thread: where no window
 * can be shown there, dialogs are answered with their cancel result and messages go to the
 * standard error stream. Plain C can include this header. */
#ifndef QUARNPUB_H
#define QUARNPUB_H

#if defined(_WIN32)
#if defined(QUARNPUB_BUILDING)
#define QUARNPUB_API __declspec(dllexport)
#else
#define QUARNPUB_API __declspec(dllimport)
#endif
#else
#define QUARNPUB_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Packs one file, or with mode 1 every file of the folder source, into the archive
 * target + ".QRC" and its further volumes; a volume is closed once it holds more than
 * volumeLimit x 1000 bytes of blocks. Returns 0, or a negative code after a message. */
QUARNPUB_API int QuarnZip(const char *source, const char *target, int volumeLimit, const char *caption, int mode);

/* Unpacks archive + ".QRC" and its further volumes into the file target, or with mode 1
 * into the folder target. Mode 0 asks before overwriting an existing file. Returns 0, or a
 * negative code after a message. */
QUARNPUB_API int QuarnUnZip(const char *archive, const char *target, const char *caption, int mode);

/* Folder browser. owner is a QWidget pointer or null; path is a buffer of at least 260 bytes
 * holding the preset folder, and on return the chosen one. 1 chosen, 0 cancelled. */
QUARNPUB_API int FolderDialog(void *owner, const char *title, int flags, char *path);

/* Floppy-or-folder chooser: "A:/" or a chosen folder into path (260 bytes). 1 chosen,
 * 0 cancelled. */
QUARNPUB_API int XzmlDialog(void *owner, char *path);

/* Month calendar; both arguments are ignored. 1 when closed with Enter, else 0. */
QUARNPUB_API int ShowCalendar(int reserved1, int reserved2);

/* Joins a backup set written on numbered floppies by the old DOS accounting program and
 * takes its four data files out into the temporary folder. Returns the bit mask of the files
 * written (1, 2, 4, 8), or a negative code. */
QUARNPUB_API int ZwDosToWin(const char *path);

#ifdef __cplusplus
}
#endif

#endif
