// Contracts: new contracts, headers, the edit claim, the lock, deletion and saving. Every
// check that guards a write is repeated in the WHERE of the statement that writes, so two
// desktops never both pass one check; a write that finds the row changed reads it again
// and reports what it found.
#include "ContractStore.h"

#include "Database.h"

#include <QSqlQuery>

namespace dorvell {

namespace {

// What one read of the row says about its lock and edit claim. beingEdit stays text because
// callers ask different questions of it: taking, locking and deleting test for "1", while the two
// saving methods test for "0" to tell that the claim was given up.
struct ClaimState {
    bool found = false;
    bool locked = false;
    QString beingEdit;
    QString editPerson;
};

// A row that is gone comes back with found false and the other members at their defaults, so
// callers test found first. Database errors are not caught here; they reach the catch block of the
// calling method. The answer is only a snapshot, which is why the writing statements test the same
// columns again.
ClaimState readClaim(mv::Connection &conn, qint64 id)
{
    ClaimState s;
    QSqlQuery q = conn.query(QStringLiteral("select c_Locked, c_BeingEdit, c_EditPerson from tb_Contract where c_pkid = ?"), {id});
    if (!q.next())
        return s;
    s.found = true;
    s.locked = q.value(0).toString() == QStringLiteral("1");
    s.beingEdit = q.value(1).toString();
    s.editPerson = q.value(2).toString();
    return s;
}

// The three boxes of both header dialogs, in their order.
bool headerRefused(const QString &name, const QString &partyA, const QString &partyB, StoreResult &result, int &field)
{
    // texts and messages run in parallel, and their order also fixes the field numbers, so all
    // three must change together.
    const QString texts[] = {name, partyA, partyB};
    const QString messages[] = {QStringLiteral("合同名称不能为空。"), QStringLiteral("甲方名称不能为空。"),
                                QStringLiteral("乙方名称不能为空。")};
    for (int i = 0; i < 3; ++i) {
        // Text of blanks only counts as empty. The first empty box wins, so one refusal names one
        // box even when several are empty.
        if (texts[i].trimmed().isEmpty()) {
            result.ok = false;
            result.message = messages[i];
            // Index 0 is the name, so an empty party A, at index 1, gives field 2.
            field = i + 1;
            return true;
        }
    }
    return false;
}

// Two contracts are the same when both parties and the date match; the template plays no part, so
// the same parties and date under another template are refused too. except leaves one row out of
// the count, so that a contract being edited does not collide with itself.
bool duplicate(mv::Connection &conn, const QString &partyA, const QString &partyB, const QString &date, qint64 except)
{
    return conn.scalar(QStringLiteral("select count(*) from tb_Contract where ") + mv::textEquals(QStringLiteral("c_J"))
                           + QStringLiteral(" and ") + mv::textEquals(QStringLiteral("c_Y"))
                           + QStringLiteral(" and c_Date = ? and c_pkid <> ?"),
                       {partyA, partyB, date, except})
               .toInt()
           > 0;
}

// The order is orientation, width, height, left, right, top, bottom. The insert in NewContract and
// the update in SaveContract name their columns in this order and bind by position, so a swap here
// would store margins under the wrong columns without an error.
QVariantList pageValues(const PageSettings &page, const QVariant &orientation)
{
    return {orientation,
            TwipsToStoredCm(page.paperWidth),
            TwipsToStoredCm(page.paperHeight),
            TwipsToStoredCm(page.leftMargin),
            TwipsToStoredCm(page.rightMargin),
            TwipsToStoredCm(page.topMargin),
            TwipsToStoredCm(page.bottomMargin)};
}

// An empty body is bound as a null that still carries the byte array type, so the column holds
// NULL instead of zero bytes. Reading it back with toByteArray gives an empty array again.
QVariant bodyValue(const QByteArray &body)
{
    return body.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(body);
}

} // namespace

// There are three outcomes: ok false when the database failed, ok true with found false when no
// row matched, and found true with the fields filled. The join needs the template row as well, so
// a contract whose template is gone also reads as not found.
ContractRecord ContractStore::LoadContract(qint64 id) const
{
    ContractRecord r;
    try {
        QSqlQuery q = m_conn.query(QStringLiteral("select c_pkid, c_TemplateID, t_TemplateName, c_J, c_Y, c_Date, c_Locked, c_BeingEdit, "
                                                  "c_EditPerson, c_PaperOrientation, c_PaperWidth, c_PaperHeight, c_LeftMargin, "
                                                  "c_RightMargin, c_TopMargin, c_BottomMargin, c_Detail "
                                                  "from tb_Contract, tb_Template where c_TemplateID = t_pkid and c_pkid = ?"),
                                   {id});
        if (!q.next())
            return r;
        r.found = true;
        r.id = q.value(0).toLongLong();
        r.templateId = q.value(1).toLongLong();
        r.templateName = q.value(2).toString();
        r.partyA = q.value(3).toString();
        r.partyB = q.value(4).toString();
        r.date = q.value(5).toString();
        // Both flags are stored as text, and just "1" counts as set; NULL or another value reads
        // as false.
        r.locked = q.value(6).toString() == QStringLiteral("1");
        r.beingEdited = q.value(7).toString() == QStringLiteral("1");
        r.editPerson = q.value(8).toString();
        // Columns 9 to 15 are orientation, width, height, left, right, top, bottom. This differs
        // from LoadContractCopy, which selects its margins as left, top, right, bottom.
        r.page = PageFromColumns(q.value(9), q.value(10), q.value(11), q.value(12), q.value(13), q.value(14), q.value(15));
        r.body = q.value(16).toByteArray();
    } catch (const mv::DbError &error) {
        r.ok = false;
        r.message = error.message();
    }
    return r;
}

// Copies a template into a new, unlocked and unclaimed contract. The page and body are the
// contract's own from then on, so later changes to the template do not reach it. The trimmed party
// names are what is compared and stored, while the date is taken as given.
IdResult ContractStore::NewContract(qint64 templateId, const QString &templateName, const QString &typedA, const QString &typedB,
                                    const QString &date) const
{
    IdResult result;
    if (headerRefused(templateName, typedA, typedB, result, result.field))
        return result;
    const QString partyA = typedA.trimmed();
    const QString partyB = typedB.trimmed();
    // From here failure is the default; ok turns true only after the commit, so the early returns
    // below need to set just their message.
    result.ok = false;
    try {
        // Row, page and body in one transaction: a failure leaves no half-made contract.
        mv::Transaction tx(m_conn);
        // LoadTemplate uses the same connection, so it reads inside this transaction. It turns its
        // own database errors into ok = false, so the error is thrown again below to reach the
        // common catch.
        const TemplateRecord t = LoadTemplate(templateId);
        if (!t.ok)
            throw mv::DbError(t.message);
        if (!t.found) {
            result.message = templateName + QStringLiteral("\n的模板已经被删除，请刷新后再试。");
            // With the template gone, no other input could succeed, so the dialog is told to close
            // instead of being pointed at a box.
            result.closeDialog = true;
            return result;
        }
        // No row exists yet that should be left out of the comparison, hence -1 for except.
        if (duplicate(m_conn, partyA, partyB, date, -1)) {
            result.message = QStringLiteral("这份合同已经存在。");
            result.field = 2;
            return result;
        }
        // The template's own values; PageFromColumns gave a NULL column its substitute.
        QVariantList values{templateId, partyA, partyB, date};
        // Four leading values, seven page values and one body make the twelve that the insert's
        // placeholders take in that order; lock, claim and editor are literals in the statement.
        values += pageValues(t.page, t.page.orientation);
        values.append(bodyValue(t.body));
        m_conn.run(QStringLiteral("insert into tb_Contract (c_TemplateID, c_J, c_Y, c_Date, c_Locked, c_BeingEdit, "
                                  "c_EditPerson, c_PaperOrientation, c_PaperWidth, c_PaperHeight, c_LeftMargin, "
                                  "c_RightMargin, c_TopMargin, c_BottomMargin, c_Detail) "
                                  "values (?, ?, ?, ?, '0', '0', '', ?, ?, ?, ?, ?, ?, ?, ?)"),
                   values);
        // The new key is found as the highest one among rows with these parties and this date.
        // This relies on keys that grow, and on staying in the same transaction as the insert. max
        // over no rows yields NULL, which is tested next.
        const QVariant id = m_conn.scalar(QStringLiteral("select max(c_pkid) from tb_Contract where c_J = ? and c_Y = ? and c_Date = ?"),
                                          {partyA, partyB, date});
        if (id.isNull()) {
            result.message = QStringLiteral("合同添加失败。");
            return result;
        }
        tx.commit();
        // The id is handed out only after the commit, so a caller never gets the key of a contract
        // that was not stored.
        result.id = id.toLongLong();
        result.ok = true;
    } catch (const mv::DbError &error) {
        result.message = QStringLiteral("合同添加失败。") + error.message();
    }
    return result;
}

// Changes parties and date, and ends the edit claim in the same update. templateName is checked
// for being empty but not written. The operator must already hold the claim, normally through
// TakeEditClaim; after success a further change needs a new claim.
HeaderResult ContractStore::ChangeHeader(qint64 id, const QString &sOperator, const QString &templateName, const QString &typedA,
                                         const QString &typedB, const QString &date) const
{
    HeaderResult result;
    if (headerRefused(templateName, typedA, typedB, result, result.field))
        return result;
    const QString partyA = typedA.trimmed();
    const QString partyB = typedB.trimmed();
    result.ok = false;
    try {
        mv::Transaction tx(m_conn);
        // Passing id as the exception lets the operator keep the parties and date as they were.
        if (duplicate(m_conn, partyA, partyB, date, id)) {
            result.message = QStringLiteral("这份合同已经存在。");
            result.field = 2;
            return result;
        }
        // Written only while this operator holds the claim; the claim is given up with it.
        QSqlQuery q = m_conn.query(QStringLiteral("update tb_Contract set c_J = ?, c_Y = ?, c_Date = ?, c_BeingEdit = '0', "
                                                  "c_EditPerson = '' where c_pkid = ? and c_Locked <> '1' and "
                                                  "c_BeingEdit <> '0' and c_EditPerson = ?"),
                                   {partyA, partyB, date, id, sOperator});
        // No row was changed, and the update itself cannot say why, so the row is read again just
        // to choose the message. The tests go from the strongest reason down: gone, locked, claim
        // given up, claim held by someone else.
        if (q.numRowsAffected() != 1) {
            const ClaimState s = readClaim(m_conn, id);
            // Repeating the attempt from the same dialog cannot help once the claim is lost, so
            // its confirm button is switched off. A duplicate, by contrast, leaves the button on
            // because other input may pass.
            result.disableOk = true;
            if (!s.found)
                result.message = QStringLiteral("合同可能已被其他用户删除。");
            else if (s.locked)
                result.message = QStringLiteral("合同已被其他用户编辑保存,并锁定。");
            else if (s.beingEdit == QStringLiteral("0"))
                result.message = QStringLiteral("合同已被其他用户编辑保存。");
            else
                result.message = QStringLiteral("合同正在被") + s.editPerson + QStringLiteral("编辑,无法保存。");
            return result;
        }
        tx.commit();
        result.ok = true;
    } catch (const mv::DbError &error) {
        result.message = QStringLiteral("合同修改失败。") + error.message();
    }
    return result;
}

// Reads the state, decides, then claims with an update that succeeds only if that state still
// holds. The result is one of three: taken, a refusal in message, or a question with its holder.
// For a forced take-over the caller passes that holder back as forceFrom along with force.
ClaimResult ContractStore::TakeEditClaim(qint64 id, const QString &sOperator, const QString &nodeText, bool force,
                                         const QString &forceFrom) const
{
    ClaimResult result;
    result.ok = false;
    try {
        // Suppose the row is free when read, but another desktop claims it before the update. The
        // update then changes no row, and the second round reads the new holder and returns the
        // question. Two rounds bound the wait on a busy row.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const ClaimState s = readClaim(m_conn, id);
            if (!s.found) {
                result.message = QStringLiteral("无法修改合同，请刷新后再试。");
                return result;
            }
            if (s.locked) {
                result.message = QStringLiteral("合同") + nodeText + QStringLiteral("已被锁定,无法修改，请先解除锁定或刷新后再试。");
                return result;
            }
            // This also picks the value bound for the holder below. A held claim binds the name
            // just read, so the update fails if the holder has changed since. A free one binds a
            // marker in place of a name, leaving c_BeingEdit <> '1' as the way to match.
            const bool held = s.beingEdit == QStringLiteral("1");
            // Consent covers one named holder. If the user agreed to replace A but B holds the
            // claim by now, the question is asked again with B's name.
            if (held && !(force && s.editPerson == forceFrom)) {
                result.question = QStringLiteral("合同正在被") + s.editPerson
                                  + QStringLiteral("编辑,无法修改，请稍后再试。\n您要强行解开吗");
                result.holder = s.editPerson;
                return result;
            }
            // Taken only from the state just read: free, or held by whom the user agreed to replace.
            QSqlQuery q = m_conn.query(QStringLiteral("update tb_Contract set c_BeingEdit = '1', c_EditPerson = ? where c_pkid = ? and "
                                                      "c_Locked <> '1' and (c_BeingEdit <> '1' or coalesce(c_EditPerson, '') = ?)"),
                                       {sOperator, id, held ? s.editPerson : QStringLiteral("\x01")});
            if (q.numRowsAffected() == 1) {
                result.ok = true;
                result.taken = true;
                return result;
            }
            force = false; // changed under us: judge the new state afresh
        }
        // Reached when the row changed under both rounds; the caller gets a plain refusal with no
        // question.
        result.message = QStringLiteral("无法修改合同，请刷新后再试。");
    } catch (const mv::DbError &error) {
        result.message = QStringLiteral("无法修改合同，请刷新后再试。") + error.message();
    }
    return result;
}

