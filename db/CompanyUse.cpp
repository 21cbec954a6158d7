#include "db/CompanyUse.h"

#include "core/SharedFiles.h"
#include "core/SvError.h"
#include "db/CheckedSqlite.h"
#include "db/Connection.h"
#include "db/FileAccess.h"
#include "db/SqliteExact.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>
#include <QVariant>

#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unordered_map>
#include <utility>

namespace companyuse {

namespace {

const QString kSource = QStringLiteral("CompanyUse");
// How long a mark or a hold waits for another one passing the gate.
constexpr int kGateWaitMs = 3000;
const QString kBusyText = QStringLiteral("ข้อมูลบริษัทนี้กำลังถูกลบหรือเรียกคืนข้อมูลอยู่ โปรดรอสักครู่แล้วลองใหม่..");
const QString kUnknownStation = QStringLiteral("(ไม่ทราบชื่อเครื่อง)");

// ---- SQLite: lock files beside the database --------------------------------------------

// What a lock file is opened for: to be locked and its label read, or to have its label
// written.
enum class LockUse { Lock, Write };

// A small SQLite file of the lock folder on a connection of its own; locked by a write
// transaction (BEGIN IMMEDIATE) that another connection cannot share. A missing file is made
// (exclusively) as the workstations' group shares it, so that another account can lock it too.
// Another member of the group may put a link, a second name of a file of ours or another
// kind of file in its place: such a name is not opened, and one opened to be written is
// proven to be the file checked before anything goes in (db/CheckedSqlite.h).
class LockFile {
public:
    LockFile(const QString& path, int waitMs, LockUse use = LockUse::Lock, bool make = true)
        : m_path(path), m_name(QStringLiteral("inuse_") + QUuid::createUuid().toString(QUuid::Id128)) {
        const QFileInfo info(path);
        const SharedFolder folder(info.absolutePath());
        const QString entry = info.fileName();
        // A file to be written is held open to be checked against the engine's; one only
        // locked is looked at without a descriptor: closing one would give up every lock this
        // process holds on the file (a mark or a hold of another of its connections).
        SharedFile checked;
        struct stat st {};
        const auto noRoom = [](const SharedFile& f) {
            return f.fault() == SharedFault::System && (f.error() == ENOSPC || f.error() == EDQUOT);
        };
        if (use == LockUse::Write) {
            checked = make ? folder.openOrCreate(entry, sharedRights()) : folder.open(entry, QIODevice::ReadWrite);
            if (checked.isOpen()) st = checked.status();
            m_outOfRoom = noRoom(checked);
        } else if (!folder.statusOf(entry, &st) && make && folder.isOpen()) {
            SharedFile made = folder.create(entry, sharedRights());  // no lock of a new file to give up
            if (made.isOpen() || made.fault() == SharedFault::Exists) folder.statusOf(entry, &st);
            m_outOfRoom = noRoom(made);
        }
        const SharedFault fault = !folder.isOpen()        ? folder.fault()
                                  : use == LockUse::Write ? (checked.isOpen() ? SharedFault::None : checked.fault())
                                  : st.st_nlink == 0      ? SharedFault::System
                                  : S_ISLNK(st.st_mode)   ? SharedFault::Link
                                  : !S_ISREG(st.st_mode)  ? SharedFault::NotAFile
                                  : st.st_nlink > 1       ? SharedFault::SecondName
                                                          : SharedFault::None;
        if (fault != SharedFault::None) {
            if (fault != SharedFault::System) m_refusal = !folder.isOpen() ? folder.faultText() : refusalOf(fault);
            m_name.clear();
            return;
        }
        m_file = Identity{st.st_dev, st.st_ino};
        bool same = true;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
            db.setDatabaseName(path);
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(waitMs));
            m_open = db.open();
            same = !m_open || use != LockUse::Write || isCheckedSqliteFile(db, checked, waitMs);
            // The check writes nothing, but a new file's first lock needs room for its first
            // page: on a disk with none the file is not proven, and its writes fail for it.
            if (!same) m_outOfRoom = outOfRoom(db, sqliteexact::lastErrorCode(db));
        }
        if (!same) {
            if (!m_outOfRoom) m_refusal = refusalOf(SharedFault::Swapped);
            close();
        }
        // A file only locked needs no journal on disk: its locks are taken and given up
        // without a page of it written (a new one's first page too), so that they are had
        // on a disk with no room left.
        if (m_open && use == LockUse::Lock) execKept(QStringLiteral("PRAGMA journal_mode = MEMORY"));
    }
    ~LockFile() { close(); }
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    const QString& path() const { return m_path; }
    bool isOpen() const { return m_open; }
    // Why the file was not opened where the road refused its name, or why what was written
    // into it failed where its name was given to another file meanwhile (the engine writes
    // no file whose name it no longer has), in Thai; else empty.
    QString refusal() const {
        if (!m_refusal.isEmpty() || !m_file) return m_refusal;
        const std::optional<Identity> now = identity(m_path);
        return now && *now == *m_file ? QString() : refusalOf(SharedFault::Swapped);
    }
    // Whether the path still names the file opened (no other file or link put in its place).
    bool stillThere() const {
        const std::optional<Identity> now = identity(m_path);
        return m_open && now && m_file && *now == *m_file;
    }
    bool exec(const QString& sql, const QVariantList& params = {}) {
        if (!m_open) return false;
        m_lastCode.clear();
        m_outOfRoom = false;
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        if (!q.prepare(sql)) return failed(q);
        for (int i = 0; i < params.size(); ++i) q.bindValue(i, params[i]);
        return q.exec() || failed(q);
    }
    // A statement without values, prepared once for the file's life (a kept run lock's
    // statements come again at every run).
    bool execKept(const QString& sql) {
        if (!m_open) return false;
        m_lastCode.clear();
        m_outOfRoom = false;
        auto at = m_kept.find(sql);
        if (at == m_kept.end()) {
            QSqlQuery q(QSqlDatabase::database(m_name, false));
            if (!q.prepare(sql)) return failed(q);
            at = m_kept.emplace(sql, std::move(q)).first;
        }
        const bool ok = at->second.exec() || failed(at->second);
        at->second.finish();
        return ok;
    }
    // Takes the write lock; false when another connection holds it.
    bool lock() { return exec(QStringLiteral("BEGIN IMMEDIATE")); }
    // Takes the file alone: false while another connection reads or writes it, or on a
    // failure (busy() tells which).
    bool lockAlone() { return execKept(QStringLiteral("BEGIN EXCLUSIVE")); }
    // Takes a read lock that keeps out lockAlone(); false while another connection has it
    // alone, or on a failure.
    bool lockShared() {
        if (!execKept(QStringLiteral("BEGIN"))) return false;
        if (execKept(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"))) return true;
        const QString code = m_lastCode, text = m_lastText;
        const bool full = m_outOfRoom;
        execKept(QStringLiteral("ROLLBACK"));
        m_lastCode = code;
        m_lastText = text;
        m_outOfRoom = full;
        return false;
    }
    // Whether the last statement that failed was refused because another connection holds the
    // lock (SQLITE_BUSY, SQLITE_LOCKED), rather than failed.
    bool busy() const {
        const int code = m_lastCode.toInt();
        return (code & 0xff) == 5 || (code & 0xff) == 6;
    }
    // Whether it failed for want of room on the disk (the engine's failure told as the
    // connection tells it, Dialect::fullDiskPlace).
    bool outOfRoom() const { return m_outOfRoom; }
    // The engine's words of the last failure.
    const QString& failure() const { return m_lastText; }
    // Whether that failure said the file holds what no SQLite file holds (not a lock file).
    bool notALockFile() const {
        const int code = m_lastCode.toInt();
        return (code & 0xff) == 11 || (code & 0xff) == 26;  // SQLITE_CORRUPT, SQLITE_NOTADB
    }
    // Whether the file holds what this program writes in a mark: its one table "mark".
    bool holdsMark() {
        if (!m_open) return false;
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        return q.exec(QStringLiteral("SELECT group_concat(name) FROM sqlite_master")) && nextRow(q) &&
               q.value(0).toString() == QLatin1String("mark");
    }
    QString label() {
        if (!m_open) return QString();
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        return q.exec(QStringLiteral("SELECT label FROM mark")) && nextRow(q) ? q.value(0).toString() : QString();
    }
    void close() {
        if (m_name.isEmpty()) return;
        m_kept.clear();
        {
            QSqlDatabase file = QSqlDatabase::database(m_name, false);
            if (file.isOpen()) {
                QSqlQuery(file).exec(QStringLiteral("ROLLBACK"));
                file.close();
            }
        }
        QSqlDatabase::removeDatabase(m_name);
        m_name.clear();
        m_open = false;
    }

private:
    bool failed(const QSqlQuery& q) {
        m_lastCode = q.lastError().nativeErrorCode();
        m_lastText = q.lastError().text();
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        m_outOfRoom = outOfRoom(db, m_lastCode);
        return false;
    }
    static bool outOfRoom(QSqlDatabase& db, const QString& code) {
        return !code.isEmpty() && !dialectFor(DbEngine::SQLite).fullDiskPlace(db, code).isEmpty();
    }
    // The file's device and inode; none for a link or what is no file.
    using Identity = std::pair<dev_t, ino_t>;
    static std::optional<Identity> identity(const QString& path) {
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
        return Identity{st.st_dev, st.st_ino};
    }

    QString refusalOf(SharedFault fault) const {
        const QString file = QDir::toNativeSeparators(m_path);
        switch (fault) {
            case SharedFault::Link:
                return QStringLiteral(
                           "แฟ้มล็อก %1 เป็นลิงก์ (symbolic link) ที่ผู้อื่นวางไว้ โปรแกรมจึงไม่เปิดแฟ้มผ่านลิงก์นี้\n"
                           "โปรดให้ผู้ดูแลระบบตรวจสอบและลบลิงก์นี้..")
                    .arg(file);
            case SharedFault::NotAFile:
                return QStringLiteral("%1 ไม่ใช่แฟ้มล็อก (เป็นโฟลเดอร์หรือแฟ้มพิเศษที่ผู้อื่นวางไว้)\nโปรดให้ผู้ดูแลระบบตรวจสอบและลบออก..")
                    .arg(file);
            case SharedFault::SecondName:
                return QStringLiteral(
                           "แฟ้มล็อก %1 มีชื่ออื่นอีก (hard link) จึงอาจเป็นแฟ้มของโฟลเดอร์อื่น โปรแกรมจึงไม่เขียนแฟ้มนี้\n"
                           "โปรดให้ผู้ดูแลระบบตรวจสอบ..")
                    .arg(file);
            case SharedFault::Swapped:
                return QStringLiteral(
                           "แฟ้มล็อก %1 ถูกเปลี่ยนเป็นแฟ้มอื่นระหว่างที่โปรแกรมเปิด โปรแกรมจึงไม่ได้เขียนแฟ้มนั้น\n"
                           "โปรดลองใหม่อีกครั้ง หากยังเป็นอยู่ โปรดให้ผู้ดูแลระบบตรวจสอบโฟลเดอร์ %2..")
                    .arg(file, QDir::toNativeSeparators(QFileInfo(m_path).absolutePath()));
            default:
                return QString();
        }
    }

    QString m_path;
    QString m_name;
    QString m_refusal;
    QString m_lastCode;  // the engine's code of the last statement's failure
    QString m_lastText;
    bool m_outOfRoom = false;  // that failure was for want of room on the disk
    bool m_open = false;
    std::optional<Identity> m_file;
    std::unordered_map<QString, QSqlQuery> m_kept;
};

QString lockFolder(const QString& dbPath) { return dbPath + QStringLiteral(".inuse"); }

// The lock folder, made as the workstations' group shares it when missing.
QString madeLockFolder(const QString& dbPath) {
    const QString folder = lockFolder(dbPath);
    // There already, as at every lock but the first: nothing to make (making a folder reads
    // the process's umask from /proc, at each of a save's locks).
    if (QFileInfo(folder).isDir()) return folder;
    if (!makeSharedFolder(folder)) {
        // No room for a folder's entry on the company's disk.
        struct statvfs fs {};
        if (::statvfs(QFile::encodeName(QFileInfo(dbPath).absolutePath()).constData(), &fs) == 0 &&
            (fs.f_bavail == 0 || fs.f_favail == 0))
            throw DbDiskFull(Connection::kErrorNumber, DbDiskFull::folderOf(dbPath), kSource);
        throw SvError(SvError::BadFileName, QStringLiteral("สร้างโฟลเดอร์ %1 ไม่ได้..").arg(folder), kSource);
    }
    return folder;
}

// A database no other connection can open (in memory) needs no marks.
bool isPrivate(const QString& dbPath) { return dbPath.isEmpty() || dbPath == QLatin1String(":memory:"); }

class NoMark final : public UseMark {};

class SqliteMark final : public UseMark {
public:
    explicit SqliteMark(const QString& path) : file(path, 0, LockUse::Write) {}
    ~SqliteMark() override {
        file.close();
        const QFileInfo info(file.path());
        SharedFolder(info.absolutePath()).remove(info.fileName());
    }
    LockFile file;
};

class SqliteHold final : public UseMark {
public:
    SqliteHold(std::unique_ptr<LockFile> gate, std::unique_ptr<LockFile> named)
        : m_gate(std::move(gate)), m_named(std::move(named)) {}

private:
    std::unique_ptr<LockFile> m_gate;
    std::unique_ptr<LockFile> m_named;
};

// The lock file of a hold, naming the workstation that holds the database.
QString holdFile(const QString& dbPath) { return lockFolder(dbPath) + QStringLiteral("/hold"); }

// The workstation whose hold keeps the database; empty when none does.
QString holder(const QString& dbPath) {
    LockFile f(holdFile(dbPath), 0, LockUse::Lock, false);
    if (!f.isOpen() || f.lock()) return QString();  // left by a program that has ended
    const QString label = f.label();
    return label.isEmpty() ? kUnknownStation : label;
}

// The server keeps at most 63 bytes of a session's name.
QString sessionName(const QString& workstation) {
    QByteArray name = workstation.toUtf8().left(63);
    while (!name.isEmpty() && QString::fromUtf8(name).toUtf8() != name) name.chop(1);
    return QString::fromUtf8(name);
}

// A lock file that cannot be opened or written: told naming its owner and what to do where
// this account may not write it (one an earlier release left its owner's alone).
[[noreturn]] void lockFileFailed(const QString& path, const QString& refusal = QString()) {
    QString text = !refusal.isEmpty()
                       ? refusal
                       : fileAccessRefusal(path, true, QStringLiteral("เข้าใช้ข้อมูลบริษัทนี้หนึ่งครั้ง (โปรแกรมจะให้สิทธิ์แก่กลุ่ม)"));
    // Neither the road nor the rights refuse it: the name was taken away or given to another
    // file as it was opened, as another account of the folder's group may do at any moment.
    if (text.isEmpty())
        text = QStringLiteral(
                   "เปิดแฟ้มล็อก %1 ไม่ได้ (แฟ้มถูกย้าย ลบ หรือเปลี่ยนเป็นแฟ้มอื่นระหว่างที่โปรแกรมเปิด) งานนี้ยังไม่ได้ทำ\n"
                   "โปรดลองใหม่อีกครั้ง หากยังเป็นอยู่ โปรดให้ผู้ดูแลระบบตรวจสอบโฟลเดอร์ %2..")
                   .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
    throw SvError(SvError::BadFileName, text, kSource);
}

// The company's folder of a file of its lock folder, as a full disk names it.
QString companyFolderOf(const LockFile& f) { return DbDiskFull::folderOf(QFileInfo(f.path()).absolutePath()); }

// A lock file that could not be written or locked, for another reason than a lock another
// connection holds: a disk with no room told as such, a refusal of the road or of the file's
// rights as lockFileFailed tells it, a file that holds no lock file's bytes, any other failure
// of the disk; in Thai, nothing of the engine's words.
[[noreturn]] void lockFileFailed(const LockFile& f) {
    if (f.outOfRoom()) throw DbDiskFull(Connection::kErrorNumber, companyFolderOf(f), kSource);
    if (!f.refusal().isEmpty() || f.failure().isEmpty() || !fileAccessRefusal(f.path(), true).isEmpty())
        lockFileFailed(f.path(), f.refusal());
    const QString shown = QDir::toNativeSeparators(f.path());
    throw SvError(Connection::kErrorNumber,
                  f.notALockFile()
                      ? QStringLiteral("แฟ้มล็อก %1 ไม่ใช่แฟ้มล็อกของโปรแกรม (เนื้อแฟ้มเสียหายหรือเป็นแฟ้มอื่น) โปรแกรมจึงไม่ใช้แฟ้มนั้น "
                                       "งานนี้ยังไม่ได้ทำ\nโปรดให้ผู้ดูแลระบบตรวจสอบแฟ้มนั้น แล้วลองใหม่อีกครั้ง..")
                            .arg(shown)
                      : QStringLiteral("ใช้แฟ้มล็อก %1 ไม่ได้ (ดิสก์หรือระบบแฟ้มขัดข้อง) งานนี้ยังไม่ได้ทำ\n"
                                       "โปรดลองใหม่อีกครั้ง หากยังเป็นอยู่ โปรดให้ผู้ดูแลระบบตรวจสอบดิสก์..")
                            .arg(shown),
                  kSource);
}

// The gate of the lock folder, locked; nullptr when another mark or hold keeps it. The
// folder and its files stay: those this account made without the group's rights (an
// earlier release's gate and hold among them) get them, so that another account of the
// group passes too.
std::unique_ptr<LockFile> passGate(const QString& dbPath) {
    const QString folder = madeLockFolder(dbPath);
    const QString gatePath = folder + QStringLiteral("/gate");
    shareOwnedFolder(folder);
    auto gate = std::make_unique<LockFile>(gatePath, kGateWaitMs);
    if (!gate->isOpen()) lockFileFailed(*gate);
    if (!gate->lock()) {
        if (!fileAccessRefusal(gatePath, true).isEmpty()) lockFileFailed(gatePath);
        // Kept by another mark or hold passing it; any other failure told as what it is.
        if (!gate->busy()) lockFileFailed(*gate);
        return nullptr;
    }
    return gate;
}

// ---- PostgreSQL: an advisory lock ------------------------------------------------------

// The two keys of the lock: a constant of this program and the schema's hash.
const QString kPgKey = QStringLiteral("1398164785, hashtext(current_schema()) & 2147483647");

// The session's lock, given up through its connection while the session that took it lives.
class PgLock final : public UseMark {
public:
    PgLock(Connection& conn, bool shared) : m_conn(conn), m_db(conn.database()), m_shared(shared) {}
    ~PgLock() override {
        if (!m_db.isOpen()) return;  // the session went, and the lock with it
        try {
            m_conn.Execute(
                QStringLiteral("SELECT %1(%2)")
                    .arg(m_shared ? QStringLiteral("pg_advisory_unlock_shared") : QStringLiteral("pg_advisory_unlock"),
                         kPgKey));
        } catch (const std::exception&) {
            // The session gives the lock up when it ends.
        }
    }

private:
    Connection& m_conn;
    QSqlDatabase m_db;  // the connection's handle, open while its session lives
    bool m_shared;
};

// Run locks' files kept open on the thread that took them, one a path, between the runs of
// their names: a connection opened to the file, its schema read and the connection closed at
// every run took a third of a short run's time (one voucher's cancel). A kept file is taken
// again only while its path still names it; those of the main thread are closed with the
// application, those of another thread as it finishes, before a wait for it returns: left to
// the thread's own end, they were closed while the application that waited had gone on to
// tear down the connections they stood on (a crash at the program's exit).
class KeptLockFiles {
public:
    ~KeptLockFiles() {
        // A thread the program did not start ends its thread's objects before it says it
        // finished: what is gone by then is closed here.
        QObject::disconnect(m_withThread);
        m_files.clear();
    }
    static KeptLockFiles& ofThisThread() {
        thread_local KeptLockFiles kept;
        if (!kept.m_ending && !kept.m_closedWithThread) {
            kept.m_closedWithThread = true;
            QThread* thread = QThread::currentThread();
            if (thread == qApp->thread())
                qAddPostRoutine([] { ofThisThread().closeAll(); });
            else
                kept.m_withThread = QObject::connect(
                    thread, &QThread::finished, thread, [files = &kept] { files->closeAll(); }, Qt::DirectConnection);
        }
        return kept;
    }
    std::unique_ptr<LockFile> take(const QString& path) {
        const auto at = m_files.find(path);
        if (at == m_files.end()) return nullptr;
        std::unique_ptr<LockFile> f = std::move(at->second);
        m_files.erase(at);
        return f->stillThere() ? std::move(f) : nullptr;
    }
    void keep(std::unique_ptr<LockFile> f) {
        if (m_ending) return;
        const QString path = f->path();
        m_files.insert_or_assign(path, std::move(f));
    }

private:
    void closeAll() {
        m_ending = true;
        m_files.clear();
    }
    std::unordered_map<QString, std::unique_ptr<LockFile>> m_files;
    bool m_closedWithThread = false;
    QMetaObject::Connection m_withThread;
    bool m_ending = false;
};

class SqliteRunLock final : public UseMark {
public:
    explicit SqliteRunLock(std::unique_ptr<LockFile> file) : m_file(std::move(file)) {}
    // The lock given up by the end of its transaction, and its file kept for the next run.
    ~SqliteRunLock() override {
        if (m_file->execKept(QStringLiteral("ROLLBACK")) && qApp) KeptLockFiles::ofThisThread().keep(std::move(m_file));
    }

private:
    std::unique_ptr<LockFile> m_file;
};

// Run names of a database no other connection can open, locked in this process: -1 held
// alone, else the number of shared holders.
QHash<QString, int>& privateRunLocks() {
    static QHash<QString, int> names;
    return names;
}

class PrivateRunLock final : public UseMark {
public:
    PrivateRunLock(const QString& name, RunLockMode mode) : m_name(name) {
        int& held = privateRunLocks()[name];
        held = mode == RunLockMode::Alone ? -1 : held + 1;
    }
    ~PrivateRunLock() override {
        int& held = privateRunLocks()[m_name];
        if (held <= 1)
            privateRunLocks().remove(m_name);
        else
            --held;
    }

private:
    QString m_name;
};

const QString kPgRunKey = QStringLiteral("1398164786, hashtext(current_schema() || '/' || ?)");

}  // namespace

std::unique_ptr<UseMark> runLockSqlite(const QString& dbPath, const QString& name, RunLockMode mode) {
    if (isPrivate(dbPath)) {
        const int held = privateRunLocks().value(name, 0);
        if (held < 0 || (held > 0 && mode == RunLockMode::Alone)) return nullptr;
        return std::make_unique<PrivateRunLock>(name, mode);
    }
    // A kept file is still there, and its folder with it.
    const QString path = lockFolder(dbPath) + QStringLiteral("/run_") + name;
    std::unique_ptr<LockFile> file = qApp ? KeptLockFiles::ofThisThread().take(path) : nullptr;
    if (!file) {
        madeLockFolder(dbPath);
        file = std::make_unique<LockFile>(path, 0);
    }
    if (!file->isOpen()) lockFileFailed(*file);
    if (!(mode == RunLockMode::Alone ? file->lockAlone() : file->lockShared())) {
        // Busy only where another run holds it; any other failure is told as what it is.
        if (!fileAccessRefusal(file->path(), true).isEmpty()) lockFileFailed(file->path());
        if (file->busy()) return nullptr;
        lockFileFailed(*file);
    }
    return std::make_unique<SqliteRunLock>(std::move(file));
}

QString pgRunLockSql(RunLockMode mode, bool take) {
    const bool alone = mode == RunLockMode::Alone;
    const QString call =
        take ? (alone ? QStringLiteral("pg_try_advisory_lock") : QStringLiteral("pg_try_advisory_lock_shared"))
             : (alone ? QStringLiteral("pg_advisory_unlock") : QStringLiteral("pg_advisory_unlock_shared"));
    return QStringLiteral("SELECT %1(%2)").arg(call, kPgRunKey);
}

namespace {

// The workstations of the marks whose programs still run, but the mark `own`; with
// `clearGone`, the marks of programs that have ended are removed, whoever's they are. A mark is
// judged on the file itself, never by its name alone: one of this program's (holding its one
// table) whose write lock, which its program held for as long as it ran, is taken here, is
// removed while that lock is held and only where its name still names the file locked. The
// caller holds the lock folder's gate: no mark is being made meanwhile (a mark takes its lock
// before its maker leaves the gate).
QStringList liveMarks(const QString& dbPath, const UseMark* own, bool clearGone) {
    QStringList users;
    const auto* mine = dynamic_cast<const SqliteMark*>(own);
    const QDir folder(lockFolder(dbPath));
    for (const QString& name : folder.entryList({QStringLiteral("*.mark")}, QDir::Files, QDir::Name)) {
        const QString path = folder.filePath(name);
        if (mine && QFileInfo(mine->file.path()) == QFileInfo(path)) continue;
        LockFile f(path, 0, LockUse::Lock, false);
        if (!f.lock()) {
            const QString label = f.label();
            users << (label.isEmpty() ? kUnknownStation : label);
        } else if (clearGone && f.holdsMark() && f.stillThere()) {
            // Its program has ended.
            SharedFolder(folder.absolutePath()).remove(name, FileOwner::Anyone);
        }
    }
    return users;
}

}  // namespace

std::unique_ptr<UseMark> markSqlite(const QString& dbPath, const QString& workstation, QString* error) {
    if (isPrivate(dbPath)) return std::make_unique<NoMark>();
    try {
        std::unique_ptr<LockFile> gate = passGate(dbPath);
        if (!gate) {
            *error = kBusyText;
            return nullptr;
        }
        if (!QFileInfo(dbPath).isFile()) {
            *error = QStringLiteral("ไม่พบแฟ้มฐานข้อมูล %1..").arg(QDir::toNativeSeparators(dbPath));
            return nullptr;
        }
        // The marks of sessions that have ended (killed, or a machine stopped) go as the next
        // one comes.
        liveMarks(dbPath, nullptr, true);
        const QString path =
            lockFolder(dbPath) + u'/' + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".mark");
        auto mark = std::make_unique<SqliteMark>(path);
        if (!mark->file.exec(QStringLiteral("CREATE TABLE mark (label TEXT)")) ||
            !mark->file.exec(QStringLiteral("INSERT INTO mark (label) VALUES (?)"), {workstation}) ||
            !mark->file.lock()) {
            // The log-in writes its mark beside the company before it reads anything.
            if (mark->file.outOfRoom()) {
                *error = DbDiskFull::openingText(companyFolderOf(mark->file));
                return nullptr;
            }
            *error = mark->file.refusal();
            if (error->isEmpty())
                *error = QStringLiteral("บันทึกการใช้งานในแฟ้ม %1 ไม่ได้..").arg(QDir::toNativeSeparators(path));
            return nullptr;
        }
        return mark;
    } catch (const DbDiskFull& e) {
        *error = DbDiskFull::openingText(e.place());
    } catch (const SvError& e) {
        *error = e.description();
    }
    return nullptr;
}

