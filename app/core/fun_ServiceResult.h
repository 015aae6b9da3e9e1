// What a service of the program gives back to the window that called it: done, refused by
// a rule of the records, or failed, with the message the window shows as it stands, and
// for saves whether a row was inserted (1) or updated (2). Services take what the user chose
// as arguments, own their one transaction and never show anything themselves.
#pragma once

#include <QString>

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
