/*
 * Reads a line-based picture description into lists of groups, buttons, arrows and texts, paints
 * them scaled to the widget, and turns clicks into command signals. Coordinates stay in canvas
 * units and are converted at each paint or hit test, so a resize needs no recalculation. The mouse
 * handlers share m_hover and m_pressed with paintEvent, where 0 means no button. Availability is
 * asked afresh through the callback at each paint and mouse action, never stored.
 */
#include "cls_NavigationMovie.h"

#include <QFile>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>
#include <QtMath>

namespace {

// Splits a line into words; a word in double quotes may hold blanks.
QStringList tokens(const QString &line)
{
    // For example, text 10 "a b" gives three words: text, 10 and a b. A pair of quotes with
    // nothing between them still adds an empty word, so an empty caption keeps its position;
    // blanks between words add nothing.
    QStringList out;
    QString word;
    bool quoted = false;
    bool inWord = false;
    for (const QChar c : line) {
        if (quoted) {
            if (c == QLatin1Char('"')) {
                quoted = false;
                out.append(word);
                word.clear();
                inWord = false;
            } else {
                word += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            inWord = true;
        } else if (c.isSpace()) {
            if (inWord && !word.isEmpty())
                out.append(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // Adds the last unquoted word, which has no blank after it to end it; a quoted word was
    // already added at its closing quote.
    if (inWord && !word.isEmpty())
        out.append(word);
    return out;
}

// Converts count words starting at index from, all or nothing: with from 1 and count 4 the line
// needs at least five words. On false, out may hold a partial list, so callers use it only after
// true.
bool numbers(const QStringList &t, int from, int count, QList<int> &out)
{
    out.clear();
    if (t.size() < from + count)
        return false;
    for (int i = from; i < from + count; ++i) {
        bool ok = false;
        out.append(t[i].toInt(&ok));
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

TNavigationMovie::TNavigationMovie(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Flash"));
    // Without tracking, Qt reports moves only while a mouse button is held, and the hover
    // highlight would not follow the pointer.
    setMouseTracking(true);
    // Qt then does not erase the widget before painting, so paintEvent has to cover the whole area
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TNavigationMovie::~TNavigationMovie() = default;

void TNavigationMovie::clear()
{
    m_loaded = false;
    m_groups.clear();
    m_buttons.clear();
    m_arrows.clear();
    m_texts.clear();
    m_hover = m_pressed = 0;
}

bool TNavigationMovie::LoadMovie(const QString &path)
{
    // Clearing before the file is opened means each early return below leaves m_loaded false and
    // the lists empty.
    clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    if (in.readLine().trimmed() != QLatin1String("QRN 1"))
        return false;
    QList<int> n;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList t = tokens(line);
        // value(0) yields an empty string when the line gave no words, for instance a lone quote
        // mark; such a line matches no branch.
        const QString what = t.value(0);
        // A line that does not read is left out; the rest of the picture stands.
        if (what == QLatin1String("canvas") && numbers(t, 1, 2, n) && n[0] > 0 && n[1] > 0) {
            // Both sides must be positive because toControl and textScale divide by them.
            m_canvas = QSize(n[0], n[1]);
        } else if (what == QLatin1String("background") && t.size() >= 2) {
            const QColor c = QColor::fromString(t[1]);
            if (c.isValid())
                m_background = c;
        } else if ((what == QLatin1String("title") || what == QLatin1String("text")) && numbers(t, 1, 5, n) && t.size() >= 7) {
            // Word order is x, y, width, height, pixel size, caption: text 10 20 300 40 14 "abc"
            // has seven words, and the caption is t[6].
            m_texts.append({QRect(n[0], n[1], n[2], n[3]), n[4], t[6], what == QLatin1String("title")});
        } else if (what == QLatin1String("group") && numbers(t, 1, 4, n) && t.size() >= 7) {
            const QColor c = QColor::fromString(t[5]);
            // An unreadable colour costs the group only its colour: it is kept and drawn grey.
            m_groups.append({QRect(n[0], n[1], n[2], n[3]), c.isValid() ? c : QColor(Qt::gray), t[6]});
        } else if (what == QLatin1String("button") && numbers(t, 1, 5, n) && t.size() >= 7) {
            // Here the command number comes first and the rectangle follows, so the indices are
            // one further on than in a group.
            m_buttons.append({n[0], QRect(n[1], n[2], n[3], n[4]), t[6]});
        } else if (what == QLatin1String("arrow") && numbers(t, 1, 4, n)) {
            m_arrows.append({QPoint(n[0], n[1]), QPoint(n[2], n[3])});
        }
    }
    m_loaded = true;
    update();
    return true;
}

void TNavigationMovie::SetCommandAvailable(std::function<bool(int)> available)
{
    m_available = std::move(available);
    update();
}

bool TNavigationMovie::CommandAvailable(int command) const
{
    // An unset std::function tests false, so the left side also prevents calling an empty
    // callback.
    return !m_available || m_available(command);
}

QList<int> TNavigationMovie::Commands() const
{
    QList<int> out;
    for (const Button &b : m_buttons)
        out.append(b.command);
    return out;
}

QRectF TNavigationMovie::toControl(const QRect &r) const
{
    // The two axes scale independently. With a 1000 x 600 canvas on a 500 x 600 control, sx is 0.5
    // and sy is 1, so x 200 becomes 100 while y is unchanged.
    const qreal sx = qreal(width()) / m_canvas.width();
    const qreal sy = qreal(height()) / m_canvas.height();
    return QRectF(r.x() * sx, r.y() * sy, r.width() * sx, r.height() * sy);
}

QPointF TNavigationMovie::toControl(const QPoint &p) const
{
    return QPointF(p.x() * qreal(width()) / m_canvas.width(), p.y() * qreal(height()) / m_canvas.height());
}

qreal TNavigationMovie::textScale() const
{
    // The smaller factor is used so that text, pen widths and corner radii fit the tighter axis:
    // factors 0.5 and 1 give 0.5, and 16 pixel type becomes 8 before the lower limit in paintEvent
    // applies.
    return qMin(qreal(width()) / m_canvas.width(), qreal(height()) / m_canvas.height());
}

QRect TNavigationMovie::ButtonRect(int command) const
{
    for (const Button &b : m_buttons)
        if (b.command == command)
            return toControl(b.rect).toAlignedRect();
    return QRect();
}

QString TNavigationMovie::Caption(int command) const
{
    for (const Button &b : m_buttons)
        if (b.command == command)
            return b.caption;
    return QString();
}

int TNavigationMovie::CommandAt(const QPoint &point) const
{
    // Where buttons overlap, the one that comes first in the file is returned. Availability is not
    // considered here; the mouse handlers test it themselves.
    for (const Button &b : m_buttons)
        if (toControl(b.rect).contains(point))
            return b.command;
    return 0;
}

void TNavigationMovie::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Painted even when no picture is loaded, since nothing else clears the widget.
    p.fillRect(rect(), m_background);
    if (!m_loaded)
        return;
    const qreal scale = textScale();
    QFont base = font();

    for (const Group &g : m_groups) {
        const QRectF r = toControl(g.rect);
        const qreal radius = 10 * scale;
        QPainterPath path;
        path.addRoundedRect(r, radius, radius);
        p.fillPath(path, QColor(255, 255, 255, 215));
        p.setPen(QPen(g.colour, qMax(1.0, 1.6 * scale)));
        p.drawPath(path);
        // The caption band across the top of the box.
        const QRectF band(r.x(), r.y(), r.width(), 30 * qreal(height()) / m_canvas.height());
        // The clip makes the square-cornered band follow the rounded top of the box; restore
        // removes it again so that the caption and later items are not cut.
        p.save();
        p.setClipPath(path);
        p.fillRect(band, g.colour);
        p.restore();
        QFont f = base;
        f.setPixelSize(qMax(9, int(16 * scale)));
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(band.adjusted(12 * scale, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, g.caption);
    }

    p.setPen(QPen(QColor(0x6b, 0x7b, 0x8c), qMax(1.0, 2.0 * scale)));
    p.setBrush(QColor(0x6b, 0x7b, 0x8c));
    for (const Arrow &a : m_arrows) {
        const QPointF from = toControl(a.from);
        const QPointF to = toControl(a.to);
        const QLineF line(from, to);
        // An arrow shorter than a pixel has no usable direction for its head.
        if (line.length() < 1)
            continue;
        p.drawLine(line);
        const qreal angle = qDegreesToRadians(line.angle());
        const qreal head = 9 * scale;
        // QLineF measures angles counter-clockwise while screen y grows downwards, hence the
        // negated sine. For an arrow pointing right at scale 1, the head is 9 long and its corners
        // lie about 8.1 behind the tip and 3.9 above and below it.
        const QPointF left = to - QPointF(qCos(angle - M_PI / 7) * head, -qSin(angle - M_PI / 7) * head);
        const QPointF right = to - QPointF(qCos(angle + M_PI / 7) * head, -qSin(angle + M_PI / 7) * head);
        p.drawPolygon(QPolygonF({to, left, right}));
    }
    // drawPath fills with the current brush, so the arrow colour left set would cover the button
    // gradients when their outlines are drawn.
    p.setBrush(Qt::NoBrush);

    for (const Text &t : m_texts) {
        QFont f = base;
        f.setPixelSize(qMax(8, int(t.pixelSize * scale)));
        f.setBold(t.title);
        p.setFont(f);
        p.setPen(t.title ? QColor(0x1d, 0x3a, 0x5f) : QColor(0x44, 0x4c, 0x56));
        p.drawText(toControl(t.rect), Qt::AlignCenter | Qt::TextWordWrap, t.text);
    }

    for (const Button &b : m_buttons) {
        // The half-pixel inset keeps a thin outline within the button's rectangle.
        const QRectF r = toControl(b.rect).adjusted(0.5, 0.5, -0.5, -0.5);
        const bool available = CommandAvailable(b.command);
        const bool hot = available && b.command == m_hover;
        // A held button looks pressed only while the pointer is over it; dragging away shows it
        // released although m_pressed still remembers it.
        const bool down = hot && b.command == m_pressed;
        QColor top = available ? QColor(0xff, 0xff, 0xff) : QColor(0xee, 0xee, 0xee);
        QColor bottom = available ? QColor(0xdc, 0xe8, 0xf5) : QColor(0xdd, 0xdd, 0xdd);
        if (b.command == 81 && available)
            bottom = QColor(0xf3, 0xd6, 0xd6);
        if (hot) {
            top = QColor(0xff, 0xf6, 0xd8);
            bottom = QColor(0xff, 0xdd, 0x88);
        }
        // Reversing the gradient gives the pressed look.
        if (down)
            std::swap(top, bottom);
        QLinearGradient fill(r.topLeft(), r.bottomLeft());
        fill.setColorAt(0, top);
        fill.setColorAt(1, bottom);
        QPainterPath path;
        path.addRoundedRect(r, 7 * scale, 7 * scale);
        p.fillPath(path, fill);
        p.setPen(QPen(available ? QColor(0x5a, 0x7a, 0x9e) : QColor(0xb0, 0xb0, 0xb0), qMax(1.0, 1.2 * scale)));
        p.drawPath(path);
        QFont f = base;
        f.setPixelSize(qMax(9, int(15 * scale)));
        p.setFont(f);
        p.setPen(available ? QColor(0x1c, 0x2b, 0x3a) : QColor(0x9a, 0x9a, 0x9a));
        p.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, b.caption);
    }
}

void TNavigationMovie::mouseMoveEvent(QMouseEvent *event)
{
    int over = CommandAt(event->position().toPoint());
    if (over && !CommandAvailable(over))
        over = 0;
    // Repaints only when the highlighted button changes, not on each pixel of movement.
    if (over != m_hover) {
        m_hover = over;
        setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void TNavigationMovie::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        const int at = CommandAt(event->position().toPoint());
        m_pressed = (at && CommandAvailable(at)) ? at : 0;
        // Lets the pressed look appear even if no move event came before the click.
        m_hover = m_pressed;
        update();
    }
    QWidget::mousePressEvent(event);
}

void TNavigationMovie::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // The state is cleared before the signal goes out, because a receiver may run a dialog,
        // such as the exit question, and the button must not stay drawn as pressed meanwhile.
        const int pressed = m_pressed;
        m_pressed = 0;
        update();
        // The click counts only if press and release hit the same button and its command is still
        // available.
        if (pressed && CommandAt(event->position().toPoint()) == pressed && CommandAvailable(pressed))
            emit FSCommand(QString::number(pressed), QString());
    }
    QWidget::mouseReleaseEvent(event);
}

void TNavigationMovie::leaveEvent(QEvent *event)
{
    m_hover = 0;
    setCursor(Qt::ArrowCursor);
    update();
    QWidget::leaveEvent(event);
}
