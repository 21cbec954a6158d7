/*
 * Ties the permissions of the company list to the server passwords in it: a list that a group
 * shares may be opened to that group only once it holds none. companyListRule states this as a
 * function that the Profile calls below receive, companyListRefusal words a refusal for an account
 * that cannot read the list, and keepCompanyListShared repairs a list this account owns. The
 * repair copies passwords into the account's own password file first, then takes them out of the
 * list, then gives the rights; another order could lose a password or show it to the group.
 */
#include "db/CompanyList.h"

#include "core/SharedFiles.h"
#include "core/clsIniFiles.h"
#include "db/Dialect.h"
#include "db/FileAccess.h"
#include "db/ServerPasswords.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kPasswordKey = QStringLiteral("PASSWORD");

}  // namespace

// One real password is enough to withhold the group's rights: with values "" and "abc" in a group
// folder the result is the empty permission set, which stands for the rights the list already has.
// Outside such a folder the passwords make no difference.
Profile::RightsRule companyListRule() {
    return {kPasswordKey, [](const QStringList& passwords, bool groupFolder) {
                if (!groupFolder) return QFileDevice::ReadOwner | QFileDevice::WriteOwner;
                // A password an earlier release kept in the group's list: neither given to the
                // group nor taken from it here (its owner's program moves it out).
                for (const QString& p : passwords)
                    if (!p.isEmpty() && p != QLatin1String("\"\"")) return QFileDevice::Permissions();
                return sharedRights();
            }};
}

