#include "DataTransferUnit.h"

#include "FileFault.h"
#include "RowFlag.h"
#include "Gbk.h"
#include "TextForm.h"
#include "ZipArchive.h"
#include "cls_Com.h"
#include "fun_SQLPublic.h"
#include "fun_ReceivedTotals.h"
#include "fun_ReceivedForm.h"
#include "fun_StockLineKinds.h"
#include "fun_TransferLedger.h"
#include "fun_UnitOfWork.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QMetaType>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <optional>

const QString kTransferPackageBase = QStringLiteral("SendDataFile");
const QString kTransferPackageFile = QStringLiteral("SendDataFile.QRC");
const QString kTransferIndexFile = QStringLiteral("ddd.txt");

namespace {

const QString kSysMsgFile = QStringLiteral("tbsysmsg");
// Files a package may hold besides its tables; never loaded, never logged.
const QStringList kCompanionFiles = {QStringLiteral("ddd.txt"), QStringLiteral("setup.cfg"), QStringLiteral("tbsysmsg"),
                                     QStringLiteral("zeb.txt")};
const QString kDailyBatch = QStringLiteral("clrpc");
const QString kPeriodBatch = QStringLiteral("clypc");
// What a package's own lines of the exchange log start with (a clash, a file skipped).
const QString kPackageLogMark = QStringLiteral("==============");

// Tests only: called as a load reaches each of its steps, inside its transaction.
std::function<void(const QString &)> g_loadStepHook;

void loadStep(const QString &step)
{
    if (g_loadStepHook)
        g_loadStepHook(step);
}

bool isSuffix(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// A name of a package index split into its period and suffix, the table built from them.
struct TransferName {
    QString period;
    QString suffix; // lower case
    QString table;  // "tb" + period + "_" + suffix
    QString file;   // the name as the index spells it
};

// "tb" + six digits + "_" + an exchanged suffix or a batch companion; nothing else.
std::optional<TransferName> parseTransferName(const QString &name)
{
    if (name.size() < 10 || !name.startsWith(QLatin1String("tb"), Qt::CaseInsensitive) || name[8] != QLatin1Char('_'))
        return std::nullopt;
    const QString period = name.mid(2, 6);
    const QString suffix = name.mid(9).toLower();
    if (!mv::isPeriodCode(period))
        return std::nullopt;
    if (!IsTransferTableSuffix(suffix) && suffix != kDailyBatch && suffix != kPeriodBatch)
        return std::nullopt;
    return TransferName{period, suffix, mv::periodTable(period, suffix), name};
}

TransferName requireTransferName(const QString &name)
{
    const auto parsed = parseTransferName(name);
    if (!parsed)
        throw mv::DbError(QStringLiteral("“%1”不是可以接收的数据表").arg(name));
    return *parsed;
}

// Every file directly in the folder, folders left out, hidden ones included.
QStringList filesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

void removeFiles(const QString &folder)
{
    if (IsProtectedFolder(folder))
        return;
    for (const QString &name : filesOf(folder))
        QFile::remove(QDir(folder).filePath(name));
}

bool saveRows(mv::Connection &conn, const QString &sql, const QVariantList &values, const QString &folder, const QString &fileName,
              QStringList *written, QString *error)
{
    try {
        // Forward only: each row goes to the file as it comes and the driver keeps none.
        QSqlQuery q = conn.prepared(sql);
        conn.execPrepared(q, values);
        if (!mv::saveTableFile(q, QDir(folder).filePath(fileName), error))
            return false;
    } catch (const mv::DbError &e) {
        if (error)
            *error = DatabaseFailureReason(e);
        return false;
    }
    if (written)
        written->append(fileName);
    return true;
}

bool writeIndex(const QString &path, const QString &firstLine, const QStringList &names, QString *error)
{
    QByteArray bytes = mv::toGbk(firstLine) + "\r\n";
    for (const QString &name : names)
        bytes += mv::toGbk(name) + "\r\n";
    const QString failed = mv::saveWholeFile(path, bytes);
    if (!failed.isEmpty() && error)
        *error = failed;
    return failed.isEmpty();
}

// The index's lines without their line ends; false when it cannot be read.
bool readIndex(const QString &path, QStringList &lines)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    lines = mv::fromGbk(f.readAll()).split(QLatin1Char('\n'));
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return !lines.isEmpty();
}

// Reads a received table file whole, its texts as they enter the program (mv::enteredText):
// false with the reader's words.
bool readReceived(const QString &path, mv::TableData &data, QString *error)
{
    if (!mv::readTableFile(path, data, error))
        return false;
    mv::TableRows rows;
    for (QVariantList row : data.rows) {
        for (QVariant &v : row)
            if (v.metaType().id() == QMetaType::QString)
                v = mv::enteredText(v.toString());
        rows.append(row);
    }
    data.rows = rows;
    return true;
}

// The words of a bill-number clash: the kind of bill and its number as this database stores it.
QString billWord(const QString &suffix)
{
    if (suffix == QLatin1String("clrk"))
        return QStringLiteral("入库单号");
    if (suffix == QLatin1String("clck"))
        return QStringLiteral("出库单号");
    if (suffix == QLatin1String("clyk"))
        return QStringLiteral("移库单号");
    return QStringLiteral("损溢单号");
}

bool isTotals(const QString &suffix)
{
    return suffix == QLatin1String("clrhj") || suffix == QLatin1String("clyhj") || suffix == kDailyBatch || suffix == kPeriodBatch;
}

// A package read once: its range, the tables its index names, each read whole, and the lines
// for the log.
struct TReceivedPackage {
    QString start, end;
    QList<TReceivedTable> tables;
    QStringList log;
};

// Reads the index and every table file it names, once: the refusal's words, or none. A table
// the index names twice (or once more in another case, a second file) would be judged,
// counted and written twice, and a file it does not name is never read.
std::optional<QString> readPackage(const QString &folder, TReceivedPackage &p)
{
    const QString none = QStringLiteral("，没有加载任何数据！");
    QStringList index;
    if (!readIndex(QDir(folder).filePath(kTransferIndexFile), index))
        return QStringLiteral("无法读取数据包的索引文件“%1”").arg(kTransferIndexFile) + none;
    const QString first = index.first();
    const int comma = int(first.indexOf(QLatin1Char(',')));
    p.start = comma < 0 ? first : first.left(comma);
    p.end = comma < 0 ? QString() : first.mid(comma + 1);
    if (const std::optional<QString> refusal = TReceivedForm::rangeRefusal(p.start, p.end))
        return refusal;
    QSet<QString> named;
    for (int i = 1; i < index.size(); ++i) {
        const QString name = index[i].trimmed();
        if (name.isEmpty() || kCompanionFiles.contains(name.toLower()))
            continue;
        const auto parsed = parseTransferName(name);
        if (!parsed) {
            p.log.append(kPackageLogMark + QStringLiteral("文件%1不是可以接收的数据，已跳过").arg(name));
            continue;
        }
        if (named.contains(parsed->table.toLower()))
            return QStringLiteral("数据包中数据表%1出现不止一次").arg(parsed->table) + none;
        named.insert(parsed->table.toLower());
        TReceivedTable t{parsed->period, parsed->suffix, parsed->table, name, {}};
        const QString path = QDir(folder).filePath(name);
        if (!QFileInfo(path).isFile())
            return QStringLiteral("数据包中没有数据表文件%1").arg(name) + none;
        QString error;
        if (!readReceived(path, t.data, &error))
            return error.replace(path, name) + none;
        p.tables.append(std::move(t));
    }
    return std::nullopt;
}

// Hands the ledger what the load removes and brings, before a received row is written: the
// ledger deletes the sending store's lines the load replaces and takes in what they did; then
// the received lines and the keys of received totals.
void gatherChanges(TTransferLedger &ledger, const QList<TReceivedTable> &tables)
{
    for (const TReceivedTable &t : tables) {
        if (isTotals(t.suffix)) {
            ledger.receivingTotals(t.period, t.data);
        } else if (IsStockLineTable(t.suffix)) {
            ledger.remove(t.period, t.suffix);
            ledger.receiving(t.period, t.suffix, t.data);
        }
    }
}

// Writes the received tables once the ledger has deleted what they replace: the totals merged,
// the lines inserted, the archives replaced. A bill-number clash gives its words.
std::optional<QString> writeTables(const QList<TReceivedTable> &tables, QStringList &log, mv::Connection &conn)
{
    for (const TReceivedTable &t : tables) {
        bool ok = true;
        if (isTotals(t.suffix))
            MergeTotalsTable(t, conn);
        else if (t.suffix == QLatin1String("clrk"))
            ok = LoadInStoreBillsFromPackage(t, log, conn);
        else if (t.suffix == QLatin1String("clck"))
            ok = LoadOutStoreBillsFromPackage(t, log, conn);
        else if (IsStockLineTable(t.suffix))
            ok = LoadReceivedLines(t, log, conn);
        else if (!t.data.rows.isEmpty())
            ReplaceTableRows(t.table, t.data, conn);
        if (!ok)
            return log.constLast().mid(kPackageLogMark.size());
    }
    return std::nullopt;
}

} // namespace

