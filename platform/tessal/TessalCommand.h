// The command line of the RTF print program Tessal:
//
//   Tessal <document> /preview /L <left> /T <top> /R <right>/B <bottom>
//
// with "/p" in the place of "/preview" to print. Callers write the preview switch as
// "/preview" or "/Preview"; the right margin's number is followed by "/B" without a blank.
// Margins are centimetres in the general number form (up to 15 significant digits, no
// trailing zeros, the locale's decimal separator). The document path is one argument, so
// blanks in it do not split it.
#pragma once

#include <QString>
#include <QStringList>

namespace mv {

enum class TessalMode { Preview, Print };

struct TessalMargins {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

// A number in the general form: 0 gives "0", 5.0 gives "5", 1077.0 / 567 gives
// "1.8994708994709" (with the locale's decimal separator).
QString tessalNumber(double value);

// The arguments after the program: the document, then the switches as the command line
// above splits at its blanks ("/R", "<right>/B", "<bottom>").
QStringList tessalArguments(const QString &document, const QString &modeSwitch, const TessalMargins &margins);

// The whole command line as one text: folder + "Tessal.exe " + the arguments joined by
// blanks, the form in which it is written down and logged.
QString tessalCommandText(const QString &folder, const QStringList &arguments);

struct TessalCommand {
    bool ok = false;
    QString error;
    QString document;
    TessalMode mode = TessalMode::Preview;
    TessalMargins margins;
};

// Reads the arguments the program was given (without the program itself).
TessalCommand parseTessalArguments(const QStringList &arguments);

} // namespace mv
