// What a service of the program gives back to the window that called it: done, refused by
// a rule of the records, or failed, with the message the window shows as it stands, and
// for saves whether a row was inserted (1) or updated (2). Services take what the user chose
// as arguments, own their one transaction and never show anything themselves. What a window
// needs beside the answer travels in the same result, so every service answers one way.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

struct TServiceResult {
    enum Status { Done, Refused, Failed };
    Status status = Done;
    int saved = 0;
    QString message;
    // A bill save that failed: the step it stopped at (BillStepMessage; 0 the line table).
    int step = 0;
    // A posting step that refused: its own words, which the window shows before message.
    QString stepMessage;
    // A save: the stamp of the record as it left it, which the window hands back next time.
    QByteArray stamp;
    // A save that numbers the next bill: the number the station proposes next.
    QString nextNumber;
    // Done, yet what the work keeps beside the database for next time (the station's next bill
    // number) could not be written: why, in the user's words. The window says it after its
    // own message (TWorkWindow::TellNotKept); empty when everything was kept.
    QString notKept;

    bool ok() const { return status == Done; }
    static TServiceResult done(int saved = 0) { return answer(Done, saved, QString()); }
    static TServiceResult refused(const QString &message) { return answer(Refused, 0, message); }
    static TServiceResult failed(const QString &message) { return answer(Failed, 0, message); }

private:
    static TServiceResult answer(Status status, int saved, const QString &message)
    {
        TServiceResult r;
        r.status = status;
        r.saved = saved;
        r.message = message;
        return r;
    }
};

// A message the data side has the user read while it works (the opening of the database asks
// and tells between its steps): the text, the caption of its box and the box's icon. The
// windows turn it into a box (ShowUserMessage); tests record it.
struct TUserMessage {
    enum Icon { None, Information, Error };
    QString text;
    QString caption;
    Icon icon = None;

    bool operator==(const TUserMessage &) const = default;
};
using TUserMessageSink = std::function<void(const TUserMessage &)>;
