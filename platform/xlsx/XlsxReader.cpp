#include "XlsxReader.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <zip.h>

namespace mv {

namespace {

constexpr int kMaxRow = 1048576;
constexpr int kMaxCol = 16384;

quint64 cellKey(int row, int col)
{
    return (quint64(row) << 20) | quint64(col);
}

class Zip {
public:
    Zip(const QString &path, qint64 limit) : m_left(limit)
    {
        int err = 0;
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    }
    ~Zip()
    {
        if (m_zip)
            zip_discard(m_zip);
    }
    bool isOpen() const { return m_zip != nullptr; }
    bool has(const QString &name) const
    {
        return m_zip && zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
    }
    // The part's bytes; false when it is missing, cannot be read whole, or would take the
    // bytes unpacked so far past the workbook's limit (then overLimit() says so).
    bool read(const QString &name, QByteArray &out)
    {
        out.clear();
        if (!m_zip)
            return false;
        zip_int64_t index = zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_NOCASE);
        if (index < 0)
            return false;
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            return false;
        if (st.size > zip_uint64_t(std::max<qint64>(m_left, 0))) {
            m_overLimit = true;
            return false;
        }
        m_left -= qint64(st.size);
        zip_file_t *f = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
        if (!f)
            return false;
        out.resize(qsizetype(st.size));
        zip_int64_t got = st.size ? zip_fread(f, out.data(), st.size) : 0;
        zip_fclose(f);
        return got == zip_int64_t(st.size);
    }
    bool overLimit() const { return m_overLimit; }
private:
    zip_t *m_zip = nullptr;
    qint64 m_left = 0;
    bool m_overLimit = false;
};

bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

// The text of an element whose reader stands on its start: every <t> inside it, joined,
// leaving out the phonetic runs (<rPh>) that only help to read the characters.
QString readRichText(QXmlStreamReader &x)
{
    QString out;
    const QString end = x.name().toString();
    int skipDepth = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == QLatin1String("rPh"))
                ++skipDepth;
            else if (x.name() == QLatin1String("t") && skipDepth == 0)
                out += x.readElementText();
        } else if (x.isEndElement()) {
            if (x.name() == QLatin1String("rPh"))
                --skipDepth;
            else if (x.name() == end)
                break;
        }
    }
    return out;
}

bool isDateFormatCode(QString code)
{
    if (code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
        return false;
    static const QRegularExpression quoted(QStringLiteral("\"[^\"]*\"|\\[[^\\]]*\\]|\\\\."));
    code.remove(quoted);
    for (QChar c : code) {
        QChar l = c.toLower();
        if (l == 'y' || l == 'm' || l == 'd' || l == 'h' || l == 's')
            return true;
    }
    return false;
}

bool isBuiltinDateFormat(int id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47)
           || (id >= 50 && id <= 58);
}

QVariant fromSerial(double serial, bool date1904)
{
    if (!std::isfinite(serial) || serial < 0 || serial > 2958465.0)
        return serial;
    QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    double days = std::floor(serial);
    // The 1900 system counts a 29 February 1900 that never was; serials before it sit
    // one day later than the base gives.
    if (!date1904 && days < 61)
        base = QDate(1899, 12, 31);
    QDate d = base.addDays(qint64(days));
    double frac = serial - days;
    if (frac <= 0)
        return d;
    qint64 ms = qint64(std::llround(frac * 86400000.0));
    return QDateTime(d, QTime(0, 0)).addMSecs(ms);
}

} // namespace

bool parseCellRef(const QString &ref, int &row, int &col)
{
    int i = 0;
    col = 0;
    while (i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128) {
        col = col * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        if (col > kMaxCol)
            return false;
        ++i;
    }
    if (i == 0 || i == ref.size())
        return false;
    bool ok = false;
    row = ref.mid(i).toInt(&ok);
    return ok && row >= 1 && row <= kMaxRow && col >= 1;
}

QVariant XlsxSheet::cell(int row, int col) const
{
    if (row < 1 || col < 1 || row > kMaxRow || col > kMaxCol)
        return QVariant();
    return m_cells.value(cellKey(row, col));
}

