#include "core/Profile.h"

#include "core/Cp874.h"
#include "core/SharedFiles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMutex>
#include <QThread>

#include <cerrno>
#include <limits>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>

namespace {

constexpr int kLockWaitMs = 10000;

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

QString trimBlanks(const QString& s) {
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    return s.mid(b, e - b);
}

bool sameName(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) == 0; }

// One line of an INI file: the bytes as found (written back unchanged unless the
// line is replaced) and what the line means.
struct Line {
    enum Kind { Blank, Comment, Section, Entry, Other };
    QByteArray raw;
    Kind kind = Blank;
    QString name;   // section name or key, blanks trimmed
    QString value;  // entry value, blanks trimmed, quotes kept
    QString text;   // the whole line, blanks trimmed
};

Line parseLine(const QByteArray& raw) {
    Line l;
    l.raw = raw;
    l.text = trimBlanks(Cp874::toUnicode(raw));
    if (l.text.isEmpty()) {
        l.kind = Line::Blank;
    } else if (l.text.startsWith(u';')) {
        l.kind = Line::Comment;
    } else if (l.text.startsWith(u'[')) {
        l.kind = Line::Section;
        const qsizetype close = l.text.lastIndexOf(u']');
        l.name = trimBlanks(close > 0 ? l.text.mid(1, close - 1) : l.text.mid(1));
    } else {
        const qsizetype eq = l.text.indexOf(u'=');
        if (eq < 0) {
            l.kind = Line::Other;
            l.name = l.text;
        } else {
            l.kind = Line::Entry;
            l.name = trimBlanks(l.text.left(eq));
            l.value = trimBlanks(l.text.mid(eq + 1));
        }
    }
    return l;
}

Line makeLine(const QString& text) { return parseLine(Cp874::fromUnicode(text)); }

struct IniText {
    bool exists = false;
    bool readable = true;
    QList<Line> lines;
};

QList<Line> linesOf(const QByteArray& data) {
    QList<Line> lines;
    if (data.isEmpty()) return lines;
    QList<QByteArray> raws = data.split('\n');
    if (raws.last().isEmpty()) raws.removeLast();  // text after the final line end
    lines.reserve(raws.size());
    for (QByteArray& r : raws) {
        if (r.endsWith('\r')) r.chop(1);
        lines.append(parseLine(r));
    }
    return lines;
}

// Reads the whole file; LF or CR LF line ends.
IniText load(const QString& file) {
    IniText ini;
    QFileInfo fi(file);
    if (!fi.exists()) return ini;
    ini.exists = true;
    QFile f(file);
    if (fi.isDir() || !f.open(QIODevice::ReadOnly)) {
        ini.readable = false;
        return ini;
    }
    const QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        ini.readable = false;
        return ini;
    }
    ini.lines = linesOf(data);
    return ini;
}

// The file's text: every line with CR LF.
QByteArray textOf(const QList<Line>& lines) {
    QByteArray data;
    for (const Line& l : lines) {
        data += l.raw;
        data += "\r\n";
    }
    return data;
}

// The lock of a file's read, change and replacement: the file "<name>.lock" beside it, locked
// (flock) by one program of all the workstations at a time and given up by the system when
// the program ends, even by a crash. Its owner removes it when done, still holding it; one
// that finds the name gone or given to another file once it has the lock takes that one.
class IniLock {
public:
    IniLock(const SharedFolder& folder, const QString& name) : m_folder(folder), m_name(name) {}
    ~IniLock() {
        if (!m_locked) return;
        if (m_file.isMine()) m_folder.remove(m_name);
        m_file.close();
    }
    // Empty when had within the wait; else why not.
    QString take(const QString& shown) {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            m_file = m_folder.openOrCreate(m_name, sharedRights());
            // Given up and removed by its holders again and again while it was opened: taken
            // again within the wait.
            if (!m_file.isOpen() && m_file.fault() == SharedFault::Swapped && m_file.error() == ENOENT &&
                !waited.hasExpired(kLockWaitMs))
                continue;
            if (!m_file.isOpen())
                return m_file.fault() == SharedFault::System ? QStringLiteral("ล็อกแฟ้ม %1 ไม่ได้").arg(shown)
                                                             : m_file.faultText();
            // Another account of the group locks it too (one an earlier version left).
            if (m_file.isMine()) m_file.setRights(sharedRights());
            while (::flock(m_file.handle(), LOCK_EX | LOCK_NB) != 0) {
                if (errno != EWOULDBLOCK && errno != EINTR) return QStringLiteral("ล็อกแฟ้ม %1 ไม่ได้").arg(shown);
                if (waited.hasExpired(kLockWaitMs)) return QStringLiteral("แฟ้ม %1 กำลังถูกใช้งานอยู่ โปรดลองใหม่").arg(shown);
                QThread::msleep(5);
            }
            struct stat named {};
            if (m_folder.statusOf(m_name, &named) && named.st_dev == m_file.status().st_dev &&
                named.st_ino == m_file.status().st_ino) {
                m_locked = true;
                return QString();
            }
            m_file.close();
        }
    }

