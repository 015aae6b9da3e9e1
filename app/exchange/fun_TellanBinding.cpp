#include "fun_TellanBinding.h"

#include "Gbk.h"
#include "Tellan.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <dlfcn.h>

namespace {

constexpr const char *kLibraryName = "libTellan.so";

QMutex g_mutex;
// Set once and never reset: the library stays until the program ends.
void *g_module = nullptr;
QString g_path;

QString defaultPath()
{
    const QString folder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return QDir(folder).filePath(QString::fromLatin1(kLibraryName));
}

// Loads the library when it is not loaded yet; a failed load is tried again next call.
void *module()
{
    QMutexLocker lock(&g_mutex);
    if (g_module)
        return g_module;
    const QString path = g_path.isEmpty() ? defaultPath() : g_path;
    if (QFile::exists(path))
        g_module = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    // Beside the program it was not: the system's usual search, unless a test chose the file.
    if (!g_module && g_path.isEmpty())
        g_module = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    return g_module;
}

template <typename Fn>
Fn lookup(const char *name)
{
    void *m = module();
    if (!m)
        return nullptr;
    return reinterpret_cast<Fn>(dlsym(m, name));
}

QByteArray pathArg(const QString &path)
{
    return QFile::encodeName(path);
}

int callClose(const char *name)
{
    auto fn = lookup<TellanCloseFn>(name);
    return fn ? fn() : kTellanMissing;
}

} // namespace

int TcpRecvData(TcpWindow window, int port, const QString &saveFolder)
{
    auto fn = lookup<TellanRecvDataFn>("RecvData");
    return fn ? fn(window, port, pathArg(saveFolder).constData()) : kTellanMissing;
}

int TcpCloseServer()
{
    return callClose("CloseServer");
}

int TcpSendData(TcpWindow window, int port, const QString &host, const QString &filePath)
{
    auto fn = lookup<TellanSendDataFn>("SendData");
    return fn ? fn(window, port, host.toLatin1().constData(), pathArg(filePath).constData()) : kTellanMissing;
}

int TcpCloseClient()
{
    return callClose("CloseClient");
}

int TcpListenX(int port)
{
    auto fn = lookup<TellanListenXFn>("ListenX");
    return fn ? fn(port) : kTellanMissing;
}

int TcpConnectX(int port, const QString &host)
{
    auto fn = lookup<TellanConnectXFn>("ConnectX");
    return fn ? fn(port, host.toLatin1().constData()) : kTellanMissing;
}

int TcpSendX(int channel, const QString &text)
{
    auto fn = lookup<TellanSendXFn>("SendX");
    return fn ? fn(channel, mv::toGbk(text).constData()) : kTellanMissing;
}

QString TcpRecvX(int channel)
{
    auto fn = lookup<TellanRecvXFn>("RecvX");
    if (!fn)
        return QString();
    // The library's buffer lasts until its next call: copy it at once.
    const char *text = fn(channel);
    return text ? mv::fromGbk(text) : QString();
}

int TcpCloseSX()
{
    return callClose("CloseSX");
}

bool TellanLoaded()
{
    QMutexLocker lock(&g_mutex);
    return g_module != nullptr;
}

void SetTellanLibraryPath(const QString &path)
{
    QMutexLocker lock(&g_mutex);
    g_path = path;
}

QString TellanLibraryPath()
{
    QMutexLocker lock(&g_mutex);
    return g_path.isEmpty() ? defaultPath() : g_path;
}
