/*
 * Keeps the manager's logins in one SQLite file that each operation opens afresh, so the object
 * itself holds nothing but the data folder. New ids and names are trimmed and checked, and new
 * passwords hashed, before any file is touched. Changes run in a transaction whose commit is the
 * last step, after every refusal. createFirstUser has to come first, since the other operations
 * open the file without making it.
 */
#include "storvane/cManagerUsers.h"

#include "core/PasswordHash.h"
#include "core/SharedFiles.h"
#include "core/SvError.h"
#include "db/CheckedSqlite.h"
#include "db/Connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kSource = QStringLiteral("cManagerUsers");

// NOCASE on the key makes "admin" and "ADMIN" one user, for uniqueness and for every "userid = ?"
// below. SQLite does not enforce the length in VARCHAR(10), so the CHECKs do; their 10 and 50
// repeat kUserIdLength and kUserNameLength and must change together with them.
const QString kCreateTable = QStringLiteral(
    "CREATE TABLE tbpassword ("
    "userid VARCHAR(10) NOT NULL COLLATE NOCASE PRIMARY KEY CHECK (length(userid) BETWEEN 1 AND 10), "
    "username VARCHAR(50) COLLATE NOCASE CHECK (username IS NULL OR length(username) <= 50), "
    "password VARCHAR(200) NOT NULL)");

// Being noreturn, it lets callers carry on after a failed test without an else or a return.
[[noreturn]] void refuse(const QString& text) { throw SvError(cManagerUsers::kErrRefused, text, kSource); }

// trimmed() has already taken tabs and line breaks off the ends, so this finds those left inside
// the text.
bool hasControl(const QString& s) {
    for (QChar c : s)
        if (c.category() == QChar::Other_Control) return true;
    return false;
}

// Callers must store the returned id, not their argument: " ANN " comes back as "ANN". Ten
// characters pass, eleven are refused.
QString checkedUserId(const QString& userId) {
    const QString id = userId.trimmed();
    if (id.isEmpty()) refuse(QStringLiteral("โปรดระบุรหัสผู้ใช้.."));
    if (id.size() > cManagerUsers::kUserIdLength || hasControl(id))
        refuse(QStringLiteral("รหัสผู้ใช้ต้องยาวไม่เกิน %1 ตัวอักษร..").arg(cManagerUsers::kUserIdLength));
    return id;
}

// Unlike an id, a name may be empty.
QString checkedUserName(const QString& userName) {
    const QString name = userName.trimmed();
    if (name.size() > cManagerUsers::kUserNameLength || hasControl(name))
        refuse(QStringLiteral("ชื่อผู้ใช้ต้องยาวไม่เกิน %1 ตัวอักษร..").arg(cManagerUsers::kUserNameLength));
    return name;
}

// The password is not trimmed, so leading and trailing spaces count as part of it.
void checkPassword(const QString& password) {
    if (password.isEmpty()) refuse(QStringLiteral("โปรดระบุรหัสผ่าน.."));
}

// With create false a missing file is an error instead of a new, empty database without
// tbpassword. The flag must be set before Open.
void openFile(Connection& conn, const QString& path, bool create) {
    ConnectionText t;
    t.engine = DbEngine::SQLite;
    t.dataSource = path;
    conn.CreateIfMissing = create;
    if (!conn.Open(t.toString()))
        throw SvError(SvError::BadFileName, QStringLiteral("เปิดแฟ้มผู้ใช้ %1 ไม่ได้: %2").arg(path, conn.lastError()),
                      kSource);
}

// The count is 0 or 1, as userid is the primary key.
bool userExists(Connection& conn, const QString& id) {
    return conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbpassword WHERE userid = ?"), {id}).toLongLong() > 0;
}

}  // namespace

cManagerUsers::cManagerUsers(const QString& dataFolder) : m_dataFolder(dataFolder) {}

QString cManagerUsers::FilePath() const { return QDir(m_dataFolder).filePath(QStringLiteral("config/UGX.db")); }

bool cManagerUsers::needsFirstUser() const { return !QFileInfo::exists(FilePath()); }