QString XlsxSheet::text(int row, int col) const
{
    QVariant v = cell(row, col);
    switch (v.metaType().id()) {
    case QMetaType::UnknownType: return QString(QLatin1String(""));
    case QMetaType::Double: {
        double d = v.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    default: return v.toString();
    }
}

bool XlsxBook::open(const QString &path, QString *error)
{
    m_names.clear();
    m_active = XlsxSheet();
    m_activeIndex = 0;
    if (!QFile::exists(path))
        return fail(error, QStringLiteral("文件“%1”不存在").arg(path));
    Zip zip(path, m_limit);
    const QString notBook = QStringLiteral("文件“%1”不是 Excel 工作簿（.xlsx）或已损坏").arg(path);
    const QString tooLarge = QStringLiteral("文件“%1”解压后过大，不像是一个工作簿").arg(path);
    auto refuse = [&] {
        m_names.clear();
        m_active = XlsxSheet();
        return fail(error, zip.overLimit() ? tooLarge : notBook);
    };
    if (!zip.isOpen() || !zip.has(QStringLiteral("xl/workbook.xml")))
        return refuse();

    // Sheets in workbook order, with their relationship ids.
    QByteArray bytes;
    if (!zip.read(QStringLiteral("xl/workbook.xml"), bytes))
        return refuse();
    struct SheetRef { QString name; QString rid; };
    QList<SheetRef> refs;
    bool date1904 = false;
    int activeTab = 0;
    {
        QXmlStreamReader x(bytes);
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement())
                continue;
            if (x.name() == QLatin1String("sheet")) {
                QString rid;
                for (const QXmlStreamAttribute &a : x.attributes())
                    if (a.name() == QLatin1String("id"))   // r:id, whatever its prefix
                        rid = a.value().toString();
                refs.append({x.attributes().value(QLatin1String("name")).toString(), rid});
            } else if (x.name() == QLatin1String("workbookPr")) {
                QStringView v = x.attributes().value(QLatin1String("date1904"));
                date1904 = v == QLatin1String("1") || v == QLatin1String("true");
            } else if (x.name() == QLatin1String("workbookView")) {
                activeTab = x.attributes().value(QLatin1String("activeTab")).toInt();
            }
        }
        if (x.hasError() || refs.isEmpty())
            return refuse();
    }

    QHash<QString, QString> targets;
    if (zip.read(QStringLiteral("xl/_rels/workbook.xml.rels"), bytes)) {
        QXmlStreamReader x(bytes);
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("Relationship")) {
                QString target = x.attributes().value(QLatin1String("Target")).toString();
                target = target.startsWith('/') ? target.mid(1) : QStringLiteral("xl/") + target;
                targets.insert(x.attributes().value(QLatin1String("Id")).toString(), target);
            }
    }

    QStringList shared;
    if (zip.read(QStringLiteral("xl/sharedStrings.xml"), bytes)) {
        QXmlStreamReader x(bytes);
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("si"))
                shared.append(readRichText(x));
        if (x.hasError())
            return refuse();
    }

    // Which cell styles show dates.
    QList<bool> dateStyles;
    if (zip.read(QStringLiteral("xl/styles.xml"), bytes)) {
        QHash<int, bool> customDate;
        QXmlStreamReader x(bytes);
        bool inCellXfs = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                if (x.name() == QLatin1String("numFmt"))
                    customDate.insert(x.attributes().value(QLatin1String("numFmtId")).toInt(),
                                      isDateFormatCode(x.attributes().value(QLatin1String("formatCode")).toString()));
                else if (x.name() == QLatin1String("cellXfs"))
                    inCellXfs = true;
                else if (inCellXfs && x.name() == QLatin1String("xf")) {
                    int id = x.attributes().value(QLatin1String("numFmtId")).toInt();
                    dateStyles.append(customDate.contains(id) ? customDate.value(id) : isBuiltinDateFormat(id));
                }
            } else if (x.isEndElement() && x.name() == QLatin1String("cellXfs")) {
                inCellXfs = false;
            }
        }
    }

    if (zip.overLimit())
        return refuse();

    // Only the active sheet is unpacked: a workbook may name one part for many sheets, and
    // the others are never looked at.
    const int active = (activeTab >= 0 && activeTab < refs.size()) ? activeTab : 0;
    {
        const int i = active;
        XlsxSheet sheet;
        sheet.m_name = refs[i].name;
        QString part = targets.value(refs[i].rid, QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1));
        if (!zip.read(part, bytes))
            return refuse();
        QXmlStreamReader x(bytes);
        int row = 0;
        int col = 0;
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement())
                continue;
            if (x.name() == QLatin1String("row")) {
                QStringView r = x.attributes().value(QLatin1String("r"));
                row = r.isEmpty() ? row + 1 : r.toInt();
                col = 0;
                if (row < 1 || row > kMaxRow)
                    return refuse();
                continue;
            }
            if (x.name() != QLatin1String("c"))
                continue;
            QString ref = x.attributes().value(QLatin1String("r")).toString();
            int cr = row, cc = col + 1;
            if (!ref.isEmpty() && !parseCellRef(ref, cr, cc))
                return refuse();
            if (cr < 1)
                cr = 1;
            col = cc;
            const QString type = x.attributes().value(QLatin1String("t")).toString();
            const int style = x.attributes().value(QLatin1String("s")).toInt();
            QString raw;
            bool hasValue = false;
            QString inlineText;
            while (!x.atEnd()) {
                x.readNext();
                if (x.isStartElement()) {
                    if (x.name() == QLatin1String("v")) {
                        raw = x.readElementText();
                        hasValue = true;
                    } else if (x.name() == QLatin1String("is")) {
                        inlineText = readRichText(x);
                        hasValue = true;
                    } else {
                        x.skipCurrentElement();
                    }
                } else if (x.isEndElement() && x.name() == QLatin1String("c")) {
                    break;
                }
            }
            if (!hasValue)
                continue;
            QVariant value;
            if (type == QLatin1String("s")) {
                bool ok = false;
                int at = raw.toInt(&ok);
                if (!ok || at < 0 || at >= shared.size())
                    return refuse();
                value = shared[at];
            } else if (type == QLatin1String("inlineStr")) {
                value = inlineText;
            } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
                value = raw;
            } else if (type == QLatin1String("b")) {
                value = raw.trimmed() == QLatin1String("1");
            } else if (type == QLatin1String("d")) {
                QDateTime dt = QDateTime::fromString(raw, Qt::ISODate);
                value = dt.isValid() ? QVariant(dt) : QVariant(raw);
            } else {
                bool ok = false;
                double d = raw.toDouble(&ok);
                if (!ok)
                    return refuse();
                value = (style >= 0 && style < dateStyles.size() && dateStyles[style]) ? fromSerial(d, date1904)
                                                                                         : QVariant(d);
            }
            if (value.metaType().id() == QMetaType::QString && value.toString().isEmpty())
                continue;
            sheet.m_cells.insert(cellKey(cr, cc), value);
            sheet.m_rows = std::max(sheet.m_rows, cr);
            sheet.m_cols = std::max(sheet.m_cols, cc);
        }
        if (x.hasError())
            return refuse();
        m_active = std::move(sheet);
    }
    for (const SheetRef &r : refs)
        m_names.append(r.name);
    m_activeIndex = active;
    return true;
}

} // namespace mv
