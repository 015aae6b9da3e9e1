/*
 * Reads the stored schemes into a combo box, and turns a name picked there back into its number.
 * The list keeps names only, so GetSchemeIdByName has to look the number up again through
 * SchemeIdByName.
 */
#include "mdlSchemeList.h"

#include "Database.h"
#include "MsgBox.h"
#include "clsPrintCore.h"
#include "mdlMain.h"
#include "mdlScheme.h"

#include <QComboBox>
#include <QSqlQuery>

namespace lantra {

void LoadSchemeList(QComboBox *list, clsPrintCore &engine)
{
    list->clear();
    int selected = -1;
    mv::Connection &conn = SchemeConnection();
    QSqlQuery q = conn.query(QStringLiteral("Select F_PrjName,F_PrjID,F_DefPrj from ") + checkedTableName(Library().prjTable)
                                 + QStringLiteral(" where F_FormID=? order by F_PrjID"),
                             {int(engine.FormID())});
    while (q.next()) {
        list->addItem(q.value(0).toString());
        if (q.value(2).toInt() == 1)
            selected = list->count() - 1;
    }
    list->addItem(kOwnSettingsName);
    // kOwnSettingsName is already in the list here, so count() - 1 is its row: three stored
    // schemes with none flagged give 4 - 1 = 3.
    if (selected < 0 || engine.Mr())
        selected = list->count() - 1;
    list->setCurrentIndex(selected);
}

qint16 GetSchemeIdByName(clsPrintCore &engine, const QString &name)
{
    try {
        return SchemeIdByName(engine, name);
    } catch (const std::exception &) {
        mv::messageBox(QStringLiteral("数据库错误"), QStringLiteral("错误"), mv::MB_OK, mv::MB_ICONWARNING);
        return -2;
    }
}

} // namespace lantra