// The update names the operator, so a late release from someone whose claim was taken over matches
// no row and leaves the new holder's claim alone.
void ContractStore::ReleaseEditClaim(qint64 id, const QString &sOperator) const
{
    // Letting go of a claim is best effort: a claim left behind is cleared when the same
    // operator opens the contract again.
    m_conn.execIgnoringErrors(QStringLiteral("update tb_Contract set c_BeingEdit = '0', c_EditPerson = '' where c_pkid = ? and "
                                             "c_BeingEdit = '1' and c_EditPerson = ?"),
                              {id, sOperator});
}

// Sets or clears the lock, and refuses both while someone is editing. pressed and enabled are
// filled on each path, so the button can be redrawn from the result alone.
LockResult ContractStore::SetContractLock(qint64 id, bool locked) const
{
    LockResult result;
    result.ok = false;
    try {
        for (int attempt = 0; attempt < 2; ++attempt) {
            const ClaimState s = readClaim(m_conn, id);
            if (!s.found) {
                result.pressed = true;
                result.enabled = false;
                result.message = QStringLiteral("访问出错，请刷新后再试。");
                return result;
            }
            // The button is shown released and disabled, whatever was asked for, because the
            // command cannot work until the editor is done.
            if (s.beingEdit == QStringLiteral("1")) {
                result.pressed = false;
                result.enabled = false;
                result.message = QStringLiteral("合同正在被") + s.editPerson + QStringLiteral("编辑,无法锁定，请稍后再试。");
                return result;
            }
            QSqlQuery q = m_conn.query(QStringLiteral("update tb_Contract set c_Locked = ? where c_pkid = ? and c_BeingEdit <> '1'"),
                                       {locked ? QStringLiteral("1") : QStringLiteral("0"), id});
            // If the row was claimed or deleted after the read, nothing changes and the loop reads
            // it once more, so the message fits the newer state.
            if (q.numRowsAffected() == 1) {
                result.ok = true;
                result.pressed = locked;
                return result;
            }
        }
        result.pressed = true;
        result.enabled = false;
        result.message = QStringLiteral("访问出错，请刷新后再试。");
    } catch (const mv::DbError &error) {
        result.pressed = true;
        result.enabled = false;
        result.message = QStringLiteral("访问出错，请刷新后再试。") + error.message();
    }
    return result;
}

