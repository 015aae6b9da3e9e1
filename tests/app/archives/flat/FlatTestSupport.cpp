/*
 * Gives the flat archive tests their fixture: a database set up by the base class, helpers that
 * insert the rows a test needs, and helpers that drive a window's grid and read it back. Windows
 * made through open() are remembered in m_windows and closed in TearDown, before the base class
 * ends its own part. A window opened any other way is not in that list, so its test has to close
 * it.
 */
#include "FlatTestSupport.h"

#include "AdvGrids.h"
#include "fun_WindowOpeners.h"
#include "var_GlobeUnit.h"

#include <QCoreApplication>
#include <QLineEdit>

namespace flattest {

void FlatDbTest::SetUp()
{
    ArchiveDbTest::SetUp();
    // A fatal failure or skip in the base only leaves the base's SetUp, so it is tested again
    // here.
    if (HasFatalFailure() || IsSkipped())
        return;
    g_iClientWidth = 1000;
    g_iClientHeight = 620;
}

void FlatDbTest::TearDown()
{
    // A window the test already closed and destroyed has left a null QPointer and is passed over.
    for (const QPointer<TFlatArchiveForm> &w : m_windows)
        if (w)
            close(w);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ClearWindowOpeners();
    ArchiveDbTest::TearDown();
}

void FlatDbTest::close(TFlatArchiveForm *form)
{
    // The script must outlive close(), which raises the questions it answers.
    mvtest::DialogScript script;
    script.always(mv::IDYES);
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void FlatDbTest::type(TFlatArchiveForm *form, int col, int row, const QString &text, int key)
{
    // The move comes first because the editor serves whichever cell is current.
    form->MoveTo(col, row);
    form->Editor->setText(text);
    form->GridKeyDown(key, Qt::NoModifier);
}

QStringList FlatDbTest::rows(TFlatArchiveForm *form)
{
    QStringList out;
    for (int r = 0; r < form->Grid->RowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < form->ColumnCount(); ++c)
            cells << form->Cell(c, r);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

void FlatDbTest::storeRoom(const QString &code, const QString &name)
{
    main().run(QStringLiteral("insert into tb202301_ckda(f_ckbm,f_ckmc) values(?,?)"), {code, name});
}

void FlatDbTest::total(const QString &store, const QString &position, const QString &material, bool batch)
{
    if (batch)
        main().run(QStringLiteral("insert into tb202301_clypc(f_ckbm,f_cwbm,f_clbm,f_pc) values(?,?,?,'')"), {store, position, material});
    else
        main().run(QStringLiteral("insert into tb202301_clyhj(f_ckbm,f_cwbm,f_clbm) values(?,?,?)"), {store, position, material});
}

void FlatDbTest::inStoreLine(const QString &clerk, int type)
{
    // Document number and line are fixed at '1' and 1, so repeated calls differ only in type and
    // clerk.
    main().run(QStringLiteral("insert into tb202301_clrk(f_rkrq,f_bmbm,f_clbm,f_rklxbm,f_gysbm,f_djh,f_dnxh,f_ckbm,f_cwbm,f_ywybm) "
                              "values('20230105','','001',?,'','1',1,'0001','',?)"),
               {type, clerk});
}

void FlatDbTest::outStoreLine(const QString &clerk, int type)
{
    main().run(QStringLiteral("insert into tb202301_clck(f_ckrq,f_bmbm,f_clbm,f_cklxbm,f_djh,f_dnxh,f_ckbm,f_cwbm,f_dj,f_clybm) "
                              "values('20230105','','001',?,'1',1,'0001','',0,?)"),
               {type, clerk});
}

} // namespace flattest
