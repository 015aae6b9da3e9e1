#include "TessalCommand.h"

#include <QLocale>
#include <QRegularExpression>

namespace mv {

QString tessalNumber(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = locale.toString(value, 'g', 15);
    if (text == QStringLiteral("-0"))
        text = QStringLiteral("0");
    return text;
}

QStringList tessalArguments(const QString &document, const QString &modeSwitch, const TessalMargins &margins)
{
    return {document,
            modeSwitch,
            QStringLiteral("/L"),
            tessalNumber(margins.left),
            QStringLiteral("/T"),
            tessalNumber(margins.top),
            QStringLiteral("/R"),
            tessalNumber(margins.right) + QStringLiteral("/B"),
            tessalNumber(margins.bottom)};
}

QString tessalCommandText(const QString &folder, const QStringList &arguments)
{
    QString dir = folder;
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir + QStringLiteral("Tessal.exe ") + arguments.join(QLatin1Char(' '));
}

namespace {

bool readNumber(const QString &text, double *value)
{
    bool ok = false;
    double v = QLocale().toDouble(text, &ok);
    if (!ok)
        v = QLocale::c().toDouble(text, &ok);
    if (ok)
        *value = v;
    return ok;
}

} // namespace

TessalCommand parseTessalArguments(const QStringList &arguments)
{
    TessalCommand command;
    if (arguments.isEmpty()) {
        command.error = QStringLiteral("没有指定要打印的文件。");
        return command;
    }
    command.document = arguments.first();
    // The switches as one text, so "/R 1.5/B 2" and "/R 1.5 /B 2" read alike.
    const QString rest = arguments.mid(1).join(QLatin1Char(' '));
    static const QRegularExpression switchPattern(QStringLiteral("/([A-Za-z]+)\\s*([^\\s/]*)"));
    bool haveMode = false;
    for (auto it = switchPattern.globalMatch(rest); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString name = m.captured(1).toLower();
        const QString value = m.captured(2);
        if (name == QStringLiteral("preview")) {
            command.mode = TessalMode::Preview;
            haveMode = true;
            continue;
        }
        if (name == QStringLiteral("p")) {
            command.mode = TessalMode::Print;
            haveMode = true;
            continue;
        }
        double *target = name == QStringLiteral("l")   ? &command.margins.left
                         : name == QStringLiteral("t") ? &command.margins.top
                         : name == QStringLiteral("r") ? &command.margins.right
                         : name == QStringLiteral("b") ? &command.margins.bottom
                                                       : nullptr;
        if (!target) {
            command.error = QStringLiteral("无法识别的参数：/") + m.captured(1);
            return command;
        }
        if (!readNumber(value, target)) {
            command.error = QStringLiteral("页边距不是数字：/") + m.captured(1) + QLatin1Char(' ') + value;
            return command;
        }
    }
    if (!haveMode) {
        command.error = QStringLiteral("没有指定预览或打印。");
        return command;
    }
    command.ok = true;
    return command;
}

} // namespace mv
