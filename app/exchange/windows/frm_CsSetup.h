// The two-list chooser "数据项选择", used as the store chooser (Mode "1", captioned
// "连锁店选择" by the settings window): the store rooms to choose on the left, the chosen
// ones on the right. OK with chosen lines replaces the store list with them; with none the
// list stays. Its scheme mode reads tables the database does not have and is not built.
#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;
class TLsdRecords;

class TfrmCsSetup : public QDialog {
    Q_OBJECT
public:
    // stores: the store list that OK fills.
    explicit TfrmCsSetup(TLsdRecords &stores, QWidget *parent = nullptr);

    QString Mode = QStringLiteral("1");

    void FormShow();
    void SpeedButton1Click(); // >
    void SpeedButton2Click(); // <
    void SpeedButton3Click(); // >>
    void SpeedButton4Click(); // <<
    void Button1Click();

    // Appends the selected lines of one list to the other unless it holds the same text,
    // then removes them from the first.
    static void MoveSelectedItems(QListWidget *from, QListWidget *to);
    // Appends every line of one list to the other, without a duplicate check, and clears it.
    static void MoveAllItems(QListWidget *from, QListWidget *to);
    // One line per store room of the archive but the own ones: code, two blanks, name.
    void ListStores();
    // The right-hand stores into the store list (when there are any).
    void TakeChosenStores();

    QLabel *labPeriod; // 选择期： (hidden for the store choice)
    QComboBox *cbboxPeriod;
    QListWidget *lboxNo;  // to choose
    QListWidget *lboxYes; // chosen
    QLabel *labNote;      // 注：左为待选,右为已选
    QToolButton *SpeedButton1;
    QToolButton *SpeedButton2;
    QToolButton *SpeedButton3;
    QToolButton *SpeedButton4;
    QPushButton *Button1; // 确 定
    QPushButton *Button2; // 取 消

protected:
    void showEvent(QShowEvent *event) override;

private:
    TLsdRecords &m_stores;
};
