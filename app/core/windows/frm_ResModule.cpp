#include "frm_ResModule.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

TResModuleForm *ResModuleForm = nullptr;

namespace {

struct ToolPicture {
    const char *caption;
    const char *glyph;
    QRgb colour;
};

// One glyph a button, in the colour of its business area: purchasing blue, payments
// teal, stock green, statistics amber, work red.
const ToolPicture kPictures[] = {
    {"采购订单", "订", 0x2f6db5}, {"进货发票", "票", 0x2f6db5}, {"入库单", "入", 0x2f6db5},
    {"付款单", "付", 0x1f8a8a},   {"领料单", "领", 0x3d8b37},   {"移库单", "移", 0x3d8b37},
    {"损溢单", "损", 0x3d8b37},   {"库存帐", "帐", 0xb7791f},   {"领用统计", "统", 0xb7791f},
    {"结束操作", "结", 0x8a5a9e}, {"退出系统", "退", 0xb23b3b},
};

} // namespace

QIcon DrawToolIcon(const QString &glyph, const QColor &colour)
{
    QIcon icon;
    for (int size : {16, 24, 32, 48}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QRectF tile(0.5, 0.5, size - 1.0, size - 1.0);
        QLinearGradient fill(tile.topLeft(), tile.bottomLeft());
        fill.setColorAt(0, colour.lighter(135));
        fill.setColorAt(1, colour);
        QPainterPath path;
        path.addRoundedRect(tile, size * 0.2, size * 0.2);
        p.fillPath(path, fill);
        p.setPen(QPen(colour.darker(140), 1));
        p.drawPath(path);
        QFont font;
        font.setPixelSize(int(size * 0.62));
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(tile, Qt::AlignCenter, glyph);
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

TResModuleForm::TResModuleForm(QObject *parent)
    : QObject(parent)
{
    for (const ToolPicture &t : kPictures)
        m_icons.insert(QString::fromUtf8(t.caption), DrawToolIcon(QString::fromUtf8(t.glyph), QColor(t.colour)));
    ResModuleForm = this;
}

TResModuleForm::~TResModuleForm()
{
    if (ResModuleForm == this)
        ResModuleForm = nullptr;
}

QIcon TResModuleForm::ToolIcon(const QString &caption) const
{
    return m_icons.value(caption, DrawToolIcon(caption.left(1), QColor(0x60, 0x70, 0x80)));
}
