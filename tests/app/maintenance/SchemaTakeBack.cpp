/*
 * Undoes upgrade steps inside one transaction until the database has the shape of the requested
 * release, then records that release in SJKBBH. A step is undone only when newer finds its release
 * above the requested one. Tables of a period are handled once per period, shared tables and
 * rights once in all, each group from the newest step to the oldest, because older steps created
 * tables that newer ones altered. Nothing checks whether a table or column exists, so the database
 * must start with the complete current schema.
 */
#include "SchemaTakeBack.h"

#include "fun_SQLPublic.h"
#include "TableShape.h"
#include "fun_Version.h"

#include <iterator>

namespace {

// Codes are matched whole, so parents and children are both listed: deleting 08 alone would leave
// 0801 and 080101.
const char *const kRights812[] = {"0204", "020401", "020402", "020403", "0205",   "020501", "020502", "020503", "0206",
                                  "0207", "0208",   "08",     "0801",   "080101", "080102", "080103", "0802"};
const char *const kRights813[] = {"0610", "0611", "0612", "0613"};
const char *const kRights814[] = {"10", "11", "1101", "1102", "1103", "12", "1201", "1202", "1203", "13", "1301", "1302"};
const char *const kRemarkTables[] = {"_zgclcsh", "_ztclcsh", "_yfzkcsh", "_clpd",   "_clsy",   "_czrz", "_clrk", "_cwda",
                                     "_clck",    "_clyk",    "_rklxda",  "_cklxda", "_cgddmx", "_jhfp", "_fkmx", "_skmx"};

// Table and column names are joined into the text because SQL cannot bind identifiers.
void dropColumn(mv::Connection &c, const QString &t, const char *column)
{
    c.run("alter table " + t + " drop column " + QString::fromLatin1(column));
}

void dropTable(mv::Connection &c, const QString &t)
{
    c.run("drop table " + t);
}

// Each code is removed from both tables. The length is passed along because the array arrives as a
// bare pointer.
void deleteRights(mv::Connection &c, const char *const *codes, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        c.run("delete from tbqx where f_qxbm=?", {QString::fromLatin1(codes[i])});
        c.run("delete from tbczyqx where f_qxbm=?", {QString::fromLatin1(codes[i])});
    }
}

bool newer(const char *release, const QString &version)
{
    return IsLowerVersion(version, QString::fromLatin1(release));
}

} // namespace

