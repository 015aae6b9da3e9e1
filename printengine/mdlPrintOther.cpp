#include "mdlPrintOther.h"

#include "Database.h"
#include "MsgBox.h"
#include "clsPrint.h"
#include "mdlMain.h"
#include "mdlScheme.h"

#include <QComboBox>
#include <QSqlQuery>

namespace lantra {

void CopyHeadFoot(clsHeadFoot &dest, const clsHeadFoot &source)
{
    dest.bPkg = source.bPkg;
    dest.bVisible = source.bVisible;
    dest.dBottomDist = source.dBottomDist;
    dest.dLRDist = source.dLRDist;
    dest.iAlign = source.iAlign;
    dest.sContent = source.sContent;
    dest.sFont = source.sFont;
    dest.bReplaceContent = source.bReplaceContent;
}

void CopyColAttr(clsColAttr &dest, const clsColAttr &source)
{
    dest.dColWidth = source.dColWidth;
    dest.iColAlign = source.iColAlign;
    dest.iHeadColAlign = source.iHeadColAlign;
    dest.iInPage = source.iInPage;
}

void CopyPrj(clsPrj &dest, const clsPrj &source)
{
    dest = source;
}

void CopyColAttrs(ColAttrList &dest, const ColAttrList &source)
{
    ColAttrList copy;
    copy.reserve(source.size());
    for (const clsColAttr &a : source) {
        clsColAttr c;
        CopyColAttr(c, a);
        copy.append(c);
    }
    dest = std::move(copy);
}

void LoadSchemeList(QComboBox *list, clsPrint &engine)
{
    list->clear();
    int selected = -1;
    mv::Connection &conn = SchemeConnection();
    QSqlQuery q = conn.query(QStringLiteral("Select F_PrjName,F_PrjID,F_DefPrj from ")
                                 + checkedTableName(Library().prjTable)
                                 + QStringLiteral(" where F_FormID=? order by F_PrjID"),
                             {int(engine.FormID())});
    while (q.next()) {
        list->addItem(q.value(0).toString());
        if (q.value(2).toInt() == 1)
            selected = list->count() - 1;
    }
    list->addItem(kOwnSettingsName);
    if (selected < 0 || engine.Mr())
        selected = list->count() - 1;
    list->setCurrentIndex(selected);
}

qint16 GetSchemeIdByName(clsPrint &engine, const QString &name)
{
    try {
        return SchemeIdByName(engine, name);
    } catch (const std::exception &) {
        mv::messageBox(QStringLiteral("数据库错误"), QStringLiteral("错误"), mv::MB_OK,
                       mv::MB_ICONWARNING);
        return -2;
    }
}

} // namespace lantra