// The checks come first so that the user learns the exact reason; the delete repeats them for the
// time between the read and the write. Neither a lock nor a claim can be overridden here.
StoreResult ContractStore::DeleteContract(qint64 id) const
{
    StoreResult result;
    result.ok = false;
    try {
        for (int attempt = 0; attempt < 2; ++attempt) {
            const ClaimState s = readClaim(m_conn, id);
            if (!s.found) {
                result.message = QStringLiteral("合同可能已被其他用户删除，请刷新后再试。");
                return result;
            }
            if (s.locked) {
                result.message = QStringLiteral("合同已被锁定，请先解除锁定或刷新后再试。");
                return result;
            }
            if (s.beingEdit == QStringLiteral("1")) {
                result.message = QStringLiteral("合同正在被") + s.editPerson + QStringLiteral("编辑，无法删除。");
                return result;
            }
            QSqlQuery q = m_conn.query(QStringLiteral("delete from tb_Contract where c_pkid = ? and c_Locked <> '1' "
                                                      "and c_BeingEdit <> '1'"),
                                       {id});
            // Zero rows means that the state moved after the read, and the second round then names
            // the reason.
            if (q.numRowsAffected() == 1) {
                result.ok = true;
                return result;
            }
        }
        result.message = QStringLiteral("删除失败，请刷新后再试。");
    } catch (const mv::DbError &) {
        result.message = QStringLiteral("删除失败，请刷新后再试。");
    }
    return result;
}