int CountCharOccurrences(const QString &text, const QString &oneChar)
{
    if (text.isEmpty() || oneChar.size() != 1)
        return 0;
    return int(text.count(oneChar[0]));
}

bool IsTransferTableSuffix(const QString &suffix)
{
    for (const CommTableChoice &c : CommTableChoices())
        if (isSuffix(suffix, c.suffix))
            return true;
    return false;
}

QString GetTransferPeriods(const QString &startDate, const QString &endDate, mv::Connection &conn)
{
    QSqlQuery q = conn.query(
        QStringLiteral("select f_jzq from TbXtJzq where (f_qsrq >= ? and f_qsrq <= ?) or (f_jsrq >= ? and f_jsrq <= ?) "
                       "or (f_qsrq <= ? and f_jsrq >= ?) order by f_jzq"),
        {startDate, endDate, startDate, endDate, startDate, endDate});
    QString periods;
    while (q.next()) {
        const QString p = q.value(0).toString().trimmed();
        // Only a real period code ever becomes part of a table name.
        if (mv::isPeriodCode(p))
            periods += p + QLatin1Char(';');
    }
    return periods;
}

namespace {

// The condition that keeps a table's rows to those of the store room (a move: from or to it),
// with its values; none where no store room is named or the table's rows belong to none.
QString ownRows(const QString &suffix, const QString &ownStore, QVariantList &values)
{
    if (ownStore.isEmpty() || !TReceivedForm::isOwnedTable(suffix.toLower()))
        return QString();
    return TReceivedForm::ownedBy(suffix.toLower(), ownStore, values);
}

// The rows of the table to send: those the condition (with its values) keeps, of the store
// room alone where one is named.
bool saveOwnRows(mv::Connection &conn, const QString &period, const QString &suffix, QString condition, QVariantList values,
                 const QString &ownStore, const QString &folder, QStringList *written, QString *error)
{
    const QString own = ownRows(suffix, ownStore, values);
    if (!own.isEmpty())
        condition = condition.isEmpty() ? own : condition + QStringLiteral(" and ") + own;
    return saveRows(conn,
                    QStringLiteral("select * from ") + mv::periodTable(period, suffix)
                        + (condition.isEmpty() ? QString() : QStringLiteral(" where ") + condition),
                    values, folder, QStringLiteral("tb") + period + QLatin1Char('_') + suffix, written, error);
}

} // namespace