private:
    const SharedFolder& m_folder;
    QString m_name;
    SharedFile m_file;
    bool m_locked = false;
};

qsizetype sectionEnd(const QList<Line>& lines, qsizetype header) {
    qsizetype i = header + 1;
    while (i < lines.size() && lines[i].kind != Line::Section) ++i;
    return i;
}

qsizetype findSection(const QList<Line>& lines, const QString& section, qsizetype from = 0) {
    for (qsizetype i = from; i < lines.size(); ++i)
        if (lines[i].kind == Line::Section && sameName(lines[i].name, section)) return i;
    return -1;
}

// The first line of the first section of that name holding the key, or -1.
qsizetype findKey(const QList<Line>& lines, const QString& section, const QString& key) {
    const qsizetype h = findSection(lines, section);
    if (h < 0) return -1;
    const qsizetype end = sectionEnd(lines, h);
    for (qsizetype i = h + 1; i < end; ++i)
        if (lines[i].kind == Line::Entry && sameName(lines[i].name, key)) return i;
    return -1;
}

// The value of the key (blanks trimmed, quotes kept), or nothing when missing.
std::optional<QString> rawValue(const QString& section, const QString& key, const QString& file) {
    if (section.isNull() || key.isNull()) return std::nullopt;
    const IniText ini = load(file);
    const qsizetype i = findKey(ini.lines, section, key);
    if (i < 0) return std::nullopt;
    return ini.lines[i].value;
}

// Joins the items as the classic list readers do: each item ended by NUL, the list
// by one more NUL; a list that does not fit is cut, ended by two NULs, and counted
// as bufferSize - 2.
int nulList(const QStringList& items, QString& out, int bufferSize) {
    out.clear();
    if (bufferSize < 2) {
        if (bufferSize == 1) out = QString(1, QChar(0));
        return 0;
    }
    QString list;
    for (const QString& s : items) {
        list += s;
        list += QChar(0);
    }
    if (list.size() <= bufferSize - 2) {
        out = list + QChar(0);
        if (list.isEmpty()) out += QChar(0);
        return int(list.size());
    }
    out = list.left(bufferSize - 2);
    out += QChar(0);
    out += QChar(0);
    return bufferSize - 2;
}

bool hasLineBreak(const QString& s) { return s.contains(u'\r') || s.contains(u'\n'); }

int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    return -1;
}

// Makes one write of WriteKeys in the lines; true when they changed.
bool change(QList<Line>& lines, const QString& section, const QString& key, const QString& value) {
    bool changed = false;
    if (key.isNull()) {
        // Remove every section of that name with all its lines.
        for (qsizetype h = findSection(lines, section); h >= 0; h = findSection(lines, section, h)) {
            lines.remove(h, sectionEnd(lines, h) - h);
            changed = true;
        }
    } else if (value.isNull()) {
        for (qsizetype h = findSection(lines, section); h >= 0; h = findSection(lines, section, h + 1)) {
            for (qsizetype i = sectionEnd(lines, h) - 1; i > h; --i) {
                if (lines[i].kind == Line::Entry && sameName(lines[i].name, key)) {
                    lines.removeAt(i);
                    changed = true;
                }
            }
        }
    } else {
        const qsizetype at = findKey(lines, section, key);
        if (at >= 0) {
            Line l = makeLine(lines[at].name + u'=' + value);
            if (l.raw != lines[at].raw) {
                lines[at] = l;
                changed = true;
            }
        } else {
            const qsizetype h = findSection(lines, section);
            if (h >= 0) {
                qsizetype pos = sectionEnd(lines, h);
                while (pos > h + 1 && lines[pos - 1].kind == Line::Blank) --pos;
                lines.insert(pos, makeLine(key + u'=' + value));
            } else {
                lines.append(makeLine(u'[' + section + u']'));
                lines.append(makeLine(key + u'=' + value));
            }
            changed = true;
        }
    }

    return changed;
}

}  // namespace

