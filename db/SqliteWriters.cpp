#include "db/SqliteWriters.h"

#include "core/SharedFiles.h"
#include "db/MappedGuard.h"
#include "db/SqliteExact.h"
#include "db/SqliteLog.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <sqlite3.h>
#include <string>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace sqlitewriters {

namespace {

// A writer counts as waiting while its heartbeat is this recent; its slot is taken again by
// another once it is this much older (a writer killed while it waited).
constexpr std::int64_t kFreshMs = 100;
constexpr std::int64_t kReusedMs = 1000;
constexpr int kSlots = 255;
// How often a waiting writer looks at the queue and the first of them tries the lock: a
// moment the lock lies free between two writers.
constexpr std::chrono::microseconds kPoll{100};
// How long the write lock may lie free while the board says that earlier writers wait, before
// a writer goes for the lock itself: writers that wait take it within a poll or two, so these
// do not try (their process stands still, or another account wrote the board). The board is a
// courtesy queue over the file's own lock, never a reason to wait for a free lock.
constexpr std::int64_t kFreeMs = 20;

// The board's file, beside the database's: "<file>-board".
const QLatin1String kSuffix("-board");

// The board's layout: the last ticket given, then a ticket and a heartbeat a slot.
struct Slot {
    std::uint64_t ticket;
    std::int64_t beat;  // CLOCK_MONOTONIC ms, the same in every process; 0: free
};
struct Layout {
    std::uint64_t lastTicket;
    std::uint64_t unused;
    Slot places[kSlots];
};
constexpr std::size_t kBoardSize = sizeof(Layout);
static_assert(kBoardSize == 4096, "one page");

std::int64_t nowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// A heartbeat of a writer waiting now: one of the last kFreshMs (one from the future, as a
// board left from before the machine started again holds, is none).
bool fresh(std::int64_t beat, std::int64_t now) { return beat != 0 && now >= beat && now - beat < kFreshMs; }

template <class T>
T load(const T& v) {
    return __atomic_load_n(&v, __ATOMIC_ACQUIRE);
}
template <class T>
void store(T& v, T x) {
    __atomic_store_n(&v, x, __ATOMIC_RELEASE);
}

// ---- A board cut short under its users --------------------------------------------------
// Every account that may write the database may write its board, and so cut the file short:
// the mapping is watched for the fault (db/MappedGuard.h), whose private zeroed pages show the
// process's writers nobody else waiting (they wait as SQLite's own locking lets them).

// ---- The board's file -------------------------------------------------------------------

// The board's file in the database's folder, by the road of a shared folder's files: the one
// there (a plain file of one name, never opened through a link), or with `make` one made
// here exclusively, its maker's alone until it has the database's group and rights.
SharedFile openBoardFile(const SharedFolder& folder, const QString& name, bool make) {
    return make ? folder.create(name, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
                : folder.open(name, QIODevice::ReadWrite);
}

// Whether the account may write the database: its owner, or of a group or the others its
// rights let write it.
bool mayWrite(uid_t account, const struct stat& database) {
    if (account == ::geteuid() || account == database.st_uid) return true;
    if ((database.st_mode & S_IWGRP) && listedInGroup(account, database.st_gid)) return true;
    return (database.st_mode & S_IWOTH) != 0;
}

// Whether the open file is a board as this program makes it for the database: one real file
// of one name, the size of a board, the database's group and rights, made by an account that
// may write the database. One of this account's is given them first where it lacks them (made
// just now, or of a database whose rights have changed since, or cut short by another).
bool fitBoard(int fd, const struct stat& database) {
    const mode_t rights = database.st_mode & 0666;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) return false;
    if (st.st_uid == ::geteuid()) {
        if (st.st_size != off_t(kBoardSize) && ::ftruncate(fd, off_t(kBoardSize)) != 0) return false;
        if (st.st_gid != database.st_gid && ::fchown(fd, uid_t(-1), database.st_gid) != 0) {
            // kept: the account is not of the database's group
        }
        if ((st.st_mode & 07777) != rights && ::fchmod(fd, rights) != 0) return false;
        if (::fstat(fd, &st) != 0) return false;
    }
    // The group counts where the rights give it any.
    const bool group = (rights & 0060) == 0 || st.st_gid == database.st_gid;
    return group && (st.st_mode & 07777) == rights && st.st_size == off_t(kBoardSize) && mayWrite(st.st_uid, database);
}

// Whether the name in the folder still names the open file (not removed, nor another put there).
bool stillNamed(const SharedFolder& folder, const QString& name, const SharedFile& file) {
    struct stat mine {};
    struct stat named {};
    return ::fstat(file.handle(), &mine) == 0 && folder.statusOf(name, &named) && named.st_ino == mine.st_ino &&
           named.st_dev == mine.st_dev;
}

// The board's path beside the database's; empty for none.
QString boardOf(const std::string& database) {
    const QFileInfo file(QFile::decodeName(QByteArray::fromStdString(database)));
    return file.fileName().isEmpty() ? QString() : file.absoluteFilePath() + kSuffix;
}

// One file's board, mapped while a connection of the process uses it. Every process that
// maps a board holds a shared lock on it; the last to leave takes it alone and removes the
// name, so that nothing stays beside the database once nobody uses it. One that finds the
// name gone or made anew after it opened the board opens it again.
class Board {
public:
    // The board of the file, one more use of it; nullptr when it cannot be had.
    static Board* of(const std::string& database) {
        const QString path = boardOf(database);
        if (path.isEmpty()) return nullptr;
        // The boards still used when the process ends are removed then if no other uses them.
        static const struct AtExit {
            ~AtExit() { leaveAll(); }
        } atExit;
        const std::lock_guard<std::mutex> hold(guard());
        auto [at, fresh] = boards().try_emplace(path);
        if (fresh) at->second = open(database, path);
        if (!at->second) {
            boards().erase(at);
            return nullptr;
        }
        ++at->second->m_uses;
        return at->second.get();
    }
    // One use less: the last one of the process unmaps the board, and removes it when no other
    // process uses it.
    static void release(Board* b) {
        if (!b) return;
        const std::lock_guard<std::mutex> hold(guard());
        if (--b->m_uses > 0) return;
        b->leave();
        boards().erase(b->m_path);
    }

