/*
 * Asks the kernel through stat and access whether a path can be used, and turns a refusal into a
 * Thai message naming the account, the path and the cause. fileWriteRefusal answers for a write:
 * it hands a name that is there to fileAccessRefusal, and looks at the folder where the name is
 * new or replaced through files beside it. Both give an empty string for no objection. errno is
 * copied before further calls, since the helpers may change it.
 */
#include "db/FileAccess.h"

#include "core/SharedFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

QString fileAccessRefusal(const QString& path, bool write, const QString& ownerFix) {
    const QByteArray name = QFile::encodeName(path);
    const QString shown = QDir::toNativeSeparators(path);
    const QString me = accountNameOf(::geteuid());
    const QString what = write ? QStringLiteral("เขียน") : QStringLiteral("อ่าน");
    struct stat st {};
    if (::stat(name.constData(), &st) != 0) {
        // Kept before the folders' own checks below set errno again.
        const int statWhy = errno;
        // A missing file is no refusal here; whether it can be created depends on its folder,
        // which fileWriteRefusal checks.
        if (statWhy == ENOENT) return QString();
        // A folder on the way that this account may not pass.
        if (statWhy == EACCES) {
            // The folder to blame is one that stat can see but that refuses the search right. With
            // /a/b/c/file and b shut, stat of /a/b works, access on it fails, and b is named; c,
            // below it, cannot be looked at and is skipped.
            for (const QString& folder : foldersFromRoot(QFileInfo(path).absolutePath())) {
                const QByteArray f = QFile::encodeName(folder);
                struct stat fs {};
                if (::stat(f.constData(), &fs) != 0 || ::access(f.constData(), X_OK) == 0) continue;
                const QString owner = accountNameOf(fs.st_uid);
                // The first arg call fills %1 to %6, the second %7: the mode without its file type
                // bits, in octal padded to four digits, so 040750 shows as 0750.
                return QStringLiteral(
                           "ผู้ใช้ %1 %2แฟ้ม %3 ไม่ได้: โฟลเดอร์ %4 เป็นของผู้ใช้ %5 กลุ่ม %6 สิทธิ์ %7 ซึ่งไม่ให้ผู้ใช้ %1 "
                           "เข้าถึง\nโปรดให้ผู้ดูแลระบบให้สิทธิ์แก่กลุ่มของโฟลเดอร์ (chmod 2770 โฟลเดอร์)..")
                    .arg(me, what, shown, QDir::toNativeSeparators(folder), owner, groupNameOf(fs.st_gid))
                    .arg(uint(fs.st_mode & 07777), 4, 8, QLatin1Char('0'));
            }
        }
        // Reached for other errors, such as a loop of links, and when no shut folder was found:
        // the system's own text is given.
        return QStringLiteral("ผู้ใช้ %1 %2แฟ้ม %3 ไม่ได้: %4..")
            .arg(me, what, shown, QString::fromLocal8Bit(std::strerror(statWhy)));
    }
    // The kernel is asked rather than the mode bits worked out here, so group membership and a
    // read-only mount count too. Writing asks for reading as well.
    if (::access(name.constData(), write ? R_OK | W_OK : R_OK) == 0) return QString();
    const int why = errno;
    // Owner and rights explain only EACCES; a read-only file system (EROFS), for one, would not be
    // cured by chmod.
    if (why != EACCES)
        return QStringLiteral("ผู้ใช้ %1 %2แฟ้ม %3 ไม่ได้: %4..")
            .arg(me, what, shown, QString::fromLocal8Bit(std::strerror(why)));
    const QString owner = accountNameOf(st.st_uid);
    // The group the data folder gives what is made in it.
    struct stat folder {};
    // Falls back to the file's own group when the folder cannot be looked at.
    const QString folderGroup = ::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &folder) == 0
                                    ? groupNameOf(folder.st_gid)
                                    : groupNameOf(st.st_gid);
    QString text = QStringLiteral("ผู้ใช้ %1 %2แฟ้ม %3 ไม่ได้: แฟ้มเป็นของผู้ใช้ %4 กลุ่ม %5 สิทธิ์ %6 ซึ่งไม่ให้ผู้ใช้ %1 %2\n")
                       .arg(me, what, shown, owner, groupNameOf(st.st_gid))
                       .arg(uint(st.st_mode & 07777), 4, 8, QLatin1Char('0'));
    text += QStringLiteral("โปรด");
    // The owner's remedy is joined by "or" to the administrator's, so the sentence reads whole
    // with or without it.
    if (!ownerFix.isEmpty()) text += QStringLiteral("ให้ผู้ใช้ %1 %2 หรือ").arg(owner, ownerFix);
    text +=
        QStringLiteral("ให้ผู้ดูแลระบบให้สิทธิ์อ่านและเขียนแฟ้มนี้แก่กลุ่ม %1 (chgrp %1 แฟ้ม แล้ว chmod 0660 แฟ้ม)..").arg(folderGroup);
    return text;
}