QString companyListRefusal(const QString& list) {
    const QString refused = fileAccessRefusal(list, false);
    if (refused.isEmpty()) return refused;
    // Another account's list, kept from a group that shares its folder.
    struct stat st {};
    struct stat folder {};
    const QString folderPath = QFileInfo(list).absolutePath();
    // Each test here falls back to the general refusal. A list of another owner at mode 0600, in a
    // set-group-id folder whose group includes this account, passes them all and gets the longer
    // text; at 0640 the group can read it, so the cause lies elsewhere.
    if (::stat(QFile::encodeName(list).constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid == ::geteuid() ||
        (st.st_mode & S_IRGRP) != 0 || ::stat(QFile::encodeName(folderPath).constData(), &folder) != 0 ||
        (folder.st_mode & S_ISGID) == 0 || !listedInGroup(::geteuid(), folder.st_gid))
        return refused;
    const QString owner = accountNameOf(st.st_uid), group = groupNameOf(folder.st_gid);
    return refused.section(u'\n', 0, 0) + u'\n' +
           QStringLiteral(
               "รายชื่อบริษัทในโฟลเดอร์ที่กลุ่ม %1 ใช้ร่วมกันต้องเป็นของทั้งกลุ่ม: โปรแกรมรุ่นก่อนให้รายชื่อเป็นของเจ้าของผู้เดียว"
               "เมื่อบันทึกบริษัทบนเครื่องแม่ข่ายพร้อมรหัสผ่าน (SUMVERA_DB_PASSWORD) ผู้ใช้อื่นของกลุ่มจึงเปิดบริษัทใดไม่ได้\n"
               "โปรดให้ผู้ใช้ %2 เปิดโปรแกรม sumvera หรือ storvane รุ่นนี้หนึ่งครั้ง: โปรแกรมจะย้ายรหัสผ่านไปไว้ในแฟ้มรหัสผ่าน"
               "ของผู้ใช้ %2 เอง (~/.pgpass) และให้กลุ่ม %1 อ่านและเขียนรายชื่อได้อีก แล้วเก็บรหัสผ่านของเครื่องแม่ข่าย"
               "ไว้ในแฟ้ม ~/.pgpass ของท่านเอง..")
               .arg(group, owner);
}

// Returns an empty string both when the list is not this account's to repair and when nothing
// needs repair. A link, or a list with a second name, is left untouched.
QString keepCompanyListShared(const QString& list) {
    const QFileInfo info(list);
    const SharedFolder folder(info.absolutePath());
    struct stat st {};
    if (!folder.isOpen() || !folder.isSharedByGroup() || !folder.statusOf(info.fileName(), &st) ||
        !S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_uid != ::geteuid())
        return QString();
    // The group is given nothing under a umask that leaves it nothing: the list stays as it is.
    const QFileDevice::Permissions shared = sharedRights();
    if (!shared.testFlag(QFileDevice::ReadGroup)) return QString();
    // With shared rights of 0660, a list at 0600 counts as narrowed and one at 0660 does not.
    const bool narrowed = permissionsOf(st.st_mode & 0777) != shared;
    clsIniFiles ini;
    ini.setIniFile(list);
    QStringList withPassword;
    for (const QString& id : ini.ReadSectionNames())
        if (!ini.ReadString(id, kPasswordKey, QString()).isEmpty()) withPassword << id;
    if (!narrowed && withPassword.isEmpty()) return QString();

    const QString shown = QDir::toNativeSeparators(list);
    const QString me = accountNameOf(::geteuid()), group = groupNameOf(folder.status().st_gid);
    QStringList moved, dropped, kept, commands;
    for (const QString& id : withPassword) {
        const QString password = ini.ReadString(id, kPasswordKey, QString());
        DbEngine engine = DbEngine::SQLite;
        if (!parseDbtype(ini.ReadString(id, QStringLiteral("DBTYPE"), QString()), engine) ||
            engine != DbEngine::PostgreSQL) {
            dropped << id;  // a password no connection of the group reads
            continue;
        }
        // Missing keys take defaults: a section C01 without SERVERNAME, USERID or DBNAME asks for
        // (local), SA and C01.
        const ServerLogin login =
            serverLoginOf(ini.ReadString(id, QStringLiteral("SERVERNAME"), QStringLiteral("(local)")),
                          ini.ReadString(id, QStringLiteral("USERID"), QStringLiteral("SA")),
                          ini.ReadString(id, QStringLiteral("DBNAME"), id));
        QString why;
        const PasswordKept result = keepServerPassword(login, password, &why);
        // A password already in the file counts as moved, so a run that stopped halfway can be
        // repeated.
        if (result == PasswordKept::Added || result == PasswordKept::AlreadyThere) {
            moved << id;
            if (!commands.contains(serverPasswordCommand(login))) commands << serverPasswordCommand(login);
        } else {
            kept << QStringLiteral("%1: %2").arg(id, why);
        }
    }
    const QString head =
        narrowed ? QStringLiteral("รายชื่อบริษัท %1 ในโฟลเดอร์ที่กลุ่ม %2 ใช้ร่วมกันเป็นของผู้ใช้ %3 ผู้เดียว ผู้ใช้อื่นของกลุ่มจึงเปิดบริษัทใดไม่ได้")
                       .arg(shown, group, me)
                 : QStringLiteral("รายชื่อบริษัท %1 ในโฟลเดอร์ที่กลุ่ม %2 ใช้ร่วมกันเก็บรหัสผ่านของเครื่องแม่ข่ายไว้ ซึ่งผู้ใช้ทุกคนของกลุ่มอ่านได้")
                       .arg(shown, group);
    // One password that could not be kept ends the work before any is removed, so the list still
    // holds every one.
    if (!kept.isEmpty())
        return head + QStringLiteral(
                          "\nโปรแกรมย้ายรหัสผ่านของเครื่องแม่ข่ายออกจากรายชื่อไปไว้ในแฟ้มรหัสผ่านของผู้ใช้ %1 ไม่ได้:\n%2\n"
                          "โปรดแก้ตามนั้น แล้วเปิดโปรแกรมอีกครั้ง..")
                          .arg(me, kept.join(u'\n'));

    QString why;
    // With two passwords, the first write leaves one behind and the rule withholds the group's
    // rights; only the second write meets a list without passwords.
    for (const QString& id : moved + dropped)
        if (!Profile::WriteKeys(id, {{kPasswordKey, QString()}}, list, &why, companyListRule()))
            return head + QStringLiteral("\nโปรแกรมนำรหัสผ่านของบริษัท %1 ออกจากรายชื่อไม่ได้: %2..").arg(id, why);
    // Needed for a list that was only narrowed: the loop above then writes nothing, so the rule
    // has not been applied yet.
    if (!Profile::GiveRights(list, companyListRule(), &why))
        return head + QStringLiteral("\nโปรแกรมให้สิทธิ์แก่กลุ่มไม่ได้: %1..").arg(why);

    QStringList done;
    if (!moved.isEmpty())
        done << QStringLiteral("ย้ายรหัสผ่านของเครื่องแม่ข่ายของบริษัท %1 ออกจากรายชื่อไปไว้ในแฟ้มรหัสผ่านของผู้ใช้ %2 เอง (%3)")
                    .arg(moved.join(QStringLiteral(", ")), me, QDir::toNativeSeparators(serverPasswordFile()));
    if (!dropped.isEmpty())
        done << QStringLiteral("นำรหัสผ่านที่ไม่มีการเชื่อมต่อใดใช้ (บริษัท %1) ออกจากรายชื่อ")
                    .arg(dropped.join(QStringLiteral(", ")));
    if (narrowed) done << QStringLiteral("ให้กลุ่ม %1 อ่านและเขียนรายชื่อได้อีก").arg(group);
    // At least one entry is in done here: the list was narrowed or held a password, and with kept
    // empty each password was moved or dropped.
    QString text = head + QStringLiteral("\nโปรแกรม") + done.join(QStringLiteral(" และ")) + QStringLiteral("แล้ว");
    if (commands.isEmpty()) return text + QStringLiteral("..");
    return text +
           QStringLiteral(
               "\nผู้ใช้อื่นของกลุ่มที่ใช้บริษัทบนเครื่องแม่ข่าย โปรดเก็บรหัสผ่านไว้ในแฟ้มรหัสผ่านของตนเอง "
               "โดยพิมพ์รหัสผ่านแทนคำว่า รหัสผ่าน:\n") +
           commands.join(u'\n');
}