bool SaveTotalsForTransfer(const QString &period, const QString &startDate, const QString &endDate, const QString &suffix,
                           const QString &tablesFolder, mv::Connection &conn, QStringList *written, QString *error, const QString &ownStore)
{
    if (isSuffix(suffix, "clrhj")) {
        const QString range = QStringLiteral("f_rq >= ? and f_rq <= ?");
        return saveOwnRows(conn, period, suffix, range, {startDate, endDate}, ownStore, tablesFolder, written, error)
               && saveOwnRows(conn, period, kDailyBatch, range, {startDate, endDate}, ownStore, tablesFolder, written, error);
    }
    if (isSuffix(suffix, "clyhj"))
        return saveOwnRows(conn, period, suffix, {}, {}, ownStore, tablesFolder, written, error)
               && saveOwnRows(conn, period, kPeriodBatch, {}, {}, ownStore, tablesFolder, written, error);
    return true;
}

bool SaveBillsForTransfer(const QString &period, const QString &startDate, const QString &endDate, const QString &suffix,
                          const QString &tablesFolder, mv::Connection &conn, QStringList *written, QString *error, const QString &ownStore)
{
    QString date;
    if (isSuffix(suffix, "clck"))
        date = QStringLiteral("f_ckrq");
    else if (isSuffix(suffix, "clrk"))
        date = QStringLiteral("f_rkrq");
    else
        return true;
    return saveOwnRows(conn, period, suffix,
                       date + QStringLiteral(" >= ? and ") + date + QStringLiteral(" <= ? and f_scbz = '" MV_ROW_LIVE "'"),
                       {startDate, endDate}, ownStore, tablesFolder, written, error);
}

