#include "Registry.h"

#include "FileFault.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QTextStream>

// The file looks like a registry export, so a person can read and edit it:
//
//   [HKEY_LOCAL_MACHINE\Software\Quarn\Morvane\DBConfig]
//   "ServerName"="127.0.0.1"
//   "Port"=dword:00001538
//   @="the key's default value"
//
// Strings escape "\" as "\\", a quote as "\"", line breaks as "\n" and "\r". A section
// exists for every key, parents included. The file is UTF-8.

namespace mv {

namespace {

const QString kHive = QStringLiteral("HKEY_LOCAL_MACHINE");
const QString kRoot = QStringLiteral("Software\\Quarn\\Morvane");

struct Value {
    QString name;
    bool isInt = false;
    QString text;
    int number = 0;
};

struct Key {
    QString path; // below the root, levels joined by "\", "" for the root
    QList<Value> values;
};

// The whole store; small, read afresh for every call so other programs' changes count.
struct Store {
    QList<Key> keys;

    int find(const QString &path) const
    {
        for (int i = 0; i < keys.size(); ++i)
            if (keys[i].path.compare(path, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    // Creates the key and its parents; returns its index.
    int ensure(const QString &path)
    {
        int at = find(path);
        if (at >= 0)
            return at;
        if (!path.isEmpty()) {
            int cut = path.lastIndexOf('\\');
            ensure(cut < 0 ? QString() : path.left(cut));
        }
        keys.append(Key{path, {}});
        return int(keys.size()) - 1;
    }
};

QString canonical(const QString &path)
{
    QString p = path;
    p.replace('/', '\\');
    QStringList parts = p.split('\\', Qt::SkipEmptyParts);
    // Callers may give the whole root path ("\Software\Quarn\Morvane\DBConfig").
    QStringList root = kRoot.split('\\');
    if (parts.size() >= root.size()) {
        bool same = true;
        for (int i = 0; i < root.size(); ++i)
            same = same && parts[i].compare(root[i], Qt::CaseInsensitive) == 0;
        if (same)
            parts = parts.mid(root.size());
    }
    return parts.join('\\');
}

QString escape(const QString &s)
{
    QString out;
    out.reserve(s.size() + 2);
    for (QChar c : s) {
        if (c == '\\')
            out += QStringLiteral("\\\\");
        else if (c == '"')
            out += QStringLiteral("\\\"");
        else if (c == '\n')
            out += QStringLiteral("\\n");
        else if (c == '\r')
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

// Reads a quoted string starting at line[pos] == '"'; pos ends after the closing quote.
bool readQuoted(const QString &line, int &pos, QString &out)
{
    if (pos >= line.size() || line[pos] != '"')
        return false;
    ++pos;
    out.clear();
    while (pos < line.size()) {
        QChar c = line[pos++];
        if (c == '"')
            return true;
        if (c == '\\' && pos < line.size()) {
            QChar e = line[pos++];
            out += e == 'n' ? QChar('\n') : e == 'r' ? QChar('\r') : e;
        } else {
            out += c;
        }
    }
    return false;
}

Store load()
{
    Store store;
    QFile f(Registry::filePath());
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return store;
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    const QString prefix = kHive + '\\' + kRoot;
    int current = -1;
    while (!in.atEnd()) {
        QString line = in.readLine();
        if (line.isEmpty() || line.startsWith(';'))
            continue;
        if (line.startsWith('[') && line.endsWith(']')) {
            QString full = line.mid(1, line.size() - 2);
            if (!full.startsWith(prefix, Qt::CaseInsensitive)) {
                current = -1; // not ours: ignored
                continue;
            }
            current = store.ensure(canonical(full.mid(prefix.size())));
            continue;
        }
        if (current < 0)
            continue;
        Value v;
        int pos = 0;
        if (line.startsWith('@')) {
            pos = 1;
        } else if (!readQuoted(line, pos, v.name)) {
            continue;
        }
        if (pos >= line.size() || line[pos] != '=')
            continue;
        ++pos;
        if (line.mid(pos).startsWith(QStringLiteral("dword:"))) {
            bool ok = false;
            v.number = int(line.mid(pos + 6).toUInt(&ok, 16));
            if (!ok)
                continue;
            v.isInt = true;
        } else if (!readQuoted(line, pos, v.text)) {
            continue;
        }
        store.keys[current].values.append(v);
    }
    return store;
}

// Empty when the file was written whole; else why not, in the user's words.
QString save(const Store &store)
{
    QString text;
    QTextStream out(&text);
    out << "; Morvane desktop settings\n";
    for (const Key &k : store.keys) {
        out << '\n' << '[' << kHive << '\\' << kRoot;
        if (!k.path.isEmpty())
            out << '\\' << k.path;
        out << "]\n";
        for (const Value &v : k.values) {
            if (v.name.isEmpty())
                out << '@';
            else
                out << '"' << escape(v.name) << '"';
            out << '=';
            if (v.isInt)
                out << "dword:" << QString::asprintf("%08x", unsigned(v.number));
            else
                out << '"' << escape(v.text) << '"';
            out << '\n';
        }
    }
    out.flush();
    QFileInfo info(Registry::filePath());
    QDir().mkpath(info.absolutePath());
    // The file holds the server login with its password: only its owner may read it. Set on
    // the new copy before it takes the old one's place, so a file that other users could read
    // (an older install's) is closed at its next write and is never readable in between.
    // A file that cannot be written whole leaves the old one in place; the system's words go
    // to the log, and the caller, told false, says which settings were not kept and why.
    return mv::saveWholeFile(info.absoluteFilePath(), text.toUtf8(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Holds the lock file while a change is read, made and written.
class Locked {
public:
    Locked() : m_lock(Registry::filePath() + QStringLiteral(".lock"))
    {
        QDir().mkpath(QFileInfo(Registry::filePath()).absolutePath());
        m_lock.setStaleLockTime(10000);
        m_lock.tryLock(10000);
    }

private:
    QLockFile m_lock;
};

int findValue(const Key &k, const QString &name)
{
    for (int i = 0; i < k.values.size(); ++i)
        if (k.values[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

QString Registry::rootPath()
{
    return QStringLiteral("\\Software\\Quarn\\Morvane\\");
}

QString Registry::filePath()
{
    QByteArray env = qgetenv("MORVANE_REGISTRY");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return dir + QStringLiteral("/Morvane.reg");
}

bool Registry::kept(const QString &failure)
{
    m_failure = failure;
    return failure.isEmpty();
}

bool Registry::openKey(const QString &path, bool create)
{
    m_failure.clear();
    QString p = canonical(path);
    Locked lock;
    Store store = load();
    int at = store.find(p);
    if (at < 0) {
        if (!create)
            return false;
        at = store.ensure(p);
        if (!kept(save(store)))
            return false;
    }
    m_path = store.keys[at].path;
    m_open = true;
    return true;
}

void Registry::closeKey()
{
    m_path.clear();
    m_open = false;
}

bool Registry::keyExists(const QString &path) const
{
    Locked lock;
    return load().find(canonical(path)) >= 0;
}

bool Registry::deleteKey(const QString &path)
{
    m_failure.clear();
    QString p = canonical(path);
    if (p.isEmpty())
        return false; // the root itself stays
    Locked lock;
    Store store = load();
    if (store.find(p) < 0)
        return false;
    const QString below = p + '\\';
    store.keys.removeIf(
        [&](const Key &k) { return k.path.compare(p, Qt::CaseInsensitive) == 0 || k.path.startsWith(below, Qt::CaseInsensitive); });
    return kept(save(store));
}

QStringList Registry::getKeyNames() const
{
    QStringList names;
    if (!m_open)
        return names;
    Locked lock;
    Store store = load();
    const QString below = m_path.isEmpty() ? QString() : m_path + '\\';
    for (const Key &k : store.keys) {
        if (k.path.isEmpty() || !k.path.startsWith(below, Qt::CaseInsensitive))
            continue;
        QString rest = k.path.mid(below.size());
        if (!rest.isEmpty() && !rest.contains('\\'))
            names.append(rest);
    }
    return names;
}

QStringList Registry::getValueNames() const
{
    QStringList names;
    if (!m_open)
        return names;
    Locked lock;
    Store store = load();
    int at = store.find(m_path);
    if (at >= 0)
        for (const Value &v : store.keys[at].values)
            names.append(v.name);
    return names;
}

bool Registry::valueExists(const QString &name) const
{
    if (!m_open)
        return false;
    Locked lock;
    Store store = load();
    int at = store.find(m_path);
    return at >= 0 && findValue(store.keys[at], name) >= 0;
}

bool Registry::deleteValue(const QString &name)
{
    m_failure.clear();
    if (!m_open)
        return false;
    Locked lock;
    Store store = load();
    int at = store.find(m_path);
    if (at < 0)
        return false;
    int v = findValue(store.keys[at], name);
    if (v < 0)
        return false;
    store.keys[at].values.removeAt(v);
    return kept(save(store));
}

QString Registry::readString(const QString &name) const
{
    if (!m_open)
        return QString();
    Locked lock;
    Store store = load();
    int at = store.find(m_path);
    if (at < 0)
        return QString();
    int v = findValue(store.keys[at], name);
    if (v < 0)
        return QString();
    const Value &val = store.keys[at].values[v];
    return val.isInt ? QString::number(val.number) : val.text;
}

std::optional<int> Registry::readInteger(const QString &name) const
{
    if (!m_open)
        return std::nullopt;
    Locked lock;
    Store store = load();
    int at = store.find(m_path);
    if (at < 0)
        return std::nullopt;
    int v = findValue(store.keys[at], name);
    if (v < 0)
        return std::nullopt;
    const Value &val = store.keys[at].values[v];
    if (val.isInt)
        return val.number;
    bool ok = false;
    int n = val.text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

namespace {

// Sets the values in the key (made when missing) in one change of the file; empty when it
// was written, else why not.
QString writeKeyValues(const QString &keyPath, const QList<Value> &values)
{
    Locked lock;
    Store store = load();
    Key &k = store.keys[store.ensure(keyPath)];
    for (const Value &value : values) {
        int v = findValue(k, value.name);
        if (v >= 0) {
            Value updated = value;
            updated.name = k.values[v].name; // the name keeps its first spelling
            k.values[v] = updated;
        } else {
            k.values.append(value);
        }
    }
    return save(store);
}

} // namespace

bool Registry::writeString(const QString &name, const QString &value)
{
    return writeValues({{name, value}});
}

bool Registry::writeInteger(const QString &name, int value)
{
    return writeValues({{name, QString(), value}});
}

bool Registry::writeValues(const QList<NamedValue> &values)
{
    m_failure.clear();
    if (!m_open)
        return false;
    QList<Value> stored;
    stored.reserve(values.size());
    for (const NamedValue &n : values) {
        Value v;
        v.name = n.name;
        v.isInt = n.number.has_value();
        v.number = n.number.value_or(0);
        v.text = v.isInt ? QString() : n.text;
        stored.append(v);
    }
    return kept(writeKeyValues(m_path, stored));
}

} // namespace mv
