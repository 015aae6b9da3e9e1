#include "fun_NameIndexParts.h"

#include "Database.h"

#include <QHash>
#include <QMutex>
#include <QSqlQuery>
#include <chrono>

QStringList RareNameParts(const QString &typed, const TNameSample &sample, double commonRows)
{
    // Characters, not UTF-16 units: a trigram is three characters.
    const QList<uint> text = typed.toUpper().toUcs4();
    const qsizetype windows = text.size() - 2;
    if (windows < 1 || sample.names.isEmpty() || sample.rows <= 0)
        return {};
    auto piece = [&text](qsizetype from, qsizetype length) {
        return QString::fromUcs4(reinterpret_cast<const char32_t *>(text.constData() + from), length);
    };
    QList<bool> common(windows, false);
    bool anyCommon = false, anyRare = false;
    for (qsizetype i = 0; i < windows; ++i) {
        const QString trigram = piece(i, 3);
        double share = 0;
        for (const auto &[name, weight] : sample.names)
            if (name.contains(trigram))
                share += weight;
        common[i] = share * sample.rows > commonRows;
        anyCommon = anyCommon || common[i];
        anyRare = anyRare || !common[i];
    }
    if (!anyCommon || !anyRare)
        return {};
    // Each run of trigrams that are not common is one part: from its first character to the
    // last character of its last trigram.
    QStringList parts;
    for (qsizetype i = 0; i < windows;) {
        if (common[i]) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end + 1 < windows && !common[end + 1])
            ++end;
        parts.append(piece(i, end - i + 3));
        i = end + 1;
    }
    return parts;
}

namespace {

struct TCachedSample {
    TNameSample sample;
    std::chrono::steady_clock::time_point read;
};

} // namespace

TNameSample ServerNameSample(mv::Connection &conn, const QString &table)
{
    if (conn.kind() != mv::DbKind::Postgres)
        return {};
    // The statistics change when the server gathers them again, now and then: a sample a few
    // minutes old chooses the parts as well, and a lookup then asks nothing more.
    static QMutex mutex;
    static QHash<QString, TCachedSample> cache;
    const QString key = conn.name() + QLatin1Char('\n') + conn.db().databaseName() + QLatin1Char('\n') + table.toLower();
    const auto now = std::chrono::steady_clock::now();
    {
        QMutexLocker lock(&mutex);
        const auto found = cache.constFind(key);
        if (found != cache.cend() && now - found->read < std::chrono::minutes(5))
            return found->sample;
    }
    // The most common names with their shares, and the bounds of the rest's histogram, each
    // standing for an equal part of the rest: of the expression of the table's trigram index.
    QSqlQuery q = conn.query(
        QStringLiteral(
            "with s as (select t.reltuples, st.null_frac, st.most_common_vals::text::text[] as vals, st.most_common_freqs as freqs, "
            "st.histogram_bounds::text::text[] as bounds "
            "from pg_class t join pg_index x on x.indrelid = t.oid join pg_class i on i.oid = x.indexrelid "
            "join pg_am m on m.oid = i.relam and m.amname = 'gin' join pg_namespace n on n.oid = i.relnamespace "
            "join pg_stats st on st.schemaname = n.nspname and st.tablename = i.relname "
            "where t.oid = to_regclass(?) limit 1) "
            "select s.reltuples, v.name, v.share from s, lateral (select c.v as name, c.f::float8 as share "
            "from unnest(s.vals, s.freqs) as c(v, f) union all "
            "select h.v, (1 - s.null_frac - coalesce((select sum(f) from unnest(s.freqs) as f), 0))::float8 / cardinality(s.bounds) "
            "from unnest(s.bounds) as h(v)) v"),
        {table.toLower()});
    TNameSample sample;
    while (q.next()) {
        sample.rows = q.value(0).toDouble();
        sample.names.append({q.value(1).toString(), q.value(2).toDouble()});
    }
    QMutexLocker lock(&mutex);
    cache.insert(key, {sample, now});
    return sample;
}