bool PackTransferFolder(const QString &startDate, const QString &endDate, const QString &tablesFolder, const QString &sendFolder,
                        const QStringList &written, QString *error)
{
    // A table file left by an earlier build that broke off is not part of this package.
    const QDir tables(tablesFolder);
    for (const QString &name : filesOf(tablesFolder))
        if (name.startsWith(QLatin1String("tb"), Qt::CaseInsensitive) && !written.contains(name))
            QFile::remove(tables.filePath(name));

    QStringList names = filesOf(tablesFolder);
    if (!names.contains(kTransferIndexFile)) {
        names.append(kTransferIndexFile);
        names.sort();
    }
    if (!writeIndex(tables.filePath(kTransferIndexFile), startDate + QLatin1Char(',') + endDate, names, error)) {
        removeFiles(tablesFolder);
        return false;
    }
    const int packed = quarnpub::PackArchive(tablesFolder, QDir(sendFolder).filePath(kTransferPackageBase), 2000000,
                                             QStringLiteral("正在压缩..."), 1);
    removeFiles(tablesFolder);
    // The library has shown why; a package that was not made is not reported as made.
    if (packed != 0) {
        if (error)
            *error = QStringLiteral("数据包压缩失败");
        return false;
    }
    return true;
}

TransferResult BuildTransferPackage(const QString &startDate, const QString &endDate, const QString &tableList, const QString &tablesFolder,
                                    const QString &sendFolder, mv::Connection &conn, const QString &ownStore)
{
    TransferResult r;
    QDir().mkpath(tablesFolder);
    QDir().mkpath(sendFolder);
    QStringList written;
    // Whatever fails, the table files of this build do not stay behind for the next one.
    auto failed = [&](const QString &message) {
        removeFiles(tablesFolder);
        r.error = message;
        return r;
    };

    if (tableList.isEmpty()) {
        QString error;
        if (!saveRows(conn, QStringLiteral("select * from TbSysMsg"), {}, tablesFolder, kSysMsgFile, &written, &error))
            return failed(error);
        r.ok = PackTransferFolder(startDate, endDate, tablesFolder, sendFolder, written, &r.error);
        return r;
    }

    QString periodList;
    try {
        periodList = GetTransferPeriods(startDate, endDate, conn);
    } catch (const mv::DbError &e) {
        r.error = DatabaseFailureReason(e);
        return r;
    }
    if (periodList.isEmpty()) {
        r.error = QStringLiteral("日期范围%1-%2内没有会计期间").arg(startDate, endDate);
        return r;
    }
    if (CountCharOccurrences(tableList, QStringLiteral(";")) == 0) {
        r.error = QStringLiteral("数据表清单无效");
        return r;
    }
    QFile::remove(QDir(sendFolder).filePath(kTransferPackageFile));

    const QStringList periods = periodList.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QStringList suffixes;
    for (const QString &entry : tableList.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString suffix = entry.trimmed();
        // A list from a received Setup.Cfg names only tables of the exchange.
        if (!IsTransferTableSuffix(suffix)) {
            r.log.append(kPackageLogMark + QStringLiteral("数据表“%1”不能传送，已跳过").arg(entry));
            continue;
        }
        suffixes.append(suffix);
    }
    for (const QString &period : periods) {
        for (const QString &suffix : suffixes) {
            QString error;
            bool ok;
            if (isSuffix(suffix, "clrhj") || isSuffix(suffix, "clyhj"))
                ok = SaveTotalsForTransfer(period, startDate, endDate, suffix, tablesFolder, conn, &written, &error, ownStore);
            else if (isSuffix(suffix, "clrk") || isSuffix(suffix, "clck"))
                ok = SaveBillsForTransfer(period, startDate, endDate, suffix, tablesFolder, conn, &written, &error, ownStore);
            else
                ok = saveOwnRows(conn, period, suffix, {}, {}, ownStore, tablesFolder, &written, &error);
            if (!ok)
                return failed(error);
        }
    }
    r.ok = PackTransferFolder(startDate, endDate, tablesFolder, sendFolder, written, &r.error);
    return r;
}

