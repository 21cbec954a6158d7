/*
 * Resolves a server name into a login, and finds or adds that login's line in the account's
 * password file. The same escaping serves the line that is shown as a command and the one that is
 * written, and fieldsOf undoes it on reading. keepServerPassword opens or makes the file, locks
 * it, narrows its rights and only then looks for a match; it appends a line when none matches and
 * never alters one that does.
 */
#include "db/ServerPasswords.h"

#include "core/SharedFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QStringList>

#include <cerrno>
#include <sys/file.h>

namespace {

// The fields of a line as the client library reads them: split at each ':' not after a '\',
// every '\' taken away; the password the rest of the line.
QStringList fieldsOf(const QString& line) {
    // "a\:b:5432:*:u:p:q" gives "a:b", "5432", "*", "u" and "p:q": after four fields a ':' belongs
    // to the password. A '\' that ends the line is kept.
    QStringList fields;
    QString field;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == u'\\' && i + 1 < line.size()) {
            field += line[++i];
        } else if (c == u':' && fields.size() < 4) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    fields << field;
    return fields;
}

bool fieldMatches(const QString& field, const QString& value) { return field == QLatin1String("*") || field == value; }

QString escaped(const QString& field) {
    QString out = field;
    // Backslashes are doubled first; the other way round, the one put before a ':' would be
    // doubled too and the ':' would split the field again.
    out.replace(u'\\', QStringLiteral("\\\\")).replace(u':', QStringLiteral("\\:"));
    return out;
}

}  // namespace

ServerLogin serverLoginOf(const QString& serverName, const QString& user, const QString& database) {
    ServerLogin login;
    QString host = serverName.trimmed();
    // "srv:5433" gives host "srv" and port "5433". With no port, or nothing after the ':', PGPORT
    // is used, then 5432.
    const int colon = host.lastIndexOf(u':');
    if (colon > 0) {
        login.port = host.mid(colon + 1).trimmed();
        host = host.left(colon);
    }
    if (host.isEmpty() || host.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0)
        host = QStringLiteral("localhost");
    if (login.port.isEmpty()) login.port = qEnvironmentVariable("PGPORT").trimmed();
    if (login.port.isEmpty()) login.port = QStringLiteral("5432");
    login.host = host;
    login.user = user;
    login.database = database;
    return login;
}

QString serverPasswordFile() {
    const QString named = qEnvironmentVariable("PGPASSFILE");
    return named.isEmpty() ? QDir::homePath() + QStringLiteral("/.pgpass") : named;
}

QString serverPasswordLine(const ServerLogin& login, const QString& password) {
    // The "*" is left unescaped so that one line serves every database; the password "p:1" is
    // written "p\:1".
    return QStringList{escaped(login.host), escaped(login.port), QStringLiteral("*"), escaped(login.user),
                       escaped(password)}
        .join(u':');
}

QString serverPasswordCommand(const ServerLogin& login) {
    // The subshell keeps the umask from staying in the user's shell, and the quotes keep the shell
    // from expanding the "*".
    return QStringLiteral("(umask 077 && echo '%1' >> ~/.pgpass)")
        .arg(serverPasswordLine(login, QStringLiteral("รหัสผ่าน")));
}

PasswordKept keepServerPassword(const ServerLogin& login, const QString& password, QString* why) {
    const QString path = serverPasswordFile();
    const QString shown = QDir::toNativeSeparators(path);
    const auto failed = [&](const QString& reason) {
        if (why) *why = reason;
        return PasswordKept::Failed;
    };
    const QFileInfo info(QFileInfo(path).absoluteFilePath());
    const SharedFolder folder(info.absolutePath());
    if (!folder.isOpen()) return failed(folder.faultText());
    SharedFile file = folder.open(info.fileName(), QIODevice::ReadWrite, FileOwner::Mine);
    // Only a missing file is made; any other fault in opening it is reported as it is.
    if (!file.isOpen() && file.fault() == SharedFault::System && file.error() == ENOENT) {
        file = folder.create(info.fileName(), ownRights());
        // Made meanwhile by another program of this account.
        if (file.fault() == SharedFault::Exists)
            file = folder.open(info.fileName(), QIODevice::ReadWrite, FileOwner::Mine);
    }
    if (!file.isOpen()) return failed(file.faultText());
    // One program at a time reads and writes it.
    if (::flock(file.handle(), LOCK_EX) != 0) return failed(QStringLiteral("ล็อกแฟ้ม %1 ไม่ได้..").arg(shown));
    // Any right of the group or of others counts: 0640 leaves 040 under the mask and is narrowed,
    // 0600 leaves nothing and is not touched. This comes before the new password is written.
    if ((file.status().st_mode & 0077) != 0 && !file.setRights(ownRights()))
        return failed(QStringLiteral("กำหนดสิทธิ์ของแฟ้ม %1 ให้เป็นของเจ้าของผู้เดียวไม่ได้..").arg(shown));
    QByteArray bytes;
    if (!file.readAll(&bytes)) return failed(QStringLiteral("อ่านแฟ้ม %1 ไม่ได้..").arg(shown));

    const QList<QByteArray> lines = bytes.split('\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        // Blank and comment lines are skipped but still counted, so n + 1 is the line's number in
        // the file.
        QString line = QString::fromUtf8(lines[n]);
        if (line.endsWith(u'\r')) line.chop(1);
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        const QStringList f = fieldsOf(line);
        // A line of fewer than five fields is passed over. The first match decides, as it does for
        // the client library.
        if (f.size() < 5 || !fieldMatches(f[0], login.host) || !fieldMatches(f[1], login.port) ||
            !fieldMatches(f[2], login.database) || !fieldMatches(f[3], login.user))
            continue;
        if (f[4] == password) return PasswordKept::AlreadyThere;
        if (why)
            *why = QStringLiteral(
                       "แฟ้มรหัสผ่าน %1 มีรหัสผ่านอื่นของผู้ใช้ %2 ที่เครื่องแม่ข่าย %3:%4 อยู่ก่อนแล้ว (บรรทัดที่ %5) "
                       "ซึ่งโปรแกรมจะใช้แทน")
                       .arg(shown, login.user, login.host, login.port)
                       .arg(n + 1);
        // A line added below this one would never be reached, so the file is left as it is.
        return PasswordKept::OtherThere;
    }
    // The new text starts from the bytes as read, not the decoded lines, so what was there is
    // written back unchanged. A last line without a line end gets one, else the new line would run
    // on from it.
    QByteArray text = bytes;
    if (!text.isEmpty() && !text.endsWith('\n')) text += '\n';
    text += serverPasswordLine(login, password).toUtf8() + '\n';
    if (!file.rewrite(text)) return failed(QStringLiteral("บันทึกแฟ้ม %1 ไม่ได้..").arg(shown));
    return PasswordKept::Added;
}
