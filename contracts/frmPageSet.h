// frmPageSet ("页面设置"): orientation, paper and margins of a template, shown in
// centimetres, held in twips. "确定" stores the entries into the fields; "取消" (also Enter)
// and the close box leave them as the caller set them. A box that holds no number is
// refused with a message.
#pragma once

#include "DorvellGlobal.h"
#include "PageSettings.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace dorvell {

class DORVELL_EXPORT frmPageSet : public QDialog {
    Q_OBJECT
public:
    explicit frmPageSet(QWidget *parent = nullptr);

    // giOrientation, giPaperWidth, giPaperHeight and the four margins, in twips.
    PageSettings fields;

    QRadioButton *OriV;
    QRadioButton *OriH;
    QLineEdit *txtWidth, *txtHeight, *txtTop, *txtBottom, *txtLeft, *txtRight;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

    void FormLoad();
    void OrientationClicked(bool landscape);
    void cmdOKClick();
};

} // namespace dorvell