void cManagerUsers::createFirstUser(const QString& userId, const QString& userName, const QString& password) {
    const QString id = checkedUserId(userId);
    const QString name = checkedUserName(userName);
    checkPassword(password);
    const QString path = FilePath();
    // An early answer that spares the hashing; the rename below decides if another process makes
    // the file in the meantime.
    if (QFileInfo::exists(path)) refuse(QStringLiteral("มีแฟ้มผู้ใช้ %1 อยู่แล้ว..").arg(path));
    const QString hash = makePassword(password);

    const QString folder = QFileInfo(path).absolutePath();
    if (!makeSharedFolder(folder))
        throw SvError(SvError::BadFileName, QStringLiteral("สร้างโฟลเดอร์ %1 ไม่ได้..").arg(folder), kSource);
    // Built under a scratch name of its own, made exclusively, so that a failure never leaves
    // a half-made file; the connection proven to reach that file before it writes, and the
    // file named only where no name stands (a file made meanwhile wins).
    const SharedFolder config(folder);
    // Process 4711 gets UGX.db.new4711, in the same folder as the final file so that a plain
    // rename can put it in place.
    const QString scratch =
        QFileInfo(path).fileName() + QStringLiteral(".new%1").arg(QCoreApplication::applicationPid());
    SharedFile made = config.create(scratch, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // One a killed run of this account left under the same name goes first.
    if (made.fault() == SharedFault::Exists && config.remove(scratch))
        made = config.create(scratch, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!made.isOpen())
        throw SvError(SvError::BadFileName, QStringLiteral("สร้างแฟ้ม %1 ไม่ได้: %2").arg(path, made.faultText()), kSource);
    // Entered only once this call has made the scratch file, so the removal in the catch cannot
    // hit a file that another process holds under that name.
    try {
        {
            // The inner block ends the transaction and closes the connection before the file is
            // given its rights and renamed.
            Connection conn;
            openFile(conn, config.filePath(scratch), false);
            if (!isCheckedSqliteFile(conn.database(), made, conn.LockTimeout * 1000))
                refuse(QStringLiteral("แฟ้ม %1 ถูกเปลี่ยนเป็นแฟ้มอื่นระหว่างสร้าง..").arg(config.filePath(scratch)));
            Transaction tx(conn);
            conn.Execute(kCreateTable);
            conn.Execute(QStringLiteral("INSERT INTO tbpassword (userid, username, password) VALUES (?, ?, ?)"),
                         {id, name, hash});
            tx.commit();
        }
        // Its owner's alone, save in a folder the workstations' group shares (set-group-id).
        made.setRights(config.isSharedByGroup() ? sharedRights() : QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // The rights are set while the file still has its scratch name, so it never stands under
        // the final name without them.
        made.close();
        SharedFault fault = SharedFault::None;
        // The false forbids replacing a file: one that appeared since the first test gives Exists,
        // reported as a refusal and not as a file error.
        if (!config.rename(scratch, QFileInfo(path).fileName(), false, &fault)) {
            if (fault == SharedFault::Exists) refuse(QStringLiteral("มีแฟ้มผู้ใช้ %1 อยู่แล้ว..").arg(path));
            throw SvError(SvError::BadFileName, QStringLiteral("สร้างแฟ้ม %1 ไม่ได้..").arg(path), kSource);
        }
    } catch (...) {
        config.remove(scratch);
        throw;
    }
}

// An empty id or password is simply false, without looking at the file; a missing file throws.
bool cManagerUsers::uf_verify(const QString& userId, const QString& password, const PasswordCheck& verify) const {
    const QString id = userId.trimmed();
    if (id.isEmpty() || password.isEmpty()) return false;
    if (!QFileInfo::exists(FilePath()))
        throw SvError(SvError::BadFileName, QStringLiteral("ไม่พบแฟ้มผู้ใช้ %1..").arg(FilePath()), kSource);
    Connection conn;
    openFile(conn, FilePath(), false);
    // The password column is NOT NULL, so a null here means that no row has this id.
    const QVariant stored = conn.Scalar(QStringLiteral("SELECT password FROM tbpassword WHERE userid = ?"), {id});
    if (stored.isNull()) {
        verify(dummyPasswordHash(), password);  // refusals cannot be told apart by time
        return false;
    }
    return verify(stored.toString(), password);
}

QList<ManagerUser> cManagerUsers::users() const {
    Connection conn;
    openFile(conn, FilePath(), false);
    QList<ManagerUser> users;
    // The order follows the column's NOCASE, so "bob" comes before "Carl"; a NULL name is listed
    // as empty.
    QSqlQuery q = conn.Query(QStringLiteral("SELECT userid, COALESCE(username, '') FROM tbpassword ORDER BY userid"));
    while (nextRow(q)) users.append({q.value(0).toString(), q.value(1).toString()});
    return users;
}

void cManagerUsers::addUser(const QString& userId, const QString& userName, const QString& password) {
    const QString id = checkedUserId(userId);
    const QString name = checkedUserName(userName);
    checkPassword(password);
    const QString hash = makePassword(password);
    Connection conn;
    openFile(conn, FilePath(), false);
    Transaction tx(conn);
    // Tested inside the transaction that inserts, to give a readable refusal; the primary key
    // would still stop a duplicate.
    if (userExists(conn, id)) refuse(QStringLiteral("มีรหัสผู้ใช้ %1 อยู่แล้ว..").arg(id));
    conn.Execute(QStringLiteral("INSERT INTO tbpassword (userid, username, password) VALUES (?, ?, ?)"),
                 {id, name, hash});
    tx.commit();
}

// The id is only trimmed, not checked: a malformed one matches no row and is refused as unknown.
void cManagerUsers::changePassword(const QString& userId, const QString& password) {
    const QString id = userId.trimmed();
    checkPassword(password);
    const QString hash = makePassword(password);
    Connection conn;
    openFile(conn, FilePath(), false);
    Transaction tx(conn);
    // The number of changed rows doubles as the existence test, so no separate lookup is needed.
    if (conn.Execute(QStringLiteral("UPDATE tbpassword SET password = ? WHERE userid = ?"), {hash, id}) != 1)
        refuse(QStringLiteral("ไม่พบรหัสผู้ใช้ %1..").arg(id));
    tx.commit();
}

void cManagerUsers::deleteUser(const QString& userId) {
    const QString id = userId.trimmed();
    Connection conn;
    openFile(conn, FilePath(), false);
    Transaction tx(conn);
    if (!userExists(conn, id)) refuse(QStringLiteral("ไม่พบรหัสผู้ใช้ %1..").arg(id));
    // Comes after the existence test, so an unknown id is reported as unknown even when one user
    // is left. With two users the deletion goes ahead, with one it is refused.
    if (conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbpassword")).toLongLong() <= 1)
        refuse(QStringLiteral("ลบผู้ใช้คนสุดท้ายไม่ได้ ต้องมีผู้ใช้อย่างน้อยหนึ่งคน.."));
    conn.Execute(QStringLiteral("DELETE FROM tbpassword WHERE userid = ?"), {id});
    tx.commit();
}
