// The bill-print library: prints or previews one bill from the two bill grids the program
// serialises, laid out by the bill layouts kept in the database, and opens the window in
// which users design those layouts.
//
// One object serves one print, preview or design: hand it the connection, then the head
// text, the line text and the bill's title (the name of its bill kind, such as "入库单"),
// then call Print or Preview; or hand it the connection and call Design. Each of the three
// runs its window modally and returns when the user is done with it. A failure raises
// sorrel::SorrelError (or mv::DbError from the database); a window cancelled by the user is
// no failure.
#pragma once

#include "SorrelLayout.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace mv {
class Connection;
}

class TclsSorrel {
public:
    TclsSorrel();
    ~TclsSorrel();
    TclsSorrel(const TclsSorrel &) = delete;
    TclsSorrel &operator=(const TclsSorrel &) = delete;

    // The bill's head grid text: one column, row i is head item i of the bill kind.
    void SetHeadText(const QString &text);
    // The bill's line grid text: one row per line, column j is line item j.
    void SetLineText(QString &text);
    // Shows the bill in the preview window.
    void Preview();
    // Shows the print window "票据打印" and prints the bill where the user chose.
    void Print();
    // The connection the layout tables are read and written through; it must outlive
    // the object's last call.
    void SetConnection(mv::Connection *connection);
    // The bill kind's name; it picks the layout.
    void SetTitle(const QString &title);
    // Opens the layout design window "打印单据设计".
    void Design();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Several bills printed in one run ("连打"): while one lives, a bill printed to a PDF file
// tells nothing of its own, and no bill of the run writes over the file of another: a later
// bill goes to the folder the first one went to, and a file name the run already used gets
// the bill's number. The run keeps the files in the order they were written, so the caller
// says once where they went. Runs do not nest.
class TSorrelPrintRun {
public:
    TSorrelPrintRun();
    ~TSorrelPrintRun();
    TSorrelPrintRun(const TSorrelPrintRun &) = delete;
    TSorrelPrintRun &operator=(const TSorrelPrintRun &) = delete;

    QStringList Files() const { return m_files; }

    // The run in progress, or none.
    static TSorrelPrintRun *Current();
    // The file a bill numbered billNo is proposed to go to, from the library's own proposal.
    QString Propose(const QString &proposed) const;
    // The file the bill goes to when the user's choice is path: path itself unless the run
    // already wrote it.
    QString Claim(const QString &path, const QString &billNo) const;
    void Written(const QString &path) { m_files.append(path); }

private:
    QStringList m_files;
};
