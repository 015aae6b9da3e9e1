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

// Opens a received table file, checked whole, to read its rows as they come: its texts
// enter the program as typed ones do (mv::enteredText).
void openReceived(const QString &path, mv::TableFileReader &reader)
{
    reader.setTextForm(&mv::enteredText);
    QString error;
    if (!reader.open(path, &error))
        throw mv::DbError(error);
}

int receivedColumn(const mv::TableFileReader &data, const QString &column)
{
    const int at = data.columnIndex(column);
    if (at < 0)
        throw mv::DbError(QStringLiteral("接收的数据中没有列“%1”").arg(column));
    return at;
}

// Reads the received rows again from the first and inserts them.
void insertReceived(mv::Connection &conn, const QString &table, mv::TableFileReader &data)
{
    QString error;
    if (!data.rewind() || !mv::insertTableRows(conn, table, data, &error))
        throw mv::DbError(error.isEmpty() ? data.error() : error);
}

// A read that stopped on a damaged piece of the file is no end of its rows.
void requireWholeRead(const mv::TableFileReader &data)
{
    if (!data.error().isEmpty())
        throw mv::DbError(data.error());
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

bool loadBillsFromPackage(const QString &billWord, const QString &fileName, const QString &folder, QStringList &log, mv::Connection &conn)
{
    const TransferName name = requireTransferName(fileName);
    mv::TableFileReader data;
    openReceived(QDir(folder).filePath(fileName), data);
    // The sending store's lines of the range are gone already, live and deleted alike, also
    // where the package brings none: the ledger deleted them and took in what they did
    // (TTransferLedger::remove).
    if (data.isEmpty())
        return true;
    const int billAt = receivedColumn(data, QStringLiteral("f_djh"));
    const int lineAt = receivedColumn(data, QStringLiteral("f_dnxh"));
    // The live line numbers of the bill at hand, read once for the run of its lines: a
    // package brings whole bills, line after line, and nothing but that bill is kept.
    QSqlQuery live = conn.prepared(QStringLiteral("select f_dnxh from ") + name.table
                                   + QStringLiteral(" where f_djh = ? and f_scbz = '" MV_ROW_LIVE "'"));
    QString bill;
    QSet<qint64> liveLines;
    bool read = false;
    QVariantList row;
    while (data.next(row)) {
        const QVariant billNo = row.value(billAt);
        const QVariant lineNo = row.value(lineAt);
        if (!read || billNo.toString() != bill) {
            bill = billNo.toString();
            read = true;
            liveLines.clear();
            conn.execPrepared(live, {billNo});
            while (live.next())
                liveLines.insert(live.value(0).toLongLong());
            live.finish();
        }
        if (!lineNo.isNull() && liveLines.contains(lineNo.toLongLong())) {
            log.append(kPackageLogMark + billWord + bill + QStringLiteral("已存在，请检查！"));
            return false;
        }
    }
    requireWholeRead(data);
    insertReceived(conn, name.table, data);
    return true;
}

// Hands the ledger what the load of the files of the periods removes and brings, before a
// received row is written: the ledger deletes the in-store and out-store lines the load
// replaces, and the move and profit-and-loss lines of a table replaced (one received with
// rows), and takes in what they did; then the received lines and the keys of received totals.
void gatherChanges(TTransferLedger &ledger, const QStringList &periods, const QList<TransferName> &files, const QString &folder)
{
    for (const QString &period : periods) {
        for (const TransferName &t : files) {
            if (t.period != period)
                continue;
            const bool lines = IsStockLineTable(t.suffix);
            const bool whole = lines && t.suffix != QLatin1String("clrk") && t.suffix != QLatin1String("clck");
            const bool totals = t.suffix == QLatin1String("clrhj") || t.suffix == QLatin1String("clyhj");
            if (!lines && !totals)
                continue;
            mv::TableFileReader data;
            openReceived(QDir(folder).filePath(t.file), data);
            if (totals) {
                if (data.isEmpty())
                    continue;
                ledger.receivingTotals(period, data);
                mv::TableFileReader batches;
                const QString companion = t.suffix == QLatin1String("clrhj") ? kDailyBatch : kPeriodBatch;
                openReceived(QDir(folder).filePath(QStringLiteral("tb") + period + QLatin1Char('_') + companion), batches);
                ledger.receivingTotals(period, batches);
                continue;
            }
            if (whole && data.isEmpty())
                continue;
            ledger.remove(period, t.suffix);
            ledger.receiving(period, t.suffix, data);
        }
    }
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

bool SaveTotalsForTransfer(const QString &period, const QString &startDate, const QString &endDate, const QString &suffix,
                           const QString &tablesFolder, mv::Connection &conn, QStringList *written, QString *error)
{
    const QString file = QStringLiteral("tb") + period + QLatin1Char('_') + suffix;
    if (isSuffix(suffix, "clrhj")) {
        const QString range = QStringLiteral(" where f_rq >= ? and f_rq <= ?");
        return saveRows(conn, QStringLiteral("select * from ") + mv::periodTable(period, suffix) + range, {startDate, endDate},
                        tablesFolder, file, written, error)
               && saveRows(conn, QStringLiteral("select * from ") + mv::periodTable(period, kDailyBatch) + range, {startDate, endDate},
                           tablesFolder, QStringLiteral("tb") + period + QLatin1Char('_') + kDailyBatch, written, error);
    }
    if (isSuffix(suffix, "clyhj")) {
        return saveRows(conn, QStringLiteral("select * from ") + mv::periodTable(period, suffix), {}, tablesFolder, file, written, error)
               && saveRows(conn, QStringLiteral("select * from ") + mv::periodTable(period, kPeriodBatch), {}, tablesFolder,
                           QStringLiteral("tb") + period + QLatin1Char('_') + kPeriodBatch, written, error);
    }
    return true;
}

bool SaveBillsForTransfer(const QString &period, const QString &startDate, const QString &endDate, const QString &suffix,
                          const QString &tablesFolder, mv::Connection &conn, QStringList *written, QString *error)
{
    QString date;
    if (isSuffix(suffix, "clck"))
        date = QStringLiteral("f_ckrq");
    else if (isSuffix(suffix, "clrk"))
        date = QStringLiteral("f_rkrq");
    else
        return true;
    return saveRows(conn,
                    QStringLiteral("select * from ") + mv::periodTable(period, suffix) + QStringLiteral(" where ") + date
                        + QStringLiteral(" >= ? and ") + date + QStringLiteral(" <= ? and f_scbz = '" MV_ROW_LIVE "'"),
                    {startDate, endDate}, tablesFolder, QStringLiteral("tb") + period + QLatin1Char('_') + suffix, written, error);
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
                                    const QString &sendFolder, mv::Connection &conn)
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
                ok = SaveTotalsForTransfer(period, startDate, endDate, suffix, tablesFolder, conn, &written, &error);
            else if (isSuffix(suffix, "clrk") || isSuffix(suffix, "clck"))
                ok = SaveBillsForTransfer(period, startDate, endDate, suffix, tablesFolder, conn, &written, &error);
            else
                ok = saveRows(conn, QStringLiteral("select * from ") + mv::periodTable(period, suffix), {}, tablesFolder,
                              QStringLiteral("tb") + period + QLatin1Char('_') + suffix, &written, &error);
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

void MergeTotalsTable(const QString &period, const QString &fileName, const QString &folder, mv::Connection &conn)
{
    const TransferName name = requireTransferName(fileName);
    if (name.period != period)
        throw mv::DbError(QStringLiteral("“%1”不属于会计期间%2").arg(fileName, period));
    mv::TableFileReader data;
    openReceived(QDir(folder).filePath(fileName), data);
    if (data.isEmpty())
        return;
    TTotalsTable totals, batches;
    QString companion;
    if (name.suffix == QLatin1String("clrhj")) {
        totals = ttDay;
        batches = ttDayBatch;
        companion = kDailyBatch;
    } else if (name.suffix == QLatin1String("clyhj")) {
        totals = ttPeriod;
        batches = ttPeriodBatch;
        companion = kPeriodBatch;
    } else {
        throw mv::DbError(QStringLiteral("“%1”不是合计表").arg(fileName));
    }
    MergeReceivedTotals(conn, totals, period, data);
    mv::TableFileReader batchRows;
    openReceived(QDir(folder).filePath(QStringLiteral("tb") + period + QLatin1Char('_') + companion), batchRows);
    MergeReceivedTotals(conn, batches, period, batchRows);
}

bool LoadInStoreBillsFromPackage(const QString &fileName, const QString &folder, QStringList &log, mv::Connection &conn)
{
    return loadBillsFromPackage(QStringLiteral("入库单号"), fileName, folder, log, conn);
}

bool LoadOutStoreBillsFromPackage(const QString &fileName, const QString &folder, QStringList &log, mv::Connection &conn)
{
    return loadBillsFromPackage(QStringLiteral("出库单号"), fileName, folder, log, conn);
}

void ImportTransferTable(const QString &tableName, const QString &filePath, mv::Connection &conn)
{
    requireTransferName(tableName);
    mv::TableFileReader data;
    openReceived(filePath, data);
    if (!data.isEmpty())
        ReplaceTableRows(tableName, data, conn);
}

namespace {

// The received rows in place of the table's: deleted first (deleteFirst), or deleted already
// by the ledger, which took in what they did to the stock (the move and profit-and-loss lines).
void writeReceivedRows(const QString &tableName, mv::TableFileReader &rows, mv::Connection &conn, bool deleteFirst)
{
    const TransferName name = requireTransferName(tableName);
    // The stock, payable and receivable totals are the ledger's to write, key by key
    // (MergeTotalsTable): received rows never take the place of the stored ones.
    for (int t = 0; t < ttTableCount; ++t)
        if (TotalsTableSuffix(TTotalsTable(t)).compare(QLatin1Char('_') + name.suffix, Qt::CaseInsensitive) == 0)
            throw mv::DbError(QStringLiteral("“%1”是汇总表，不能用接收的数据替换").arg(tableName));
    const QString &table = name.table;
    const QSqlRecord local = conn.db().record(table);
    if (local.isEmpty())
        throw mv::DbError(QStringLiteral("表“%1”不存在").arg(table));
    const int n = int(qMin(qsizetype(local.count()), rows.columns().size()));
    QStringList names;
    QStringList marks;
    QList<int> from;
    QVariantList fills;
    for (int i = 0; i < n; ++i) {
        const QString column = local.fieldName(i);
        const int at = rows.columnIndex(column);
        if (at < 0)
            throw mv::DbError(QStringLiteral("接收的数据中没有列“%1”").arg(column));
        names.append(column);
        marks.append(QStringLiteral("?"));
        from.append(at);
        fills.append(mv::fillForNull(local.field(i).metaType()));
    }
    TNameIndexPause nameIndex(conn, table); // the whole table is replaced
    if (deleteFirst)
        conn.run(QStringLiteral("delete from ") + table);
    QSqlQuery insert = conn.prepared(QStringLiteral("insert into ") + table + QStringLiteral(" (") + names.join(QLatin1Char(','))
                                     + QStringLiteral(") values (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'));
    QVariantList row, values;
    if (!rows.rewind())
        throw mv::DbError(rows.error());
    while (rows.next(row)) {
        values.clear();
        for (int i = 0; i < n; ++i) {
            const QVariant v = from[i] < row.size() ? row[from[i]] : QVariant();
            values.append(v.isValid() && !v.isNull() ? v : fills[i]);
        }
        conn.execPrepared(insert, values);
    }
    requireWholeRead(rows);
    insert.finish();
    nameIndex.resume();
}

} // namespace

void ReplaceTableRows(const QString &tableName, mv::TableFileReader &rows, mv::Connection &conn)
{
    writeReceivedRows(tableName, rows, conn, true);
}

TransferResult LoadTransferPackage(const QString &storeCode, const QString &folder, mv::Connection &conn)
{
    TransferResult r;
    QStringList index;
    if (!readIndex(QDir(folder).filePath(kTransferIndexFile), index)) {
        r.error = QStringLiteral("无法读取数据包的索引文件“%1”").arg(kTransferIndexFile);
        return r;
    }
    const QString first = index.first();
    const int comma = int(first.indexOf(QLatin1Char(',')));
    const QString startDate = comma < 0 ? first : first.left(comma);
    const QString endDate = comma < 0 ? QString() : first.mid(comma + 1);
    if (const std::optional<QString> refusal = TReceivedForm::rangeRefusal(startDate, endDate)) {
        r.error = *refusal;
        return r;
    }

    // Every name once: what the package may carry, and what is logged and left alone. A table
    // the index names twice (or once more in another case, a second file) would be judged,
    // counted and written twice: such a package is refused.
    QList<TransferName> files;
    QSet<QString> named;
    for (int i = 1; i < index.size(); ++i) {
        const QString name = index[i].trimmed();
        if (name.isEmpty() || kCompanionFiles.contains(name.toLower()))
            continue;
        const auto parsed = parseTransferName(name);
        if (!parsed) {
            r.log.append(kPackageLogMark + QStringLiteral("文件%1不是可以接收的数据，已跳过").arg(name));
            continue;
        }
        if (named.contains(parsed->table.toLower())) {
            r.error = QStringLiteral("数据包中数据表%1出现不止一次，没有加载任何数据！").arg(parsed->table);
            return r;
        }
        named.insert(parsed->table.toLower());
        files.append(*parsed);
    }

    try {
        // A damaged file anywhere refuses the package before anything changes, also one
        // that this load would not read (the batch rows of a day without totals).
        for (const TransferName &t : files) {
            mv::TableFileReader check;
            openReceived(QDir(folder).filePath(t.file), check);
        }
    } catch (const mv::DbError &e) {
        r.error = DatabaseFailureReason(e);
        return r;
    }
    const QStringList logBefore = r.log;
    const TServiceResult run = RunUnitOfWork(
        conn,
        [&](mv::Connection &c) {
            // A run again after a conflict with another desktop logs afresh.
            r.log = logBefore;
            r.replaced.clear();
            const QStringList periods = GetTransferPeriods(startDate, endDate, c).split(QLatin1Char(';'), Qt::SkipEmptyParts);
            if (periods.isEmpty())
                return TServiceResult::refused(QStringLiteral("本机没有日期范围%1-%2的会计期间").arg(startDate, endDate));
            // Every file of a period the receiver keeps is held to the rules of typed input, its
            // codes in the form this database stores them, before a row is read for the load.
            TReceivedForm form(c, startDate, endDate);
            for (const TransferName &t : files)
                if (periods.contains(t.period))
                    if (const std::optional<QString> refusal = form.bringToForm(QDir(folder).filePath(t.file), t.file, t.period, t.suffix))
                        return TServiceResult::refused(*refusal);
            TTransferLedger ledger(c, storeCode, startDate, endDate);
            loadStep(QStringLiteral("delete"));
            gatherChanges(ledger, periods, files, folder);
            loadStep(QStringLiteral("check"));
            if (const std::optional<QString> refusal = ledger.stockRefusal())
                return TServiceResult::refused(*refusal);
            for (const QString &period : periods) {
                for (const TransferName &t : files) {
                    if (t.period != period)
                        continue;
                    const QString &file = t.file;
                    bool ok = true;
                    if (t.suffix == QLatin1String("clrhj") || t.suffix == QLatin1String("clyhj")) {
                        MergeTotalsTable(period, file, folder, c);
                    } else if (t.suffix == QLatin1String("clrk")) {
                        ok = LoadInStoreBillsFromPackage(file, folder, r.log, c);
                    } else if (t.suffix == QLatin1String("clck")) {
                        ok = LoadOutStoreBillsFromPackage(file, folder, r.log, c);
                    } else if (t.suffix == kDailyBatch || t.suffix == kPeriodBatch) {
                        continue; // merged with their totals
                    } else if (IsStockLineTable(t.suffix)) {
                        // Emptied by the ledger where the file brings rows.
                        mv::TableFileReader data;
                        openReceived(QDir(folder).filePath(file), data);
                        if (!data.isEmpty())
                            writeReceivedRows(file, data, c, false);
                    } else {
                        ImportTransferTable(file, QDir(folder).filePath(file), c);
                    }
                    // The log says which bill is there already, and so does the refusal;
                    // everything goes back.
                    if (!ok)
                        return TServiceResult::refused(r.log.constLast().mid(kPackageLogMark.size()));
                }
            }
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
