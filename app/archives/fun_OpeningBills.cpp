#include "fun_OpeningBills.h"

#include "RowFlag.h"
#include "TextForm.h"
#include "Database.h"
#include "WrittenRows.h"
#include "KeySpellings.h"
#include "fun_BillSave.h"
#include "fun_BillNumber.h"
#include "cls_DataSet.h"
#include "fun_SQLPublic.h"
#include "fun_StockGoodsInit.h"
#include "fun_TextLimit.h"
#include "fun_BillLedger.h"
#include "fun_StockPosting.h"
#include "fun_UnitOfWork.h"

#include <QDate>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <future>
#include <memory>
#include <optional>
#include <utility>

QString OpeningBillTableSuffix(TOpeningBillKind kind)
{
    switch (kind) {
    case TOpeningBillKind::Dues: return QStringLiteral("_yfzkcsh");
    case TOpeningBillKind::InTransit: return QStringLiteral("_ztclcsh");
    case TOpeningBillKind::Valuation: break;
    }
    return QStringLiteral("_zgclcsh");
}

QString OpeningBillNumberValue(TOpeningBillKind kind)
{
    switch (kind) {
    case TOpeningBillKind::Dues: return QStringLiteral("DUESINIT");
    case TOpeningBillKind::InTransit: return QStringLiteral("INTRANSITGOODSINIT");
    case TOpeningBillKind::Valuation: break;
    }
    return QStringLiteral("VALUATIONGOODSINIT");
}

QString OpeningBillListTable(TOpeningBillKind kind)
{
    switch (kind) {
    case TOpeningBillKind::Dues: return QString();
    case TOpeningBillKind::InTransit: return QStringLiteral("tbztmx");
    case TOpeningBillKind::Valuation: break;
    }
    return QStringLiteral("tbzgmx");
}

