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
    bool has(const QString &name) const { return m_zip && zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_NOCASE) >= 0; }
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

// The characters a <t> holds: a workbook writes "_xHHHH_" for the UTF-16 unit HHHH where
// XML cannot hold the character (a carriage return, other control characters), and
// "_x005F_" for a "_" that would otherwise start such a run.
QString unescapedText(const QString &text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    auto hex = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
    };
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        if (text[i] == QLatin1Char('_') && i + 6 < text.size() && text[i + 1] == QLatin1Char('x') && text[i + 6] == QLatin1Char('_')
            && hex(text[i + 2]) && hex(text[i + 3]) && hex(text[i + 4]) && hex(text[i + 5])) {
            out += QChar(char16_t(QStringView(text).mid(i + 2, 4).toUShort(nullptr, 16)));
            i += 7;
        } else {
            out += text[i++];
        }
    }
    return out;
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
                out += unescapedText(x.readElementText());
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
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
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

// What the workbook part says: the sheets in workbook order with their relationship ids,
// the date system and the tab that is active when it opens.
struct SheetRef {
    QString name;
    QString rid;
};
struct WorkbookIndex {
    QList<SheetRef> refs;
    bool date1904 = false;
    int activeTab = 0;
};

// False when the part is damaged or names no sheet.
bool readWorkbookIndex(const QByteArray &bytes, WorkbookIndex &book)
{
    QXmlStreamReader x(bytes);
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        if (x.name() == QLatin1String("sheet")) {
            QString rid;
            for (const QXmlStreamAttribute &a : x.attributes())
                if (a.name() == QLatin1String("id")) // r:id, whatever its prefix
                    rid = a.value().toString();
            book.refs.append({x.attributes().value(QLatin1String("name")).toString(), rid});
        } else if (x.name() == QLatin1String("workbookPr")) {
            QStringView v = x.attributes().value(QLatin1String("date1904"));
            book.date1904 = v == QLatin1String("1") || v == QLatin1String("true");
        } else if (x.name() == QLatin1String("workbookView")) {
            book.activeTab = x.attributes().value(QLatin1String("activeTab")).toInt();
        }
    }
    return !x.hasError() && !book.refs.isEmpty();
}

// The part each relationship id of the workbook points to, as a path in the package.
QHash<QString, QString> readRelationshipTargets(const QByteArray &bytes)
{
    QHash<QString, QString> targets;
    QXmlStreamReader x(bytes);
    while (!x.atEnd())
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("Relationship")) {
            QString target = x.attributes().value(QLatin1String("Target")).toString();
            target = target.startsWith('/') ? target.mid(1) : QStringLiteral("xl/") + target;
            targets.insert(x.attributes().value(QLatin1String("Id")).toString(), target);
        }
    return targets;
}

// False when the part is damaged.
bool readSharedStrings(const QByteArray &bytes, QStringList &shared)
{
    QXmlStreamReader x(bytes);
    while (!x.atEnd())
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("si"))
            shared.append(readRichText(x));
    return !x.hasError();
}

// For each cell style, whether it shows dates.
QList<bool> readDateStyles(const QByteArray &bytes)
{
    QList<bool> dateStyles;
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
    return dateStyles;
}

// What the cells of a sheet need from the rest of the workbook.
struct CellContext {
    const QStringList &shared;
    const QList<bool> &dateStyles;
    bool date1904;
};

// One <c> element as it stands in the sheet, read up to its end.
struct RawCell {
    QString type;
    int style = 0;
    QString raw;
    QString inlineText;
    bool hasValue = false;
};

RawCell readRawCell(QXmlStreamReader &x)
{
    RawCell c;
    c.type = x.attributes().value(QLatin1String("t")).toString();
    c.style = x.attributes().value(QLatin1String("s")).toInt();
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == QLatin1String("v")) {
                c.raw = x.readElementText();
                c.hasValue = true;
            } else if (x.name() == QLatin1String("is")) {
                c.inlineText = readRichText(x);
                c.hasValue = true;
            } else {
                x.skipCurrentElement();
            }
        } else if (x.isEndElement() && x.name() == QLatin1String("c")) {
            break;
        }
    }
    return c;
}

