// The keys typed ahead on X11: the key events of the X server, seen before Qt takes them.
// Qt hands an X key event to the window it holds for focused (the last that took the focus,
// else the window the event names) and drops it there when a modal dialog blocks that
// window, when it is no longer shown (the menu that ran a command), or when Qt no longer
// knows it; such a key is offered to the keys ahead (KeysAhead.h) before Qt sees it, read
// into Qt's terms here from the server's keyboard mapping.
#include "KeysAheadNative.h"

#include "KeysAhead.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPointer>
#include <QVector>
#include <QWindow>
#include <cstdlib>
#include <xcb/xcb.h>

namespace mv {

namespace {

// The keysyms read by name.
enum : quint32 {
    kNoSymbol = 0,
    kBackSpace = 0xff08,
    kTab = 0xff09,
    kReturn = 0xff0d,
    kEscape = 0xff1b,
    kHome = 0xff50, // Home, Left, Up, Right, Down, Prior, Next, End
    kInsert = 0xff63,
    kMenu = 0xff67,
    kKeypadFirst = 0xff80,
    kKeypadEnter = 0xff8d,
    kKeypadHome = 0xff95, // KP_Home .. KP_End as Home .. End
    kKeypadBegin = 0xff9d,
    kKeypadInsert = 0xff9e,
    kKeypadDelete = 0xff9f,
    kKeypadMultiply = 0xffaa, // * + , - . /
    kKeypad0 = 0xffb0,
    kKeypad9 = 0xffb9,
    kKeypadEqual = 0xffbd,
    kF1 = 0xffbe,
    kF35 = 0xffe0,
    kShiftL = 0xffe1, // Shift_L, Shift_R, Control_L, Control_R, Caps_Lock, Shift_Lock, Meta_L,
                      // Meta_R, Alt_L, Alt_R
    kAltR = 0xffea,
    kDelete = 0xffff,
    kNumLock = 0xff7f,
    kIsoLeftTab = 0xfe20,
    kUnicodeBase = 0x1000000,
};

// X's state bits.
constexpr quint16 kShiftMask = 0x01;
constexpr quint16 kLockMask = 0x02;
constexpr quint16 kControlMask = 0x04;
constexpr quint16 kMod1Mask = 0x08;
constexpr quint16 kMod4Mask = 0x40;

bool isKeypad(quint32 sym)
{
    return sym >= kKeypadFirst && sym <= kKeypadEqual;
}

QChar latinOf(quint32 sym)
{
    if ((sym >= 0x20 && sym <= 0x7e) || (sym >= 0xa0 && sym <= 0xff))
        return QChar(char16_t(sym));
    if (sym > kUnicodeBase && sym <= kUnicodeBase + 0xffff)
        return QChar(char16_t(sym - kUnicodeBase));
    return QChar();
}

// The Qt key and text of a keysym; key 0 for one not read here.
HeldKey keyOf(quint32 sym, Qt::KeyboardModifiers modifiers)
{
    HeldKey key;
    key.modifiers = modifiers;
    static const struct {
        quint32 sym;
        int key;
        const char *text;
    } kNamed[] = {
        {kBackSpace, Qt::Key_Backspace, "\b"}, {kTab, Qt::Key_Tab, "\t"},          {kIsoLeftTab, Qt::Key_Backtab, "\t"},
        {kReturn, Qt::Key_Return, "\r"},       {kEscape, Qt::Key_Escape, "\x1b"},  {kDelete, Qt::Key_Delete, "\x7f"},
        {kInsert, Qt::Key_Insert, ""},         {kMenu, Qt::Key_Menu, ""},          {kNumLock, Qt::Key_NumLock, ""},
        {kKeypadEnter, Qt::Key_Enter, "\r"},   {kKeypadBegin, Qt::Key_Clear, ""},  {kKeypadInsert, Qt::Key_Insert, ""},
        {kKeypadDelete, Qt::Key_Delete, ""},   {kKeypadEqual, Qt::Key_Equal, "="},
    };
    static const int kMoves[] = {Qt::Key_Home, Qt::Key_Left,   Qt::Key_Up,       Qt::Key_Right,
                                 Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_End};
    static const int kModifierKeys[] = {Qt::Key_Shift,    Qt::Key_Shift, Qt::Key_Control, Qt::Key_Control, Qt::Key_CapsLock,
                                        Qt::Key_CapsLock, Qt::Key_Meta,  Qt::Key_Meta,    Qt::Key_Alt,     Qt::Key_Alt};
    if (isKeypad(sym))
        key.modifiers |= Qt::KeypadModifier;
    for (const auto &n : kNamed)
        if (n.sym == sym) {
            key.key = n.key;
            key.text = QString::fromLatin1(n.text);
            return key;
        }
    if (sym >= kHome && sym < kHome + 8) {
        key.key = kMoves[sym - kHome];
    } else if (sym >= kKeypadHome && sym < kKeypadHome + 8) {
        key.key = kMoves[sym - kKeypadHome];
    } else if (sym >= kF1 && sym <= kF35) {
        key.key = Qt::Key_F1 + int(sym - kF1);
    } else if (sym >= kShiftL && sym <= kAltR) {
        key.key = kModifierKeys[sym - kShiftL];
    } else if (sym >= kKeypadMultiply && sym <= kKeypad9) {
        // The keypad's figures and signs type what the main keys type.
        const QChar c = QChar(char16_t(sym >= kKeypad0 ? '0' + (sym - kKeypad0) : "*+,-./"[sym - kKeypadMultiply]));
        key.key = c.unicode();
        key.text = c;
    } else if (const QChar c = latinOf(sym); !c.isNull()) {
        key.key = c.toUpper().unicode();
        key.text = c;
        // Ctrl with a letter types its control character, as Qt reads it.
        const char16_t upper = c.toUpper().unicode();
        if ((modifiers & Qt::ControlModifier) && upper >= 0x40 && upper <= 0x5f)
            key.text = QChar(char16_t(upper & 0x1f));
    }
    return key;
}

// The server's keyboard mapping: the keysyms of each key code.
class TKeymap {
public:
    void forget() { m_loaded = false; }