namespace {

// The document column of the goods kinds and its date.
QString documentColumn(TOpeningBillKind kind)
{
    return kind == TOpeningBillKind::InTransit ? QStringLiteral("f_jhfph") : QStringLiteral("f_rkdh");
}

QString documentDateColumn(TOpeningBillKind kind)
{
    return kind == TOpeningBillKind::InTransit ? QStringLiteral("f_fprq") : QStringLiteral("f_rkdrq");
}

QString amountColumn(TOpeningBillKind kind)
{
    return kind == TOpeningBillKind::Dues ? QStringLiteral("f_yfje") : QStringLiteral("f_je");
}

// Takes the stored lines of the bill (in line order, as the frame read them) back out of the
// payables or the list and deletes its rows; the list rows stay, also at zero.
void takeBack(mv::Connection &conn, TStockPoster &poster, TOpeningBillKind kind, const QString &table, const TStoredBill &stored)
{
    const auto at = [&](const QString &column) { return StoredColumnAt(stored, column); };
    const qsizetype department = at(QStringLiteral("f_bmbm")), supplier = at(QStringLiteral("f_gysbm")), amount = at(amountColumn(kind));
    if (kind == TOpeningBillKind::Dues) {
        for (qsizetype r = 0; r < stored.rows.size(); ++r)
            poster.ReverseColumns(
                ttPeriodPayable,
                PartnerKey(ttPeriodPayable, QString(), stored.rows.text(r, int(department)), stored.rows.text(r, int(supplier))),
                {{QStringLiteral("f_qcswje"), stored.rows.real(r, int(amount))}});
        poster.Flush();
    } else {
        const qsizetype document = at(documentColumn(kind)), tax = at(QStringLiteral("f_jxsj"));
        const QString list = OpeningBillListTable(kind);
        const TOpeningNumberForm numbers(conn, list);
        for (qsizetype r = 0; r < stored.rows.size(); ++r) {
            const TOpeningNumberRows rows = numbers.rows(stored.rows.text(r, int(document)));
            conn.run(QStringLiteral("update ") + list + QStringLiteral(" set f_gjje=f_gjje-?,f_jxsj=f_jxsj-? where ") + rows.where,
                     QVariantList{stored.rows.real(r, int(amount)), stored.rows.real(r, int(tax))} + rows.values);
        }
    }
    DeleteStoredBillRows(conn, table, stored);
}

// The texts of the bill too long for where they are written: said before anything is written.
// A goods line goes to the opening table and to the list of its kind, so it fits the narrower
// of the two: the list's number takes 12 characters, and its remark 200 with the blank that
// begins it.
QString tooLongRefusal(TOpeningBillKind kind, const TOpeningBillHead &head, const QList<TOpeningBillLine> &lines)
{
    const bool dues = kind == TOpeningBillKind::Dues;
    const QString suffix = OpeningBillTableSuffix(kind);
    const QString list = OpeningBillListTable(kind);
    const auto width = [&](const QString &column, const QString &listColumn = QString(), int listTaken = 0) {
        const int own = PeriodTextWidth(suffix, column);
        return dues || listColumn.isEmpty() ? own : std::min(own, GlobalTextWidth(list, listColumn) - listTaken);
    };
    TTooLongTexts texts;
    texts.check(QStringLiteral("单据号"), 0, head.billNo, width(QStringLiteral("f_djh")));
    texts.check(QStringLiteral("初始化日期"), 0, head.openingDate, width(QStringLiteral("f_cshrq")));
    texts.check(QStringLiteral("部门编码"), 0, head.department, width(QStringLiteral("f_bmbm"), QStringLiteral("f_bmbm")));
    texts.check(QStringLiteral("制单人编码"), 0, head.maker, width(QStringLiteral("f_zdrbm"), QStringLiteral("f_zdrbm")));
    const QString document = kind == TOpeningBillKind::InTransit ? QStringLiteral("进货发票号") : QStringLiteral("入库单号");
    const QString documentDate = kind == TOpeningBillKind::InTransit ? QStringLiteral("发票日期") : QStringLiteral("入库单日期");
    const int documentWidth = dues ? 0 : width(documentColumn(kind), QStringLiteral("f_djh"));
    const int documentDateWidth = dues ? 0 : width(documentDateColumn(kind), QStringLiteral("f_djrq"));
    const int supplierWidth = width(QStringLiteral("f_gysbm"), QStringLiteral("f_gysbm"));
    const int remarkWidth = width(QStringLiteral("f_bz"), QStringLiteral("f_bz"), 1);
    for (const TOpeningBillLine &l : lines) {
        if (!dues) {
            texts.check(document, l.lineNo, l.document, documentWidth);
            texts.check(documentDate, l.lineNo, l.documentDate, documentDateWidth);
        }
        texts.check(QStringLiteral("供应商编码"), l.lineNo, l.supplier, supplierWidth);
        texts.check(QStringLiteral("备注"), l.lineNo, l.remark, remarkWidth);
    }
    return texts.refusal();
}

// Carries one line into the list of its kind: a new row (its remark begins with a blank),
// or the amounts added to the row of the number, whose other columns take the line's.
void addToList(mv::Connection &conn, const QString &list, const TOpeningNumberForm &numbers, const TOpeningBillHead &head,
               const TOpeningBillLine &line, double amount, double tax)
{
    const TOpeningNumberRows rows = numbers.rows(line.document);
    // The remark as the opening table stores it: a mark that begins it is not stored there, and
    // behind the blank it would be stored here, a character more than the check counted.
    const QString remark = mv::storedText(line.remark);
    const bool stored = conn.scalar(QStringLiteral("select count(*) from ") + list + QStringLiteral(" where ") + rows.where, rows.values)
                            .toInt()
                        > 0;
    if (!stored)
        conn.run(QStringLiteral("insert into ") + list
                     + QStringLiteral("(f_djh,f_gysbm,f_djrq,f_zdrbm,f_bmbm,f_gjje,f_jxsj,f_bz) values(?,?,?,?,?,?,?,?)"),
                 {line.document, line.supplier, line.documentDate, head.maker, head.department, amount, tax, QLatin1Char(' ') + remark});
    else
        // A remark that is the line's already, as a new row stored it, stays as it is, so a
        // called-up bill saved unchanged changes nothing.
        conn.run(QStringLiteral("update ") + list
                     + QStringLiteral(" set f_gjje=f_gjje+?,f_jxsj=f_jxsj+?,f_gysbm=?,f_djrq=?,f_zdrbm=?,f_bmbm=?,"
                                      "f_bz=case when f_bz=? then f_bz else ? end where ")
                     + rows.where,
                 QVariantList{amount, tax, line.supplier, line.documentDate, head.maker, head.department, QLatin1Char(' ') + remark, remark}
                     + rows.values);
}

} // namespace