namespace Profile {

int GetString(const QString& section, const QString& key, const QString& def, QString& out, int bufferSize,
              const QString& file) {
    out.clear();
    if (bufferSize <= 0) return 0;
    const std::optional<QString> found = rawValue(section, key, file);
    QString value = found ? *found : def;
    if (found && value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        value = value.mid(1, value.size() - 2);
    out = value.left(bufferSize - 1);
    return int(out.size());
}

QString Unwritable(const QString& section, const QString& key, const QString& value) {
    if (section.isNull()) return QStringLiteral("ไม่ได้ระบุหัวข้อ");
    const struct {
        const QString& text;
        const char* what;
    } parts[] = {{section, "หัวข้อ"}, {key, "ชื่อค่า"}, {value, "ค่า"}};
    for (const auto& p : parts) {
        const QString what = QString::fromUtf8(p.what);
        if (hasLineBreak(p.text) || p.text.contains(QChar(0)))
            return QStringLiteral("%1 \"%2\" มีการขึ้นบรรทัดใหม่หรืออักขระศูนย์").arg(what, p.text);
        if (!Cp874::canEncode(p.text)) return QStringLiteral("%1 \"%2\" มีอักขระที่รหัส 874 ไม่มี").arg(what, p.text);
        if (!p.text.isEmpty() && (isBlank(p.text.front()) || isBlank(p.text.back())))
            return QStringLiteral("%1 \"%2\" มีช่องว่างหัวหรือท้าย").arg(what, p.text);
    }
    if (key.contains(u'=')) return QStringLiteral("ชื่อค่า \"%1\" มีเครื่องหมาย =").arg(key);
    if (key.startsWith(u'[') || key.startsWith(u';')) return QStringLiteral("ชื่อค่า \"%1\" ขึ้นต้นด้วย [ หรือ ;").arg(key);
    return QString();
}

bool WriteString(const QString& section, const QString& key, const QString& value, const QString& file, QString* why) {
    return WriteKeys(section, {{key, value}}, file, why, {});
}

bool WriteKeys(const QString& section, const QList<QPair<QString, QString>>& keys, const QString& file, QString* why,
               const RightsRule& rule) {
    auto refuse = [why](const QString& reason) {
        if (why) *why = reason;
        return false;
    };
    if (why) why->clear();
    if (file.isEmpty()) return refuse(QStringLiteral("ไม่ได้ระบุแฟ้ม"));
    bool removalsOnly = true;
    for (const auto& [key, value] : keys) {
        if (const QString reason = Unwritable(section, key, value); !reason.isEmpty()) return refuse(reason);
        removalsOnly = removalsOnly && (key.isNull() || value.isNull());
    }
    // The folder opened once, the file and its lock reached through it, never through a link
    // another account of a shared folder put in the place of either (core/SharedFiles.h).
    const QFileInfo info(file);
    const QString name = info.fileName();
    const SharedFolder folder(info.absolutePath());
    struct stat there {};
    if (removalsOnly && !folder.statusOf(name, &there) && (folder.isOpen() || folder.fault() == SharedFault::System))
        return true;  // nothing to remove
    if (!folder.isOpen())
        return refuse(folder.fault() == SharedFault::System ? QStringLiteral("ล็อกแฟ้ม %1 ไม่ได้").arg(file)
                                                            : folder.faultText());

    // Several programs, and several workstations on a shared folder, write the same
    // file: the read, the change and the replacement happen under one lock.
    static QMutex inProcess;
    const QMutexLocker processLock(&inProcess);
    IniLock lock(folder, name + QStringLiteral(".lock"));
    if (const QString refused = lock.take(file); !refused.isEmpty()) return refuse(refused);

    SharedFile f = folder.open(name, QIODevice::ReadWrite);
    // One this account may only read is still replaced whole when it is its own.
    if (!f.isOpen() && f.fault() == SharedFault::System && (f.error() == EACCES || f.error() == EROFS))
        f = folder.open(name, QIODevice::ReadOnly);
    const bool exists = f.isOpen();
    if (!exists && (f.fault() != SharedFault::System || f.error() != ENOENT))
        return refuse(f.fault() == SharedFault::System ? QStringLiteral("อ่านแฟ้ม %1 ไม่ได้").arg(file) : f.faultText());
    QByteArray data;
    if (exists && !f.readAll(&data)) return refuse(QStringLiteral("อ่านแฟ้ม %1 ไม่ได้").arg(file));
    QList<Line> lines = linesOf(data);
    bool changed = false;
    for (const auto& [key, value] : keys) changed = change(lines, section, key, value) || changed;

    // The rights it carries once changed: as the rule tells from what it then holds, else
    // those it has (a new file shared with the workstations' group, or its owner's alone in
    // a folder that is the account's own).
    QFileDevice::Permissions rights = exists ? f.rights() : isOwnFolder(folder) ? ownRights() : sharedRights();
    if (rule.rights) {
        QStringList values;
        for (qsizetype h = 0; h < lines.size(); ++h) {
            if (lines[h].kind != Line::Section) continue;
            QString value;
            for (qsizetype i = h + 1; i < sectionEnd(lines, h); ++i)
                if (lines[i].kind == Line::Entry && sameName(lines[i].name, rule.key)) {
                    value = lines[i].value;
                    break;
                }
            values << value;
        }
        // None told: those it has.
        if (const QFileDevice::Permissions told = rule.rights(values, folder.isSharedByGroup()); told) rights = told;
    }
    const QString rightsRefused = QStringLiteral("กำหนดสิทธิ์ของแฟ้ม %1 ไม่ได้..").arg(file);
    if (!changed) {
        if (!exists || f.rights() == rights) return true;
        return f.setRights(rights) || refuse(rightsRefused);
    }
    const QByteArray text = textOf(lines);
    SharedFault fault = SharedFault::None;
    if (!exists) {
        if (folder.createWhole(name, text, rights, &fault)) return true;
        return refuse(fault == SharedFault::Exists ? QStringLiteral("แฟ้ม %1 ถูกสร้างขึ้นระหว่างบันทึก โปรดลองใหม่").arg(file)
                                                   : QStringLiteral("บันทึกแฟ้ม %1 ไม่ได้").arg(file));
    }
    if (folder.replace(f, text, rights, &fault)) return true;
    if (fault == SharedFault::NotMine) return refuse(rightsRefused);
    if (fault == SharedFault::Swapped)
        return refuse(QStringLiteral("บันทึกแฟ้ม %1 ไม่ได้: แฟ้มถูกเปลี่ยนเป็นแฟ้มอื่นระหว่างบันทึก โปรดลองใหม่").arg(file));
    return refuse(QStringLiteral("บันทึกแฟ้ม %1 ไม่ได้").arg(file));
}

bool GiveRights(const QString& file, const RightsRule& rule, QString* why) {
    // A write of no key: nothing changed but the rights.
    return WriteKeys(QStringLiteral("-"), {}, file, why, rule);
}

int GetInt(const QString& section, const QString& key, int def, const QString& file) {
    QString value;
    if (GetString(section, key, QString(), value, 64, file) == 0) return def;
    qsizetype i = 0;
    while (i < value.size() && isBlank(value[i])) ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == u'-' || value[i] == u'+')) {
        negative = value[i] == u'-';
        ++i;
    }
    qint64 n = 0;
    for (; i < value.size() && value[i] >= u'0' && value[i] <= u'9'; ++i) {
        n = n * 10 + (value[i].unicode() - u'0');
        if (n > qint64(std::numeric_limits<int>::max()) + 1) break;
    }
    if (negative) n = -n;
    if (n > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (n < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return int(n);
}

int GetSection(const QString& section, QString& out, int bufferSize, const QString& file) {
    QStringList items;
    if (!section.isNull()) {
        const IniText ini = load(file);
        const qsizetype h = findSection(ini.lines, section);
        if (h >= 0) {
            const qsizetype end = sectionEnd(ini.lines, h);
            for (qsizetype i = h + 1; i < end; ++i) {
                const Line& l = ini.lines[i];
                if (l.kind == Line::Entry)
                    items << l.name + u'=' + l.value;
                else if (l.kind == Line::Other)
                    items << l.text;
            }
        }
    }
    return nulList(items, out, bufferSize);
}

int GetSectionNames(QString& out, int bufferSize, const QString& file) {
    QStringList names;
    const IniText ini = load(file);
    for (const Line& l : ini.lines) {
        if (l.kind != Line::Section || l.name.isEmpty()) continue;
        if (!names.contains(l.name, Qt::CaseInsensitive)) names << l.name;
    }
    return nulList(names, out, bufferSize);
}

bool GetStruct(const QString& section, const QString& key, QByteArray& out, int size, const QString& file) {
    if (size <= 0) return false;
    const std::optional<QString> found = rawValue(section, key, file);
    if (!found || found->size() != qsizetype(size) * 2 + 2) return false;
    const QString& value = *found;
    QByteArray bytes(size + 1, '\0');
    for (int i = 0; i <= size; ++i) {
        const int hi = hexDigit(value[2 * i]);
        const int lo = hexDigit(value[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes[i] = char(hi * 16 + lo);
    }
    unsigned sum = 0;
    for (int i = 0; i < size; ++i) sum += static_cast<unsigned char>(bytes[i]);
    if ((sum & 0xFF) != static_cast<unsigned char>(bytes[size])) return false;
    bytes.truncate(size);
    out = bytes;
    return true;
}

bool WriteStruct(const QString& section, const QString& key, const QByteArray& data, const QString& file) {
    if (data.isNull()) return WriteString(section, key, QString(), file);
    unsigned sum = 0;
    for (char c : data) sum += static_cast<unsigned char>(c);
    QByteArray hex = data.toHex().toUpper();
    hex += QByteArray(1, char(sum & 0xFF)).toHex().toUpper();
    return WriteString(section, key, QString::fromLatin1(hex), file);
}

}  // namespace Profile