    // Takes a ticket and a slot (-1: none free; the writer then waits unseen). The slot's
    // byte of the file is held while the writer has the slot.
    int enter(std::uint64_t& ticket, std::int64_t now) {
        ticket = __atomic_add_fetch(&m_map->lastTicket, 1, __ATOMIC_ACQ_REL);
        const std::lock_guard<std::mutex> hold(m_slotsGuard);
        for (int i = 0; i < kSlots; ++i) {
            if (mine(i)) continue;
            Slot& s = m_map->places[i];
            std::int64_t beat = load(s.beat);
            if (beat != 0 && now >= beat && now - beat < kReusedMs) continue;
            // Held by a writer of another process that stands still (stopped): its slot stays.
            if (!holdByte(i, F_WRLCK)) continue;
            if (!__atomic_compare_exchange_n(&s.beat, &beat, now, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) {
                holdByte(i, F_UNLCK);
                continue;
            }
            store(s.ticket, ticket);
            setMine(i, true);
            return i;
        }
        return -1;
    }
    void beat(int slot, std::int64_t now) {
        if (slot >= 0) store(m_map->places[slot].beat, now);
    }
    void leave(int slot) {
        if (slot < 0) return;
        const std::lock_guard<std::mutex> hold(m_slotsGuard);
        store(m_map->places[slot].beat, std::int64_t(0));
        holdByte(slot, F_UNLCK);
        setMine(slot, false);
    }
    // Whether a writer waits other than the slot's own; with `before`, one whose ticket is
    // earlier than that. A slot counts only while a live process holds its byte: one written
    // fresh by what holds nothing (a program that ended, or one that writes the board without
    // waiting) is passed over at once.
    bool waiting(int own, std::int64_t now, std::uint64_t before = 0) const { return queued(own, now, before, 1) > 0; }
    // How many writers but `own` wait (with a ticket before `before`, where given), counted up
    // to `most`.
    int queued(int own, std::int64_t now, std::uint64_t before = 0, int most = kSlots) const {
        int n = 0;
        for (int i = 0; i < kSlots && n < most; ++i) {
            if (i == own) continue;
            const Slot& s = m_map->places[i];
            if (!fresh(load(s.beat), now)) continue;
            if (before != 0 && load(s.ticket) >= before) continue;
            if (mine(i) || heldElsewhere(i)) ++n;
        }
        return n;
    }

    ~Board() {
        mappedguard::unwatch(m_guard);
        if (m_map) munmap(m_map, kBoardSize);
    }

private:
    static std::mutex& guard() {
        static auto* g = new std::mutex;  // used while the process ends
        return *g;
    }

    // A slot's byte of the board's file, past its page: held (F_WRLCK) by the writer that has
    // the slot, through a lock of the open file that the system gives up when the process ends
    // however it ends, and that no other process can take meanwhile.
    static struct flock slotByte(int slot, short type) {
        struct flock lock {};
        lock.l_type = type;
        lock.l_whence = SEEK_SET;
        lock.l_start = off_t(kBoardSize) + slot;
        lock.l_len = 1;
        return lock;
    }
    bool holdByte(int slot, short type) const {
        struct flock lock = slotByte(slot, type);
        return ::fcntl(m_file.handle(), F_OFD_SETLK, &lock) == 0;
    }
    // Whether another process holds the slot's byte (this process's own locks, of the one
    // open file, never stand in the way of its look).
    bool heldElsewhere(int slot) const {
        struct flock lock = slotByte(slot, F_WRLCK);
        return ::fcntl(m_file.handle(), F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    }
    bool mine(int slot) const { return (m_mine[slot / 64].load(std::memory_order_acquire) >> (slot % 64)) & 1; }
    void setMine(int slot, bool held) {
        const std::uint64_t bit = std::uint64_t(1) << (slot % 64);
        if (held)
            m_mine[slot / 64].fetch_or(bit, std::memory_order_acq_rel);
        else
            m_mine[slot / 64].fetch_and(~bit, std::memory_order_acq_rel);
    }
    // Never destroyed: a connection closed while the process ends still finds its board.
    static std::map<QString, std::unique_ptr<Board>>& boards() {
        static auto* all = new std::map<QString, std::unique_ptr<Board>>;
        return *all;
    }

    // Removes the name when no other process holds the board: the board stays mapped for
    // whatever still runs on it.
    void leave() {
        if (!m_file.isOpen() || ::flock(m_file.handle(), LOCK_EX | LOCK_NB) != 0) return;
        // The name may be another board's by now (made after this one was removed).
        if (stillNamed(m_folder, m_name, m_file)) m_folder.remove(m_name, FileOwner::Anyone);
    }
    static void leaveAll() {
        const std::lock_guard<std::mutex> hold(guard());
        for (auto& [path, b] : boards()) {
            b->leave();
            ::flock(b->m_file.handle(), LOCK_UN);  // a process that opened it meanwhile finds it removed
        }
    }

    // The board beside the database: the file there, or one made for it. Readable and
    // writable by whoever may write the database itself: the file's group and rights (not
    // the umask's, nor the group of the account that comes first). A file that is not a board
    // as this program makes it is left as it is, and the database has no board.
    static std::unique_ptr<Board> open(const std::string& database, const QString& path) {
        struct stat file {};
        if (::stat(database.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) return nullptr;
        const QFileInfo at(path);
        auto b = std::make_unique<Board>();
        b->m_path = path;
        b->m_folder = SharedFolder(at.absolutePath());
        b->m_name = at.fileName();
        if (!b->m_folder.isOpen()) return nullptr;
        // An account that may only read the database never writes it, and makes nothing beside it.
        const bool mayMake = ::faccessat(AT_FDCWD, database.c_str(), W_OK, AT_EACCESS) == 0;
        int refused = 0;
        int held = 0;
        for (int attempt = 0; attempt < 50; ++attempt) {
            bool made = false;
            SharedFile board = openBoardFile(b->m_folder, b->m_name, false);
            if (!board.isOpen() && board.fault() == SharedFault::System && board.error() == ENOENT) {
                if (!mayMake) return nullptr;
                board = openBoardFile(b->m_folder, b->m_name, true);
                made = board.isOpen();
                if (board.fault() == SharedFault::Exists) continue;  // made meanwhile
                if (!made) return nullptr;                           // a folder this account may not write
            } else if (!board.isOpen()) {
                // Its maker is giving it its rights (a moment).
                if (board.fault() != SharedFault::System || board.error() != EACCES || ++refused > 3) return nullptr;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            if (!fitBoard(board.handle(), file)) {
                if (made && stillNamed(b->m_folder, b->m_name, board)) b->m_folder.remove(b->m_name);
                return nullptr;
            }
            // Held alone only by its last user removing it (a moment).
            if (::flock(board.handle(), LOCK_SH | LOCK_NB) != 0) {
                if (++held > 3) return nullptr;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            // The last user of the board the name gave may have removed it meanwhile.
            if (!stillNamed(b->m_folder, b->m_name, board)) continue;
            b->m_file = std::move(board);
            void* map = mmap(nullptr, kBoardSize, PROT_READ | PROT_WRITE, MAP_SHARED, b->m_file.handle(), 0);
            if (map == MAP_FAILED) return nullptr;
            b->m_map = static_cast<Layout*>(map);
            b->m_guard = mappedguard::watch(map, kBoardSize);
            // Its size once mapped: a board cut short from here on is the fault's to catch.
            struct stat st {};
            if (b->m_guard < 0 || ::fstat(b->m_file.handle(), &st) != 0 || st.st_size != off_t(kBoardSize))
                return nullptr;
            return b;
        }
        return nullptr;
    }

    SharedFolder m_folder;  // the database's, where the name is looked at and removed
    SharedFile m_file;      // holds the shared lock
    QString m_name;
    QString m_path;  // its key among the process's boards
    Layout* m_map = nullptr;
    int m_guard = -1;
    int m_uses = 0;
    // The slots the process's writers have, taken and given up one at a time: their bytes
    // are held through the one open file, which a second taking would not refuse.
    std::mutex m_slotsGuard;
    std::atomic<std::uint64_t> m_mine[(kSlots + 63) / 64] = {};
};

// A handle's wait: how long it waits, and its place while it does.
struct Waiter {
    sqlite3* handle = nullptr;
    int ms = 0;
    Board* board = nullptr;
    bool boardLooked = false;
    int slot = -1;
    std::uint64_t ticket = 0;
    std::int64_t since = 0;
    std::int64_t lastBeat = 0;
    bool queued = false;
    bool beginning = false;  // a BEGIN IMMEDIATE is trying for the write lock
};

std::mutex& waitersGuard() {
    static auto* guard = new std::mutex;  // used while the process ends
    return *guard;
}
// One a handle, removed when the handle closes; never destroyed, as a handle may close while
// the process ends.
std::map<sqlite3*, std::unique_ptr<Waiter>>& waiters() {
    static auto* all = new std::map<sqlite3*, std::unique_ptr<Waiter>>;
    return *all;
}

Waiter* waiterOf(sqlite3* h) {
    if (!h) return nullptr;
    const std::lock_guard<std::mutex> hold(waitersGuard());
    const auto it = waiters().find(h);
    return it == waiters().end() ? nullptr : it->second.get();
}

Board* boardOf(sqlite3* h, Waiter& w) {
    if (!w.boardLooked) {
        w.boardLooked = true;
        const char* file = sqlite3_db_filename(h, "main");
        if (file && *file) w.board = Board::of(file);
    }
    return w.board;
}

void enter(sqlite3* h, Waiter& w, std::int64_t now) {
    Board* b = boardOf(h, w);
    w.queued = true;
    w.since = now;
    w.lastBeat = now;
    w.slot = b ? b->enter(w.ticket, now) : -1;
}

void leave(Waiter& w) {
    if (!w.queued) return;
    if (w.board) w.board->leave(w.slot);
    w.queued = false;
    w.slot = -1;
}

// Whether a writer that came earlier still waits.
bool behindAnother(const Waiter& w, std::int64_t now) {
    return w.board && w.slot >= 0 && w.board->waiting(w.slot, now, w.ticket);
}

void beat(Waiter& w, std::int64_t now) {
    w.lastBeat = now;
    if (w.board) w.board->beat(w.slot, now);
}

// Whether a connection holds the file's write lock now, this process's or another's: the
// rollback journal's (reserved, or more: SQLite's own look at the file's locks) or the
// write-ahead log's. False where it cannot tell.
bool lockHeld(sqlite3* h) {
    sqlite3_file* file = nullptr;
    if (!h || sqlite3_file_control(h, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods)
        return false;
    int held = 0;
    return (file->pMethods->xCheckReservedLock(file, &held) == SQLITE_OK && held != 0) || sqlitelog::writerHolds(h);
}

// Waits while an earlier writer waits, beating, until `until`; whether it is first now. It is
// first too once the lock has lain free for kFreeMs all the same.
bool waitUntilFirst(Waiter& w, std::int64_t until) {
    std::int64_t freeSince = -1;
    for (std::int64_t now = nowMs(); behindAnother(w, now); now = nowMs()) {
        if (now >= until) return false;
        if (lockHeld(w.handle))
            freeSince = -1;
        else if (freeSince < 0)
            freeSince = now;
        else if (now - freeSince >= kFreeMs)
            return true;
        beat(w, now);
        std::this_thread::sleep_for(kPoll);
    }
    return true;
}

// Told when a handle closes (the end of a function of its own): its wait goes, and with it
// its use of the board. Nothing is done for a handle whose function was never made.
struct Closing {
    sqlite3* handle = nullptr;
    bool armed = false;
};

void handleClosed(void* context) {
    const std::unique_ptr<Closing> closing(static_cast<Closing*>(context));
    if (!closing->armed) return;
    std::unique_ptr<Waiter> gone;
    {
        const std::lock_guard<std::mutex> hold(waitersGuard());
        const auto it = waiters().find(closing->handle);
        if (it == waiters().end()) return;
        gone = std::move(it->second);
        waiters().erase(it);
    }
    leave(*gone);
    Board::release(gone->board);
}

void noValue(sqlite3_context* context, int, sqlite3_value**) { sqlite3_result_null(context); }

void tellClose(sqlite3* handle) {
    auto* closing = new Closing{handle};
    if (sqlite3_create_function_v2(handle, "sumvera_writers_close", 0, SQLITE_UTF8, closing, noValue, nullptr, nullptr,
                                   handleClosed) == SQLITE_OK)
        closing->armed = true;  // on failure it was freed already
}

int onBusy(void* context, int count) {
    auto& w = *static_cast<Waiter*>(context);
    const std::int64_t now = nowMs();
    if (!w.beginning) {
        // Any other lock (a read's, or the commit's of the write lock held): polled in place;
        // its holder is never queued behind the writers waiting for the lock it has.
        if (count == 0) w.since = now;
        if (now - w.since >= w.ms) return 0;
        std::this_thread::sleep_for(kPoll);
        return 1;
    }
    // The first refusal takes a ticket, unless the writer queued just before it.
    if (!w.queued) enter(nullptr, w, now);
    const std::int64_t until = w.since + w.ms;
    if (now >= until || !waitUntilFirst(w, until)) {
        leave(w);
        return 0;
    }
    // First in the queue: the lock is tried again after a moment.
    beat(w, nowMs());
    std::this_thread::sleep_for(kPoll);
    return 1;
}

}  // namespace

void setBusyWait(sqlite3* handle, int ms) {
    if (!handle) return;
    Waiter* w = nullptr;
    bool fresh = false;
    {
        const std::lock_guard<std::mutex> hold(waitersGuard());
        std::unique_ptr<Waiter>& at = waiters()[handle];
        if (!at) {
            at = std::make_unique<Waiter>();
            at->handle = handle;
            fresh = true;
        }
        w = at.get();
    }
    if (fresh) tellClose(handle);
    w->ms = ms;
    // A handle whose file changed since (attached anew) takes the board of its file; the
    // waiter holds one use of its board.
    const char* file = sqlite3_db_filename(handle, "main");
    Board* board = file && *file ? Board::of(file) : nullptr;
    if (board != w->board) {
        leave(*w);
        w->beginning = false;
        Board::release(w->board);
        w->board = board;
    } else {
        Board::release(board);
    }
    w->boardLooked = true;
    sqlite3_busy_handler(handle, onBusy, w);
}

void beginWrite(sqlite3* handle) {
    Waiter* w = waiterOf(handle);
    if (!w) return;
    w->beginning = true;
    if (w->queued) return;  // queued already (queueForWrite)
    Board* b = boardOf(handle, *w);
    const std::int64_t now = nowMs();
    if (!b || !b->waiting(-1, now)) return;
    enter(handle, *w, now);
    waitUntilFirst(*w, now + w->ms);
    // The wait on the lock itself goes on from here.
    w->since = nowMs();
    beat(*w, w->since);
}

void queueForWrite(sqlite3* handle, int ms) {
    Waiter* w = waiterOf(handle);
    if (!w) return;
    leave(*w);
    const std::int64_t now = nowMs();
    enter(handle, *w, now);
    waitUntilFirst(*w, now + ms);
    w->since = nowMs();
    beat(*w, w->since);
}

void endWrite(sqlite3* handle) {
    if (Waiter* w = waiterOf(handle)) {
        leave(*w);
        w->beginning = false;
    }
}

bool writersWaiting(sqlite3* handle) {
    Waiter* w = waiterOf(handle);
    if (!w) return false;
    Board* b = boardOf(handle, *w);
    return b && b->waiting(w->queued ? w->slot : -1, nowMs());
}

std::string boardPath(const std::string& database) {
    struct stat st {};
    if (::stat(database.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::string();
    return QFile::encodeName(boardOf(database)).toStdString();
}

bool writersWaiting(QSqlDatabase& db) { return writersWaiting(sqliteexact::handleOf(db)); }

int writersQueued(QSqlDatabase& db) {
    sqlite3* handle = sqliteexact::handleOf(db);
    Waiter* w = waiterOf(handle);
    if (!w) return 0;
    Board* b = boardOf(handle, *w);
    return b ? b->queued(w->queued ? w->slot : -1, nowMs()) : 0;
}

void queueForWrite(QSqlDatabase& db, int ms) { queueForWrite(sqliteexact::handleOf(db), ms); }

}  // namespace sqlitewriters