QString fileWriteRefusal(const QString& path, bool madeBeside) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    // lstat does not follow a link, so a link counts as a name that is there. When it fails for a
    // reason other than ENOENT, st is still all zero, the folder test is false, and
    // fileAccessRefusal explains the failure.
    if (::lstat(name.constData(), &st) == 0 || errno != ENOENT) {
        if (S_ISDIR(st.st_mode))
            return QStringLiteral("ผู้ใช้ %1 เขียนแฟ้ม %2 ไม่ได้: ชื่อนี้เป็นโฟลเดอร์..")
                .arg(accountNameOf(::geteuid()), QDir::toNativeSeparators(path));
        const QString refused = fileAccessRefusal(path, true);
        // With madeBeside a writable file is not enough: the folder must also take the new names,
        // so the checks go on.
        if (!refused.isEmpty() || !madeBeside) return refused;
    }
    // A new file, or one replaced through files beside it: its folder must be there and let
    // this account add a name.
    const QString me = accountNameOf(::geteuid());
    const QString shown = QDir::toNativeSeparators(path);
    const QString folder = QFileInfo(path).absolutePath();
    const QByteArray f = QFile::encodeName(folder);
    struct stat fs {};
    if (::stat(f.constData(), &fs) != 0) {
        const int why = errno;
        // stat of the file must pass the same folders and fails alike, so that function finds the
        // shut one.
        if (why == EACCES) return fileAccessRefusal(path, true);  // a folder on the way shut to it
        return QStringLiteral("ผู้ใช้ %1 เขียนแฟ้ม %2 ไม่ได้: ไม่มีโฟลเดอร์ %3..")
            .arg(me, shown, QDir::toNativeSeparators(folder));
    }
    if (!S_ISDIR(fs.st_mode))
        return QStringLiteral("ผู้ใช้ %1 เขียนแฟ้ม %2 ไม่ได้: %3 ไม่ใช่โฟลเดอร์..")
            .arg(me, shown, QDir::toNativeSeparators(folder));
    // Adding a name needs the write and search rights on the folder; reading it is not needed.
    if (::access(f.constData(), W_OK | X_OK) == 0) return QString();
    const int why = errno;
    if (why != EACCES)
        return QStringLiteral("ผู้ใช้ %1 เขียนแฟ้ม %2 ไม่ได้: %3..")
            .arg(me, shown, QString::fromLocal8Bit(std::strerror(why)));
    return QStringLiteral(
               "ผู้ใช้ %1 เขียนแฟ้ม %2 ไม่ได้: โฟลเดอร์ %3 เป็นของผู้ใช้ %4 กลุ่ม %5 สิทธิ์ %6 ซึ่งไม่ให้ผู้ใช้ %1 "
               "สร้างแฟ้มในโฟลเดอร์..")
        .arg(me, shown, QDir::toNativeSeparators(folder), accountNameOf(fs.st_uid), groupNameOf(fs.st_gid))
        .arg(uint(fs.st_mode & 07777), 4, 8, QLatin1Char('0'));
}
