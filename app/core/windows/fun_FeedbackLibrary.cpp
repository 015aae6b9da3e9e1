/*
 * Holds at most one loaded feedback library and calls its ShowForm by name. Loading drops the
 * previous library first, so a failed load leaves none, and showing a form then does nothing.
 */
#include "fun_FeedbackLibrary.h"

#include "Gbk.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QStringList>
#include <memory>

namespace {

std::unique_ptr<QLibrary> g_feedbackLibrary;

} // namespace

bool LoadFeedbackLibrary(const QString &name)
{
    UnloadFeedbackLibrary();
    QStringList candidates;
    // The program's folder can be asked for only once the application object exists.
    if (QCoreApplication::instance())
        candidates.append(QDir(QCoreApplication::applicationDirPath()).filePath(name));
    candidates.append(name);
    for (const QString &candidate : candidates) {
        auto lib = std::make_unique<QLibrary>(candidate);
        if (lib->load()) {
            g_feedbackLibrary = std::move(lib);
            return true;
        }
    }
    return false;
}

void UnloadFeedbackLibrary()
{
    // Destroying a QLibrary does not unload it, so that is done explicitly first.
    if (g_feedbackLibrary)
        g_feedbackLibrary->unload();
    g_feedbackLibrary.reset();
}

void ShowFeedbackForm(const QString &text, int mode, QWidget *owner)
{
    if (!g_feedbackLibrary || !g_feedbackLibrary->isLoaded())
        return;
    using ShowFormFn = void (*)(void *owner, const char *text, int mode);
    auto showForm = reinterpret_cast<ShowFormFn>(g_feedbackLibrary->resolve("ShowForm"));
    if (!showForm)
        return;
    // The local array keeps the bytes alive until ShowForm returns.
    const QByteArray gbk = mv::toGbk(text);
    showForm(owner, gbk.constData(), mode);
}
