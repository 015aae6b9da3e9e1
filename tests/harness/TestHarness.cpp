// The dialog seam of the window suites.
#include "TestHarness.h"

#include <QCoreApplication>
#include <QDialog>

namespace mvtest {

// Dialog requests are answered by code instead of a user: a DialogScript puts its handle() in as
// the answerer while it lives, and each request is recorded, then matched to the queue, the
// standing answer, or this failing fallback. The fallback still returns a reply, so the calling
// code runs on.
mv::DialogReply failOnDialog(const mv::DialogRequest &request)
{
    ADD_FAILURE() << "unexpected dialog \"" << request.caption.toStdString() << "\": " << request.text.toStdString();
    mv::DialogReply reply;
    // A modal dialog is settled before its buttons are looked at; a Yes/No box gets No, because it
    // has no Cancel to return.
    reply.code = request.kind == mv::DialogKind::Modal            ? int(QDialog::Rejected)
                 : mv::buttonSet(request.buttons) == mv::MB_YESNO ? int(mv::IDNO)
                 : mv::buttonSet(request.buttons) == mv::MB_OK    ? int(mv::IDOK)
                                                                  : int(mv::IDCANCEL);
    return reply;
}

DialogScript::DialogScript()
{
    // The answerer holds this object's address, so the script must stay where it was built.
    m_previous = mv::setDialogAnswerer([this](const mv::DialogRequest &r) { return handle(r); });
}

DialogScript::~DialogScript()
{
    // Nested scripts must end in reverse order, or an outdated answerer is put back.
    mv::setDialogAnswerer(m_previous);
}

DialogScript &DialogScript::answer(int code, const QString &text)
{
    m_queue.push_back([code, text](const mv::DialogRequest &) { return mv::DialogReply{code, text}; });
    return *this;
}

DialogScript &DialogScript::answerWith(std::function<mv::DialogReply(const mv::DialogRequest &)> fn)
{
    m_queue.push_back(std::move(fn));
    return *this;
}

DialogScript &DialogScript::always(int code, const QString &text)
{
    m_always = [code, text](const mv::DialogRequest &) { return mv::DialogReply{code, text}; };
    return *this;
}

DialogScript &DialogScript::runningTheLoop()
{
    m_runLoop = true;
    return *this;
}

mv::DialogReply DialogScript::handle(const mv::DialogRequest &request)
{
    m_shown.append(request);
    // Events run before an answer is taken, so a dialog they open uses the queue first.
    if (m_runLoop && request.kind == mv::DialogKind::MessageBox)
        QCoreApplication::processEvents();
    if (!m_queue.empty()) {
        // Taken off the queue before the call, so a handler that raises another dialog meets the
        // next answer.
        auto fn = std::move(m_queue.front());
        m_queue.pop_front();
        return fn(request);
    }
    if (m_always)
        return m_always(request);
    return failOnDialog(request);
}

QStringList DialogScript::texts() const
{
    QStringList out;
    for (const auto &r : m_shown)
        out.append(r.text);
    return out;
}

QStringList DialogScript::captions() const
{
    QStringList out;
    for (const auto &r : m_shown)
        out.append(r.caption);
    return out;
}

} // namespace mvtest
