#include "db/SqliteLog.h"

#include "core/SharedFiles.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <linux/magic.h>
#include <map>
#include <mutex>
#include <optional>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <thread>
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
    char* path;  // a main database's name (sqlite3_malloc); else null
    int index;   // SQLite's descriptor of the index it maps; -1: none
};
constexpr int kLayerSize = int((sizeof(LayerFile) + 7) / 8 * 8);

LayerFile* layerOf(sqlite3_file* f) { return reinterpret_cast<LayerFile*>(f); }
sqlite3_file* systemOf(sqlite3_file* f) { return layerOf(f)->system; }

// ---- The files SQLite opens by their names beside a database -----------------------------
// The log ("-wal"), its index ("-shm") and the rollback journal ("-journal") are opened by
// SQLite itself, by their names, in the database's folder, which other accounts may write.
// The system's open is SQLite's through this layer, and what it opens is judged on the opened
// file, never by a name or a count that another account can change between two calls:
//  - a side that is not there is made here exclusively (O_EXCL), so that it is this process's
//    own new file whatever name stood there a moment before;
//  - one that stands there already is opened without following a link and without waiting
//    (a FIFO would hold the open for ever), and used only when the opened file is what a side
//    of this company may be: a plain file of one name on the company's file system, with the
//    company's rights, made by the company's owner or of its group, and holding nothing or what
//    a side of its kind holds (never a database: another company's file linked there);
//  - an account that may only read the company never makes a side, so it leaves nothing behind
//    that its owner could not write; one that may write it never goes on with a side it can
//    only read (every save would be refused in English), and is told whose it is.
// Whatever is refused is closed at once and why is kept for the connection's failure
// (refusalText). The index's descriptor SQLite opens is known to the process while SQLite keeps
// it open, for the writer's look (a second descriptor of it, closed, would give up every lock
// the process holds on the index).

using OpenCall = int (*)(const char*, int, int);
using CloseCall = int (*)(int);
OpenCall g_open = nullptr;
CloseCall g_close = nullptr;

enum class Side { None, Log, Index, Journal };
struct SideName {
    const char* tail;
    Side side;
};
const SideName kSides[] = {{"-wal", Side::Log}, {"-shm", Side::Index}, {"-journal", Side::Journal}};

bool endsWith(const char* path, std::size_t length, const char* tail) {
    const std::size_t n = std::strlen(tail);
    return length > n && std::memcmp(path + length - n, tail, n) == 0;
}

// What a side is refused for.
enum class Refused {
    None,
    Link,        // a symbolic link stands there
    NotAFile,    // a folder, a FIFO, a device
    SecondName,  // the opened file has another name: another folder's file
    Foreign,     // a file of other rights, another owner or group, or another file system
    NotASide,    // a database, or what no side of its kind holds
    Unwritable,  // this account may write the company but not this side
    Gone,        // its name was taken away right after the open: opened again
};
struct Refusal {
    Refused why = Refused::None;
    uid_t owner = 0;
};

// The company file as SQLite opened it, by its path: what its sides are judged against.
struct Company {
    dev_t device = 0;
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
    bool writable = false;  // this account may write it
};

std::mutex& sidesGuard() {
    static auto* g = new std::mutex;  // used while the process ends
    return *g;
}
// The sides refused, by their paths, until one of that name is opened.
std::map<QByteArray, Refusal>& refusedSides() {
    static auto* all = new std::map<QByteArray, Refusal>;
    return *all;
}
// SQLite's descriptors of the indexes open in the process, by the indexes' paths.
std::map<QByteArray, int>& openIndexes() {
    static auto* all = new std::map<QByteArray, int>;
    return *all;
}
// The company files opened in the process, by their paths (a handful: kept).
std::map<QByteArray, Company>& companies() {
    static auto* all = new std::map<QByteArray, Company>;
    return *all;
}
// Set while the layer opens a main database: the open that follows is the company file's.
thread_local bool t_openingCompany = false;

