#include "db/SqliteWriters.h"

#include "db/SqliteExact.h"

#include <QSqlDatabase>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <sqlite3.h>
#include <string>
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

// One file's board, mapped once for the process's life.
class Board {
public:
    static Board* of(const std::string& database) {
        struct stat st {};
        if (::stat(database.c_str(), &st) != 0) return nullptr;
        const std::string name = "/sumvera-writers-" + std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino);
        static std::mutex guard;
        static std::map<std::string, std::unique_ptr<Board>> boards;
        const std::lock_guard<std::mutex> hold(guard);
        auto [at, fresh] = boards.try_emplace(name);
        if (fresh) at->second = open(name, st.st_mode);
        return at->second.get();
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
    }

private:
    // Shared memory named by the database file's device and inode, so that every name of the
    // file finds one board, and no file is left beside it.
    static std::unique_ptr<Board> open(const std::string& name, mode_t mode) {
        // Readable and writable by whoever may write the database itself.
        const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, mode & 0666);
        if (fd < 0) return nullptr;
        struct stat mine {};
        if (fstat(fd, &mine) != 0 || (mine.st_size < off_t(sizeof(Layout)) && ftruncate(fd, sizeof(Layout)) != 0)) {
            ::close(fd);
            return nullptr;
        }
        void* at = mmap(nullptr, sizeof(Layout), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        ::close(fd);
        if (at == MAP_FAILED) return nullptr;
        auto b = std::make_unique<Board>();
        b->m_map = static_cast<Layout*>(at);
        return b;
    }

    Layout* m_map = nullptr;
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
    static std::mutex guard;
    return guard;
}
// One a handle; a handle closed and opened again at the same address takes its entry anew.
std::map<sqlite3*, std::unique_ptr<Waiter>>& waiters() {
    static std::map<sqlite3*, std::unique_ptr<Waiter>> all;
    return all;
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
    {
        const std::lock_guard<std::mutex> hold(waitersGuard());
        std::unique_ptr<Waiter>& at = waiters()[handle];
        if (!at) at = std::make_unique<Waiter>();
        w = at.get();
    }
    w->ms = ms;
    // A handle closed and opened again at the same address may be another file's.
    const char* file = sqlite3_db_filename(handle, "main");
    Board* board = file && *file ? Board::of(file) : nullptr;
    if (board != w->board) {
        leave(*w);
        w->beginning = false;
        w->board = board;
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

bool writersWaiting(QSqlDatabase& db) { return writersWaiting(sqliteexact::handleOf(db)); }

void queueForWrite(QSqlDatabase& db, int ms) { queueForWrite(sqliteexact::handleOf(db), ms); }

}  // namespace sqlitewriters