TOpeningNumberRows OpeningNumberRows(mv::Connection &conn, const QString &table, const QString &number, const QString &alias)
{
    return mv::storedKeyRows(conn, table, QStringLiteral("f_djh"), number, alias);
}

qsizetype StoredColumnAt(const TStoredBill &stored, const QString &column)
{
    const qsizetype at = stored.columns.indexOf(column, Qt::CaseInsensitive);
    if (at < 0)
        throw mv::DbError(QStringLiteral("column ") + column + QStringLiteral(" not read"));
    return at;
}

QByteArray OpeningRowsStamp(mv::Connection &conn, const QString &table, const QString &billNo)
{
    const TOpeningNumberRows rows = OpeningNumberRows(conn, table, billNo);
    return mv::rowsStamp(conn, QStringLiteral("select * from ") + table + QStringLiteral(" where ") + rows.where, rows.values);
}

QByteArray OpeningBillStamp(mv::Connection &conn, TOpeningBillKind kind, const QString &period, const QString &billNo)
{
    return OpeningRowsStamp(conn, mv::periodTable(period, OpeningBillTableSuffix(kind)), billNo);
}

namespace {

// The stamp of the bill as a save leaves it (OpeningRowsStamp), made of the stored rows it kept
// (their parts as the stale check made them) and the rows it wrote, where the database stores
// each value as bound (mv::WrittenRows); on a long bill worked out on a thread of its own while
// the save writes the rest. Not valid where a read could give anything else: the bill is then
// read back.
std::future<QByteArray> writtenStamp(mv::Connection &conn, const QString &table, const TStoredBill *stored, const TOpeningWritten &written)
{
    std::optional<mv::WrittenRows> plan = mv::WrittenRows::plan(conn, table, written.columns, written.rows);
    if (!plan || (!written.kept.isEmpty() && !stored))
        return {};
    auto rows = std::make_shared<const mv::WrittenRows>(std::move(*plan));
    return std::async(AsideLaunch(written.kept.size() + rows->size()), [rows, stored, kept = written.kept] {
        mv::RowsStamp stamp;
        for (qsizetype i : kept)
            stamp.addPart(stored->rowPart(i));
        for (qsizetype r = 0; r < rows->size(); ++r)
            stamp.addPart(rows->rowPart(r));
        return stamp.result();
    });
}

} // namespace

