#include "mdlPrint.h"

#include "Gbk.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <cmath>
#include <limits>

namespace lantra {

qint32 RoundL(double value)
{
    const double r = std::nearbyint(value);
    if (!std::isfinite(r) || r < double(std::numeric_limits<qint32>::min()) || r > double(std::numeric_limits<qint32>::max()))
        raiseOverflow();
    return qint32(r);
}

double GetTwipsPerPixelX(const DrawTarget &target)
{
    return target.twipsPerPixelX();
}

double GetTwipsPerPixelY(const DrawTarget &target)
{
    return target.twipsPerPixelY();
}

qint16 BoolToInt(bool value)
{
    return value ? 1 : 0;
}

bool IntToBool(qint32 value)
{
    return value != 0;
}

QColor ColourFromValue(qint32 value)
{
    const quint32 v = quint32(value);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

bool IsNumericText(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^[+-]?(?:\\d+(?:,\\d+)*(?:\\.\\d*)?|\\.\\d+)(?:[eE][+-]?\\d+)?$"));
    const QString t = text.trimmed();
    return !t.isEmpty() && re.match(t).hasMatch();
}

double LeadingNumber(const QString &text)
{
    QString compact;
    compact.reserve(text.size());
    for (QChar c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            compact += c;
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d*\\.?\\d*)(?:[eEdD][+-]?\\d+)?"));
    QRegularExpressionMatch m = re.match(compact);
    if (!m.hasMatch())
        return 0;
    QString number = m.captured(0);
    if (!number.contains(QRegularExpression(QStringLiteral("\\d"))))
        return 0;
    // An exponent without digits before it reads as the digits alone.
    number.replace('d', 'e').replace('D', 'e');
    bool ok = false;
    double v = number.toDouble(&ok);
    if (!ok) {
        static const QRegularExpression mantissa(QStringLiteral("^[+-]?\\d*\\.?\\d*"));
        v = mantissa.match(number).captured(0).toDouble(&ok);
    }
    return ok ? v : 0;
}

namespace {

// The whole part of a numeric field of a font spec.
qint64 integerPart(const QString &field)
{
    if (!IsNumericText(field))
        raiseTypeMismatch();
    QString t = field.trimmed();
    t.remove(',');
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok)
        raiseTypeMismatch();
    const double whole = std::floor(v);
    if (whole < -2147483648.0 || whole > 4294967295.0)
        raiseOverflow();
    return qint64(whole);
}

} // namespace

void ParseFontSpec(FontAttr &font, qint32 &colour, const QString &spec)
{
    QString rest = spec.trimmed();
    if (rest.isEmpty()) {
        font = FontAttr();
        colour = 0;
        return;
    }
    for (int field = 1; field <= 7; ++field) {
        const int comma = rest.indexOf(',');
        if (comma < 0)
            break; // the text after the last comma is not read
        const QString value = rest.left(comma);
        rest = rest.mid(comma + 1);
        switch (field) {
        case 1: font.bold = integerPart(value) != 0; break;
        case 2: font.italic = integerPart(value) != 0; break;
        case 3: font.name = value; break;
        case 4: font.size = double(integerPart(value)); break;
        case 5: font.strikethrough = integerPart(value) != 0; break;
        case 6: font.underline = integerPart(value) != 0; break;
        case 7: colour = qint32(quint32(integerPart(value))); break;
        }
        if (rest.isEmpty())
            break; // a spec that ends early stops at its end
    }
}

void DrawCellText(DrawTarget &target, const QString &text, const RectL &rect, qint32 alignment, double zoom)
{
    // The cell keeps an inset of 15 twips on every side whatever the zoom.
    const qint32 left = RoundL(rect.left * zoom + 15);
    qint32 top = RoundL(rect.top * zoom + 15);
    const qint32 right = RoundL(rect.right * zoom - 15);
    const qint32 bottom = RoundL(rect.bottom * zoom - 15);
    const double tppX = target.twipsPerPixelX();
    const double tppY = target.twipsPerPixelY();
    if (tppX > right - left || tppY > bottom - top)
        return;

    QString s = text;
    const double width = right - left;
    // A figure is neither broken over lines nor cut: one wider than its cell is drawn in its
    // font made small enough to hold it whole on its line (a pixel kept for the rounding).
    const FontAttr attr = target.fontAttr();
    const double pointSize = target.fontSize();
    const double figureRoom = width - 2 * tppX;
    const bool fitFigure = IsNumericText(text) && target.textWidth(s) > figureRoom;
    if (fitFigure) {
        double size = pointSize * figureRoom / target.textWidth(s);
        target.setFont(attr, size);
        while (size > 1 && target.textWidth(s) > figureRoom) {
            size *= 0.95;
            target.setFont(attr, size);
        }
    }
    const auto restoreFont = qScopeGuard([&] {
        if (fitFigure)
            target.setFont(attr, pointSize);
    });
    if (target.textWidth(s) > width) {
        // Break between any two characters: a character that no longer fits begins the
        // next line; one that is wider than the cell stays alone on its line.
        QStringList lines;
        QString line;
        for (qsizetype i = 0; i < s.size(); ++i) {
            QString ch(s[i]);
            if (s[i].isHighSurrogate() && i + 1 < s.size())
                ch += s[++i];
            line += ch;
            if (line.size() > ch.size() && target.textWidth(line) > width) {
                line.chop(ch.size());
                lines << line;
                line = ch;
            }
        }
        if (!line.isEmpty())
            lines << line;
        s = lines.join('\n');
    }

    qint32 code = alignment;
    if (code == 9)
        code = IsNumericText(text) ? 7 : 1;

    const double textH = target.textHeight(s);
    if (code == 1 || code == 4 || code == 7) {
        if (textH < bottom - top)
            top = RoundL(top + (bottom - top - textH) / 2);
    } else if (code == 2 || code == 5 || code == 8) {
        // Bottom-aligned text is lifted 30 twips more.
        if (textH < bottom - top)
            top = RoundL(bottom - textH - 30);
    }

    int flag;
    if (code <= 2)
        flag = Qt::AlignLeft;
    else if (code <= 5 || code == 9)
        flag = Qt::AlignHCenter;
    else if (code <= 8)
        flag = Qt::AlignRight;
    else
        return;

    const QRect px(QPoint(RoundL(left / tppX), RoundL(top / tppY)), QPoint(RoundL(right / tppX) - 1, RoundL(bottom / tppY) - 1));
    target.drawTextPixels(px, flag, s);
}

double PaperWidthByOrientation(double width, double height, qint16 orientation)
{
    return orientation == 1 ? width : height;
}

double PaperHeightByOrientation(double width, double height, qint16 orientation)
{
    return orientation == 1 ? height : width;
}

void ScaleRect(RectL &dest, const RectL &source, double factor)
{
    dest.left = RoundL(source.left * factor);
    dest.top = RoundL(source.top * factor);
    dest.right = RoundL(source.right * factor);
    dest.bottom = RoundL(source.bottom * factor);
}

QString PadLeftZeros(const QString &text, qint16 length)
{
    if (text.isNull())
        return QString(QLatin1String(""));
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QString(QLatin1String(""));
    // Lengths count bytes of the GBK code page: a Chinese character takes two.
    const qsizetype bytes = mv::toGbk(t).size();
    if (bytes >= length)
        return t;
    return QString(length - bytes, '0') + t;
}

} // namespace lantra