// Whether the first bytes of an existing side are what a side of its kind holds: nothing yet,
// the header of a rollback journal or a log, or a log index's version; never a database's.
bool holdsASide(int fd, Side side, off_t size) {
    if (size == 0) return true;
    unsigned char head[16] = {};
    ssize_t n = -1;
    do n = ::pread(fd, head, sizeof head, 0);
    while (n < 0 && errno == EINTR);
    if (n <= 0) return false;
    if (n >= 16 && std::memcmp(head, "SQLite format 3", 16) == 0) return false;
    const bool zero = std::all_of(head, head + n, [](unsigned char c) { return c == 0; });
    switch (side) {
        case Side::Journal: {
            static const unsigned char kMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
            return zero || (n >= 8 && std::memcmp(head, kMagic, 8) == 0);
        }
        case Side::Log: {
            const std::uint32_t magic = (std::uint32_t(head[0]) << 24) | (std::uint32_t(head[1]) << 16) |
                                        (std::uint32_t(head[2]) << 8) | std::uint32_t(head[3]);
            return zero || (n >= 4 && (magic == 0x377f0682 || magic == 0x377f0683));
        }
        case Side::Index: {
            // The index's version, in the machine's own order (3007000).
            std::uint32_t version = 0;
            if (n >= 4) std::memcpy(&version, head, 4);
            return zero || version == 3007000;
        }
        case Side::None:
            break;
    }
    return false;
}

// Whether the opened side is one the company's side may be (see above); `made` when this
// process made it just now.
Refused judge(int fd, Side side, const Company* company, bool made) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return Refused::NotAFile;
    if (!S_ISREG(st.st_mode)) return Refused::NotAFile;
    if (st.st_nlink == 0) return Refused::Gone;
    if (st.st_nlink != 1) return Refused::SecondName;
    if (made) return Refused::None;
    // A side the account that writes the company cannot write: every save would be refused.
    if (company && company->writable &&
        ::faccessat(AT_FDCWD, ("/proc/self/fd/" + QByteArray::number(fd)).constData(), W_OK, AT_EACCESS) != 0)
        return Refused::Unwritable;
    if (company) {
        const bool byTheCompanys = st.st_uid == company->owner || st.st_uid == ::geteuid() ||
                                   (st.st_gid == company->group && (company->mode & S_IWGRP));
        // At least the rights the company gives (a private file of the owner's gives its group none).
        if (st.st_dev != company->device || (company->mode & 0666 & ~st.st_mode) != 0 || !byTheCompanys)
            return Refused::Foreign;
    }
    return holdsASide(fd, side, st.st_size) ? Refused::None : Refused::NotASide;
}

// The owner of what stands at the name, for the message alone.
uid_t ownerAt(const char* path) {
    struct stat st {};
    return ::lstat(path, &st) == 0 ? st.st_uid : ::geteuid();
}

