// A drawing surface of the renderer: the printer, a PDF file or a picture of the preview. All
// take coordinates in twips of the page, measure text in twips with their current font and
// keep the drawing state the renderer sets (font, colour, pen style and width).
#pragma once

#include "LantraGlobal.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QFontMetricsF>
#include <optional>

namespace lantra {

// A font as a font spec describes it (the name as the spec spells it).
struct FontAttr {
    bool bold = false;
    bool italic = false;
    QString name = QStringLiteral("宋体");
    double size = 9;
    bool strikethrough = false;
    bool underline = false;
};

// The fonts that stand in for a face name on this machine.
LANTRACORE_EXPORT QStringList fontFamiliesFor(const QString &faceName);
LANTRACORE_EXPORT QFont makeFont(const FontAttr &attr, double pointSize);

class LANTRACORE_EXPORT DrawTarget {
public:
    // Twips per pixel of the screen: the pictures of the preview are screen pictures.
    static constexpr double kScreenTwipsPerPixel = 15.0;

    virtual ~DrawTarget() = default;
    virtual bool isPrinter() const = 0;
    virtual double twipsPerPixelX() const = 0;
    virtual double twipsPerPixelY() const = 0;
    virtual QPainter &painter() = 0;
    virtual QPaintDevice *device() = 0;
    // Start and end of one renderer call.
    virtual void beginDrawing() {}
    virtual void endDrawing() {}
    // A picture is cleared at the start of a call; the printer instead opens its document
    // when none is open. Before each page the printer prints one space, which starts the
    // page a previous one left pending, and after each page it starts a new page.
    virtual void clearSurface() {}
    virtual void openDocument() {}
    virtual void printSpace() {}
    virtual void newPage() {}

    // Font: the attributes with the size as given (the caller has applied any zoom).
    void setFont(const FontAttr &attr, double pointSize);
    const QFont &font() const { return m_font; }
    const FontAttr &fontAttr() const { return m_fontAttr; }
    double fontSize() const { return m_fontSize; }
    void setForeColor(const QColor &c) { m_foreColor = c; }
    QColor foreColor() const { return m_foreColor; }
    // Pen style: 0 solid, 5 invisible. Pen width in device pixels.
    void setDrawStyle(int style) { m_drawStyle = style; }
    int drawStyle() const { return m_drawStyle; }
    void setDrawWidth(double pixels) { m_drawWidth = pixels; }
    double drawWidth() const { return m_drawWidth; }

    // Width and height of a text (lines split at line breaks) in twips, current font.
    double textWidth(const QString &text);
    double textHeight(const QString &text);

    // A straight line in a colour, coordinates in twips of the surface.
    virtual void line(double x1, double y1, double x2, double y2, const QColor &color);
    // A box filled with a colour, outlined with the current pen unless it is invisible.
    virtual void filledBox(double x1, double y1, double x2, double y2, const QColor &color);
    // Text into a rectangle of device pixels, clipped to it, lines broken at line breaks
    // only; flags: Qt::AlignLeft, Qt::AlignHCenter or Qt::AlignRight.
    virtual void drawTextPixels(const QRect &rect, int horizontalFlag, const QString &text);

protected:
    const QFontMetricsF &metrics();
    std::optional<QFontMetricsF> m_metrics;
    QFont m_font;
    FontAttr m_fontAttr;
    double m_fontSize = 9;
    QColor m_foreColor = Qt::black;
    int m_drawStyle = 0;
    double m_drawWidth = 1;
};

// A page picture of the preview: a white image of the page's size in screen pixels.
class LANTRACORE_EXPORT PictureTarget : public DrawTarget {
public:
    PictureTarget();
    ~PictureTarget() override;
    // Size in twips of the surface; the image takes the matching number of screen pixels.
    void setSizeTwips(double width, double height);
    double widthTwips() const { return m_widthTwips; }
    double heightTwips() const { return m_heightTwips; }
    void clear();
    void clearSurface() override { clear(); }
    const QImage &image() const { return m_image; }

    bool isPrinter() const override { return false; }
    double twipsPerPixelX() const override { return kScreenTwipsPerPixel; }
    double twipsPerPixelY() const override { return kScreenTwipsPerPixel; }
    QPainter &painter() override;
    QPaintDevice *device() override { return &m_image; }
    void beginDrawing() override;
    void endDrawing() override;

private:
    QImage m_image;
    QPainter m_painter;
    double m_widthTwips = 0;
    double m_heightTwips = 0;
};

} // namespace lantra
