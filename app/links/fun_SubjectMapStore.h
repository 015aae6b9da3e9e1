// The subject map Tbkjkmdz: which subject of the accounting product each of our codes
// belongs to. Kinds: 0 bank account of a department, 1 supplier of a department, 2 raw
// material, 3 tax rate, 4 production cost, 5 pending property loss, 6 cash.
//
// A row is stored under its key (kind, department, system code). A row whose department,
// code or rate changed keeps its old stored row until it is saved under the new key; the
// save then removes the old row and writes the new one in one transaction.
#pragma once

#include "Database.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace links {

struct SubjectMapRow {
    QString dept, deptName, code, codeName, subject;
};

struct SubjectMapKey {
    QString dept, code; // the stored row's key; both empty for a row never stored
};

struct SubjectSaveResult {
    bool saved = false; // false also when the subject is empty: nothing written
    QString message;    // the refusal shown to the user
    QString caption;    // its caption
    int column = -1;    // the grid column that becomes current
};

// The page's caption ("银行存款" ...) and the print title ("银行存款科目对照" ...).
QString SubjectPageCaption(int kind);
QString SubjectPrintTitle(int kind);

// A page keeps one row per key: the refusal when one of the page's other rows already has
// the key (the rate on page 3; department and system code on pages 0, 1, 2, 4, 5), with its
// caption; empty when the key may stay. The cash page has no key.
SubjectSaveResult CheckDuplicateKey(int kind, const QList<SubjectMapKey> &otherRows, const SubjectMapKey &key);

class SubjectMapStore {
public:
    explicit SubjectMapStore(mv::Connection &main) : m_conn(main) {}

    // Every stored row of a kind with the names from the period's archives; a row whose
    // department, account, supplier or material is gone is listed with an empty name.
    QList<SubjectMapRow> Load(int kind, const QString &period);

    // Reads the accounting product's subjects ("KMDM,SFMJ") of its current year and month,
    // connecting account from the key by itself and closing it afterwards. False with the
    // message when the settings are missing or the database cannot be reached.
    bool LoadSubjects(mv::Connection &account, QString *message = nullptr);
    void SetSubjects(const QStringList &subjects) { m_subjects = subjects; }
    QStringList Subjects() const { return m_subjects; }

    // Empty when the code passes: empty code, empty list, or a leaf subject.
    QString CheckSubject(const QString &code, int kind) const;

    // Saves one row; old: the key it was stored under (or remembered) before.
    SubjectSaveResult Save(int kind, const SubjectMapKey &old, const SubjectMapRow &row);
    // Removes the stored row of a key (page 6: the cash row).
    void Remove(int kind, const SubjectMapKey &key);

private:
    mv::Connection &m_conn;
    QStringList m_subjects;
};

} // namespace links