int openCompany(const char* path, int flags, int mode) {
    const int fd = g_open(path, flags, mode);
    struct stat st {};
    // A transient file (a sort's, made exclusively and removed at once) is no company.
    if (fd < 0 || (flags & O_EXCL) || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return fd;
    Company c;
    c.device = st.st_dev;
    c.owner = st.st_uid;
    c.group = st.st_gid;
    c.mode = st.st_mode;
    // This account may write it, whether or not this opening asked to.
    c.writable = (flags & O_ACCMODE) != O_RDONLY ||
                 ::faccessat(AT_FDCWD, ("/proc/self/fd/" + QByteArray::number(fd)).constData(), W_OK, AT_EACCESS) == 0;
    const std::lock_guard<std::mutex> hold(sidesGuard());
    companies()[QByteArray(path)] = c;
    return fd;
}

int guardedOpen(const char* path, int flags, int mode) {
    const std::size_t length = path ? std::strlen(path) : 0;
    const SideName* side = nullptr;
    for (const SideName& s : kSides)
        if (endsWith(path, length, s.tail)) side = &s;
    if (!side) return t_openingCompany ? openCompany(path, flags, mode) : g_open(path, flags, mode);

    const QByteArray name(path);
    const QByteArray companyName = name.left(name.size() - qsizetype(std::strlen(side->tail)));
    std::optional<Company> company;
    {
        const std::lock_guard<std::mutex> hold(sidesGuard());
        const auto it = companies().find(companyName);
        if (it != companies().end()) company = it->second;
    }
    const bool toWrite = (flags & O_ACCMODE) != O_RDONLY;
    // Never through a link, never waiting on what the name stands for.
    const int base = (flags & ~(O_CREAT | O_EXCL | O_TRUNC)) | O_NOFOLLOW | O_NONBLOCK;
    // A reader of a company it may not write makes nothing beside it.
    const bool make = (flags & O_CREAT) && !(company && !company->writable);
    int fd = -1;
    Refusal refusal;
    for (int attempt = 0; attempt < 8; ++attempt) {
        int error = 0;
        bool made = false;
        fd = -1;
        if (make) {
            fd = g_open(path, base | O_CREAT | O_EXCL, mode);
            made = fd >= 0;
            if (fd < 0 && errno != EEXIST) error = errno;
        }
        if (fd < 0 && error == 0) {
            fd = g_open(path, base, mode);
            error = fd < 0 ? errno : 0;
            // Removed between the two: made here after all.
            if (fd < 0 && make && error == ENOENT) continue;
        }
        refusal = Refusal{};
        if (fd < 0) {
            if (error == ELOOP) {
                refusal.why = Refused::Link;
            } else if (error == EISDIR || error == ENXIO) {
                refusal.why = Refused::NotAFile;
            } else if ((error == EACCES || error == EPERM) && toWrite && company && company->writable) {
                refusal = Refusal{Refused::Unwritable, ownerAt(path)};
            } else {
                const std::lock_guard<std::mutex> hold(sidesGuard());
                // A side this account may write the company beside, refused to be written: never
                // opened to be read alone after it either (SQLite tries that next).
                const auto it = refusedSides().find(name);
                if (it != refusedSides().end() && it->second.why == Refused::Unwritable) return errno = EPERM, -1;
                errno = error;
                return -1;
            }
            break;
        }
        refusal.why = judge(fd, side->side, company ? &*company : nullptr, made);
        if (refusal.why == Refused::Gone) {
            g_close(fd);
            fd = -1;
            continue;
        }
        if (refusal.why == Refused::None && !toWrite && company && company->writable) {
            // Read alone where the company is written: another account's side this one may not write.
            const std::lock_guard<std::mutex> hold(sidesGuard());
            const auto it = refusedSides().find(name);
            if (it != refusedSides().end() && it->second.why == Refused::Unwritable) refusal = it->second;
        }
        if (refusal.why != Refused::None) {
            struct stat st {};
            refusal.owner = ::fstat(fd, &st) == 0 ? st.st_uid : ::geteuid();
        }
        break;
    }
    if (fd < 0 && refusal.why == Refused::None) refusal.why = Refused::Gone;  // taken away again and again
    if (refusal.why == Refused::None) {
        // SQLite's own waits on the file are its locks', never the open's.
        const int status = ::fcntl(fd, F_GETFL);
        if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
        const std::lock_guard<std::mutex> hold(sidesGuard());
        refusedSides().erase(name);
        if (side->side == Side::Index) openIndexes()[name] = fd;
        return fd;
    }
    {
        const std::lock_guard<std::mutex> hold(sidesGuard());
        refusedSides()[name] = refusal;
    }
    if (fd >= 0) g_close(fd);
    // Not EACCES: SQLite reads that of a journal it makes as a folder it may not write.
    errno = refusal.why == Refused::Link ? ELOOP : EPERM;
    return -1;
}

// Why a side was refused, in Thai, naming it (and whose it is where that is the matter).
QString refusedText(const QByteArray& side, const Refusal& r) {
    const QString shown = QDir::toNativeSeparators(QFile::decodeName(side));
    switch (r.why) {
        case Refused::None:
            return QString();
        case Refused::Gone:
            return sharedFaultText(QFile::decodeName(side), SharedFault::Swapped);
        case Refused::Link:
            return sharedFaultText(QFile::decodeName(side), SharedFault::Link);
        case Refused::NotAFile:
            return QStringLiteral(
                       "%1 ที่อยู่ข้างแฟ้มบริษัทไม่ใช่แฟ้มธรรมดา (เป็นโฟลเดอร์หรือแฟ้มพิเศษที่ผู้อื่นวางไว้) "
                       "โปรแกรมจึงไม่เปิดบริษัทนี้\nโปรดให้ผู้ดูแลระบบลบ %1 ออกแล้วลองใหม่อีกครั้ง..")
                .arg(shown);
        case Refused::SecondName:
            return sharedFaultText(QFile::decodeName(side), SharedFault::SecondName);
        case Refused::Foreign:
        case Refused::NotASide:
            return QStringLiteral(
                       "แฟ้ม %1 ของผู้ใช้ %2 ที่อยู่ข้างแฟ้มบริษัทไม่ใช่แฟ้มประกอบของบริษัทนี้ "
                       "(สิทธิ์หรือเนื้อแฟ้มไม่ตรงกับแฟ้มบริษัท) โปรแกรมจึงไม่เขียนแฟ้มนั้นและไม่บันทึกข้อมูล\n"
                       "โปรดให้ผู้ดูแลระบบตรวจสอบและลบ %1 ออกแล้วลองใหม่อีกครั้ง..")
                .arg(shown, accountNameOf(r.owner));
        case Refused::Unwritable:
            return QStringLiteral(
                       "แฟ้ม %1 ที่อยู่ข้างแฟ้มบริษัทเป็นของผู้ใช้ %2 ซึ่งผู้ใช้ %3 เขียนไม่ได้ จึงบันทึกข้อมูลบริษัทนี้ไม่ได้\n"
                       "โปรดปิดโปรแกรมทุกเครื่องที่เปิดบริษัทนี้อยู่ แล้วให้ผู้ใช้ %2 หรือผู้ดูแลระบบลบ %1 ออก "
                       "หรือให้สิทธิ์เขียนแก่กลุ่มของบริษัท แล้วลองใหม่อีกครั้ง..")
                .arg(shown, accountNameOf(r.owner), accountNameOf(::geteuid()));
    }
    return QString();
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

// The index's descriptor let go of, once the system has unmapped it.
void indexUnmapped(LayerFile* f) { f->index = -1; }

void forget(LayerFile* f) {
    indexUnmapped(f);
    sqlite3_free(f->path);
    f->path = nullptr;
}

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

// Whether the group has an account other than this one (a member, or one whose own group it
// is): an account's own group, as the system makes one for each account, has none. Looked up
// again after a minute.
bool othersInGroup(gid_t gid) {
    static std::mutex guard;
    static std::map<gid_t, std::pair<bool, std::chrono::steady_clock::time_point>> known;
    const std::lock_guard<std::mutex> hold(guard);
    const auto now = std::chrono::steady_clock::now();
    const auto it = known.find(gid);
    if (it != known.end() && now - it->second.second < std::chrono::minutes(1)) return it->second.first;
    const uid_t me = ::geteuid();
    bool others = false;
    // The re-entrant look-ups: other threads of the program look accounts up meanwhile.
    std::vector<char> buffer(1 << 16);
    struct group g {};
    struct group* found = nullptr;
    if (::getgrgid_r(gid, &g, buffer.data(), buffer.size(), &found) == 0 && found) {
        std::vector<char> more(1 << 14);
        for (char** m = g.gr_mem; m && *m && !others; ++m) {
            struct passwd p {};
            struct passwd* member = nullptr;
            others = ::getpwnam_r(*m, &p, more.data(), more.size(), &member) != 0 || !member || p.pw_uid != me;
        }
    } else {
        others = true;  // a group the system cannot tell of: taken as others'
    }
    if (!others) {
        // Accounts whose own group it is; the walk is guarded (the system keeps one place in it).
        static std::mutex walking;
        const std::lock_guard<std::mutex> walk(walking);
        std::vector<char> entry(1 << 14);
        ::setpwent();
        struct passwd p {};
        struct passwd* next = nullptr;
        while (::getpwent_r(&p, entry.data(), entry.size(), &next) == 0 && next)
            if (p.pw_gid == gid && p.pw_uid != me) {
                others = true;
                break;
            }
        ::endpwent();
    }
    known[gid] = {others, now};
    return others;
}

// Whether no account but this one may make, cut or replace what lies beside the company: the
// folder is this account's and no other may write it, and the company file, whose rights its
// sides take, is this account's and no other who may pass the folder may write it (a group
// counts where it has another account).
bool onlyThisAccountWrites(const char* file) {
    struct stat folder {};
    struct stat company {};
    const QByteArray dir = QFile::encodeName(QFileInfo(QFile::decodeName(file)).absolutePath());
    if (::stat(dir.constData(), &folder) != 0) return false;
    {
        const std::lock_guard<std::mutex> hold(sidesGuard());
        const auto it = companies().find(QByteArray(file));
        if (it != companies().end()) {
            company.st_uid = it->second.owner;
            company.st_gid = it->second.group;
            company.st_mode = it->second.mode;
        } else if (::stat(file, &company) != 0) {
            return false;
        }
    }
    const uid_t me = ::geteuid();
    if (folder.st_uid != me || company.st_uid != me || (folder.st_mode & S_IWOTH)) return false;
    if ((folder.st_mode & S_IWGRP) && othersInGroup(folder.st_gid)) return false;
    const bool group = (folder.st_mode & S_IXGRP) && (company.st_mode & S_IWGRP) &&
                       (othersInGroup(company.st_gid) || othersInGroup(folder.st_gid));
    const bool others = (folder.st_mode & S_IXOTH) && (company.st_mode & S_IWOTH);
    return !group && !others;
}

// ---- The file methods: the system's --------------------------------------------------------
// The index is mapped as the system maps it: only this account's programs may write it where
// the company keeps its log (placeOf), so a cut of it is never another account's to make.

int layerClose(sqlite3_file* f) {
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
    t_openingCompany = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    const int rc = g_system->xOpen(g_system, name, f->system, flags, outFlags);
    t_openingCompany = false;
    // Closed through the layer whenever the system's file has methods, opened or not.
    if (!f->system->pMethods) return rc;
    if ((flags & SQLITE_OPEN_MAIN_DB) && name) f->path = sqlite3_mprintf("%s", name);
    f->base.pMethods = &kMethods;
    return rc;
}
int layerDelete(sqlite3_vfs*, const char* name, int syncDir) { return g_system->xDelete(g_system, name, syncDir); }
// A log beside a company that keeps its rollback journal where others write (see placeOf) is
// there for SQLite only when it may hold changes to bring back: a plain file with something in
// it, as a program of an earlier release leaves it. An empty one, or a FIFO or a folder another
// account put there, would turn the company to a log that every writer maps where any account
// of the office may cut it.
int layerAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    const int rc = g_system->xAccess(g_system, name, flags, out);
    const std::size_t length = name ? std::strlen(name) : 0;
    if (rc != SQLITE_OK || flags != SQLITE_ACCESS_EXISTS || !*out || !endsWith(name, length, "-wal")) return rc;
    const QByteArray company(name, qsizetype(length - 4));
    if (localFileSystem(company.constData()) && onlyThisAccountWrites(company.constData())) return rc;
    struct stat st {};
    if (::lstat(name, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) *out = 0;
    return rc;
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

// ---- The log folded into the company file once its writers rest ---------------------------
// A company in its log keeps its last changes in the "-wal" until a checkpoint copies them into
// the company file; the engine's own copies one when the log reaches 1,000 pages. So that the
// company file alone holds every save a few seconds after the last one (a user copies that one
// file), a file whose writes have rested this long is folded by a connection of its own, on a
// thread of its own: a passive checkpoint, which neither waits for a reader nor holds a writer
// off. One that a reader's older view kept from copying everything is tried again a moment
// later, for a while; the next write notes the file again in any case.
constexpr std::chrono::milliseconds kRest{1500};
constexpr std::chrono::milliseconds kAgain{1000};
constexpr int kTries = 30;

class Folder {
public:
    static Folder& instance() {
        static auto* folder = new Folder;  // used while the process ends
        return *folder;
    }
    void note(const char* file) {
        const std::lock_guard<std::mutex> hold(m_guard);
        m_due[QByteArray(file)] = Due{std::chrono::steady_clock::now() + kRest, 0};
        if (!m_started) {
            m_started = true;
            std::thread([this] { run(); }).detach();
        }
        m_wake.notify_one();
    }

private:
    struct Due {
        std::chrono::steady_clock::time_point at;
        int tries;
    };

    void run() {
        std::unique_lock<std::mutex> hold(m_guard);
        for (;;) {
            if (m_due.empty()) {
                m_wake.wait(hold);
                continue;
            }
            auto first = std::min_element(m_due.begin(), m_due.end(),
                                          [](const auto& a, const auto& b) { return a.second.at < b.second.at; });
            if (first->second.at > std::chrono::steady_clock::now()) {
                m_wake.wait_until(hold, first->second.at);
                continue;
            }
            const QByteArray file = first->first;
            const Due due = first->second;
            m_due.erase(first);
            hold.unlock();
            const bool whole = fold(file);
            hold.lock();
            // Tried again unless a write noted it meanwhile (then it waits its rest again).
            if (!whole && due.tries + 1 < kTries && m_due.find(file) == m_due.end())
                m_due[file] = Due{std::chrono::steady_clock::now() + kAgain, due.tries + 1};
        }
    }

    // Copies the file's log into it; whether the file now holds every change the log held.
    static bool fold(const QByteArray& file) {
        struct stat log {};
        // No log, or an empty one: the file holds everything (the last connection folded it).
        if (::stat((file + "-wal").constData(), &log) != 0 || log.st_size == 0) return true;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            return true;  // gone or refused: the next write notes it again
        }
        // Its close never removes the log or its index by their names: another company may
        // stand under that name by then.
        int persist = 1;
        sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
        int inLog = -1;
        int copied = -1;
        const bool read =
            sqlite3_exec(db, "SELECT 1 FROM sqlite_master LIMIT 1", nullptr, nullptr, nullptr) == SQLITE_OK;
        const bool done =
            read && sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, &inLog, &copied) == SQLITE_OK;
        sqlite3_close(db);
        return done && inLog == copied;
    }

    std::mutex m_guard;
    std::condition_variable m_wake;
    std::map<QByteArray, Due> m_due;
    bool m_started = false;
};

// After every commit in the log: the engine's own checkpoint at 1,000 pages (this hook takes
// its place), and the file noted to be folded once its writers rest.
int onCommit(void*, sqlite3* db, const char* name, int pages) {
    if (pages >= 1000) sqlite3_wal_checkpoint(db, name);
    const char* file = sqlite3_db_filename(db, name);
    if (file && *file) Folder::instance().note(file);
    return SQLITE_OK;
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
    if (!localFileSystem(file)) return Place::Network;
    return onlyThisAccountWrites(file) ? Place::ThisMachine : Place::Shared;
}

bool mayUse(sqlite3* handle) { return g_guarded && placeOf(handle) == Place::ThisMachine; }

QString refusalText(sqlite3* handle) {
    const char* file = handle ? sqlite3_db_filename(handle, "main") : nullptr;
    if (!file || !*file) return QString();
    const std::lock_guard<std::mutex> hold(sidesGuard());
    for (const SideName& s : kSides) {
        const QByteArray side = QByteArray(file) + s.tail;
        const auto it = refusedSides().find(side);
        if (it != refusedSides().end()) return refusedText(side, it->second);
    }
    return QString();
}

void foldWhenIdle(sqlite3* handle) {
    if (handle) sqlite3_wal_hook(handle, onCommit, nullptr);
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
