// What the small dialogs that ask for bill numbers share: a fixed size and caption, rows of
// a caption and an edit with a "…" button beside it (picking a live number of the bill table
// g_sBillTableSuffix names, or in the search dialog a date), the closing buttons, and for the
// one-number dialogs the keys that close them: Enter with OK, Esc with Cancel.
#pragma once

#include <QDialog>
#include <QList>
#include <QRect>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class TBillNumberDialog : public QDialog {
protected:
    // Not sizeable; the object is named only where a name is given, the window flags only
    // where some are given.
    TBillNumberDialog(QWidget *owner, const QString &caption, QSize size, const char *name = nullptr, Qt::WindowFlags flags = {});

    // The caption at labelRect and the edit at editRect on parent.
    QLineEdit *AddEditRow(QWidget *parent, const QString &caption, QRect labelRect, QRect editRect, const char *name,
                          QLabel **label = nullptr);
    // The "…" button right beside the edit, which Tab passes over.
    QToolButton *AddToolButtonBeside(QLineEdit *edit, int width, const char *name);
    QPushButton *AddButton(const QString &text, QRect rect, const char *name = nullptr);

    // Replaces the edit's text by the first blank-separated field of the picked live number.
    static void PickNumberInto(QLineEdit *edit);

    // Enter closes with OK and Esc with Cancel when a key reaches one of these widgets (or,
    // with the dialog among them, the dialog itself) before anything else sees it.
    void CloseByKeysOn(const QList<QWidget *> &widgets);
    // Enter accepts, Esc rejects; either sets the key to 0.
    void CloseByKey(int &key);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QList<QObject *> m_keyWidgets;
};

// The dialog that asks for one number: the caption Label1, the number edit with its "…"
// button btn1 (which takes the focus, but Enter never presses it), "确认" (btnok) and "取消"
// (btncancel).
class TOneNumberDialog : public TBillNumberDialog {
public:
    QLabel *Label1 = nullptr;
    QPushButton *btn1 = nullptr;
    QPushButton *btnok = nullptr;
    QPushButton *btncancel = nullptr;

    void btn1Click() { PickNumberInto(m_number); }
    void btnokClick() { accept(); }
    void btncancelClick() { reject(); }

protected:
    TOneNumberDialog(QWidget *owner, const QString &caption, const QString &label);

    QLineEdit *m_number = nullptr;
};
