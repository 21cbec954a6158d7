#pragma once
// One INI file: strings, whole numbers, doubles and byte blocks, deletion of keys
// and sections, a section's entries and the file's section names. Every call goes
// to the file named by IniFile at that moment; nothing is cached.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class clsIniFiles {
public:
    const QString& IniFile() const { return m_iniFile; }
    void setIniFile(const QString& path) { m_iniFile = path; }

    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    // A null value is written as an empty one; DeleteKey removes a key. Every write
    // answers whether it was done: false (with the reason in why) for a value the file
    // cannot carry unchanged (see Profile::Unwritable; a value in enclosing double
    // quotes too, as the reader takes them off), for a lock not had and for a file
    // that cannot be written.
    bool WriteString(const QString& section, const QString& key, const QString& value, QString* why = nullptr) const;

    qint32 ReadLong(const QString& section, const QString& key, qint32 def) const;
    bool WriteLong(const QString& section, const QString& key, qint32 value) const;

    // Fills bytes with exactly length bytes; false (bytes left as they were when
    // length < 1) when no block of that length with a matching checksum is stored.
    bool ReadByteArray(const QString& section, const QString& key, QByteArray& bytes, qint32 length) const;
    // Writes the first length bytes. A length beyond the array throws SvError 9.
    bool WriteByteArray(const QString& section, const QString& key, const QByteArray& bytes, qint32 length) const;

    bool DeleteKey(const QString& section, const QString& key) const;

    // Entries "key=value" in file order.
    QStringList ReadSection(const QString& section) const;
    // Section names in file order; the argument is not used.
    QStringList ReadSectionNames(const QString& unused = QString()) const;

    bool WriteDouble(const QString& section, const QString& key, double value) const;
    double ReadDouble(const QString& section, const QString& key, double def) const;

    bool DeleteSection(const QString& section) const;

private:
    QString m_iniFile;
};