TServiceResult RunOpeningSave(mv::Connection &conn, const QString &period, const QString &suffix, const QString &billNo,
                              const TOpeningLoadedBill *loaded, const QStringList &makers, const TOpeningBegin &begin,
                              const TOpeningTakeBack &takeBack, const TOpeningWrite &write, const TOpeningPost &post,
                              const std::function<void()> &settle, const QList<TNativeRead::Statement> &readAfterBill,
                              const TOpeningStockCheck &stockCheck)
{
    const QString table = mv::periodTable(period, suffix);
    return RunUnitOfWork(
        conn,
        [&](mv::Connection &conn) {
            QStringList locked{billNo};
            if (loaded)
                locked << loaded->billNo;
            LockBills(conn, period, suffix, locked);
            // The makers are held from here on; one found gone is told once the called-up bill
            // is known to be as it was loaded (a change of another desktop comes first).
            const QStringList gone = LockOperators(conn, period, makers);
            const TOpeningNumberForm numbers(conn, table);
            // The called-up bill is read once, only under its lock: what is taken back is what
            // is stored now, and it must be what the window loaded. The attempt starts while
            // the stamp of a long bill is still being worked out beside it.
            std::optional<TStoredBill> stored;
            if (loaded) {
                const TOpeningNumberRows rows = numbers.rows(loaded->billNo);
                stored.emplace(conn, table, rows.where, rows.values, true, TStoredBill::Stamping::OnRequest, readAfterBill);
            }
            // Declared after the rows read, so that it runs before they go.
            const struct Settle {
                const std::function<void()> &settle;
                ~Settle()
                {
                    if (settle)
                        settle();
                }
            } settling{settle};
            begin(conn, loaded ? &*stored : nullptr);
            // The take-back and the writes work on the rows as read, whatever the window
            // loaded, and go on while the stamp of a long bill is still being worked out beside
            // them; a bill no longer as it was loaded is refused after them all the same (what
            // they wrote goes with the transaction), before any other refusal and also where
            // they failed.
            const auto stale = [&] { return loaded && stored->stamp() != loaded->stamp; };
            const auto refusal = [&](const QString &message) { return TServiceResult::refused(stale() ? StaleRecordMessage() : message); };
            std::future<QByteArray> stamping;
            try {
                if (stockCheck)
                    if (const std::optional<QString> stockRefusal = stockCheck(conn, loaded ? &*stored : nullptr))
                        return refusal(*stockRefusal);
                if (loaded)
                    takeBack(conn, *stored);
                if (!gone.isEmpty())
                    return refusal(OperatorGoneMessage(gone.first()));
                // The bill saved again under its own number: the take-back removed every row of
                // that number but those it kept for the new lines, so the number is free for them.
                const bool ownNumber = loaded && loaded->billNo == billNo;
                if (!ownNumber) {
                    const TOpeningNumberRows rows = numbers.rows(billNo);
                    if (conn.scalar(QStringLiteral("select count(*) from ") + table + QStringLiteral(" where ") + rows.where, rows.values)
                            .toInt()
                        > 0)
                        return refusal(QStringLiteral("单据号") + billNo + QStringLiteral("已存在，请检查！"));
                }
                const TOpeningWritten written = write(conn);
                // The bill as stored now, for the window to hand back when it saves it again.
                bool started = false;
                const auto startStamps = [&] {
                    if (std::exchange(started, true))
                        return;
                    if (loaded)
                        stored->stampAside();
                    stamping = writtenStamp(conn, table, loaded ? &*stored : nullptr, written);
                };
                post(conn, startStamps);
                startStamps();
            } catch (const mv::DbError &) {
                if (stale())
                    return TServiceResult::refused(StaleRecordMessage());
                throw;
            }
            if (stale())
                return TServiceResult::refused(StaleRecordMessage());
            TServiceResult saved = TServiceResult::done();
            if (stamping.valid()) {
                saved.stamp = stamping.get();
            } else {
                // Read as the stale check above reads a stored bill, straight from the database
                // library.
                const TOpeningNumberRows rows = numbers.rows(billNo);
                saved.stamp = mv::nativeRowsStamp(conn, QStringLiteral("select * from ") + table + QStringLiteral(" where ") + rows.where,
                                                  rows.values);
            }
            return saved;
        },
        QStringLiteral("数据写库错误"), TUnitStart::Afresh);
}

