// Whether a work window still shows a stored record as it was called up.
//
// As the record comes, the window keeps what it then shows: the texts of its fields, the items
// chosen in its lists and, where it has them, the texts of its lines. The record counts as
// changed while what the window shows differs from that, or while a text is being typed that
// its cell has not taken yet. A window holding no record called up (a new bill) has no
// snapshot: its bill is changed once it has lines. A window whose bill has no lines (the
// payment and receipt window) keeps its new bill as proposed instead, so it is changed by what
// it shows, as a called-up one. Every question about unsaved work (closing
// the window, 修改 calling up another bill, 新单) is asked only while Changed says so, in the
// bill windows and the opening windows alike.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

class TShownSnapshot {
public:
    // The texts of the line edits under the panel and the items chosen in its lists, in the
    // panel's order; the widgets left out do not count (a floating cell editor, whose text
    // stands for a cell; a hidden edit a dialog writes into).
    static QStringList FieldTexts(const QWidget *panel, const QList<const QWidget *> &leftOut = {});

    // What the window shows as the record was called up, or as it was saved.
    void Take(const QStringList &shown) { m_shown = shown; }
    // No record called up any more (a new bill).
    void Drop() { m_shown.reset(); }
    bool Taken() const { return m_shown.has_value(); }
    // A record was called up, and the window now shows something else, or typing is pending.
    bool Differs(const QStringList &shown, bool typing) const { return m_shown && (typing || *m_shown != shown); }
    // The one judgement: a record called up that Differs (shown is read only then), or a new
    // one with lines.
    bool Changed(bool hasLines, const std::function<QStringList()> &shown, bool typing) const
    {
        return m_shown ? typing || *m_shown != shown() : hasLines;
    }

private:
    std::optional<QStringList> m_shown;
};
