#include "db/SqliteLog.h"

#include "core/SharedFiles.h"
#include "db/MappedGuard.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/magic.h>
#include <map>
#include <mutex>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>
#include <vector>

namespace sqlitelog {

namespace {

// The log index's lock of its one writer, as SQLite's file format fixes it: the first of the
// locks that follow the index's header in its "-shm" (120 = (22 + 8) * 4).
constexpr off_t kWriteLockByte = 120;

sqlite3_vfs* g_system = nullptr;  // the system's layer, under ours
sqlite3_vfs g_layer{};
bool g_guarded = false;  // SQLite's opens of the files beside a database are checked

// A file opened through the layer: the system's file right after it.
struct LayerFile {
    sqlite3_file base;  // its methods: kMethods once the system's file is open
    sqlite3_file* system;
    char* path;                  // a main database's name (sqlite3_malloc); else null
    int index;                   // SQLite's descriptor of the index it maps; -1: none
    std::vector<void*>* mapped;  // the index's regions it mapped, watched
};
constexpr int kLayerSize = int((sizeof(LayerFile) + 7) / 8 * 8);

LayerFile* layerOf(sqlite3_file* f) { return reinterpret_cast<LayerFile*>(f); }
sqlite3_file* systemOf(sqlite3_file* f) { return layerOf(f)->system; }

// ---- The index's regions, watched while some connection of the process maps them ---------

struct Watched {
    int watch = -1;
    int uses = 0;
};
std::mutex& watchedGuard() {
    static auto* g = new std::mutex;  // used while the process ends
    return *g;
}
std::map<void*, Watched>& watched() {
    static auto* all = new std::map<void*, Watched>;
    return *all;
}

// ---- The files SQLite opens by their names beside a database -----------------------------
// The log ("-wal"), its index ("-shm") and the rollback journal ("-journal") are opened by
// SQLite itself, by their names, in the database's folder, which every account of the office
// may write. SQLite opens none through a link (O_NOFOLLOW); the system's open is SQLite's
// through this layer, which checks what it opened on its descriptor before SQLite reads or
// writes a byte of it: a file with a second name (another folder's file, another company) or
// of another kind is closed and refused, and why is kept for the connection's failure
// (refusalText). The index's descriptor SQLite opens is known to the process while SQLite
// keeps it open, for the cut's mend and the writer's look (a second descriptor of it, closed,
// would give up every lock the process holds on the index).

using OpenCall = int (*)(const char*, int, int);
using CloseCall = int (*)(int);
OpenCall g_open = nullptr;
CloseCall g_close = nullptr;

const char* const kSides[] = {"-wal", "-shm", "-journal"};

bool endsWith(const char* path, std::size_t length, const char* tail) {
    const std::size_t n = std::strlen(tail);
    return length > n && std::memcmp(path + length - n, tail, n) == 0;
}

std::mutex& sidesGuard() {
    static auto* g = new std::mutex;  // used while the process ends
    return *g;
}
// The sides refused, by their paths, until one of that name is opened.
std::map<QByteArray, SharedFault>& refusedSides() {
    static auto* all = new std::map<QByteArray, SharedFault>;
    return *all;
}
// SQLite's descriptors of the indexes open in the process, by the indexes' paths.
std::map<QByteArray, int>& openIndexes() {
    static auto* all = new std::map<QByteArray, int>;
    return *all;
}

int guardedOpen(const char* path, int flags, int mode) {
    const int fd = g_open(path, flags, mode);
    const std::size_t length = path ? std::strlen(path) : 0;
    bool side = false;
    for (const char* tail : kSides) side = side || endsWith(path, length, tail);
    if (!side) return fd;
    const int error = errno;
    SharedFault fault = SharedFault::None;
    struct stat st {};
    if (fd < 0) {
        if (error != ELOOP) return fd;  // errno as the system left it
        fault = SharedFault::Link;
    } else if (::fstat(fd, &st) != 0) {
        fault = SharedFault::System;
    } else if (!S_ISREG(st.st_mode)) {
        fault = SharedFault::NotAFile;
    } else if (st.st_nlink != 1) {
        fault = st.st_nlink == 0 ? SharedFault::Swapped : SharedFault::SecondName;
    }
    {
        const std::lock_guard<std::mutex> hold(sidesGuard());
        if (fault == SharedFault::None) {
            refusedSides().erase(QByteArray(path));
            if (endsWith(path, length, "-shm")) openIndexes()[QByteArray(path)] = fd;
        } else {
            refusedSides()[QByteArray(path)] = fault;
        }
    }
    if (fault == SharedFault::None) return fd;
    if (fd >= 0) g_close(fd);
    errno = fault == SharedFault::Link ? ELOOP : EPERM;
    return -1;
}

int guardedClose(int fd) {
    {
        const std::lock_guard<std::mutex> hold(sidesGuard());
        for (auto it = openIndexes().begin(); it != openIndexes().end(); ++it)
            if (it->second == fd) {
                openIndexes().erase(it);
                break;
            }
    }
    return g_close(fd);
}

// SQLite's descriptor of the database's index; -1 where it has none open.
int indexOf(const char* database) {
    const std::lock_guard<std::mutex> hold(sidesGuard());
    const auto it = openIndexes().find(QByteArray(database) + "-shm");
    return it == openIndexes().end() ? -1 : it->second;
}

void watchRegion(LayerFile* f, int region, int size, void* at) {
    for (void* m : *f->mapped)
        if (m == at) return;
    const std::lock_guard<std::mutex> hold(watchedGuard());
    Watched& w = watched()[at];
    if (w.uses++ == 0) w.watch = mappedguard::watch(at, std::size_t(size), f->index, off_t(region) * size);
    f->mapped->push_back(at);
}

void unwatchRegions(LayerFile* f) {
    if (!f->mapped) return;
    const std::lock_guard<std::mutex> hold(watchedGuard());
    for (void* at : *f->mapped) {
        const auto it = watched().find(at);
        if (it == watched().end() || --it->second.uses > 0) continue;
        mappedguard::unwatch(it->second.watch);
        watched().erase(it);
    }
    f->mapped->clear();
}

// The index's descriptor let go of, once the system has unmapped it.
void indexUnmapped(LayerFile* f) { f->index = -1; }

void forget(LayerFile* f) {
    indexUnmapped(f);
    delete f->mapped;
    f->mapped = nullptr;
    sqlite3_free(f->path);
    f->path = nullptr;
}

// ---- The file methods: the system's, the index's map watched ------------------------------

int layerClose(sqlite3_file* f) {
    unwatchRegions(layerOf(f));
    const int rc = systemOf(f)->pMethods->xClose(systemOf(f));
    forget(layerOf(f));
    return rc;
}
int layerRead(sqlite3_file* f, void* buf, int n, sqlite3_int64 at) {
    return systemOf(f)->pMethods->xRead(systemOf(f), buf, n, at);
}
int layerWrite(sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
    return systemOf(f)->pMethods->xWrite(systemOf(f), buf, n, at);
}
int layerTruncate(sqlite3_file* f, sqlite3_int64 size) { return systemOf(f)->pMethods->xTruncate(systemOf(f), size); }
int layerSync(sqlite3_file* f, int flags) { return systemOf(f)->pMethods->xSync(systemOf(f), flags); }
int layerFileSize(sqlite3_file* f, sqlite3_int64* size) { return systemOf(f)->pMethods->xFileSize(systemOf(f), size); }
int layerLock(sqlite3_file* f, int lock) { return systemOf(f)->pMethods->xLock(systemOf(f), lock); }
int layerUnlock(sqlite3_file* f, int lock) { return systemOf(f)->pMethods->xUnlock(systemOf(f), lock); }
int layerCheckReservedLock(sqlite3_file* f, int* held) {
    return systemOf(f)->pMethods->xCheckReservedLock(systemOf(f), held);
}
int layerFileControl(sqlite3_file* f, int op, void* arg) {
    return systemOf(f)->pMethods->xFileControl(systemOf(f), op, arg);
}
int layerSectorSize(sqlite3_file* f) { return systemOf(f)->pMethods->xSectorSize(systemOf(f)); }
int layerDeviceCharacteristics(sqlite3_file* f) { return systemOf(f)->pMethods->xDeviceCharacteristics(systemOf(f)); }
int layerShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** at) {
    const sqlite3_io_methods* m = systemOf(f)->pMethods;
    if (m->iVersion < 2 || !m->xShmMap) return SQLITE_IOERR_SHMMAP;
    const int rc = m->xShmMap(systemOf(f), region, size, extend, at);
    if (rc != SQLITE_OK || !*at) return rc;
    LayerFile* l = layerOf(f);
    if (l->index < 0 && l->path) l->index = indexOf(l->path);
    // Never mapped unwatched: a cut of an index without its descriptor could not be mended.
    if (l->index < 0) return SQLITE_IOERR_SHMMAP;
    watchRegion(l, region, size, const_cast<void*>(*at));
    return rc;
}
int layerShmLock(sqlite3_file* f, int offset, int n, int flags) {
    const sqlite3_io_methods* m = systemOf(f)->pMethods;
    return m->iVersion < 2 || !m->xShmLock ? SQLITE_IOERR_SHMLOCK : m->xShmLock(systemOf(f), offset, n, flags);
}
void layerShmBarrier(sqlite3_file* f) {
    const sqlite3_io_methods* m = systemOf(f)->pMethods;
    if (m->iVersion >= 2 && m->xShmBarrier) m->xShmBarrier(systemOf(f));
}
int layerShmUnmap(sqlite3_file* f, int deleteFlag) {
    const sqlite3_io_methods* m = systemOf(f)->pMethods;
    // Unwatched before the system unmaps them.
    unwatchRegions(layerOf(f));
    const int rc = m->iVersion < 2 || !m->xShmUnmap ? SQLITE_OK : m->xShmUnmap(systemOf(f), deleteFlag);
    indexUnmapped(layerOf(f));
    return rc;
}
int layerFetch(sqlite3_file* f, sqlite3_int64 at, int n, void** p) {
    const sqlite3_io_methods* m = systemOf(f)->pMethods;
    if (m->iVersion < 3 || !m->xFetch) {
        *p = nullptr;
        return SQLITE_OK;
    }
    return m->xFetch(systemOf(f), at, n, p);
}
int layerUnfetch(sqlite3_file* f, sqlite3_int64 at, void* p) {
    const sqlite3_io_methods* m = systemOf(f)->pMethods;
    return m->iVersion < 3 || !m->xUnfetch ? SQLITE_OK : m->xUnfetch(systemOf(f), at, p);
}

const sqlite3_io_methods kMethods = {
    3,
    layerClose,
    layerRead,
    layerWrite,
    layerTruncate,
    layerSync,
    layerFileSize,
    layerLock,
    layerUnlock,
    layerCheckReservedLock,
    layerFileControl,
    layerSectorSize,
    layerDeviceCharacteristics,
    layerShmMap,
    layerShmLock,
    layerShmBarrier,
    layerShmUnmap,
    layerFetch,
    layerUnfetch,
};

// ---- The layer: the system's, every file opened under it ----------------------------------

int layerOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    LayerFile* f = layerOf(file);
    std::memset(f, 0, sizeof(LayerFile));
    f->index = -1;
    f->system = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kLayerSize);
    const int rc = g_system->xOpen(g_system, name, f->system, flags, outFlags);
    // Closed through the layer whenever the system's file has methods, opened or not.
    if (!f->system->pMethods) return rc;
    f->mapped = new std::vector<void*>;
    if ((flags & SQLITE_OPEN_MAIN_DB) && name) f->path = sqlite3_mprintf("%s", name);
    f->base.pMethods = &kMethods;
    return rc;
}
int layerDelete(sqlite3_vfs*, const char* name, int syncDir) { return g_system->xDelete(g_system, name, syncDir); }
int layerAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return g_system->xAccess(g_system, name, flags, out);
}
int layerFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return g_system->xFullPathname(g_system, name, n, out);
}
void* layerDlOpen(sqlite3_vfs*, const char* name) { return g_system->xDlOpen(g_system, name); }
void layerDlError(sqlite3_vfs*, int n, char* out) { g_system->xDlError(g_system, n, out); }
void (*layerDlSym(sqlite3_vfs*, void* lib, const char* symbol))(void) {
    return g_system->xDlSym(g_system, lib, symbol);
}
void layerDlClose(sqlite3_vfs*, void* lib) { g_system->xDlClose(g_system, lib); }
int layerRandomness(sqlite3_vfs*, int n, char* out) { return g_system->xRandomness(g_system, n, out); }
int layerSleep(sqlite3_vfs*, int us) { return g_system->xSleep(g_system, us); }
int layerCurrentTime(sqlite3_vfs*, double* t) { return g_system->xCurrentTime(g_system, t); }
int layerGetLastError(sqlite3_vfs*, int n, char* out) { return g_system->xGetLastError(g_system, n, out); }
int layerCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* t) { return g_system->xCurrentTimeInt64(g_system, t); }
int layerSetSystemCall(sqlite3_vfs*, const char* name, sqlite3_syscall_ptr call) {
    return g_system->xSetSystemCall(g_system, name, call);
}
sqlite3_syscall_ptr layerGetSystemCall(sqlite3_vfs*, const char* name) {
    return g_system->xGetSystemCall(g_system, name);
}
const char* layerNextSystemCall(sqlite3_vfs*, const char* name) { return g_system->xNextSystemCall(g_system, name); }

