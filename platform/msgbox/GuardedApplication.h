// The widget application of the program and of the window suites, with one guard where
// events are delivered.
//
// An exception that an event handler (a button's slot, a timer, a key) lets escape would
// leave the event loop and end the program with every window's unsaved work. Here it ends
// only the user's action: it is written to the log, told in an error box through the dialog
// seam, and the event counts as not handled; the program and its windows go on.
#pragma once

#include <QApplication>
#include <QString>
#include <exception>

namespace mv {

// The words the error box says of an escaped exception (nullptr: one that is no
// std::exception). The program installs its own, which know the database's failures;
// without them every exception is told as an action that did not complete.
using EscapedErrorWords = QString (*)(const std::exception *error);
// Installs the words (nullptr: the plain ones); returns the ones installed before.
EscapedErrorWords setEscapedErrorWords(EscapedErrorWords words);
// The plain words: the action did not complete, the details are in the log.
QString plainEscapedErrorWords();

// Logs what escaped a handler of an object of the class receiverType and tells the user in
// an error box.
void reportEscapedError(const std::exception *error, const char *receiverType);

class GuardedApplication : public QApplication {
public:
    GuardedApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace mv
