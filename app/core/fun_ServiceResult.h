// What a service of the program gives back to the window that called it: done, refused by
// a rule of the records, or failed, with the message the window shows as it stands, and
// for saves whether a row was inserted (1) or updated (2). Services take what the user chose
// as arguments, own their one transaction and never show anything themselves.
#pragma once

#include <QString>
#include <functional>

struct TServiceResult {
    enum Status { Done, Refused, Failed };
    Status status = Done;
    int saved = 0;
    QString message;

    bool ok() const { return status == Done; }
    static TServiceResult done(int saved = 0) { return {Done, saved, QString()}; }
    static TServiceResult refused(const QString &message) { return {Refused, 0, message}; }
    static TServiceResult failed(const QString &message) { return {Failed, 0, message}; }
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
