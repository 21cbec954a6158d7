#include "db/CheckedSqlite.h"

#include "db/SqliteExact.h"

#include <QSqlDatabase>

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// The byte of an SQLite file its engine locks to write, as its file format fixes it: the one
// after the pending byte at 1 GiB.
constexpr off_t kReservedByte = 0x40000000 + 1;

struct flock reservedByte(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = kReservedByte;
    lock.l_len = 1;
    return lock;
}

bool lockReserved(int fd, short type) {
    struct flock lock = reservedByte(type);
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// Whether this process holds the byte through a lock of its own (the engine's locks are the
// process's, not an open file's).
bool reservedByThisProcess(int fd) {
    struct flock lock = reservedByte(F_WRLCK);
    return ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK && lock.l_pid == ::getpid();
}

bool beginImmediate(sqlite3* handle) {
    return sqlite3_exec(handle, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
}

void endTransaction(sqlite3* handle) {
    if (!sqlite3_get_autocommit(handle)) sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
}

}  // namespace

bool isCheckedSqliteFile(QSqlDatabase& db, const SharedFile& checked, int waitMs) {
    sqlite3* handle = sqliteexact::handleOf(db);
    if (!handle || !checked.isOpen() || !sqlite3_get_autocommit(handle)) return false;
    const int fd = checked.handle();
    sqlite3_busy_timeout(handle, 0);
    // While `checked` holds the byte the engine cannot reserve its file when that file is
    // `checked`; then, the byte given back, the engine's reservation is seen on `checked`.
    // Either alone could be met by chance (another program writing the engine's file, another
    // connection of this one holding `checked`); both together only by the one file.
    bool same = false;
    if (lockReserved(fd, F_WRLCK)) {
        const bool refused = !beginImmediate(handle);
        endTransaction(handle);
        lockReserved(fd, F_UNLCK);
        if (refused && beginImmediate(handle)) same = reservedByThisProcess(fd);
        endTransaction(handle);
    }
    sqlite3_busy_timeout(handle, waitMs);
    return same;
}