// Whether the folder's file system is one of a disk (or the memory) of this machine, where
// every connection of the file maps the same index.
bool localFileSystem(const char* file) {
    struct statfs fs {};
    if (::statfs(QFile::encodeName(QFileInfo(QFile::decodeName(file)).absolutePath()).constData(), &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
        case EXT4_SUPER_MAGIC:  // ext2, ext3 and ext4 alike
        case XFS_SUPER_MAGIC:
        case BTRFS_SUPER_MAGIC:
        case TMPFS_MAGIC:
        case F2FS_SUPER_MAGIC:
        case OVERLAYFS_SUPER_MAGIC:
        case RAMFS_MAGIC:
        case 0x2FC12FC1:  // ZFS
        case 0x3153464A:  // JFS
        case REISERFS_SUPER_MAGIC:
            return true;
        default:
            return false;
    }
}

}  // namespace

void install() {
    static const bool installed = [] {
        // No count of the memory SQLite takes: its one lock would be met by every allocation of
        // every connection of the process (a run's worker beside the window's saves).
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        sqlite3_initialize();
        g_system = sqlite3_vfs_find(nullptr);
        if (!g_system || g_system->iVersion < 3) return false;
        g_layer.iVersion = 3;
        g_layer.szOsFile = kLayerSize + g_system->szOsFile;
        g_layer.mxPathname = g_system->mxPathname;
        g_layer.zName = "sumvera";
        g_layer.xOpen = layerOpen;
        g_layer.xDelete = layerDelete;
        g_layer.xAccess = layerAccess;
        g_layer.xFullPathname = layerFullPathname;
        g_layer.xDlOpen = layerDlOpen;
        g_layer.xDlError = layerDlError;
        g_layer.xDlSym = layerDlSym;
        g_layer.xDlClose = layerDlClose;
        g_layer.xRandomness = layerRandomness;
        g_layer.xSleep = layerSleep;
        g_layer.xCurrentTime = layerCurrentTime;
        g_layer.xGetLastError = layerGetLastError;
        g_layer.xCurrentTimeInt64 = layerCurrentTimeInt64;
        g_layer.xSetSystemCall = layerSetSystemCall;
        g_layer.xGetSystemCall = layerGetSystemCall;
        g_layer.xNextSystemCall = layerNextSystemCall;
        // SQLite's own opens and closes of every file, checked and kept as told above.
        g_open = reinterpret_cast<OpenCall>(g_system->xGetSystemCall(g_system, "open"));
        g_close = reinterpret_cast<CloseCall>(g_system->xGetSystemCall(g_system, "close"));
        g_guarded =
            g_open && g_close &&
            g_system->xSetSystemCall(g_system, "close", reinterpret_cast<sqlite3_syscall_ptr>(guardedClose)) ==
                SQLITE_OK &&
            g_system->xSetSystemCall(g_system, "open", reinterpret_cast<sqlite3_syscall_ptr>(guardedOpen)) == SQLITE_OK;
        return sqlite3_vfs_register(&g_layer, 1) == SQLITE_OK;
    }();
    (void)installed;
}

