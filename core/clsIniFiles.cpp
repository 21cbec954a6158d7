/*
 * Reads and writes the values of one INI file by passing each call to Profile with the current
 * file name. Text and list reads enlarge their buffer until the result clearly fits. Numbers go
 * through text or integer calls, while doubles travel as eight-byte blocks through the byte array
 * methods. Deletion uses the same Profile::WriteString as writing, with null arguments marking
 * what is to go, so null and empty strings must be kept apart.
 */
#include "core/clsIniFiles.h"

#include "core/Profile.h"
#include "core/SvError.h"

#include <QtEndian>

#include <bit>
#include <cstring>

namespace {

constexpr int kValueStep = 256;
constexpr int kListStep = 1024;
constexpr int kSubscriptOutOfRange = 9;

// Splits the first count - 1 characters at every NUL; an empty piece counts except
// after the last NUL.
QStringList splitNulList(const QString& buffer, int count) {
    // The count includes the NUL that closes the last entry: "a=1", NUL, "b=2", NUL counts 8, and
    // the first 7 characters split into two entries.
    if (count <= 0) return {};
    QStringList pieces = buffer.left(count - 1).split(QChar(0), Qt::KeepEmptyParts);
    if (!pieces.isEmpty() && pieces.last().isEmpty()) pieces.removeLast();
    return pieces;
}

}  // namespace

QString clsIniFiles::ReadString(const QString& section, const QString& key, const QString& def) const {
    QString buffer;
    int size = kValueStep;
    int count = Profile::GetString(section, key, def, buffer, size, m_iniFile);
    // A count of size - 1 may mean a cut value, so the read is repeated with 256 more. A value of
    // exactly 255 characters costs one extra read.
    while (count >= size - 1) {
        size += kValueStep;
        count = Profile::GetString(section, key, def, buffer, size, m_iniFile);
    }
    return count > 0 ? buffer.left(count) : QStringLiteral("");
}

bool clsIniFiles::WriteString(const QString& section, const QString& key, const QString& value, QString* why) const {
    // A null value is how DeleteKey asks for removal, so it must not reach Profile from here.
    const QString text = value.isNull() ? QStringLiteral("") : value;
    // The reader takes one pair of enclosing quotes off: such a value would come back changed.
    if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"')) {
        if (why) *why = QStringLiteral("ค่า \"%1\" อยู่ในเครื่องหมายคำพูด").arg(text);
        return false;
    }
    return Profile::WriteString(section, key, text, m_iniFile, why);
}

qint32 clsIniFiles::ReadLong(const QString& section, const QString& key, qint32 def) const {
    return Profile::GetInt(section, key, def, m_iniFile);
}

bool clsIniFiles::WriteLong(const QString& section, const QString& key, qint32 value) const {
    return WriteString(section, key, QString::number(value));
}

bool clsIniFiles::ReadByteArray(const QString& section, const QString& key, QByteArray& bytes, qint32 length) const {
    if (length < 1) return false;
    // From this point the caller's earlier content is gone, even if the read then answers false.
    bytes = QByteArray(length, '\0');
    return Profile::GetStruct(section, key, bytes, length, m_iniFile);
}

bool clsIniFiles::WriteByteArray(const QString& section, const QString& key, const QByteArray& bytes,
                                 qint32 length) const {
    if (length < 1) return false;
    if (length > bytes.size())
        throw SvError(kSubscriptOutOfRange, QStringLiteral("Subscript out of range"),
                      QStringLiteral("clsIniFiles.WriteByteArray"));
    return Profile::WriteStruct(section, key, bytes.left(length), m_iniFile);
}

bool clsIniFiles::DeleteKey(const QString& section, const QString& key) const {
    // A null key would delete the whole section, as DeleteSection does, so it is turned into an
    // empty one.
    return Profile::WriteString(section, key.isNull() ? QStringLiteral("") : key, QString(), m_iniFile);
}

QStringList clsIniFiles::ReadSection(const QString& section) const {
    QString buffer;
    int size = kListStep;
    int count = Profile::GetSection(section, buffer, size, m_iniFile);
    // Lists close with two NULs, hence size - 2 where a single value uses size - 1.
    while (count >= size - 2) {
        size += kListStep;
        count = Profile::GetSection(section, buffer, size, m_iniFile);
    }
    return splitNulList(buffer, count);
}

QStringList clsIniFiles::ReadSectionNames(const QString& /*unused*/) const {
    QString buffer;
    int size = kListStep;
    int count = Profile::GetSectionNames(buffer, size, m_iniFile);
    while (count >= size - 2) {
        size += kListStep;
        count = Profile::GetSectionNames(buffer, size, m_iniFile);
    }
    return splitNulList(buffer, count);
}

bool clsIniFiles::WriteDouble(const QString& section, const QString& key, double value) const {
    // Stores the exact bit pattern in a fixed byte order, so nothing is rounded and the host's
    // order does not matter: 1.0 becomes six zero bytes, then F0 3F.
    const quint64 bits = qToLittleEndian(std::bit_cast<quint64>(value));
    QByteArray bytes(8, '\0');
    std::memcpy(bytes.data(), &bits, 8);
    return WriteByteArray(section, key, bytes, 8);
}

double clsIniFiles::ReadDouble(const QString& section, const QString& key, double def) const {
    QByteArray bytes;
    // A missing or damaged block gives def, as does one of another length.
    if (!ReadByteArray(section, key, bytes, 8)) return def;
    quint64 bits = 0;
    std::memcpy(&bits, bytes.constData(), 8);
    return std::bit_cast<double>(qFromLittleEndian(bits));
}

bool clsIniFiles::DeleteSection(const QString& section) const {
    return Profile::WriteString(section, QString(), QString(), m_iniFile);
}