// The cell's value by its type; false when the cell is damaged (a shared string that is not
// there, a number that is none).
bool cellValue(const RawCell &c, const CellContext &book, QVariant &value)
{
    if (c.type == QLatin1String("s")) {
        bool ok = false;
        int at = c.raw.toInt(&ok);
        if (!ok || at < 0 || at >= book.shared.size())
            return false;
        value = book.shared[at];
    } else if (c.type == QLatin1String("inlineStr")) {
        value = c.inlineText;
    } else if (c.type == QLatin1String("str") || c.type == QLatin1String("e")) {
        value = c.raw;
    } else if (c.type == QLatin1String("b")) {
        value = c.raw.trimmed() == QLatin1String("1");
    } else if (c.type == QLatin1String("d")) {
        QDateTime dt = QDateTime::fromString(c.raw, Qt::ISODate);
        value = dt.isValid() ? QVariant(dt) : QVariant(c.raw);
    } else {
        bool ok = false;
        double d = c.raw.toDouble(&ok);
        if (!ok)
            return false;
        value = (c.style >= 0 && c.style < book.dateStyles.size() && book.dateStyles[c.style]) ? fromSerial(d, book.date1904) : QVariant(d);
    }
    return true;
}

// The values of a sheet part with the last row and column that hold one.
struct SheetCells {
    QHash<quint64, QVariant> cells;
    int rows = 0;
    int cols = 0;
};

// False when the part is damaged: a row or cell outside the sheet, a cell without a
// readable value, broken XML.
bool readSheetCells(const QByteArray &bytes, const CellContext &book, SheetCells &sheet)
{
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
                return false;
            continue;
        }
        if (x.name() != QLatin1String("c"))
            continue;
        QString ref = x.attributes().value(QLatin1String("r")).toString();
        int cr = row, cc = col + 1;
        if (!ref.isEmpty() && !parseCellRef(ref, cr, cc))
            return false;
        if (cr < 1)
            cr = 1;
        col = cc;
        const RawCell raw = readRawCell(x);
        if (!raw.hasValue)
            continue;
        QVariant value;
        if (!cellValue(raw, book, value))
            return false;
        if (value.metaType().id() == QMetaType::QString && value.toString().isEmpty())
            continue;
        sheet.cells.insert(cellKey(cr, cc), value);
        sheet.rows = std::max(sheet.rows, cr);
        sheet.cols = std::max(sheet.cols, cc);
    }
    return !x.hasError();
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

XlsxSheet XlsxSheet::withTexts(QString (*clean)(QStringView)) const
{
    XlsxSheet sheet = *this;
    for (auto it = sheet.m_cells.begin(); it != sheet.m_cells.end(); ++it)
        if (it->metaType().id() == QMetaType::QString)
            *it = clean(*static_cast<const QString *>(it->constData()));
    return sheet;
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

    QByteArray bytes;
    WorkbookIndex book;
    if (!zip.read(QStringLiteral("xl/workbook.xml"), bytes) || !readWorkbookIndex(bytes, book))
        return refuse();
    QHash<QString, QString> targets;
    if (zip.read(QStringLiteral("xl/_rels/workbook.xml.rels"), bytes))
        targets = readRelationshipTargets(bytes);
    QStringList shared;
    if (zip.read(QStringLiteral("xl/sharedStrings.xml"), bytes) && !readSharedStrings(bytes, shared))
        return refuse();
    QList<bool> dateStyles;
    if (zip.read(QStringLiteral("xl/styles.xml"), bytes))
        dateStyles = readDateStyles(bytes);
    if (zip.overLimit())
        return refuse();

    // Only the active sheet is unpacked: a workbook may name one part for many sheets, and
    // the others are never looked at.
    const int active = (book.activeTab >= 0 && book.activeTab < book.refs.size()) ? book.activeTab : 0;
    const SheetRef &ref = book.refs[active];
    SheetCells cells;
    if (!zip.read(targets.value(ref.rid, QStringLiteral("xl/worksheets/sheet%1.xml").arg(active + 1)), bytes)
        || !readSheetCells(bytes, CellContext{shared, dateStyles, book.date1904}, cells))
        return refuse();
    m_active.m_name = ref.name;
    m_active.m_cells = std::move(cells.cells);
    m_active.m_rows = cells.rows;
    m_active.m_cols = cells.cols;
    for (const SheetRef &r : book.refs)
        m_names.append(r.name);
    m_activeIndex = active;
    return true;
}

} // namespace mv