TransferResult UnpackTransferPackage(const QString &packageFolder, const QString &targetFolder)
{
    TransferResult r;
    if (QFileInfo(targetFolder).isDir())
        removeFiles(targetFolder);
    else if (!QDir().mkpath(targetFolder)) {
        r.error = QStringLiteral("无法建立目录“%1”").arg(targetFolder);
        return r;
    }
    const int code = quarnpub::UnpackArchive(QDir(packageFolder).filePath(kTransferPackageBase), targetFolder,
                                             QStringLiteral("正在解压..."), 1);
    if (code != 0) {
        // Whatever a damaged package left there must not be loaded.
        removeFiles(targetFolder);
        r.error = QStringLiteral("数据包无法解压");
        return r;
    }
    r.ok = true;
    return r;
}

void MergeTotalsTable(const TReceivedTable &t, mv::Connection &conn)
{
    TTotalsTable table;
    if (t.suffix == QLatin1String("clrhj"))
        table = ttDay;
    else if (t.suffix == QLatin1String("clyhj"))
        table = ttPeriod;
    else if (t.suffix == kDailyBatch)
        table = ttDayBatch;
    else if (t.suffix == kPeriodBatch)
        table = ttPeriodBatch;
    else
        throw mv::DbError(QStringLiteral("“%1”不是合计表").arg(t.file));
    MergeReceivedTotals(conn, table, t.period, t.data);
}

bool LoadInStoreBillsFromPackage(const TReceivedTable &t, QStringList &log, mv::Connection &conn)
{
    return LoadReceivedLines(t, log, conn);
}

bool LoadOutStoreBillsFromPackage(const TReceivedTable &t, QStringList &log, mv::Connection &conn)
{
    return LoadReceivedLines(t, log, conn);
}

bool LoadReceivedLines(const TReceivedTable &t, QStringList &log, mv::Connection &conn)
{
    // The sending store's lines are gone already, live and deleted alike, also where the
    // package brings none: the ledger deleted them and took in what they did
    // (TTransferLedger::remove).
    if (t.data.rows.isEmpty())
        return true;
    const int billAt = t.data.columnIndex(QStringLiteral("f_djh"));
    const int lineAt = t.data.columnIndex(QStringLiteral("f_dnxh"));
    const int stateAt = t.data.columnIndex(QStringLiteral("f_scbz"));
    if (billAt < 0 || lineAt < 0)
        throw mv::DbError(QStringLiteral("接收的数据中没有列“%1”").arg(billAt < 0 ? QStringLiteral("f_djh") : QStringLiteral("f_dnxh")));
    // The rows stored under each received bill's number as the database compares it (another
    // case, trailing blanks: one number), read once a bill; and the received ones so far, so
    // that a package bringing one line twice is told too.
    QSqlQuery stored = conn.prepared(QStringLiteral("select f_djh,f_dnxh,f_scbz from ") + t.table + QStringLiteral(" where ")
                                     + mv::textEquals(QStringLiteral("f_djh")));
    struct TBill {
        QString spelled;     // as stored, else as received
        QSet<QString> taken; // what its rows take of the table's key
    };
    QHash<QString, TBill> bills;
    const auto clash = [&](const QString &number) {
        log.append(kPackageLogMark + billWord(t.suffix) + number + QStringLiteral("已存在，请检查！"));
        return false;
    };
    // What a row takes of the table's key: a live line, its line number under the compared
    // number; a deleted one, the same number, line number and state exactly.
    const auto taken = [](const QString &number, const QVariant &line, const QString &state) {
        return state == QLatin1String(MV_ROW_LIVE) ? line.toString() : number + QChar(0x1f) + line.toString() + QChar(0x1f) + state;
    };
    for (const QVariantList &row : t.data.rows) {
        const QString number = row.value(billAt).toString();
        const QString state = stateAt < 0 ? QStringLiteral(MV_ROW_LIVE) : row.value(stateAt).toString();
        const QString key = mv::compareKey(number, conn.textCase());
        auto bill = bills.find(key);
        if (bill == bills.end()) {
            bill = bills.insert(key, TBill{number, {}});
            conn.execPrepared(stored, {number});
            while (stored.next()) {
                bill->spelled = stored.value(0).toString();
                bill->taken.insert(taken(bill->spelled, stored.value(1), stored.value(2).toString()));
            }
            stored.finish();
        }
        const QString mine = taken(number, row.value(lineAt), state);
        if (bill->taken.contains(mine))
            return clash(bill->spelled);
        bill->taken.insert(mine);
    }
    QString error;
    if (!mv::insertTableRows(conn, t.table, t.data, &error))
        throw mv::DbError(error);
    return true;
}

