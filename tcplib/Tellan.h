/* Tellan: TCP command channel and file transfer between two store-room desktops.
 *
 * A plain library with C exports, loaded by name at run time. Ports are 32-bit integers of
 * which the low 16 bits are used; texts are zero-terminated byte strings (file paths in the
 * file system's encoding, UTF-8 here). File names on the wire are GBK.
 *
 * Progress of a file transfer goes to the caller's message receiver (see platform/winmsg:
 * mv::MsgHandle) as message WM_TCPPROGRESS, the code in wParam and the number in lParam or,
 * for the codes that carry a text, the text in the message's text.
 */
#ifndef TELLAN_H
#define TELLAN_H

#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#if defined(__GNUC__)
#define TELLAN_API __attribute__((visibility("default")))
#else
#define TELLAN_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The caller's message receiver: an mv::MsgHandle; 0 sends no reports. */
typedef intptr_t TellanWindow;

#define WM_TCPPROGRESS 1335

/* Progress codes (wParam of WM_TCPPROGRESS). */
#define TCP_PROGRESS_RECV_SIZE 1  /* receiver: announced size */
#define TCP_PROGRESS_RECV_COUNT 2 /* receiver: bytes on disk */
#define TCP_PROGRESS_RECV_DONE 3  /* receiver: "文件接收完毕" */
#define TCP_PROGRESS_PEER 4       /* receiver: the peer's dotted address */
#define TCP_PROGRESS_SEND_SIZE 5  /* sender: file size */
#define TCP_PROGRESS_SEND_COUNT 6 /* sender: bytes sent */
#define TCP_PROGRESS_SEND_DONE 7  /* sender: "文件发送成功" */
#define TCP_PROGRESS_ERROR 8      /* an error text; the reporting side has given up */

/* Command channel. Channel 0 is the peer the listening side accepted, channel 1 the socket
 * the connecting side opened. */
TELLAN_API int ListenX(int port);
TELLAN_API int ConnectX(int port, const char *host);
TELLAN_API int SendX(int channel, const char *text);
TELLAN_API const char *RecvX(int channel);
TELLAN_API int CloseSX(void);
TELLAN_API int CloseCX(void);

/* File channel: one file per RecvData / SendData. */
TELLAN_API int RecvData(TellanWindow window, int port, const char *saveFolder);
TELLAN_API int CloseServer(void);
TELLAN_API int SendData(TellanWindow window, int port, const char *host, const char *filePath);
TELLAN_API int CloseClient(void);

TELLAN_API bool Cleanup(void);

/* Types of the exports, for callers that look them up by name. */
typedef int (*TellanListenXFn)(int);
typedef int (*TellanConnectXFn)(int, const char *);
typedef int (*TellanSendXFn)(int, const char *);
typedef const char *(*TellanRecvXFn)(int);
typedef int (*TellanCloseFn)(void);
typedef int (*TellanRecvDataFn)(TellanWindow, int, const char *);
typedef int (*TellanSendDataFn)(TellanWindow, int, const char *, const char *);
typedef bool (*TellanCleanupFn)(void);

#ifdef __cplusplus
}
#endif

#endif /* TELLAN_H */
