// The code-level dialog "设置…级别": the digits of each level of one hierarchical code.
// Levels that codes already use are locked; a level is filled only after the one before
// it; "确定" writes the scheme into the editor's edit, which the editor saves later.
#pragma once

#include "fun_SysParams.h"

#include <QDialog>
#include <QPointer>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TFrmSetLevel : public QDialog {
    Q_OBJECT
public:
    // Reads the highest used level of the archive's table in the current period; a missing
    // table or a scheme that does not read throws, and no dialog is made.
    TFrmSetLevel(QLineEdit *target, const QString &name, const QString &tableSuffix, int maximum, QWidget *owner);

    QLabel *Label1;
    std::array<QSpinBox *, kMaxLevels> spe{};
    QLabel *Label9;
    QPushButton *BitBtn1;

    void ShowRemainingLength();
    void BitBtn1Click();
    const TLevelScheme &Scheme() const { return m_scheme; }

private:
    void speChange(int level, int digits);

    QLineEdit *m_target;
    TLevelScheme m_scheme;
    bool m_showing = false;
};

extern QPointer<TFrmSetLevel> FrmSetLevel;