void ImportTransferTable(const QString &tableName, const QString &filePath, mv::Connection &conn)
{
    requireTransferName(tableName);
    mv::TableData data;
    QString error;
    if (!readReceived(filePath, data, &error))
        throw mv::DbError(error);
    if (!data.rows.isEmpty())
        ReplaceTableRows(tableName, data, conn);
}

void ReplaceTableRows(const QString &tableName, const mv::TableData &rows, mv::Connection &conn)
{
    const TransferName name = requireTransferName(tableName);
    // The stock, payable and receivable totals are the ledger's to write, key by key
    // (MergeTotalsTable): received rows never take the place of the stored ones.
    for (int t = 0; t < ttTableCount; ++t)
        if (TotalsTableSuffix(TTotalsTable(t)).compare(QLatin1Char('_') + name.suffix, Qt::CaseInsensitive) == 0)
            throw mv::DbError(QStringLiteral("“%1”是汇总表，不能用接收的数据替换").arg(tableName));
    // Nor do received rows take the place of a line table's: the load replaces only the
    // sending store's lines, through the ledger.
    if (IsStockLineTable(name.suffix))
        throw mv::DbError(QStringLiteral("“%1”是单据明细表，不能整表替换").arg(tableName));
    if (conn.db().record(name.table).isEmpty())
        throw mv::DbError(QStringLiteral("表“%1”不存在").arg(name.table));
    TNameIndexPause nameIndex(conn, name.table); // the whole table is replaced
    mv::replaceTableRows(conn, name.table, rows);
    nameIndex.resume();
}

QStringList TransferPackageOwners(const QString &folder, mv::Connection &conn)
{
    TReceivedPackage p;
    if (readPackage(folder, p))
        return {};
    return TReceivedForm::owners(p.tables, conn.textCase());
}

TransferResult LoadTransferPackage(const QString &storeCode, const QString &folder, mv::Connection &conn)
{
    TransferResult r;
    TReceivedPackage package;
    if (const std::optional<QString> refusal = readPackage(folder, package)) {
        r.error = *refusal;
        return r;
    }
    const TServiceResult run = RunUnitOfWork(
        conn,
        [&](mv::Connection &c) {
            // A run again after a conflict with another desktop logs afresh, from the rows as read.
            r.log = package.log;
            r.replaced.clear();
            const QString &start = package.start, &end = package.end;
            const QStringList periods = GetTransferPeriods(start, end, c).split(QLatin1Char(';'), Qt::SkipEmptyParts);
            if (periods.isEmpty())
                return TServiceResult::refused(QStringLiteral("本机没有日期范围%1-%2的会计期间").arg(start, end));
            // The tables of the periods this database keeps, in their order, brought to form:
            // held to the rules of typed input, their codes in the spelling this database keeps.
            QList<TReceivedTable> tables;
            for (const QString &period : periods)
                for (const TReceivedTable &t : std::as_const(package.tables))
                    if (t.period == period)
                        tables.append(t);
            TReceivedForm form(c, start, end, storeCode);
            if (const std::optional<QString> refusal = form.bringToForm(tables))
                return TServiceResult::refused(*refusal);
            TTransferLedger ledger(c, storeCode, start, end);
            loadStep(QStringLiteral("delete"));
            gatherChanges(ledger, tables);
            loadStep(QStringLiteral("check"));
            if (const std::optional<QString> refusal = ledger.stockRefusal())
                return TServiceResult::refused(*refusal);
            // A clash says which bill is there already, in the log and the refusal; everything
            // goes back.
            if (const std::optional<QString> clash = writeTables(tables, r.log, c))
                return TServiceResult::refused(*clash);
            ledger.post();
            r.replaced = ledger.replacedWords();
            return TServiceResult::done();
        },
        // A file that could not be read says so; a failure the database layer has no words
        // for says the load failed, its driver's words going to the log.
        OwnWordsOrStep(QStringLiteral("加载数据包时出错，没有加载任何数据！")));
    r.ok = run.ok();
    r.error = run.message;
    return r;
}

QString TransferErrorForLog(const TransferResult &r)
{
    if (r.ok || r.error.isEmpty())
        return QString();
    // A bill-number clash stands in the log already, in the package's own form.
    return r.log.contains(kPackageLogMark + r.error) ? QString() : r.error;
}

void SetTransferLoadStepHook(std::function<void(const QString &step)> hook)
{
    g_loadStepHook = std::move(hook);
}
