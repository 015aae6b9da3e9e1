// The navigation window "导航窗口": a borderless window behind every work window that shows
// the navigation picture; each button of the picture opens one work window with a fixed
// right code, or ends the program.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class TNavigationMovie;

class TFlashForm : public QWidget {
    Q_OBJECT
public:
    struct Command {
        int number;
        QString rightCode;
        QString opener; // empty for the exit command
    };

    explicit TFlashForm(QWidget *parent = nullptr);
    ~TFlashForm() override;

    TNavigationMovie *Flash;

    void FormCreate();
    // A command of the picture: the number opens its window, 81 asks to end the program.
    // A command that is not a whole number throws EConvertError.
    void FlashFSCommand(const QString &command, const QString &args);

    // The picture file beside the program.
    static QString MoviePath();
    // Shows another picture file (or none); the control hides without one.
    void LoadMovie(const QString &path);
    static const QList<Command> &Commands();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
};

// The navigation window while it is open.
extern QPointer<TFlashForm> FlashForm;