QStringList workstationsSqlite(const QString& dbPath, const UseMark* own) {
    if (isPrivate(dbPath)) return {};
    return liveMarks(dbPath, own, false);
}

QStringList workstationsPg(Connection& conn) {
    QSqlQuery q = conn.Query(QStringLiteral(
        "SELECT DISTINCT a.application_name FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid "
        "WHERE l.locktype = 'advisory' AND l.granted AND l.mode = 'ShareLock' AND l.pid <> pg_backend_pid() "
        "AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database()) "
        "AND l.classid = 1398164785::oid AND l.objid = (hashtext(current_schema()) & 2147483647)::oid "
        "AND l.objsubid = 2 AND a.application_name <> '' ORDER BY 1"));
    QStringList users;
    while (nextRow(q)) users << q.value(0).toString();
    return users;
}

std::unique_ptr<UseMark> holdSqlite(const QString& dbPath, const UseMark* own, const QString& workstation,
                                    QStringList* users) {
    users->clear();
    if (isPrivate(dbPath)) return std::make_unique<NoMark>();
    // Another hold is told at once; the gate is waited for only while a mark passes it.
    QString by = holder(dbPath);
    if (!by.isEmpty()) {
        *users << by;
        return nullptr;
    }
    std::unique_ptr<LockFile> gate = passGate(dbPath);
    if (!gate) {
        by = holder(dbPath);
        *users << (by.isEmpty() ? QStringLiteral("(เครื่องที่กำลังลบหรือเรียกคืนข้อมูลบริษัทนี้)") : by);
        return nullptr;
    }
    *users = liveMarks(dbPath, own, true);
    if (!users->isEmpty()) return nullptr;
    // Named before it is locked: a reader sees the committed name while the lock lives.
    auto named = std::make_unique<LockFile>(holdFile(dbPath), 0, LockUse::Write);
    if (!named->isOpen()) lockFileFailed(*named);
    if (!named->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS mark (label TEXT)")) ||
        !named->exec(QStringLiteral("DELETE FROM mark")) ||
        !named->exec(QStringLiteral("INSERT INTO mark (label) VALUES (?)"), {workstation}) || !named->lock())
        lockFileFailed(*named);
    return std::make_unique<SqliteHold>(std::move(gate), std::move(named));
}