void TakeBackToRelease(mv::Connection &c, const QStringList &periods, const QString &version)
{
    mv::Transaction tx(c);
    for (const QString &p : periods) {
        // Columns the core's column check adds whatever the release.
        dropColumn(c, mv::periodTable(p, "_clda"), "f_zp");
        dropColumn(c, mv::periodTable(p, "_czyda"), "f_ck");
        dropColumn(c, mv::periodTable(p, "_czyda"), "f_rk");
        for (const char *col : {"f_qrr", "f_qrrq", "f_qrbz"})
            dropColumn(c, mv::periodTable(p, "_clrk"), col);
    }
    // tbzgmxmx is shared by the periods, so it is dropped outside the loop; inside it the second
    // period would find it gone.
    if (newer("8.1.20", version)) {
        dropTable(c, "tbzgmxmx");
        for (const QString &p : periods)
            dropTable(c, mv::periodTable(p, "_Bmyhda"));
    }
    for (const QString &p : periods) {
        if (newer("8.1.19", version))
            dropColumn(c, mv::periodTable(p, "_clda"), "f_bzq");
        // Flips the sign on lines with negative f_sl only: f_sl -2 with f_bzsl -3 gets f_bzsl 3.
        // Running it twice would restore the first sign.
        if (newer("8.1.18", version))
            c.run("update " + mv::periodTable(p, "_clsy") + " set f_bzsl=-f_bzsl where f_sl<0");
        if (newer("8.1.17", version)) {
            dropTable(c, mv::periodTable(p, "_xmcbda"));
            dropColumn(c, mv::periodTable(p, "_clck"), "f_xmbm");
        }
        if (newer("8.1.16", version)) {
            mv::ReplaceKeyConstraint(c, mv::periodTable(p, "_yfrhj"), "pTb" + p + "_yfrhj", {"f_rq", "f_gysbm"});
        }
        if (newer("8.1.15", version)) {
            dropColumn(c, mv::periodTable(p, "_ckda"), "f_dh");
            dropColumn(c, mv::periodTable(p, "_ckda"), "f_ip");
        }
        if (newer("8.1.14", version)) {
            dropTable(c, mv::periodTable(p, "_TCda"));
            dropTable(c, mv::periodTable(p, "_TCnr"));
        }
        // The column must accept null before the update can write null into it.
        if (newer("8.1.13", version)) {
            mv::AlterColumn(c, mv::periodTable(p, "_clrk"), "f_sj", "float null");
            c.run("update " + mv::periodTable(p, "_clrk") + " set f_sj=null");
        }
        // Must precede the drops below: for a release under 8.1.7, _zgclcsh is narrowed here and
        // dropped later, while the reverse order would alter a missing table.
        if (newer("8.1.12", version))
            for (const char *suffix : kRemarkTables)
                mv::AlterColumn(c, mv::periodTable(p, suffix), "f_bz", "varchar(60) null");
        if (newer("8.1.10", version))
            dropColumn(c, mv::periodTable(p, "_clrk"), "f_sj");
        // The constraint name is built from period and suffix, for example pTb202401_clpd.
        if (newer("8.1.9", version))
            for (const char *suffix : {"_clpd", "_clsy", "_clrk", "_clck", "_clyk"}) {
                mv::ReplaceKeyConstraint(c, mv::periodTable(p, suffix), "pTb" + p + suffix, {"f_djh", "f_dnxh"});
            }
        if (newer("8.1.8", version))
            dropColumn(c, mv::periodTable(p, "_clda"), "f_cllb");
        if (newer("8.1.7", version))
            for (const char *suffix : {"_Clkccsh", "_zgclcsh", "_ztclcsh", "_yfzkcsh"})
                dropTable(c, mv::periodTable(p, suffix));
        if (newer("8.1.1", version)) {
            for (const char *suffix : {"_khda", "_SKMX", "_FKMX", "_JHFP", "_cgddmx", "_Ysrhj", "_Ysyhj"})
                dropTable(c, mv::periodTable(p, suffix));
            dropColumn(c, mv::periodTable(p, "_yfrhj"), "f_brfpje");
            dropColumn(c, mv::periodTable(p, "_yfyhj"), "f_jhfpje");
        }
    }
    // tbzgmx and tbztmx are narrowed here before the 8.1.1 step drops them.
    if (newer("8.1.12", version))
        for (const char *t : {"tbxtjzq", "tbzgmx", "tbztmx"})
            mv::AlterColumn(c, t, "f_bz", "varchar(60) null");
    if (newer("8.1.17", version))
        c.run("delete from tbsysmsg where f_csmc='XMCBJB'");
    if (newer("8.1.5", version))
        for (const char *t : {"tb_Contract", "tb_Template", "tb_ContractType"})
            dropTable(c, t);
    if (newer("8.1.4", version)) {
        dropTable(c, "Tbkjkmdz");
        deleteRights(c, kRights814, std::size(kRights814));
    }
    if (newer("8.1.3", version))
        deleteRights(c, kRights813, std::size(kRights813));
    if (newer("8.1.2", version))
        deleteRights(c, kRights812, std::size(kRights812));
    if (newer("8.1.1", version)) {
        for (const char *t : {"tbzgmx", "tbztmx", "tbQXDZ"})
            dropTable(c, t);
        c.run("delete from tbsysmsg where f_csmc='KHJB'");
    }
    // Goes through the same connection, so the recorded version is committed together with the
    // schema it describes.
    SetSysParam("SJKBBH", version, c);
    tx.commit();
}
