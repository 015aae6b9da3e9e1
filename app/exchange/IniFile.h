// A small INI text file, read and written line by line.
//
// Sections and keys keep their spelling, order and any other lines (comments, blank
// lines) as the file holds them; a changed value is rewritten in its own line, a new key
// goes after the last line of its section and a new section at the end. Names compare
// without regard to case, as the platform's INI routines do. The text is GBK with CR LF
// line ends, as other programs of the desktop write it.
#pragma once

#include <QString>
#include <QStringList>

class TIniFile {
public:
    TIniFile() = default;
    // Reads the file; a missing one reads as empty (and is made by save()).
    explicit TIniFile(const QString &path);

    QString fileName() const { return m_path; }
    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;
    QStringList sections() const;

    QString readString(const QString &section, const QString &key, const QString &def = QString()) const;
    int readInteger(const QString &section, const QString &key, int def) const;
    // "1" or any other non-zero number is true, "0" false, anything else the default.
    bool readBool(const QString &section, const QString &key, bool def) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);

    // Writes the lines back to the file (whole, or the old file stays). False on failure,
    // with why in the user's words in error.
    [[nodiscard]] bool save(QString *error = nullptr) const;
    QStringList lines() const { return m_lines; }

private:
    // Index of the section's header line; -1 when missing.
    int sectionLine(const QString &section) const;
    // One past the section's last line.
    int sectionEnd(int header) const;
    // Index of the key's line inside the section; -1 when missing.
    int keyLine(int header, const QString &key) const;

    QString m_path;
    QStringList m_lines;
};