    quint32 symOf(xcb_connection_t *c, xcb_keycode_t code, quint16 state)
    {
        if (!m_loaded)
            load(c);
        if (m_perCode <= 0 || code < m_first || int(code - m_first) * m_perCode >= m_syms.size())
            return kNoSymbol;
        const quint32 *row = m_syms.constData() + int(code - m_first) * m_perCode;
        quint32 lower = row[0];
        quint32 upper = m_perCode > 1 ? row[1] : kNoSymbol;
        if (upper == kNoSymbol) {
            // One keysym for the key: a letter's two cases, else the same twice.
            const QChar c = latinOf(lower);
            if (!c.isNull() && c.isLetter()) {
                upper = c.toUpper().unicode() < 0x100 ? c.toUpper().unicode() : kUnicodeBase + c.toUpper().unicode();
                lower = c.toLower().unicode() < 0x100 ? c.toLower().unicode() : kUnicodeBase + c.toLower().unicode();
            } else {
                upper = lower;
            }
        }
        bool shifted = state & kShiftMask;
        if (isKeypad(upper) && (state & m_numLockMask))
            shifted = !shifted;
        quint32 sym = shifted ? upper : lower;
        if ((state & kLockMask) && !isKeypad(sym)) {
            const QChar c = latinOf(sym);
            if (!c.isNull() && c.isLetter() && c.isLower())
                sym = upper;
        }
        return sym;
    }

private:
    void load(xcb_connection_t *c)
    {
        m_loaded = true;
        m_syms.clear();
        m_perCode = 0;
        const xcb_setup_t *setup = xcb_get_setup(c);
        m_first = setup->min_keycode;
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t *map = xcb_get_keyboard_mapping_reply(
            c, xcb_get_keyboard_mapping(c, setup->min_keycode, quint8(count)), nullptr);
        if (map) {
            m_perCode = map->keysyms_per_keycode;
            const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(map);
            m_syms = QVector<quint32>(syms, syms + xcb_get_keyboard_mapping_keysyms_length(map));
            free(map);
        }
        // The modifier Num Lock sets (commonly Mod2).
        m_numLockMask = 0x10;
        if (xcb_get_modifier_mapping_reply_t *mods = xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr)) {
            const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(mods);
            for (int mod = 0; mod < 8; ++mod)
                for (int i = 0; i < mods->keycodes_per_modifier; ++i) {
                    const xcb_keycode_t code = codes[mod * mods->keycodes_per_modifier + i];
                    if (code >= m_first && m_perCode > 0 && int(code - m_first) * m_perCode < m_syms.size()
                        && m_syms[int(code - m_first) * m_perCode] == kNumLock)
                        m_numLockMask = quint16(1 << mod);
                }
            free(mods);
        }
    }