// Stores page and body but leaves the claim in place, so the same operator can save again;
// ChangeHeader and ReleaseEditClaim are what give it up. Each refusal asks the user to save in
// another way, since the edited text exists only on their side.
HeaderResult ContractStore::SaveContract(qint64 id, const QString &sOperator, const PageSettings &page, const QByteArray &body) const
{
    HeaderResult result;
    result.ok = false;
    try {
        mv::Transaction tx(m_conn);
        QVariantList values = pageValues(page, page.orientation);
        // The body follows the seven page values, then come the key and the operator for the where
        // clause, ten values in the order of the placeholders.
        values += {bodyValue(body), id, sOperator};
        QSqlQuery q = m_conn.query(QStringLiteral("update tb_Contract set c_PaperOrientation = ?, c_PaperWidth = ?, c_PaperHeight = ?, "
                                                  "c_LeftMargin = ?, c_RightMargin = ?, c_TopMargin = ?, c_BottomMargin = ?, c_Detail = ? "
                                                  "where c_pkid = ? and c_Locked <> '1' and c_BeingEdit <> '0' and c_EditPerson = ?"),
                                   values);
        if (q.numRowsAffected() != 1) {
            // The same order of reasons as in ChangeHeader, read inside the transaction, which is
            // then left without a commit.
            const ClaimState s = readClaim(m_conn, id);
            if (!s.found)
                result.message = QStringLiteral("合同可能已被其他用户删除，请选择其他方式保存。");
            else if (s.locked)
                result.message = QStringLiteral("合同已被其他用户锁定，请选择其他方式保存。");
            else if (s.beingEdit == QStringLiteral("0"))
                result.message = QStringLiteral("合同已被其他用户编辑保存。请选择其他方式保存");
            else
                result.message = QStringLiteral("合同正在被") + s.editPerson + QStringLiteral("编辑,无法保存。请选择其他方式保存");
            return result;
        }
        tx.commit();
        result.ok = true;
    } catch (const mv::DbError &error) {
        result.message = QStringLiteral("合同保存失败，请稍后再试或者选择其他方式保存。") + error.message();
    }
    return result;
}

// Looks up the template key, then loads that template as it is now, not as it was when the
// contract was made. A contract that is gone gives ok true with found false, the same answer as a
// template that is gone.
TemplateRecord ContractStore::TemplateOfContract(qint64 contractId) const
{
    TemplateRecord r;
    try {
        const QVariant templateId = m_conn.scalar(QStringLiteral("select c_TemplateID from tb_Contract where c_pkid = ?"), {contractId});
        if (templateId.isNull())
            return r;
        // LoadTemplate reports its own database errors in the record, so the catch below serves
        // the key lookup.
        return LoadTemplate(templateId.toLongLong());
    } catch (const mv::DbError &error) {
        r.ok = false;
        r.message = error.message();
    }
    return r;
}

} // namespace dorvell
