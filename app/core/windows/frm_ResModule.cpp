/*
 * Draws the tool-bar pictures at run time from a table of captions and puts them on the buttons.
 * ApplyToolPictures walks a window's tool bars and asks ToolPicture for each caption; that looks
 * in a cache, then in kSigns, and has DrawToolIcon paint what is new. The cache is shared by the
 * whole program and has no lock, so it belongs to the GUI thread, and since it holds pixmaps the
 * application object must exist before the first picture is asked for. TResModuleForm only
 * forwards to the same cache.
 */
#include "frm_ResModule.h"

#include <QAction>
#include <QFont>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>

TResModuleForm *ResModuleForm = nullptr;

namespace {

struct ToolSign {
    const char *caption;
    const char *glyph;
    QRgb colour;
};

// Colours by the kind of command: purchasing blue, payments teal, stock green, statistics
// amber, adding green, removing orange, saving and changing blue, looking and printing slate,
// leaving red.
constexpr QRgb kPurchase = 0x2f6db5, kPayment = 0x1f8a8a, kStock = 0x3d8b37, kStats = 0xb7791f, kAdd = 0x3d8b37, kRemove = 0xc8602a,
               kSave = 0x2f6db5, kLook = 0x5a6b7d, kWork = 0x8a5a9e, kLeave = 0xb23b3b, kOther = 0x5a6b7d;

// Searched from the top, and the first equal caption wins. Captions may share a sign, as 删除, 删行
// and 删单 do.
const ToolSign kSigns[] = {
    // The main window's tool bar.
    {"采购订单", "订", kPurchase},
    {"进货发票", "票", kPurchase},
    {"入库单", "入", kPurchase},
    {"付款单", "付", kPayment},
    {"领料单", "领", kStock},
    {"移库单", "移", kStock},
    {"损溢单", "损", kStock},
    {"库存帐", "帐", kStats},
    {"领用统计", "统", kStats},
    {"结束操作", "结", kWork},
    {"退出系统", "退", kLeave},
    // The work windows' tool bars.
    {"增加", "增", kAdd},
    {"新增", "增", kAdd},
    {"插行", "插", kAdd},
    {"删除", "删", kRemove},
    {"删行", "删", kRemove},
    {"删单", "删", kRemove},
    {"清口令", "清", kRemove},
    {"保存", "存", kSave},
    {"修改", "改", kSave},
    {"刷新", "刷", kLook},
    {"预览", "览", kLook},
    {"打印", "印", kLook},
    {"查询", "查", kLook},
    {"导入", "导", kLook},
    {"展开", "展", kLook},
    {"收缩", "收", kLook},
    {"向上", "上", kLook},
    {"向下", "下", kLook},
    {"名称", "名", kLook},
    {"编码", "码", kLook},
    {"退出", "退", kLeave},
};

// The key for both the table and the cache: "&保存 " becomes "保存". Blanks inside the caption stay
// and would prevent a match.
QString bareCaption(const QString &caption)
{
    QString bare = caption;
    bare.remove(QLatin1Char('&'));
    return bare.trimmed();
}

} // namespace

QIcon DrawToolIcon(const QString &glyph, const QColor &colour)
{
    QIcon icon;
    // Each size is painted on its own, so that border and glyph stay sharp instead of being scaled
    // from one picture.
    for (int size : {16, 24, 32, 48}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // The half-pixel inset keeps the one-pixel border inside the pixmap: at size 16 the tile
        // runs from 0.5 to 15.5 and the pen covers 0 to 16.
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

QIcon ToolPicture(const QString &caption)
{
    // Kept to the program's end, never destroyed after the application that drew them.
    static auto *drawn = new QHash<QString, QIcon>;
    const QString bare = bareCaption(caption);
    auto it = drawn->constFind(bare);
    if (it != drawn->constEnd())
        return *it;
    // A caption missing from kSigns gets its own first character on a slate tile.
    QString glyph = bare.left(1);
    QRgb colour = kOther;
    for (const ToolSign &t : kSigns) {
        if (bare == QString::fromUtf8(t.caption)) {
            glyph = QString::fromUtf8(t.glyph);
            colour = t.colour;
            break;
        }
    }
    return *drawn->insert(bare, DrawToolIcon(glyph, QColor(colour)));
}

void ApplyToolPictures(QWidget *window)
{
    if (!window)
        return;
    for (QToolBar *bar : window->findChildren<QToolBar *>()) {
        bool plainActions = false;
        for (QAction *action : bar->actions()) {
            if (action->isSeparator())
                continue;
            auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action));
            // QToolBar makes the button of a plain action itself and sets that action as its
            // default; a button added through addWidget, as AddToolBarButton does, has none and
            // must carry its icon itself.
            if (button && !button->defaultAction()) {
                // A button of its own, put on the bar as a widget.
                if (bareCaption(button->text()).isEmpty())
                    continue;
                button->setIcon(ToolPicture(button->text()));
                button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            } else if (!bareCaption(action->text()).isEmpty()) {
                action->setIcon(ToolPicture(action->text()));
                plainActions = true;
            }
        }
        if (plainActions)
            bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    }
}

QIcon ProgramIcon()
{
    static const auto *icon = new QIcon(DrawToolIcon(QStringLiteral("料"), QColor(kPurchase)));
    return *icon;
}

TResModuleForm::TResModuleForm(QObject *parent) : QObject(parent)
{
    ResModuleForm = this;
}

TResModuleForm::~TResModuleForm()
{
    // A form created later has taken over the pointer, and destroying the older one must not clear
    // it.
    if (ResModuleForm == this)
        ResModuleForm = nullptr;
}

QIcon TResModuleForm::ToolIcon(const QString &caption) const
{
    return ToolPicture(caption);
}

// The button gets no picture here; ApplyToolPictures finds it by its caption, so it has to run
// after the buttons are added.
QToolButton *AddToolBarButton(QToolBar *bar, const QString &caption, const QString &name, const QString &hint)
{
    auto *button = new QToolButton(bar);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(hint);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    bar->addWidget(button);
    return button;
}