    bool m_loaded = false;
    xcb_keycode_t m_first = 0;
    int m_perCode = 0;
    QVector<quint32> m_syms;
    quint16 m_numLockMask = 0x10;
};

class TX11KeysAhead : public QAbstractNativeEventFilter {
public:
    explicit TX11KeysAhead(xcb_connection_t *connection) : m_connection(connection) {}

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        auto *event = static_cast<xcb_generic_event_t *>(message);
        switch (event->response_type & 0x7f) {
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE: return keyEvent(reinterpret_cast<const xcb_key_press_event_t *>(event));
        case XCB_FOCUS_IN: focusIn(reinterpret_cast<const xcb_focus_in_event_t *>(event)); break;
        case XCB_FOCUS_OUT:
            // Qt forgets its focused window as one loses the focus, unless the pointer only
            // passed over it.
            if (reinterpret_cast<const xcb_focus_out_event_t *>(event)->detail != XCB_NOTIFY_DETAIL_POINTER) {
                m_focus.clear();
                m_focusKnown = true;
            }
            break;
        case XCB_MAPPING_NOTIFY: m_keymap.forget(); break;
        default: break;
        }
        return false;
    }

private:
    static QWindow *windowOf(xcb_window_t id)
    {
        for (QWindow *w : QGuiApplication::allWindows())
            if (w->handle() && w->winId() == id)
                return w;
        return nullptr;
    }

    void focusIn(const xcb_focus_in_event_t *event)
    {
        if (event->detail == XCB_NOTIFY_DETAIL_POINTER)
            return;
        QWindow *window = windowOf(event->event);
        if (!window)
            return;
        m_focusKnown = true;
        // A window a modal dialog blocks hands the focus on to the dialog, not taking it.
        if (!ModalKeepingKeysFrom(window))
            m_focus = window;
    }

    bool keyEvent(const xcb_key_press_event_t *event)
    {
        const bool press = (event->response_type & 0x7f) == XCB_KEY_PRESS;
        Qt::KeyboardModifiers modifiers;
        if (event->state & kShiftMask)
            modifiers |= Qt::ShiftModifier;
        if (event->state & kControlMask)
            modifiers |= Qt::ControlModifier;
        if (event->state & kMod1Mask)
            modifiers |= Qt::AltModifier;
        if (event->state & kMod4Mask)
            modifiers |= Qt::MetaModifier;
        HeldKey key = keyOf(m_keymap.symOf(m_connection, event->detail, event->state), modifiers);
        if (!key.key)
            return false;
        key.type = press ? QEvent::KeyPress : QEvent::KeyRelease;
        // Where Qt will take it: its focused window, else the window the event names; none when
        // it does not know the window the event names.
        QWindow *source = windowOf(event->event);
        QWindow *target = source ? (m_focusKnown ? (m_focus ? m_focus.data() : source) : QGuiApplication::focusWindow()) : nullptr;
        if (source && !target)
            target = source;
        return OfferKeyAhead(target, key);
    }

    xcb_connection_t *m_connection;
    TKeymap m_keymap;
    QPointer<QWindow> m_focus;
    bool m_focusKnown = false;
};

} // namespace

namespace {

xcb_connection_t *connectionOfX11()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

} // namespace

void InstallNativeKeysAhead()
{
    static bool installed = false;
    xcb_connection_t *connection = connectionOfX11();
    if (installed || !connection)
        return;
    installed = true;
    // Lives as long as the program: the filter is called to its end.
    qGuiApp->installNativeEventFilter(new TX11KeysAhead(connection));
}

void NativePassKeyboard(QWindow *window)
{
    xcb_connection_t *connection = connectionOfX11();
    if (!connection || !window || !window->handle() || !window->isVisible())
        return;
    // The request follows the one that unmapped the dialog at once: no key typed meanwhile
    // finds the keyboard with no window, as it would until the window manager gave it back.
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, xcb_window_t(window->winId()), XCB_CURRENT_TIME);
    xcb_flush(connection);
}

} // namespace mv
