#include "db/SqliteWriters.h"

#include "db/SqliteExact.h"

#include <QSqlDatabase>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <dirent.h>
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
#include <vector>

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

// The boards' names in shared memory (an earlier release's, "/sumvera-writers-...", are
// never taken: their users hold nothing, and they are never removed).
const std::string kPrefix = "/sumvera-board-";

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

std::int64_t nowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

template <class T>
T load(const T& v) {
    return __atomic_load_n(&v, __ATOMIC_ACQUIRE);
}
template <class T>
void store(T& v, T x) {
    __atomic_store_n(&v, x, __ATOMIC_RELEASE);
}

// One file's board, mapped while a connection of the process uses it. Every process that
// maps a board holds a shared lock on it; the last to leave takes it alone and removes the
// name, so that nothing stays in shared memory once nobody uses the file. One that finds
// the name gone or made anew after it opened the board opens it again.
class Board {
public:
    // The board of the file, one more use of it; nullptr when it cannot be had.
    static Board* of(const std::string& database) {
        struct stat st {};
        const std::string name = nameOf(database, &st);
        if (name.empty()) return nullptr;
        // The boards still used when the process ends are removed then if no other uses them.
        static const struct AtExit {
            ~AtExit() { leaveAll(); }
        } atExit;
        const std::lock_guard<std::mutex> hold(guard());
        static const bool swept = (removeLeftBehind(), true);
        (void)swept;
        auto [at, fresh] = boards().try_emplace(name);
        if (fresh) at->second = open(name, st);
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
        boards().erase(b->m_name);
    }

    // Named by the file's device and inode, and its birth where the file system keeps it: a
    // board a killed process left is not a later file's of the same inode. Empty when the
    // file is not there.
    static std::string nameOf(const std::string& database, struct stat* file) {
        if (::stat(database.c_str(), file) != 0) return std::string();
        std::string name = kPrefix + std::to_string(file->st_dev) + "-" + std::to_string(file->st_ino);
        struct statx born {};
        if (::statx(AT_FDCWD, database.c_str(), 0, STATX_BTIME, &born) == 0 && (born.stx_mask & STATX_BTIME))
            name += "-" + std::to_string(born.stx_btime.tv_sec) + "." + std::to_string(born.stx_btime.tv_nsec);
        return name;
    }

    // Takes a ticket and a slot (-1: none free; the writer then waits unseen).
    int enter(std::uint64_t& ticket, std::int64_t now) {
        ticket = __atomic_add_fetch(&m_map->lastTicket, 1, __ATOMIC_ACQ_REL);
        for (int i = 0; i < kSlots; ++i) {
            Slot& s = m_map->places[i];
            std::int64_t beat = load(s.beat);
            if (beat != 0 && now - beat < kReusedMs) continue;
            if (!__atomic_compare_exchange_n(&s.beat, &beat, now, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) continue;
            store(s.ticket, ticket);
            return i;
        }
        return -1;
    }
    void beat(int slot, std::int64_t now) {
        if (slot >= 0) store(m_map->places[slot].beat, now);
    }
    void leave(int slot) {
        if (slot >= 0) store(m_map->places[slot].beat, std::int64_t(0));
    }
    // Whether a writer waits other than the slot's own; with `before`, one whose ticket is
    // earlier than that.
    bool waiting(int own, std::int64_t now, std::uint64_t before = 0) const {
        for (int i = 0; i < kSlots; ++i) {
            if (i == own) continue;
            const Slot& s = m_map->places[i];
            const std::int64_t beat = load(s.beat);
            if (beat == 0 || now - beat >= kFreshMs) continue;
            if (before == 0 || load(s.ticket) < before) return true;
        }
        return false;
    }

    ~Board() {
        if (m_map) munmap(m_map, sizeof(Layout));
        if (m_fd >= 0) ::close(m_fd);
    }

private:
    static std::mutex& guard() {
        static auto* g = new std::mutex;  // used while the process ends
        return *g;
    }
    // Never destroyed: a connection closed while the process ends still finds its board.
    static std::map<std::string, std::unique_ptr<Board>>& boards() {
        static auto* all = new std::map<std::string, std::unique_ptr<Board>>;
        return *all;
    }

    // Removes the name when no other process holds the board: true when this one was alone.
    // The board stays mapped for whatever still runs on it.
    static bool removeUnused(int fd, const std::string& name) {
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return false;
        // The name may be another board's by now (made after this one was removed).
        struct stat mine {};
        struct stat named {};
        const int again = shm_open(name.c_str(), O_RDONLY | O_CLOEXEC, 0);
        if (again >= 0) {
            if (::fstat(fd, &mine) == 0 && ::fstat(again, &named) == 0 && mine.st_ino == named.st_ino &&
                mine.st_dev == named.st_dev)
                shm_unlink(name.c_str());
            ::close(again);
        }
        return true;
    }

    void leave() {
        if (m_fd >= 0) removeUnused(m_fd, m_name);
    }
    static void leaveAll() {
        const std::lock_guard<std::mutex> hold(guard());
        for (auto& [name, b] : boards()) {
            b->leave();
            ::flock(b->m_fd, LOCK_UN);  // a process that opened it meanwhile finds it removed
        }
    }

    // The boards of this account that no process holds (their processes were killed) are
    // removed when the process first takes a board.
    static void removeLeftBehind() {
        DIR* dir = ::opendir("/dev/shm");
        if (!dir) return;
        std::vector<std::string> names;
        while (const dirent* e = ::readdir(dir)) {
            const std::string name = std::string("/") + e->d_name;
            if (name.rfind(kPrefix, 0) == 0) names.push_back(name);
        }
        ::closedir(dir);
        for (const std::string& name : names) {
            const int fd = shm_open(name.c_str(), O_RDONLY | O_CLOEXEC, 0);
            if (fd < 0) continue;
            struct stat st {};
            if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid()) removeUnused(fd, name);
            ::close(fd);
        }
    }

