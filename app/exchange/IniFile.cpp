/*
 * Loads an INI file into a list of lines once, in the constructor, and answers reads by searching
 * that list afresh, so no index has to follow an edit. A lookup goes from sectionLine to keyLine,
 * which sectionEnd keeps inside the section; the typed reads and writes all pass through
 * readString and writeString. Writes change the lines in memory and reach the disk only through
 * save.
 */
#include "IniFile.h"

#include "FileFault.h"
#include "Gbk.h"

#include <QFile>

namespace {

// Text behind the closing bracket is ignored: "[ab] x" has its bracket at 3, so mid(1, 2) gives
// "ab".
bool isHeader(const QString &line, QString *name = nullptr)
{
    const QString t = line.trimmed();
    if (t.size() < 2 || !t.startsWith(QLatin1Char('[')))
        return false;
    const int close = int(t.indexOf(QLatin1Char(']')));
    if (close < 0)
        return false;
    if (name)
        *name = t.mid(1, close - 1).trimmed();
    return true;
}

// Splits at the first "=", so "a=b=c" is key "a" with value "b=c". A line without "=" or with
// nothing before it is no key line; key and value are then left untouched.
bool isKeyLine(const QString &line, QString *key, QString *value)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#')))
        return false;
    const int eq = int(t.indexOf(QLatin1Char('=')));
    if (eq <= 0)
        return false;
    if (key)
        *key = t.left(eq).trimmed();
    if (value)
        *value = t.mid(eq + 1).trimmed();
    return true;
}

} // namespace

TIniFile::TIniFile(const QString &path) : m_path(path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QString text = mv::fromGbk(f.readAll());
    m_lines = text.split(QLatin1Char('\n'));
    for (QString &line : m_lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    // The last line end leaves an empty line behind it.
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
}

// Of two sections with the same name the first is found, so reads and writes both work on that
// one.
int TIniFile::sectionLine(const QString &section) const
{
    QString name;
    for (int i = 0; i < m_lines.size(); ++i)
        if (isHeader(m_lines[i], &name) && name.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int TIniFile::sectionEnd(int header) const
{
    int i = header + 1;
    while (i < m_lines.size() && !isHeader(m_lines[i]))
        ++i;
    return i;
}

int TIniFile::keyLine(int header, const QString &key) const
{
    const int end = sectionEnd(header);
    QString k;
    for (int i = header + 1; i < end; ++i)
        if (isKeyLine(m_lines[i], &k, nullptr) && k.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool TIniFile::sectionExists(const QString &section) const
{
    return sectionLine(section) >= 0;
}

bool TIniFile::valueExists(const QString &section, const QString &key) const
{
    const int h = sectionLine(section);
    return h >= 0 && keyLine(h, key) >= 0;
}

QStringList TIniFile::sections() const
{
    QStringList out;
    QString name;
    for (const QString &line : m_lines)
        if (isHeader(line, &name))
            out.append(name);
    return out;
}

QString TIniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    const int h = sectionLine(section);
    const int k = h >= 0 ? keyLine(h, key) : -1;
    if (k < 0)
        return def;
    QString value;
    isKeyLine(m_lines[k], nullptr, &value);
    return value;
}

int TIniFile::readInteger(const QString &section, const QString &key, int def) const
{
    bool ok = false;
    // A missing key reads as an empty string, which toInt rejects just as it rejects "12a", so
    // both end in the default.
    const int v = readString(section, key).toInt(&ok);
    return ok ? v : def;
}

bool TIniFile::readBool(const QString &section, const QString &key, bool def) const
{
    bool ok = false;
    const int v = readString(section, key).toInt(&ok);
    return ok ? v != 0 : def;
}

void TIniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    int h = sectionLine(section);
    if (h < 0) {
        m_lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        m_lines.append(key + QLatin1Char('=') + value);
        return;
    }
    const int k = keyLine(h, key);
    if (k >= 0) {
        // The key keeps the spelling it was written with.
        QString old;
        isKeyLine(m_lines[k], &old, nullptr);
        m_lines[k] = old + QLatin1Char('=') + value;
        return;
    }
    // After the section's last non-blank line, so a blank line between sections stays.
    int at = sectionEnd(h);
    // With the header at 0, a key at 1, a blank line at 2 and the next header at 3, at moves from
    // 3 to 2 and the blank line slides down to 3. The bound h + 1 keeps the new key below its
    // header.
    while (at > h + 1 && m_lines[at - 1].trimmed().isEmpty())
        --at;
    m_lines.insert(at, key + QLatin1Char('=') + value);
}

void TIniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void TIniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TIniFile::save(QString *error) const
{
    QByteArray bytes;
    // Each line gets its end back, the last one too; the constructor drops the empty piece behind
    // it, so loading and saving again adds no lines.
    for (const QString &line : m_lines) {
        bytes += mv::toGbk(line);
        bytes += "\r\n";
    }
    const QString failed = mv::saveWholeFile(m_path, bytes);
    if (!failed.isEmpty() && error)
        *error = failed;
    return failed.isEmpty();
}