TServiceResult RunOpeningDelete(mv::Connection &conn, const QString &period, const QString &suffix, const TOpeningLoadedBill &loaded,
                                const TOpeningStep &begin, const TOpeningTakeBack &takeBack, const TOpeningStockCheck &stockCheck)
{
    const QString table = mv::periodTable(period, suffix);
    return RunUnitOfWork(
        conn,
        [&](mv::Connection &conn) {
            LockBill(conn, period, suffix, loaded.billNo);
            const TOpeningNumberRows rows = OpeningNumberRows(conn, table, loaded.billNo);
            const TStoredBill stored(conn, table, rows.where, rows.values, true);
            if (stored.stamp() != loaded.stamp)
                return TServiceResult::refused(StaleRecordMessage());
            if (stockCheck)
                if (const std::optional<QString> refusal = stockCheck(conn, &stored))
                    return TServiceResult::refused(*refusal);
            begin(conn);
            takeBack(conn, stored);
            return TServiceResult::done();
        },
        QStringLiteral("删单出现问题！"), TUnitStart::Afresh);
}

TServiceResult SaveOpeningBill(mv::Connection &conn, TOpeningBillKind kind, const QString &period, const TOpeningBillHead &head,
                               const QList<TOpeningBillLine> &lines, const TOpeningLoadedBill *loaded)
{
    const bool dues = kind == TOpeningBillKind::Dues;
    for (const TOpeningBillLine &line : lines)
        if (line.amount.trimmed().isEmpty() || (!dues && line.tax.trimmed().isEmpty()))
            return TServiceResult::failed(QStringLiteral("请将数据填写完整"));
    if (const QString tooLong = tooLongRefusal(kind, head, lines); !tooLong.isEmpty())
        return TServiceResult::refused(tooLong);
    const QString table = mv::periodTable(period, OpeningBillTableSuffix(kind));
    // Each attempt's poster outlives its transaction, so its statements are released after a
    // rollback, not inside an aborted transaction.
    std::optional<TStockPoster> poster;
    std::optional<TOpeningNumberForm> listNumbers;
    QList<QPair<double, double>> numbers;
    return RunOpeningSave(
        conn, period, OpeningBillTableSuffix(kind), head.billNo, loaded, {head.maker},
        [&](mv::Connection &conn, const TStoredBill *) {
            poster.reset();
            poster.emplace(conn, period);
            if (!dues)
                listNumbers.emplace(conn, OpeningBillListTable(kind));
            numbers.clear();
            for (const TOpeningBillLine &line : lines)
                numbers.append({OpeningNumber(line.amount, "金额"), dues ? 0.0 : OpeningNumber(line.tax, "税金")});
        },
        [&](mv::Connection &conn, const TStoredBill &stored) { takeBack(conn, *poster, kind, table, stored); },
        [&](mv::Connection &conn) {
            // Many lines a statement, as the opening stock's.
            TOpeningWritten written;
            written.columns = QStringList{QStringLiteral("f_djh"), QStringLiteral("f_dnxh"), QStringLiteral("f_cshrq"),
                                          QStringLiteral("f_bmbm")};
            if (!dues)
                written.columns << documentColumn(kind) << documentDateColumn(kind);
            written.columns << QStringLiteral("f_gysbm") << amountColumn(kind);
            if (!dues)
                written.columns << QStringLiteral("f_jxsj");
            written.columns << QStringLiteral("f_bz") << QStringLiteral("f_zdrbm") << QStringLiteral("f_scbz");
            written.rows.reserve(lines.size());
            for (qsizetype i = 0; i < lines.size(); ++i) {
                const TOpeningBillLine &l = lines[i];
                if (dues)
                    written.rows.append({head.billNo, l.lineNo, head.openingDate, head.department, l.supplier, numbers[i].first, l.remark,
                                         head.maker, QStringLiteral(MV_ROW_LIVE)});
                else
                    written.rows.append({head.billNo, l.lineNo, head.openingDate, head.department, l.document, l.documentDate, l.supplier,
                                         numbers[i].first, numbers[i].second, l.remark, head.maker, QStringLiteral(MV_ROW_LIVE)});
            }
            InsertBillRows(conn, table, written.columns, written.rows);
            return written;
        },
        [&](mv::Connection &conn, const std::function<void()> &startStamps) {
            startStamps();
            for (qsizetype i = 0; i < lines.size(); ++i) {
                if (dues)
                    poster->PostColumns(ttPeriodPayable, PartnerKey(ttPeriodPayable, QString(), head.department, lines[i].supplier),
                                        {{QStringLiteral("f_qcswje"), numbers[i].first}});
                else
                    addToList(conn, OpeningBillListTable(kind), *listNumbers, head, lines[i], numbers[i].first, numbers[i].second);
            }
            poster->Flush();
        });
}