    // Shared memory named by the database file's device and inode, so that every name of the
    // file finds one board, and no file is left beside it. Readable and writable by whoever may
    // write the database itself: the file's group and rights (not the umask's, nor the group
    // of the account that comes first).
    static std::unique_ptr<Board> open(const std::string& name, const struct stat& file) {
        const mode_t rights = file.st_mode & 0666;
        int refused = 0;
        for (int attempt = 0; attempt < 50; ++attempt) {
            // Made here, its maker's alone until it has the file's group and rights.
            int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            const bool made = fd >= 0;
            if (!made) {
                if (errno != EEXIST) return nullptr;
                fd = shm_open(name.c_str(), O_RDWR | O_CLOEXEC, 0);
                if (fd < 0) {
                    // Removed meanwhile, or its maker is giving it its rights (a moment).
                    if (errno == ENOENT) continue;
                    if (errno != EACCES || ++refused > 3) return nullptr;
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    continue;
                }
            }
            struct stat mine {};
            if (::fstat(fd, &mine) != 0) {
                ::close(fd);
                return nullptr;
            }
            // One of this account's whose file has other rights by now gets the file's.
            if (mine.st_uid == ::geteuid()) {
                if (mine.st_gid != file.st_gid && ::fchown(fd, uid_t(-1), file.st_gid) != 0) {
                    // kept: the account is not of the file's group
                }
                if ((mine.st_mode & 07777) != rights) ::fchmod(fd, rights);
            }
            ::flock(fd, LOCK_SH);
            // The last user of the board the name gave may have removed it meanwhile.
            struct stat named {};
            const int again = shm_open(name.c_str(), O_RDONLY | O_CLOEXEC, 0);
            const bool same =
                again >= 0 && ::fstat(again, &named) == 0 && named.st_ino == mine.st_ino && named.st_dev == mine.st_dev;
            if (again >= 0) ::close(again);
            if (!same) {
                ::close(fd);
                continue;
            }
            if (mine.st_size < off_t(sizeof(Layout)) && ftruncate(fd, sizeof(Layout)) != 0) {
                ::close(fd);
                return nullptr;
            }
            void* at = mmap(nullptr, sizeof(Layout), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            if (at == MAP_FAILED) {
                ::close(fd);
                return nullptr;
            }
            auto b = std::make_unique<Board>();
            b->m_map = static_cast<Layout*>(at);
            b->m_fd = fd;
            b->m_name = name;
            return b;
        }
        return nullptr;
    }

    Layout* m_map = nullptr;
    int m_fd = -1;  // holds the shared lock
    std::string m_name;
    int m_uses = 0;
};

// A handle's wait: how long it waits, and its place while it does.
struct Waiter {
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

// Waits while an earlier writer waits, beating, until `until`; whether it is first now.
bool waitUntilFirst(Waiter& w, std::int64_t until) {
    for (std::int64_t now = nowMs(); behindAnother(w, now); now = nowMs()) {
        if (now >= until) return false;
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

std::string boardName(const std::string& database) {
    struct stat st {};
    return Board::nameOf(database, &st);
}

bool writersWaiting(QSqlDatabase& db) { return writersWaiting(sqliteexact::handleOf(db)); }

void queueForWrite(QSqlDatabase& db, int ms) { queueForWrite(sqliteexact::handleOf(db), ms); }

}  // namespace sqlitewriters
