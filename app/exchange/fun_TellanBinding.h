// The TCP communication library Tellan, reached by name.
//
// The program does not link the library: the first wrapper call loads libTellan.so (from
// the program's folder first, then the system's usual search) and keeps it loaded until the
// program ends. Every call looks its export up again. Without the library or the export a
// wrapper calls nothing and gives -9 (TcpRecvX: the empty text), a value the library itself
// never returns, so a caller that tests for 0 sees a failure.
#pragma once

#include <QString>
#include <cstdint>

// The value of every wrapper when the library or its export is missing.
constexpr int kTellanMissing = -9;

// The caller's message receiver (an mv::MsgHandle) for progress reports; 0 sends none.
using TcpWindow = std::intptr_t;

int TcpRecvData(TcpWindow window, int port, const QString &saveFolder);
int TcpCloseServer();
int TcpSendData(TcpWindow window, int port, const QString &host, const QString &filePath);
int TcpCloseClient();
int TcpListenX(int port);
int TcpConnectX(int port, const QString &host);
// Command texts travel as GBK.
int TcpSendX(int channel, const QString &text);
QString TcpRecvX(int channel);
int TcpCloseSX();

// True once the library has been loaded.
bool TellanLoaded();
// The file the wrappers load: libTellan.so in the program's folder unless set here (tests
// point it at a folder of their own). An empty path puts the default back. Only a library
// not yet loaded is affected.
void SetTellanLibraryPath(const QString &path);
QString TellanLibraryPath();
