// The texts the library reports to the caller's window.
#pragma once

#include <QString>

namespace tellan::text {

inline QString received()
{
    return QStringLiteral("文件接收完毕");
}
inline QString sent()
{
    return QStringLiteral("文件发送成功");
}
inline QString noAnswer()
{
    return QStringLiteral("超时，对方没有应答");
}
inline QString tokenRefused()
{
    return QStringLiteral("校验没通过");
}
inline QString fileMissing()
{
    return QStringLiteral("文件不存在");
}

// Failures the sender or the receiver meets beyond the three above.
inline QString sendBroken()
{
    return QStringLiteral("连接已断开，文件发送失败");
}
inline QString sendRefused()
{
    return QStringLiteral("对方提前结束，文件发送失败");
}
inline QString fileReadFailed()
{
    return QStringLiteral("读取文件失败，文件发送失败");
}
inline QString nameTooLong()
{
    return QStringLiteral("文件名太长，不能发送");
}
inline QString nameNotCarried()
{
    return QStringLiteral("文件名含有不能发送的字符");
}
inline QString receiveBroken()
{
    return QStringLiteral("连接已断开，文件接收不完整");
}
inline QString connectionClosed()
{
    return QStringLiteral("连接已断开");
}
inline QString badName()
{
    return QStringLiteral("对方发来的文件名不合法，拒绝接收");
}
inline QString saveFailed()
{
    return QStringLiteral("文件保存失败");
}

} // namespace tellan::text
