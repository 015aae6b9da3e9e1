#include "GuardedApplication.h"

#include "KeysAhead.h"
#include "MsgBox.h"

#include <QDebug>
#include <atomic>

namespace mv {

namespace {

// Set at the program's start and read wherever an event is delivered, on any thread.
std::atomic<EscapedErrorWords> g_words{nullptr};

} // namespace

EscapedErrorWords setEscapedErrorWords(EscapedErrorWords words)
{
    return g_words.exchange(words);
}

QString plainEscapedErrorWords()
{
    return QStringLiteral("操作没有完成，详细原因已记入日志。");
}

void reportEscapedError(const std::exception *error, const char *receiverType)
{
    qCritical().noquote() << "an event handler of" << receiverType << "failed:"
                          << (error ? QString::fromLocal8Bit(error->what()) : QStringLiteral("an exception that is no std::exception"));
    const EscapedErrorWords words = g_words.load();
    QString text = words ? words(error) : QString();
    if (text.isEmpty())
        text = plainEscapedErrorWords();
    // The box belongs to no window: the receiver may be a window that is going away.
    showError(text);
}

GuardedApplication::GuardedApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    InstallKeysAhead();
}

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    // Named before the handler runs: it may have deleted the receiver before it threw.
    const char *type = receiver ? receiver->metaObject()->className() : "";
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        reportEscapedError(&e, type);
    } catch (...) {
        reportEscapedError(nullptr, type);
    }
    return false;
}

} // namespace mv