TServiceResult DeleteOpeningBill(mv::Connection &conn, TOpeningBillKind kind, const QString &period, const TOpeningLoadedBill &loaded)
{
    std::optional<TStockPoster> poster;
    return RunOpeningDelete(
        conn, period, OpeningBillTableSuffix(kind), loaded,
        [&](mv::Connection &conn) {
            poster.reset();
            poster.emplace(conn, period);
        },
        [&](mv::Connection &conn, const TStoredBill &stored) {
            takeBack(conn, *poster, kind, mv::periodTable(period, OpeningBillTableSuffix(kind)), stored);
        });
}

QList<TOpeningBillRow> LoadOpeningBill(mv::Connection &conn, TOpeningBillKind kind, const QString &p, const QString &billNo,
                                       QByteArray *stamp)
{
    if (stamp)
        *stamp = OpeningBillStamp(conn, kind, p, billNo);
    const bool dues = kind == TOpeningBillKind::Dues;
    const QString goodsColumns = dues ? QStringLiteral("'' as f_doc,'' as f_docdate,0 as f_jxsj")
                                      : QStringLiteral("a.") + documentColumn(kind) + QStringLiteral(" as f_doc,a.")
                                            + documentDateColumn(kind) + QStringLiteral(" as f_docdate,a.f_jxsj");
    const QString table = mv::periodTable(p, OpeningBillTableSuffix(kind));
    const TOpeningNumberRows number = OpeningNumberRows(conn, table, billNo, QStringLiteral("a"));
    TDataSet s(&conn);
    s.open(QStringLiteral("select b.f_bmmc,c.f_gysmc,d.f_czymc,a.f_djh,a.f_dnxh,a.f_cshrq,a.f_bmbm,a.f_gysbm,a.") + amountColumn(kind)
               + QStringLiteral(" as f_amount,") + goodsColumns + QStringLiteral(",a.f_bz,a.f_zdrbm from ((") + table
               + QStringLiteral(" a left join ") + mv::periodTable(p, QStringLiteral("_bmda")) + QStringLiteral(" b on ")
               + mv::textEquals(QStringLiteral("b.f_bmbm"), QStringLiteral("a.f_bmbm")) + QStringLiteral(") left join ")
               + mv::periodTable(p, QStringLiteral("_gysda")) + QStringLiteral(" c on ")
               + mv::textEquals(QStringLiteral("c.f_gysbm"), QStringLiteral("a.f_gysbm")) + QStringLiteral(") left join ")
               + mv::periodTable(p, QStringLiteral("_czyda")) + QStringLiteral(" d on ")
               + mv::textEquals(QStringLiteral("d.f_czybm"), QStringLiteral("a.f_zdrbm")) + QStringLiteral(" where ") + number.where
               + QStringLiteral(" order by a.f_dnxh"),
           number.values);
    QList<TOpeningBillRow> rows;
    for (s.first(); !s.eof(); s.next()) {
        TOpeningBillRow r;
        r.billNo = s.text(QStringLiteral("f_djh"));
        r.lineNo = s.value(QStringLiteral("f_dnxh")).toInt();
        r.openingDate = s.text(QStringLiteral("f_cshrq"));
        r.department = s.text(QStringLiteral("f_bmbm"));
        r.departmentName = s.text(QStringLiteral("f_bmmc"));
        r.document = s.text(QStringLiteral("f_doc"));
        r.documentDate = s.text(QStringLiteral("f_docdate"));
        r.supplier = s.text(QStringLiteral("f_gysbm"));
        r.supplierName = s.text(QStringLiteral("f_gysmc"));
        r.amount = s.value(QStringLiteral("f_amount")).toDouble();
        r.tax = s.value(QStringLiteral("f_jxsj")).toDouble();
        r.remark = s.text(QStringLiteral("f_bz"));
        r.maker = s.text(QStringLiteral("f_zdrbm"));
        r.makerName = s.text(QStringLiteral("f_czymc"));
        rows.append(r);
    }
    return rows;
}