std::unique_ptr<UseMark> markPg(Connection& conn, const QString& workstation, QString* error) {
    try {
        conn.Scalar(QStringLiteral("SELECT set_config('application_name', ?, false)"), {sessionName(workstation)});
        if (!conn.Scalar(QStringLiteral("SELECT pg_try_advisory_lock_shared(%1)").arg(kPgKey)).toBool()) {
            *error = kBusyText;
            return nullptr;
        }
        return std::make_unique<PgLock>(conn, true);
    } catch (const SvError& e) {
        *error = e.description();
    }
    return nullptr;
}

std::unique_ptr<UseMark> holdPg(Connection& conn, const QString& workstation, QStringList* users) {
    users->clear();
    // The session names its workstation, so that another hold meeting this one names it.
    conn.Scalar(QStringLiteral("SELECT set_config('application_name', ?, false)"), {sessionName(workstation)});
    // A session just closed holds its lock until its server process has ended: a few
    // more tries before the holders are named.
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (attempt) QThread::msleep(100);
        users->clear();
        if (conn.Scalar(QStringLiteral("SELECT pg_try_advisory_lock(%1)").arg(kPgKey)).toBool())
            return std::make_unique<PgLock>(conn, false);
        QSqlQuery q = conn.Query(QStringLiteral(
            "SELECT DISTINCT COALESCE(NULLIF(a.application_name, ''), host(a.client_addr), 'pid ' || a.pid), "
            "l.mode = 'ExclusiveLock' FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid "
            "WHERE l.locktype = 'advisory' AND l.granted AND l.pid <> pg_backend_pid() "
            "AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database()) "
            "AND l.classid = 1398164785::oid AND l.objid = (hashtext(current_schema()) & 2147483647)::oid "
            "AND l.objsubid = 2 ORDER BY 1"));
        QStringList holders;
        while (nextRow(q)) {
            *users << q.value(0).toString();
            if (q.value(1).toBool()) holders << q.value(0).toString();
        }
        // Another hold is told at once: it lasts as long as its work does.
        if (!holders.isEmpty()) {
            *users = holders;
            return nullptr;
        }
    }
    if (users->isEmpty()) *users << kUnknownStation;
    return nullptr;
}

}  // namespace companyuse