Place placeOf(sqlite3* handle) {
    if (!handle || sqlite3_db_readonly(handle, "main") != 0) return Place::ReadOnly;
    const char* file = sqlite3_db_filename(handle, "main");
    if (!file || !*file) return Place::ReadOnly;
    return localFileSystem(file) ? Place::ThisMachine : Place::Network;
}

bool mayUse(sqlite3* handle) {
    if (!g_guarded || placeOf(handle) != Place::ThisMachine) return false;
    // A name another account put where the log or its index goes keeps the rollback journal.
    const char* file = sqlite3_db_filename(handle, "main");
    for (const char* tail : {"-wal", "-shm"}) {
        struct stat st {};
        const QByteArray side = QByteArray(file) + tail;
        if (::lstat(side.constData(), &st) == 0 && (!S_ISREG(st.st_mode) || st.st_nlink != 1)) return false;
    }
    return true;
}

QString refusalText(sqlite3* handle) {
    const char* file = handle ? sqlite3_db_filename(handle, "main") : nullptr;
    if (!file || !*file) return QString();
    const std::lock_guard<std::mutex> hold(sidesGuard());
    for (const char* tail : kSides) {
        const QByteArray side = QByteArray(file) + tail;
        const auto it = refusedSides().find(side);
        if (it != refusedSides().end()) return sharedFaultText(QFile::decodeName(side), it->second);
    }
    return QString();
}

bool writerHolds(sqlite3* handle) {
    sqlite3_file* file = nullptr;
    if (!handle || sqlite3_file_control(handle, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        file->pMethods != &kMethods)
        return false;
    const int index = layerOf(file)->index;
    if (index < 0) return false;
    // An open file description's look, which every process's lock of the byte meets, this one's too.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kWriteLockByte;
    lock.l_len = 1;
    return ::fcntl(index, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

}  // namespace sqlitelog