bool SignedOpeningTax(double amount, const QString &typedTax, double *tax)
{
    bool ok = false;
    const double t = typedTax.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(t))
        return false;
    if (amount == 0)
        *tax = 0;
    else if ((amount < 0 && t > 0) || (amount > 0 && t < 0))
        *tax = -t;
    else
        *tax = t;
    return true;
}

bool IsRealDottedDate(const QString &text)
{
    return text.size() == 10 && QDate::fromString(text, QStringLiteral("yyyy.MM.dd")).isValid();
}

// ---------------------------------------------------------------------------------------
// Numbering

QString HighestOpeningNumberOf(mv::Connection &conn, const QString &table)
{
    // Each number stands on as many rows as its bill has lines: the distinct numbers are found
    // one after another by the table's key (number, line), each the least above the one before,
    // rather than every row of the table being read and sorted.
    const QVariant v = conn.scalar(QStringLiteral("with recursive n(d) as (select min(f_djh) from ") + table
                                   + QStringLiteral(" union all select (select min(f_djh) from ") + table
                                   + QStringLiteral(" where f_djh>n.d) from n where n.d is not null) "
                                                    "select d from n where d is not null order by length(rtrim(d)) desc, d desc limit 1"));
    return v.isValid() ? v.toString().trimmed() : QString();
}

QString NextFreeOpeningNumber(mv::Connection &conn, const QString &table, const QString &after)
{
    // Past the table's highest number every number is free; below it a number is looked for
    // as the save looks for it, so that what is proposed is never refused as taken, whoever
    // took it (another desktop, the import, a bill typed under a number of its own).
    const QString highest = HighestOpeningNumberOf(conn, table);
    const auto pastHighest = [&highest](const QString &n) {
        return highest.isEmpty() || n.size() > highest.size() || (n.size() == highest.size() && n > highest);
    };
    for (QString n = NextBillNumberAfter(after); !n.isEmpty(); n = NextBillNumberAfter(n)) {
        if (pastHighest(n))
            return n;
        const TOpeningNumberRows rows = OpeningNumberRows(conn, table, n);
        if (conn.scalar(QStringLiteral("select count(*) from ") + table + QStringLiteral(" where ") + rows.where, rows.values).toInt() == 0)
            return n;
    }
    return QString();
}

QString ProposeOpeningNumber(mv::Connection &conn, const QString &valueName, const QString &table, mv::DbKind kind,
                             const QString &fieldText, QString &notKept)
{
    notKept.clear();
    const std::optional<QString> stored = ReadNumberCounter(g_sOpeningBillKey, valueName);
    if (!stored) {
        notKept = StoreOpeningNumber(valueName, fieldText);
        return QString();
    }
    QString number = stored->trimmed();
    if (number.isEmpty())
        return QString();
    if (kind == mv::DbKind::Sqlite)
        number = HighestOpeningNumberOf(conn, table);
    return NextFreeOpeningNumber(conn, table, number);
}

QString StoreOpeningNumber(const QString &valueName, const QString &billNo)
{
    return WriteNumberCounter(g_sOpeningBillKey, valueName, billNo);
}
