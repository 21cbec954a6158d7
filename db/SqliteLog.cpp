#include "db/SqliteLog.h"

#include "core/CloseAside.h"
#include "core/SharedFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <linux/magic.h>
#include <map>
#include <mutex>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <pwd.h>
#include <set>
#include <sqlite3.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace sqlitelog {

namespace {

// The log index's lock of its one writer, as SQLite's file format fixes it: the first of the
// locks that follow the index's header in its "-shm" (120 = (22 + 8) * 4). SQLite numbers the
// locks from there: the writer's first, then the checkpoint's, the readers' from the fourth.
constexpr off_t kWriteLockByte = 120;
// The mark SQLite's unix layer keeps after its locks, which every connection that maps the
// index holds shared (its first connection exclusive while it makes the index anew).
constexpr off_t kFirstConnectionByte = 128;
constexpr int kWriterLock = 0;
constexpr int kCheckpointLock = 1;
constexpr int kFirstReaderLock = 3;
// How often a writer of the log looks again at where the company lies, and a reader at who
// may write its index: a change of the place is met by the writes a moment after it at the
// latest, and many small writes of a run pay for one look.
constexpr std::chrono::milliseconds kWriterLooks{50};
constexpr std::chrono::milliseconds kReaderLooks{250};

sqlite3_vfs* g_system = nullptr;  // the system's layer, under ours
sqlite3_vfs g_layer{};
bool g_guarded = false;  // SQLite's opens of the files beside a database are checked

struct HeldLog;

// A file opened through the layer: the system's file right after it.
struct LayerFile {
    sqlite3_file base;  // its methods: kMethods once the system's file is open
    sqlite3_file* system;
    char* path;              // a main database's name (sqlite3_malloc); else null
    int fd;                  // the system's descriptor of a main database; -1 where it is not known
    int index;               // SQLite's descriptor of the index it maps; -1: none
    qint64 indexLookedAtMs;  // when a reader last looked at who may write the index
    qint64 placeLookedAtMs;  // when a writer last found the place the log's
    HeldLog* held;           // the company's log as the process holds it, while this file maps its index
    bool folding;            // the connection that folds a log the process leaves
    bool writesNothing;      // a connection that read the company through a log not the company's
};
constexpr int kLayerSize = int((sizeof(LayerFile) + 7) / 8 * 8);

LayerFile* layerOf(sqlite3_file* f) { return reinterpret_cast<LayerFile*>(f); }
LayerFile* mainFileOf(sqlite3* handle);
void release(HeldLog* h);
sqlite3_file* systemOf(sqlite3_file* f) { return layerOf(f)->system; }

qint64 nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// ---- Where a company keeps its changes ----------------------------------------------------
// The one rule (placeOf, and every look of the layer below): the log only where no account but
// this one can make, cut or replace a name beside the company, nor write the company or what
// SQLite keeps beside it. Judged on the file as it is now: its folder and the company file's
// owner, rights, names and ACL, and the members of their groups as the system lists them now.

// Why another account may reach the company, or its changes kept beside it.
enum class Reach {
    None,             // only this account: the log may be kept
    Network,          // a network's file system: its index is not shared by the machines' programs
    Unknown,          // the folder or the file could not be looked at
    FolderNotMine,    // the folder is another account's
    CompanyNotMine,   // the company file is another account's
    CompanyNames,     // the company file has another name (a hard link) elsewhere
    FolderWritable,   // another account may write the folder (its group's or everyone's rights)
    FolderAcl,        // the folder's ACL lets another account write it (or what is made in it)
    CompanyWritable,  // another account who may pass the folder may write the company file
    CompanyAcl,       // the company file's ACL lets another account write it
};
struct Reached {
    Reach why = Reach::None;
    uid_t owner = 0;  // the folder's or the company's owner, for the message
    gid_t group = 0;  // the group whose members reach it
};

// The folder a file of SQLite's lies in (its names are whole paths).
QByteArray folderOf(const QByteArray& file) {
    const qsizetype slash = file.lastIndexOf('/');
    return slash <= 0 ? QByteArray(slash == 0 ? "/" : ".") : file.left(slash);
}

// Whether the folder's file system is one of a disk (or the memory) of this machine, where
// every connection of the file maps the same index.
bool localFileSystem(const QByteArray& folder) {
    struct statfs fs {};
    if (::statfs(folder.constData(), &fs) != 0) return false;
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

// Whether the system's lists of accounts and groups changed since the last look (a group that
// gained a member, an account made): what was learnt of the groups is then learnt again.
bool accountListsChanged() {
    static std::pair<timespec, ino_t> seen[2]{};
    bool changed = false;
    int n = 0;
    for (const char* list : {"/etc/group", "/etc/passwd"}) {
        struct stat st {};
        const std::pair<timespec, ino_t> now =
            ::stat(list, &st) == 0 ? std::pair{st.st_mtim, st.st_ino} : std::pair<timespec, ino_t>{};
        auto& was = seen[n++];
        if (now.second != was.second || now.first.tv_sec != was.first.tv_sec || now.first.tv_nsec != was.first.tv_nsec)
            changed = true;
        was = now;
    }
    return changed;
}

// Set as the system's notice of the lists written anew comes (see Leaver): the groups are
// learnt again at the next look.
std::atomic<bool> g_accountsNoticed{false};

// Whether the group has an account other than this one (a member, or one whose own group it
// is): an account's own group, as the system makes one for each account, has none. Learnt
// again as the system's lists change (at once where the system tells it, else a second after),
// and after a minute in any case (accounts kept elsewhere than in those lists).
bool othersInGroup(gid_t gid) {
    static std::mutex guard;
    static std::map<gid_t, std::pair<bool, std::chrono::steady_clock::time_point>> known;
    static std::chrono::steady_clock::time_point listsLooked{};
    const std::lock_guard<std::mutex> hold(guard);
    const auto now = std::chrono::steady_clock::now();
    // The lists looked at a second apart at most: where accounts come and go all day, what was
    // learnt is learnt again once a second, not at every look.
    if (g_accountsNoticed.exchange(false)) {
        known.clear();
        listsLooked = {};
    }
    if (now - listsLooked >= std::chrono::seconds(1)) {
        listsLooked = now;
        if (accountListsChanged()) known.clear();
    }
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

// ---- An ACL, as the system keeps it (system.posix_acl_access) ----------------------------
// A version, then entries of a tag, rights and an id, in the order of their tags and ids.
constexpr std::uint32_t kAclVersion = 2;
constexpr std::uint16_t kAclOwner = 0x01, kAclUser = 0x02, kAclOwningGroup = 0x04, kAclGroup = 0x08, kAclMask = 0x10,
                        kAclOthers = 0x20;
constexpr std::uint32_t kAclNoId = 0xffffffff;
struct AclEntry {
    std::uint16_t tag;
    std::uint16_t rights;
    std::uint32_t id;
};
std::vector<AclEntry> aclEntries(const QByteArray& bytes) {
    std::vector<AclEntry> entries;
    for (qsizetype at = 4; at + 8 <= bytes.size(); at += 8) {
        AclEntry e{};
        std::memcpy(&e.tag, bytes.constData() + at, 2);
        std::memcpy(&e.rights, bytes.constData() + at + 2, 2);
        std::memcpy(&e.id, bytes.constData() + at + 4, 4);
        entries.push_back(e);
    }
    return entries;
}
QByteArray aclBytes(std::vector<AclEntry> entries) {
    std::sort(entries.begin(), entries.end(),
              [](const AclEntry& a, const AclEntry& b) { return a.tag != b.tag ? a.tag < b.tag : a.id < b.id; });
    QByteArray bytes(4, Qt::Uninitialized);
    std::memcpy(bytes.data(), &kAclVersion, 4);
    for (const AclEntry& e : entries) {
        char entry[8];
        std::memcpy(entry, &e.tag, 2);
        std::memcpy(entry + 2, &e.rights, 2);
        std::memcpy(entry + 4, &e.id, 4);
        bytes.append(entry, 8);
    }
    return bytes;
}
// The descriptor's ACL; empty where it has none (or the system keeps none).
QByteArray aclOf(int fd) {
    char bytes[1024];
    const ssize_t n = ::fgetxattr(fd, "system.posix_acl_access", bytes, sizeof bytes);
    return n > 4 ? QByteArray(bytes, n) : QByteArray();
}
// Whether an ACL lets an account other than this one write: a named account, or a named group
// with another account in it, given the right to write. None stored reads as none.
bool aclLetsOthersWrite(const QByteArray& acl) {
    const uid_t me = ::geteuid();
    for (const AclEntry& e : aclEntries(acl)) {
        if (!(e.rights & 2)) continue;
        if ((e.tag == kAclUser && e.id != me) || (e.tag == kAclGroup && othersInGroup(gid_t(e.id)))) return true;
    }
    return false;
}
bool aclLetsOthersWrite(int fd, const char* path, const char* attribute) {
    char bytes[1024];
    const ssize_t n =
        fd >= 0 ? ::fgetxattr(fd, attribute, bytes, sizeof bytes) : ::getxattr(path, attribute, bytes, sizeof bytes);
    if (n < 0) return errno == ERANGE;  // an ACL past any an office sets: taken as others'
    return aclLetsOthersWrite(QByteArray(bytes, n));
}

// Whether another account may write the opened file itself: its owner's not this account, or
// its group's rights with another account in the group, or everyone's, or its ACL's.
bool othersMayWrite(int fd, const struct stat& st) {
    return st.st_uid != ::geteuid() || (st.st_mode & S_IWOTH) || ((st.st_mode & S_IWGRP) && othersInGroup(st.st_gid)) ||
           aclLetsOthersWrite(fd, nullptr, "system.posix_acl_access");
}

// The rule, judged now: the company file `file` (SQLite's descriptor of it, where known, for the
// file itself) and its folder.
Reached reachOf(const QByteArray& file, int fd) {
    const QByteArray folder = folderOf(file);
    if (!localFileSystem(folder)) return {Reach::Network};
    struct stat dir {};
    struct stat company {};
    if (::stat(folder.constData(), &dir) != 0 ||
        (fd >= 0 ? ::fstat(fd, &company) : ::stat(file.constData(), &company)) != 0)
        return {Reach::Unknown};
    const uid_t me = ::geteuid();
    if (dir.st_uid != me) return {Reach::FolderNotMine, dir.st_uid};
    if (company.st_uid != me) return {Reach::CompanyNotMine, company.st_uid};
    if (company.st_nlink != 1) return {Reach::CompanyNames};
    if (dir.st_mode & S_IWOTH) return {Reach::FolderWritable};
    if ((dir.st_mode & S_IWGRP) && othersInGroup(dir.st_gid)) return {Reach::FolderWritable, 0, dir.st_gid};
    // A default ACL gives what is made in the folder (the log, its index) to those it names.
    if (aclLetsOthersWrite(-1, folder.constData(), "system.posix_acl_access") ||
        aclLetsOthersWrite(-1, folder.constData(), "system.posix_acl_default"))
        return {Reach::FolderAcl};
    // Those who may pass the folder to the company file, and write it.
    const bool passGroup = dir.st_mode & S_IXGRP, passAll = dir.st_mode & S_IXOTH;
    if ((company.st_mode & S_IWGRP) && (passGroup || passAll) &&
        (othersInGroup(company.st_gid) || (passGroup && othersInGroup(dir.st_gid))))
        return {Reach::CompanyWritable, 0, othersInGroup(company.st_gid) ? company.st_gid : dir.st_gid};
    if ((company.st_mode & S_IWOTH) && (passGroup || passAll)) return {Reach::CompanyWritable};
    if (aclLetsOthersWrite(fd, file.constData(), "system.posix_acl_access")) return {Reach::CompanyAcl};
    return {};
}

bool keptHere(const QByteArray& file, int fd = -1) { return reachOf(file, fd).why == Reach::None; }

// Why, in Thai, for the messages below.
QString reachText(const QByteArray& file, const Reached& r) {
    const QString folder = QDir::toNativeSeparators(QFile::decodeName(folderOf(file)));
    const QString group = groupNameOf(r.group);
    switch (r.why) {
        case Reach::None:
            return QString();
        case Reach::Network:
            return QStringLiteral("โฟลเดอร์ %1 อยู่บนระบบแฟ้มของเครือข่าย").arg(folder);
        case Reach::Unknown:
            return QStringLiteral("ตรวจสอบสิทธิ์ของโฟลเดอร์ %1 ไม่ได้").arg(folder);
        case Reach::FolderNotMine:
            return QStringLiteral("โฟลเดอร์ %1 เป็นของผู้ใช้ %2").arg(folder, accountNameOf(r.owner));
        case Reach::CompanyNotMine:
            return QStringLiteral("แฟ้มบริษัทเป็นของผู้ใช้ %1").arg(accountNameOf(r.owner));
        case Reach::CompanyNames:
            return QStringLiteral("แฟ้มบริษัทมีชื่ออื่นอีก (hard link)");
        case Reach::FolderWritable:
            return r.group ? QStringLiteral("ผู้ใช้อื่นในกลุ่ม %1 เขียนโฟลเดอร์ %2 ได้").arg(group, folder)
                           : QStringLiteral("ผู้ใช้ทุกคนเขียนโฟลเดอร์ %1 ได้").arg(folder);
        case Reach::FolderAcl:
            return QStringLiteral("ACL ของโฟลเดอร์ %1 ให้ผู้ใช้อื่นเขียนได้").arg(folder);
        case Reach::CompanyWritable:
            return r.group ? QStringLiteral("ผู้ใช้อื่นในกลุ่ม %1 เขียนแฟ้มบริษัทได้").arg(group)
                           : QStringLiteral("ผู้ใช้ทุกคนเขียนแฟ้มบริษัทได้");
        case Reach::CompanyAcl:
            return QStringLiteral("ACL ของแฟ้มบริษัทให้ผู้ใช้อื่นเขียนได้");
    }
    return QString();
}

// ---- The files SQLite opens by their names beside a database -----------------------------
// The log ("-wal"), its index ("-shm") and the rollback journal ("-journal") are opened by
// SQLite itself, by their names, in the database's folder, which other accounts may write.
// The system's open is SQLite's through this layer, and what it opens is judged on the opened
// file, never by a name or a count that another account can change between two calls:
//  - a side that is not there is made here, with its rights from before any other process can
//    open it (a file of no name, given its rights and then its name, where none stands): a
//    program opening it a moment later never meets a file of narrower rights, and it is this
//    process's own new file whatever name stood there a moment before;
//  - one that stands there already is opened without following a link and without waiting
//    (a FIFO would hold the open for ever), and used only when the opened file is what a side
//    of this company may be: a plain file of one name on the company's file system, with the
//    company's rights, made by the company's owner or of its group, and holding anything but a
//    database (another company's file linked there). A side of narrower rights that is still
//    empty is looked at again for a moment: another program may be making it (SQLite gives a
//    new side its rights right after making it). What is opened must still be under the
//    side's name, its one name: another file of the folder linked there a moment and unlinked
//    again is never taken for a side;
//  - where the company keeps its log, the log and its index take the company's rights with
//    nobody's right to write but this account's: no group that gains a member later, nor a
//    company whose rights are widened while programs hold it, opens the index to another
//    account. The index of a company anywhere else is never opened nor mapped;
//  - an account that may only read the company never makes a side, so it leaves nothing behind
//    that its owner could not write; one that may write it never goes on with a side it can
//    only read (every save would be refused in English, an index read alone for its life), and
//    is told whose it is.
// Whatever is refused is closed at once and why is kept for the connection's failure
// (refusalText). The index's descriptor SQLite opens is known to the process while SQLite keeps
// it open, for the writer's look (a second descriptor of it, closed, would give up every lock
// the process holds on the index).

using OpenCall = int (*)(const char*, int, int);
using CloseCall = int (*)(int);
using FchmodCall = int (*)(int, mode_t);
using FchownCall = int (*)(int, uid_t, gid_t);
using UnlinkCall = int (*)(const char*);
OpenCall g_open = nullptr;
CloseCall g_close = nullptr;
FchmodCall g_fchmod = nullptr;
FchownCall g_fchown = nullptr;
UnlinkCall g_unlink = nullptr;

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
const SideName* sideOf(const char* path) {
    const std::size_t length = path ? std::strlen(path) : 0;
    for (const SideName& s : kSides)
        if (endsWith(path, length, s.tail)) return &s;
    return nullptr;
}
QByteArray companyOf(const char* side, const SideName& s) {
    const QByteArray name(side);
    return name.left(name.size() - qsizetype(std::strlen(s.tail)));
}

// What a side, or a write of the company, is refused for.
enum class Refused {
    None,
    Link,          // a symbolic link stands there
    NotAFile,      // a folder, a FIFO, a device
    SecondName,    // the opened file has another name: another folder's file
    Foreign,       // a file of other rights, another owner or group, or another file system
    NotASide,      // a database
    Unwritable,    // this account may write the company but not this side
    Gone,          // its name was taken away right after the open: opened again
    NoRoom,        // no room on the disk to make it: told as a full disk
    KeptInLog,     // the index of a company kept in its log where the log may not be
    OthersWrite,   // the log or its index of a company in its log, which another account may write
    PlaceChanged,  // the company, reached by another account since the program holds it in its log
    Replaced,      // the log or its index the program holds, no longer under its name
    CompanyNames,  // the company, written while its file has more than one name
    Left,          // the log the process held, left as the rights of its company changed
};
struct Refusal {
    Refusal() = default;
    explicit Refusal(Refused w, uid_t o = 0, int c = SQLITE_CANTOPEN, Reached r = {})
        : why(w), owner(o), code(c), reach(r) {}
    Refused why = Refused::None;
    uid_t owner = 0;
    int code = SQLITE_CANTOPEN;  // what SQLite failed with for it
    Reached reach;               // PlaceChanged, KeptInLog, Left: who may reach it
    bool folded = false;         // Left: everything the log held is in the company file
};

// The company file as SQLite opened it, by its path: what its sides are judged against.
struct Company {
    dev_t device = 0;
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
    bool writable = false;  // this account may write it
    QByteArray acl;         // its ACL, as the system keeps it; empty where it has none
};

// Whether the company's ACL lets the account write it: an entry of its own, within the mask.
bool aclLetsWrite(const QByteArray& acl, uid_t account) {
    bool named = false;
    std::uint16_t mask = 7;
    for (const AclEntry& e : aclEntries(acl)) {
        if (e.tag == kAclUser && e.id == account) named = e.rights & 2;
        if (e.tag == kAclMask) mask = e.rights;
    }
    return named && (mask & 2);
}
// The ACL a side of this account's, of the group `group`, takes so that exactly those who may
// write the company write it, each with the rights the company gives it: the company's
// entries within its mask, the company's owner named with its owner's rights where another
// account makes the side (this account's the side owner's), the company's group named where
// the side's group is another, and the mask all of them.
QByteArray sideAcl(const Company& company, gid_t group) {
    const uid_t me = ::geteuid();
    std::uint16_t owners = 6, groups = 0, mask = 7, others = 0;
    for (const AclEntry& e : aclEntries(company.acl)) {
        if (e.tag == kAclOwner) owners = e.rights;
        if (e.tag == kAclOwningGroup) groups = e.rights;
        if (e.tag == kAclMask) mask = e.rights;
        if (e.tag == kAclOthers) others = e.rights;
    }
    std::vector<AclEntry> entries;
    std::uint16_t all = 0;
    const auto add = [&](std::uint16_t tag, std::uint16_t rights, std::uint32_t id) {
        entries.push_back({tag, rights, id});
        all |= rights;
    };
    for (const AclEntry& e : aclEntries(company.acl)) {
        if (e.tag == kAclUser && e.id != me && e.id != company.owner) add(kAclUser, e.rights & mask, e.id);
        if (e.tag == kAclGroup && !(group != company.group && e.id == company.group))
            add(kAclGroup, e.rights & mask, e.id);
    }
    if (company.owner != me) add(kAclUser, owners, company.owner);
    if (group != company.group) add(kAclGroup, groups & mask, company.group);
    add(kAclOwningGroup, group == company.group ? groups & mask : 0, kAclNoId);
    entries.push_back({kAclOwner, std::uint16_t(company.owner == me ? owners : 6), kAclNoId});
    entries.push_back({kAclMask, all, kAclNoId});
    entries.push_back({kAclOthers, others, kAclNoId});
    return aclBytes(std::move(entries));
}

std::mutex& sidesGuard() {
    static auto* g = new std::mutex;  // used while the process ends
    return *g;
}
// The sides refused, by their paths, until one of that name is opened; the companies whose
// writes were refused, by theirs, until one is let through.
std::map<QByteArray, Refusal>& refusals() {
    static auto* all = new std::map<QByteArray, Refusal>;
    return *all;
}
// SQLite's descriptors of the indexes open in the process, by the indexes' paths; and of the
// logs, by theirs.
std::map<QByteArray, int>& openIndexes() {
    static auto* all = new std::map<QByteArray, int>;
    return *all;
}
std::multimap<QByteArray, int>& openLogs() {
    static auto* all = new std::multimap<QByteArray, int>;
    return *all;
}
// SQLite's descriptors of the logs and indexes kept where nobody but this account writes them:
// the rights SQLite gives them after its open lose every write but the owner's.
std::set<int>& keptNarrow() {
    static auto* all = new std::set<int>;
    return *all;
}
// SQLite's descriptors of its transient files (a sort's, a temporary table's: made exclusively
// beside no company and removed at once).
std::set<int>& transientFiles() {
    static auto* all = new std::set<int>;
    return *all;
}
// The company files opened in the process, by their paths (a handful: kept).
std::map<QByteArray, Company>& companies() {
    static auto* all = new std::map<QByteArray, Company>;
    return *all;
}
// The company file of that path as the process opened it; none where it has not.
std::optional<Company> companyAt(const QByteArray& path) {
    const std::lock_guard<std::mutex> hold(sidesGuard());
    const auto it = companies().find(path);
    return it == companies().end() ? std::nullopt : std::optional<Company>(it->second);
}
// Set while the layer opens a main database: the open that follows is the company file's.
thread_local bool t_openingCompany = false;
// The descriptor the layer's last open of a file of SQLite's gave on this thread.
thread_local int t_opened = -1;
// Set while the company file is read alone (foreignLogText): its log is not there for SQLite.
thread_local bool t_withoutLog = false;
// Set while a connection folds a log the process leaves (see Leaver): the log and index it
// may open, those the process holds, never one another opening made meanwhile under the names.
struct FoldedSides {
    bool on = false;
    dev_t device = 0;
    ino_t log = 0;
    ino_t index = 0;
};
thread_local FoldedSides t_folding;

void refuse(const QByteArray& key, const Refusal& r) {
    const std::lock_guard<std::mutex> hold(sidesGuard());
    refusals()[key] = r;
}
void letThrough(const QByteArray& key, Refused kind) {
    const std::lock_guard<std::mutex> hold(sidesGuard());
    const auto it = refusals().find(key);
    if (it != refusals().end() && it->second.why == kind) refusals().erase(it);
}
std::optional<Refusal> refusalOf(const QByteArray& key) {
    const std::lock_guard<std::mutex> hold(sidesGuard());
    const auto it = refusals().find(key);
    return it == refusals().end() ? std::nullopt : std::optional<Refusal>(it->second);
}

// The rights of a side: the journal the company's, so that every account that may write the
// company writes it; the log and its index (kept only where the company is this account's
// alone) the company's with nobody's right to write but the owner's.
mode_t sideRights(mode_t companyMode, bool narrow) {
    const mode_t rights = companyMode & 0666;
    return narrow ? mode_t(rights & ~(S_IWGRP | S_IWOTH)) : rights;
}

// Whether an existing side holds a database (another company's file given that name): whatever
// else it holds, SQLite reads as a side of its kind (a journal with nothing to play back, a log
// or an index made anew).
bool holdsADatabase(int fd, off_t size) {
    if (size < 16) return false;
    unsigned char head[16] = {};
    ssize_t n = -1;
    do n = ::pread(fd, head, sizeof head, 0);
    while (n < 0 && errno == EINTR);
    return n == 16 && std::memcmp(head, "SQLite format 3", 16) == 0;
}

// A journal whose first byte is not zero is one SQLite rolls back; one that is not SQLite's
// (its first bytes not the journal's mark) holds nothing it plays back, and SQLite's rollback
// leaves it as it is where the journal is emptied rather than removed: it would then be taken
// for one to roll back at every read of every program. It is emptied here, through the
// descriptor opened to write it, as SQLite's rollback of it would leave the company (a writer
// of SQLite's writes the journal's first bytes zero until it marks it).
void emptyWhatNoWriterLeft(int fd) {
    static const unsigned char kMark[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
    unsigned char head[8] = {};
    ssize_t n = -1;
    do n = ::pread(fd, head, sizeof head, 0);
    while (n < 0 && errno == EINTR);
    if (n <= 0 || head[0] == 0 || (n == 8 && std::memcmp(head, kMark, 8) == 0)) return;
    if (::ftruncate(fd, 0) == 0) ::fsync(fd);
}

// How often, and how long apart, an empty side of narrower rights is looked at again.
constexpr int kLooksAtANewSide = 20;
constexpr useconds_t kNewSideLookUs = 1000;

// Whether the opened side is one the company's side may be (see above); `made` when this
// process made it just now, `narrow` for a log or index kept where only this account writes.
Refused judge(int fd, const char* path, Side side, const Company* company, bool made, bool narrow) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return Refused::NotAFile;
    if (!S_ISREG(st.st_mode)) return Refused::NotAFile;
    if (st.st_nlink == 0) return Refused::Gone;
    if (st.st_nlink != 1) return Refused::SecondName;
    if (made) return Refused::None;
    // Its one name is the side's: a file of another name linked there a moment (and unlinked
    // again) is not taken for a side, whatever it holds.
    const auto named = [&] {
        struct stat at {};
        return ::lstat(path, &at) == 0 && at.st_dev == st.st_dev && at.st_ino == st.st_ino;
    };
    if (!named()) return Refused::Gone;
    if (!company) return holdsADatabase(fd, st.st_size) ? Refused::NotASide : Refused::None;
    const uid_t me = ::geteuid();
    const mode_t wanted = sideRights(company->mode, narrow);
    // Being made by another program, which gives it its rights right after its open.
    for (int look = 0; st.st_size == 0 && (wanted & ~st.st_mode) != 0 && look < kLooksAtANewSide; ++look) {
        ::usleep(kNewSideLookUs);
        if (::fstat(fd, &st) != 0) return Refused::NotAFile;
    }
    if (st.st_nlink != 1) return Refused::SecondName;
    if (!named()) return Refused::Gone;
    // A log or index of this account's own where only it writes: nobody else's right to write
    // kept, through its descriptor (an earlier release gave them the company's rights). No
    // other side's rights are changed: what the program did not make it leaves as it is.
    if (narrow && st.st_uid == me && (st.st_mode & (S_IWGRP | S_IWOTH)) &&
        g_fchmod(fd, st.st_mode & 0777 & ~(S_IWGRP | S_IWOTH)) == 0)
        ::fstat(fd, &st);
    // A side the account that writes the company cannot write: every save would be refused.
    if (company->writable &&
        ::faccessat(AT_FDCWD, ("/proc/self/fd/" + QByteArray::number(fd)).constData(), W_OK, AT_EACCESS) != 0)
        return Refused::Unwritable;
    if (st.st_dev != company->device) return Refused::Foreign;
    if (narrow) {
        // Kept where only this account writes: nobody else's, nobody else's to write.
        if ((wanted & ~st.st_mode) != 0) return Refused::Foreign;
        if (othersMayWrite(fd, st)) return Refused::OthersWrite;
    } else {
        const bool byTheCompanys = st.st_uid == company->owner || st.st_uid == me ||
                                   (st.st_gid == company->group && (company->mode & S_IWGRP)) ||
                                   aclLetsWrite(company->acl, st.st_uid);
        // At least the rights the company gives (a private file of the owner's gives its group
        // none); a log of this account's made where only it wrote has its owner's alone.
        const bool ownLog = side != Side::Journal && st.st_uid == me;
        if (((wanted & ~st.st_mode) != 0 && !ownLog) || !byTheCompanys) return Refused::Foreign;
    }
    return holdsADatabase(fd, st.st_size) ? Refused::NotASide : Refused::None;
}

// A new side, open to read and write, with `rights` before its name shows: a file of no name
// in the folder, given its rights (and the ACL that follows `acl`'s, where given), then the name
// where none stands (errno EEXIST where one does). Where the system makes no such file, one
// made exclusively under its name and given its rights at once. -1 with errno on failure.
int makeSide(const char* path, int flags, mode_t rights, const Company* acl) {
    const QByteArray folder = folderOf(QByteArray(path));
    // Its ACL the company's where it has one (as the mode's bits, through the descriptor).
    const auto follow = [acl](int fd) {
        struct stat st {};
        if (!acl || acl->acl.isEmpty() || ::fstat(fd, &st) != 0) return true;
        const QByteArray bytes = sideAcl(*acl, st.st_gid);
        return ::fsetxattr(fd, "system.posix_acl_access", bytes.constData(), std::size_t(bytes.size()), 0) == 0;
    };
    int fd = g_open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, int(rights));
    if (fd >= 0) {
        if (g_fchmod(fd, rights) == 0 && follow(fd) &&
            ::linkat(AT_FDCWD, ("/proc/self/fd/" + QByteArray::number(fd)).constData(), AT_FDCWD, path,
                     AT_SYMLINK_FOLLOW) == 0)
            return fd;
        const int error = errno;
        g_close(fd);
        if (error == EEXIST || error == ENOSPC || error == EDQUOT) return errno = error, -1;
    } else if (errno == ENOSPC || errno == EDQUOT) {
        return -1;
    }
    fd = g_open(path, flags | O_CREAT | O_EXCL, int(rights));
    if (fd >= 0) {
        g_fchmod(fd, rights);
        follow(fd);
    }
    return fd;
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
    t_opened = fd;
    Company c;
    c.device = st.st_dev;
    c.owner = st.st_uid;
    c.group = st.st_gid;
    c.mode = st.st_mode;
    // This account may write it, whether or not this opening asked to.
    c.writable = (flags & O_ACCMODE) != O_RDONLY ||
                 ::faccessat(AT_FDCWD, ("/proc/self/fd/" + QByteArray::number(fd)).constData(), W_OK, AT_EACCESS) == 0;
    c.acl = aclOf(fd);
    const std::lock_guard<std::mutex> hold(sidesGuard());
    companies()[QByteArray(path)] = c;
    return fd;
}

int guardedOpen(const char* path, int flags, int mode) {
    const SideName* side = sideOf(path);
    if (!side) {
        if (t_openingCompany) return openCompany(path, flags, mode);
        const int fd = g_open(path, flags, mode);
        if (fd >= 0 && (flags & O_EXCL)) {
            const std::lock_guard<std::mutex> hold(sidesGuard());
            transientFiles().insert(fd);
        }
        return fd;
    }

    const QByteArray name(path);
    const QByteArray companyName = companyOf(path, *side);
    const std::optional<Company> company = companyAt(companyName);
    const bool toWrite = (flags & O_ACCMODE) != O_RDONLY;
    const bool logSide = side->side != Side::Journal;
    if (logSide && t_withoutLog) return errno = ENOENT, -1;
    const Reached reach = company && logSide ? reachOf(companyName, -1) : Reached{};
    // The index of a company kept where its log may not be is never opened, nor mapped.
    if (company && side->side == Side::Index && reach.why != Reach::None) {
        refuse(name, Refusal(Refused::KeptInLog, 0, SQLITE_CANTOPEN, reach));
        return errno = EPERM, -1;
    }
    // A writer never takes an index it could only read (SQLite tries that where the index was
    // not opened to be written): it would stay read-only for its life, every save refused.
    if (company && side->side == Side::Index && !toWrite && company->writable) return errno = EPERM, -1;
    const bool narrow = company && logSide && reach.why == Reach::None;
    // Never through a link, never waiting on what the name stands for.
    const int base = (flags & ~(O_CREAT | O_EXCL | O_TRUNC)) | O_NOFOLLOW | O_NONBLOCK;
    // A reader of a company it may not write makes nothing beside it, nor does the connection
    // that folds a log the process leaves.
    const bool make = (flags & O_CREAT) && !(company && !company->writable) && !t_folding.on;
    const mode_t rights = company ? sideRights(company->mode, narrow) : mode_t(mode & 0666);
    int fd = -1;
    bool made = false;
    Refusal refusal;
    for (int attempt = 0; attempt < 8; ++attempt) {
        int error = 0;
        made = false;
        // What stands there, as it is; made where nothing does (`made` kept true where the
        // making failed, for what the failure is told as).
        fd = g_open(path, base, mode);
        if (fd < 0) {
            error = errno;
            if (error == ENOENT && make) {
                fd = makeSide(path, base, rights, company && !narrow ? &*company : nullptr);
                made = true;
                // Made meanwhile by another program: opened as it stands.
                if (fd < 0 && errno == EEXIST) continue;
                error = fd < 0 ? errno : 0;
            }
        }
        refusal = Refusal{};
        if (fd < 0) {
            // Whose is what stands there now: the account whose file refused the open is told.
            struct stat st {};
            const bool seen = !made && ::lstat(path, &st) == 0;
            if ((error == EACCES || error == EPERM) && make) {
                // The folder this account may not write, where a side is to be made: told as
                // SQLite tells it (a folder read alone).
                if (made || (!seen && errno != ENOENT)) return errno = EACCES, -1;
                // Another account's file there, taken away right after (or another file given
                // the name since): looked at anew.
                if (!seen || st.st_uid == ::geteuid()) continue;
            }
            if (error == ELOOP) {
                refusal.why = Refused::Link;
            } else if (error == EISDIR || error == ENXIO) {
                refusal.why = Refused::NotAFile;
            } else if (error == ENOSPC || error == EDQUOT) {
                refusal.why = Refused::NoRoom;
            } else if ((error == EACCES || error == EPERM) && toWrite && company && company->writable) {
                refusal = Refusal(Refused::Unwritable, seen ? st.st_uid : ownerAt(path));
            } else {
                // A side this account may write the company beside, refused to be written: never
                // opened to be read alone after it either (SQLite tries that next).
                const std::optional<Refusal> before = refusalOf(name);
                if (before && before->why == Refused::Unwritable) return errno = EPERM, -1;
                errno = error;
                return -1;
            }
            break;
        }
        refusal.why = judge(fd, path, side->side, company ? &*company : nullptr, made, narrow);
        if (refusal.why == Refused::Gone) {
            g_close(fd);
            fd = -1;
            continue;
        }
        if (refusal.why == Refused::None && !toWrite && company && company->writable) {
            // Read alone where the company is written: another account's side this one may not write.
            const std::optional<Refusal> before = refusalOf(name);
            if (before && before->why == Refused::Unwritable) refusal = *before;
        }
        if (refusal.why != Refused::None) {
            struct stat st {};
            refusal.owner = ::fstat(fd, &st) == 0 ? st.st_uid : ::geteuid();
        }
        break;
    }
    if (fd < 0 && refusal.why == Refused::None) refusal.why = Refused::Gone;  // taken away again and again
    // The connection that folds a log the process leaves opens that log and its index alone.
    if (refusal.why == Refused::None && t_folding.on && logSide) {
        struct stat st {};
        if (::fstat(fd, &st) != 0 || st.st_dev != t_folding.device ||
            st.st_ino != (side->side == Side::Log ? t_folding.log : t_folding.index)) {
            g_close(fd);
            return errno = EPERM, -1;
        }
    }
    if (refusal.why == Refused::None) {
        if (side->side == Side::Journal && toWrite && !made) emptyWhatNoWriterLeft(fd);
        // SQLite's own waits on the file are its locks', never the open's.
        const int status = ::fcntl(fd, F_GETFL);
        if (status >= 0 && (status & O_NONBLOCK)) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
        const std::lock_guard<std::mutex> hold(sidesGuard());
        refusals().erase(name);
        if (side->side == Side::Index) openIndexes()[name] = fd;
        if (side->side == Side::Log) openLogs().emplace(name, fd);
        if (narrow) keptNarrow().insert(fd);
        t_opened = fd;
        return fd;
    }
    refuse(name, refusal);
    if (fd >= 0) g_close(fd);
    // Not EACCES: SQLite reads that of a journal it makes as a folder it may not write.
    errno = refusal.why == Refused::Link ? ELOOP : refusal.why == Refused::NoRoom ? ENOSPC : EPERM;
    return -1;
}

int guardedClose(int fd) {
    bool transient = false;
    {
        const std::lock_guard<std::mutex> hold(sidesGuard());
        for (auto it = openIndexes().begin(); it != openIndexes().end(); ++it)
            if (it->second == fd) {
                openIndexes().erase(it);
                break;
            }
        for (auto it = openLogs().begin(); it != openLogs().end(); ++it)
            if (it->second == fd) {
                openLogs().erase(it);
                break;
            }
        keptNarrow().erase(fd);
        transient = transientFiles().erase(fd) > 0;
    }
    // A large transient file (a sort's of many rows) is closed aside: the system frees its
    // blocks as its last descriptor closes, a tenth of a second for a few hundred megabytes,
    // inside the statement's last step.
    constexpr blkcnt_t kBlocksClosedAside = (16 << 20) / 512;
    struct stat st {};
    if (transient && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 0 &&
        st.st_blocks >= kBlocksClosedAside) {
        closeAside(fd, g_close);
        return 0;
    }
    return g_close(fd);
}

// SQLite gives a side it made the company's rights: a log or an index kept where only this
// account writes keeps nobody's right to write but its owner's.
// A side that has those rights already is left as it is: a change, even to the same rights, is
// a change of rights that every program holding the log meets (see Leaver).
int guardedFchmod(int fd, mode_t mode) {
    {
        const std::lock_guard<std::mutex> hold(sidesGuard());
        if (keptNarrow().count(fd)) mode &= mode_t(~(S_IWGRP | S_IWOTH));
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && (st.st_mode & 07777) == (mode & 07777)) return 0;
    return g_fchmod(fd, mode);
}
// So is one SQLite gives the owner and group it has (it gives a side the company's as root).
int guardedFchown(int fd, uid_t owner, gid_t group) {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && (owner == uid_t(-1) || st.st_uid == owner) &&
        (group == gid_t(-1) || st.st_gid == group))
        return 0;
    return g_fchown(fd, owner, group);
}

// SQLite removes a log's index by its name as the last connection leaves the log; beside a
// company where others write, nothing is removed by its name (another account may have put
// another file under it meanwhile).
int guardedUnlink(const char* path) {
    const SideName* side = sideOf(path);
    if (side && side->side != Side::Journal) {
        const QByteArray company = companyOf(path, *side);
        if (companyAt(company) && !keptHere(company)) return 0;
    }
    return g_unlink(path);
}

// SQLite's descriptor of the database's index; -1 where it has none open.
int indexOf(const char* database) {
    const std::lock_guard<std::mutex> hold(sidesGuard());
    const auto it = openIndexes().find(QByteArray(database) + "-shm");
    return it == openIndexes().end() ? -1 : it->second;
}

// The folder the file's file system is mounted at: the last folder up from it on the same disk.
QByteArray mountOf(const QByteArray& file) {
    QByteArray at = folderOf(file);
    struct stat here {};
    if (::stat(at.constData(), &here) != 0) return at;
    while (at != "/") {
        const QByteArray up = folderOf(at);
        struct stat st {};
        if (::stat(up.constData(), &st) != 0 || st.st_dev != here.st_dev) break;
        at = up;
    }
    return at;
}
// A path as one word of a shell's command line.
QString shellWord(const QString& path) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./-]+$"));
    if (plain.match(path).hasMatch()) return path;
    return QLatin1Char('\'') + QString(path).replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
}

// Why a side was refused, or a write of the company, in Thai, naming it (and whose it is where
// that is the matter). None tells anyone to remove a side SQLite may read as the company's own.
QString refusedText(const QByteArray& path, const Refusal& r) {
    const QString shown = QDir::toNativeSeparators(QFile::decodeName(path));
    switch (r.why) {
        case Refused::None:
        case Refused::NoRoom:
            return QString();
        case Refused::Gone:
            return sharedFaultText(QFile::decodeName(path), SharedFault::Swapped);
        case Refused::Link:
            return QStringLiteral(
                       "แฟ้ม %1 ที่อยู่ข้างแฟ้มบริษัทเป็นลิงก์ (symbolic link) ที่ผู้อื่นวางไว้ "
                       "โปรแกรมจึงไม่เปิดแฟ้มผ่านลิงก์นี้และไม่บันทึกข้อมูล\nลิงก์นั้นไม่ใช่ข้อมูลของบริษัท "
                       "โปรดให้ผู้ดูแลระบบย้ายลิงก์นั้นออกไปจากโฟลเดอร์ของบริษัท (สิ่งที่ลิงก์ชี้ไปไม่ถูกแตะต้อง) "
                       "แล้วลองใหม่อีกครั้ง..")
                .arg(shown);
        case Refused::NotAFile:
            return QStringLiteral(
                       "%1 ที่อยู่ข้างแฟ้มบริษัทไม่ใช่แฟ้มธรรมดา (เป็นโฟลเดอร์หรือแฟ้มพิเศษที่ผู้อื่นวางไว้) "
                       "โปรแกรมจึงไม่เปิดบริษัทนี้\nสิ่งที่อยู่ในชื่อนั้นไม่ใช่ข้อมูลของบริษัท "
                       "โปรดให้ผู้ดูแลระบบย้ายออกไปจากโฟลเดอร์ของบริษัทแล้วลองใหม่อีกครั้ง..")
                .arg(shown);
        case Refused::SecondName:
            return sharedFaultText(QFile::decodeName(path), SharedFault::SecondName);
        case Refused::Foreign:
            return QStringLiteral(
                       "แฟ้ม %1 ของผู้ใช้ %2 ที่อยู่ข้างแฟ้มบริษัทมีเจ้าของ กลุ่ม หรือสิทธิ์ไม่ตรงกับแฟ้มบริษัท "
                       "โปรแกรมจึงไม่เขียนแฟ้มนั้นและไม่บันทึกข้อมูล\n"
                       "โปรดให้ผู้ดูแลระบบให้แฟ้มนั้นมีกลุ่มและสิทธิ์เช่นเดียวกับแฟ้มบริษัท แล้วลองใหม่อีกครั้ง "
                       "(อย่าลบแฟ้มนั้น: หากเป็นแฟ้มที่ย้อนงานซึ่งค้างอยู่ของบริษัท การลบจะทำให้ข้อมูลบริษัทเสียหาย)..")
                .arg(shown, accountNameOf(r.owner));
        case Refused::NotASide:
            return QStringLiteral(
                       "แฟ้ม %1 ของผู้ใช้ %2 ที่อยู่ข้างแฟ้มบริษัทเป็นแฟ้มฐานข้อมูล ไม่ใช่แฟ้มประกอบของบริษัทนี้ "
                       "โปรแกรมจึงไม่เขียนแฟ้มนั้นและไม่บันทึกข้อมูล\n"
                       "โปรดให้ผู้ดูแลระบบย้ายแฟ้มฐานข้อมูลนั้นไปไว้ที่อื่นแล้วลองใหม่อีกครั้ง..")
                .arg(shown, accountNameOf(r.owner));
        case Refused::Unwritable:
            return QStringLiteral(
                       "แฟ้ม %1 ที่อยู่ข้างแฟ้มบริษัทเป็นของผู้ใช้ %2 ซึ่งผู้ใช้ %3 เขียนไม่ได้ จึงบันทึกข้อมูลบริษัทนี้ไม่ได้\n"
                       "โปรดให้ผู้ใช้ %2 หรือผู้ดูแลระบบให้สิทธิ์เขียนแฟ้มนั้นแก่กลุ่มของบริษัท (chmod g+w แฟ้มนั้น) "
                       "แล้วลองใหม่อีกครั้ง "
                       "(อย่าลบแฟ้มนั้น: หากเป็นแฟ้มที่ย้อนงานซึ่งค้างอยู่ของบริษัท การลบจะทำให้ข้อมูลบริษัทเสียหาย)..")
                .arg(shown, accountNameOf(r.owner), accountNameOf(::geteuid()));
        case Refused::KeptInLog:
            return QStringLiteral(
                       "บริษัท %1 ถูกเก็บการเปลี่ยนแปลงไว้ในบันทึกล่วงหน้า (write-ahead log: %1-wal) "
                       "ในที่ที่ผู้ใช้อื่นเข้าถึงได้ (%2) "
                       "โดยโปรแกรมอื่น (เช่น โปรแกรมรุ่นก่อนหรือ sqlite3) ซึ่งผู้ใช้อื่นอาจตัดหรือเปลี่ยนแฟ้มดัชนีของบันทึกนั้นได้ "
                       "โปรแกรมจึงไม่ใช้บันทึกนั้นและยังไม่ได้อ่านหรือบันทึกข้อมูล\n"
                       "โปรดปิดทุกโปรแกรมที่เปิดบริษัทนี้อยู่ แล้วเปิดบริษัทนี้ใหม่อีกครั้ง "
                       "(โปรแกรมจะรวมบันทึกนั้นเข้าแฟ้มบริษัท)..")
                .arg(QDir::toNativeSeparators(QFile::decodeName(path.left(path.size() - 4))),
                     reachText(path.left(path.size() - 4), r.reach));
        case Refused::OthersWrite:
            if (!sideOf(path.constData())) return refusedText(path + "-shm", r);
            return QStringLiteral(
                       "แฟ้ม %1 (บันทึกล่วงหน้าหรือดัชนีของบันทึกนั้น) ผู้ใช้อื่นเขียนได้ "
                       "โปรแกรมจึงไม่ใช้แฟ้มนั้นและไม่บันทึกข้อมูล\n"
                       "โปรดปิดทุกโปรแกรมที่เปิดบริษัทนี้อยู่ แล้วเปิดบริษัทนี้ใหม่อีกครั้ง..")
                .arg(shown);
        case Refused::Replaced:
            return QStringLiteral(
                       "แฟ้มบันทึกล่วงหน้าของบริษัท %1 (%1-wal หรือ %1-shm) ถูกลบหรือเปลี่ยนเป็นแฟ้มอื่นระหว่างที่โปรแกรมใช้อยู่ "
                       "โปรแกรมจึงไม่บันทึกข้อมูลต่อ (โปรแกรมที่เปิดบริษัทหลังจากนั้นจะใช้บันทึกอีกชุดหนึ่ง) ข้อมูลยังไม่ได้บันทึก\n"
                       "โปรดปิดทุกโปรแกรมที่เปิดบริษัทนี้อยู่ แล้วเปิดบริษัทนี้ใหม่อีกครั้ง..")
                .arg(shown);
        case Refused::PlaceChanged:
            return QStringLiteral(
                       "ระหว่างที่โปรแกรมเก็บการเปลี่ยนแปลงของบริษัท %1 ไว้ในบันทึกล่วงหน้า (write-ahead log) "
                       "ผู้ใช้อื่นกลับเข้าถึงบริษัทนี้ได้ (%2) โปรแกรมจึงไม่บันทึกข้อมูลต่อ ข้อมูลยังไม่ได้บันทึก\n"
                       "โปรดปิดทุกโปรแกรมที่เปิดบริษัทนี้อยู่ แล้วเปิดบริษัทนี้ใหม่อีกครั้ง "
                       "(บริษัทจะเก็บการเปลี่ยนแปลงในแฟ้มย้อนงานแทน)..")
                .arg(shown, reachText(path, r.reach));
        case Refused::Left:
            return QStringLiteral(
                       "ระหว่างที่โปรแกรมเก็บการเปลี่ยนแปลงของบริษัท %1 ไว้ในบันทึกล่วงหน้า (write-ahead log) "
                       "สิทธิ์ เจ้าของ หรือชื่อของแฟ้มบริษัท โฟลเดอร์ของบริษัท หรือแฟ้มบันทึกนั้นถูกเปลี่ยน%2 "
                       "ผู้ใช้อื่นจึงอาจเปิดแฟ้มบันทึกนั้นค้างไว้ได้ %3 งานนี้ยังไม่ได้ทำ\n"
                       "โปรดปิดทุกโปรแกรมที่เปิดบริษัทนี้อยู่ แล้วเปิดบริษัทนี้ใหม่อีกครั้ง..")
                .arg(shown,
                     r.reach.why == Reach::None ? QString() : QStringLiteral(" (%1)").arg(reachText(path, r.reach)),
                     r.folded ? QStringLiteral("โปรแกรมจึงรวมบันทึกนั้นเข้าแฟ้มบริษัทแล้วและเลิกใช้บันทึกนั้น")
                              : QStringLiteral("โปรแกรมจึงเลิกใช้บันทึกนั้น (โปรแกรมที่เปิดบริษัทครั้งต่อไปจะรวมบันทึกนั้นเข้าแฟ้มบริษัท)"));
        case Refused::CompanyNames: {
            // Where its other names are found: the file's number on its disk, and the command
            // that lists every name of that number there.
            struct stat st {};
            const bool seen = ::stat(path.constData(), &st) == 0;
            const QString mount = QDir::toNativeSeparators(QFile::decodeName(mountOf(path)));
            const QString where =
                seen ? QStringLiteral(" (แฟ้มนี้คือแฟ้มหมายเลข %1 บนดิสก์ที่ %2 คำสั่ง find %3 -xdev -inum %1 แสดงทุกชื่อของแฟ้มนั้น)")
                           .arg(QString::number(quint64(st.st_ino)), mount, shellWord(mount))
                     : QString();
            return QStringLiteral(
                       "แฟ้มบริษัท %1 มีชื่ออื่นอีก (hard link) โปรแกรมที่เปิดบริษัทด้วยชื่ออื่นนั้นจะไม่เห็นงานที่ค้างอยู่ของชื่อนี้ "
                       "และข้อมูลบริษัทอาจเสียหาย โปรแกรมจึงไม่บันทึกข้อมูล ข้อมูลยังไม่ได้บันทึก\n"
                       "โปรดปิดทุกโปรแกรมที่เปิดบริษัทนี้อยู่ แล้วให้ผู้ดูแลระบบลบชื่ออื่นนั้นของแฟ้มบริษัท "
                       "(ชื่อที่ไม่ใช่ %1)%2 แล้วลองใหม่อีกครั้ง..")
                .arg(shown, where);
        }
    }
    return QString();
}

// The log of a company no longer kept where only this account writes, as the machine's last
// connection leaves it (its changes folded into the file, the file held alone, nothing of the
// log read again): given the company file's group and rights as they are now (`companyFd`,
// SQLite's descriptor of it) through SQLite's own descriptors of it (the file judged the
// company's when opened), so that the office's next opening takes it back to its journal
// whichever account of the group it is. Never while programs hold the log: another account's
// cut of it would then lose saves told as saved. The index is left as it is (no program opens
// it there again).
void giveLogTheCompanysRights(const QByteArray& company, int companyFd) {
    struct stat c {};
    if (companyFd < 0 || ::fstat(companyFd, &c) != 0) return;
    const mode_t rights = sideRights(c.st_mode, false);
    const uid_t me = ::geteuid();
    const std::lock_guard<std::mutex> hold(sidesGuard());
    const auto logs = openLogs().equal_range(company + "-wal");
    for (auto it = logs.first; it != logs.second; ++it) {
        const int fd = it->second;
        keptNarrow().erase(fd);
        struct stat st {};
        if (::fstat(fd, &st) != 0 || st.st_uid != me) continue;
        if (st.st_gid != c.st_gid && ::fchown(fd, uid_t(-1), c.st_gid) == 0) ::fstat(fd, &st);
        if ((rights & ~st.st_mode) != 0) g_fchmod(fd, (st.st_mode & 0777) | rights);
    }
}

// ---- A company held in its log, left as its rights change ---------------------------------
// Whatever another account opens of the log or its index while it may (rights widened for a
// moment and put back, the folder made the office's, an ACL, a group that gains a member), it
// keeps after the rights are put back: a cut of the index under a program that maps it ends
// that program, a cut of the log loses the saves it holds. So from the moment the process maps
// a company's index it watches the company file, its folder and the log and index beside it
// (the system's notice of changed rights, owners, links and names) and the system's lists of
// accounts; the looks of the writes and reads meet what the notices miss. At any such change
// the process leaves the log:
//  - from then its connections' locks of the log are refused (told in Thai), none of them maps
//    the index again or writes the company file, and no connection of the process opened
//    later uses the log until they are closed;
//  - once a write of its own under way has ended (its commit in the file, where every program
//    reads it), what the process maps of the index becomes memory of its own (a copy, moved
//    over it at once): no cut of the file reaches it;
//  - with every writer of the machine held off (the log's write lock, taken beside SQLite's
//    own), that copy is read again from the file (a commit of another program's since is in
//    it), everything the log holds is folded into the company file, and, once no other program
//    maps the index as the file, the log and its index, still the files the process held, are
//    taken from their names: the next opening makes them anew, so that a descriptor another
//    account opened meanwhile reaches only files the company no longer uses.
// The other programs of the machine that hold the log meet the same change and leave it alike
// (the first to fold takes the log from its names; the others find it so, and fold nothing);
// a write or a fold of one that comes after the log was taken from its names finds them gone
// (looked at under its lock) and is refused.

enum class HeldState { Kept, Leaving, Left };

// A region of a log's index the process maps: where, how long, and from where in the file.
struct MappedRegion {
    void* at;
    std::size_t size;
    off_t offset;
};

// The region made memory of the process's own at once: a copy of it, moved over it, so that
// whoever reads it meanwhile reads either.
void ownCopy(const MappedRegion& r) {
    void* copy = ::mmap(nullptr, r.size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (copy == MAP_FAILED) return;
    std::memcpy(copy, r.at, r.size);
    if (::mremap(copy, r.size, r.size, MREMAP_MAYMOVE | MREMAP_FIXED, r.at) == MAP_FAILED) ::munmap(copy, r.size);
}

// A company's log as the process holds it.
struct HeldLog {
    explicit HeldLog(const QByteArray& file) : company(file) {}
    QByteArray company;
    std::atomic<HeldState> state{HeldState::Kept};
    int users = 0;                      // the layer files that map its index now (the
                                        // regions stay mapped while there is one)
    std::atomic<int> writing{0};        // its connections that hold the log's write lock
    bool leaving = false;               // a leaving is under way
    bool closing = false;               // the machine's last connection removes the log
    std::vector<MappedRegion> regions;  // the index, as the process maps it
    int notices = -1;                   // the queue of the system's notices of its company's folder and file
    int folderWatch = -1;
    int companyWatch = -1;
};

// How long a leaving waits for the writers and readers of the machine to let it fold the log,
// and for the other programs that map the index as the file to stop mapping it so; and for a
// write of the process's own under way to end (every lock it asks for after is refused).
constexpr std::chrono::milliseconds kLeaveWait{2000};
constexpr std::chrono::milliseconds kOwnWriteWait{30000};
// The byte of the index each program that maps it as the file holds a shared lock of (past
// SQLite's own locks and the mark of its first connection, 120 to 128), given up once its copy
// of the index is its own: a leaving takes the log from its names once none holds it.
constexpr off_t kMappedMarkByte = 129;

// Takes (F_RDLCK, F_WRLCK) or gives up (F_UNLCK) the descriptor's lock of one byte of an index,
// the open file description's (every process's lock of the byte meets it, this one's too);
// whether it was taken.
bool lockIndexByte(int fd, off_t at, short kind) {
    struct flock lock {};
    lock.l_type = kind;
    lock.l_whence = SEEK_SET;
    lock.l_start = at;
    lock.l_len = 1;
    return fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}
// The same, tried again until the deadline.
bool lockIndexByteBy(int fd, off_t at, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        if (lockIndexByte(fd, at, F_WRLCK)) return true;
        if ((errno != EAGAIN && errno != EACCES) || std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
// What the notices of the company's folder and file are asked for.
constexpr std::uint32_t kFolderNotices =
    IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
constexpr std::uint32_t kCompanyNotices = IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;

// Guards the logs held and the notices' watches; taken before SQLite's own locks of the index
// (layerShmUnmap), never while the sides' guard is held.
std::mutex& heldGuard() {
    static auto* g = new std::mutex;  // used while the process ends
    return *g;
}
// The company's log the process holds now, by the company's path: one the process left stays
// here until its connections that mapped it are closed.
std::map<QByteArray, HeldLog*>& heldLogs() {
    static auto* all = new std::map<QByteArray, HeldLog*>;
    return *all;
}

// The thread that reads the notices and leaves the logs that changed.
class Leaver {
public:
    static Leaver& instance() {
        static Leaver leaver;
        return leaver;
    }
    ~Leaver() { end(); }
    Leaver(const Leaver&) = delete;
    Leaver& operator=(const Leaver&) = delete;

    // Watches the new log's company (heldGuard held), the thread started at the first: a queue
    // of notices of its own, which holds none from before it (another log's of the folder,
    // or this one's of before it was held).
    void watch(HeldLog* h) {
        start();
        h->notices = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (h->notices < 0) return;
        const QByteArray folder = folderOf(h->company);
        h->folderWatch =
            ::inotify_add_watch(h->notices, folder.constData(), kFolderNotices | IN_ONLYDIR | IN_DONT_FOLLOW);
        h->companyWatch = ::inotify_add_watch(h->notices, h->company.constData(), kCompanyNotices | IN_DONT_FOLLOW);
        wake();
    }
    // Its queue closed by the thread, which may be waiting on it.
    void unwatch(HeldLog* h) {
        if (h->notices < 0) return;
        {
            const std::lock_guard<std::mutex> hold(m_guard);
            m_closing.push_back(h->notices);
        }
        h->notices = -1;
        wake();
    }
    // The company's log to be left, at once (the looks found its place changed).
    void request(const QByteArray& company) {
        start();
        {
            const std::lock_guard<std::mutex> hold(m_guard);
            m_asked.insert(company);
        }
        wake();
    }
    // No leaving begins from now on; the one under way is waited for.
    void end() {
        {
            const std::lock_guard<std::mutex> hold(m_guard);
            m_ended = true;
        }
        wake();
        if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
    }

private:
    Leaver() = default;

    void start() {
        const std::lock_guard<std::mutex> hold(m_guard);
        if (m_thread.joinable() || m_ended) return;
        m_wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (m_wake < 0) return;
        // A group that gains a member, an account made: the lists written anew.
        m_accounts = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_accounts >= 0)
            ::inotify_add_watch(m_accounts, "/etc", IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_ONLYDIR);
        m_thread = std::thread([this] { run(); });
        pthread_setname_np(m_thread.native_handle(), kWatchThreadName);
        if (QCoreApplication::instance()) qAddPostRoutine([] { Leaver::instance().end(); });
    }
    void wake() {
        if (m_wake < 0) return;
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wake, &one, sizeof one);
    }

    void run() {
        for (;;) {
            // The queues of the logs held now, beside the thread's own.
            std::vector<pollfd> waits{{m_wake, POLLIN, 0}, {m_accounts, POLLIN, 0}};
            std::vector<QByteArray> of{QByteArray(), QByteArray()};
            {
                const std::lock_guard<std::mutex> hold(heldGuard());
                for (const auto& [company, h] : heldLogs())
                    if (h->notices >= 0 && h->state == HeldState::Kept) {
                        waits.push_back({h->notices, POLLIN, 0});
                        of.push_back(company);
                    }
            }
            if (::poll(waits.data(), nfds_t(waits.size()), -1) < 0 && errno != EINTR) return;
            std::uint64_t woken = 0;
            [[maybe_unused]] const ssize_t n = ::read(m_wake, &woken, sizeof woken);
            std::set<QByteArray> changed;
            std::vector<int> closing;
            {
                const std::lock_guard<std::mutex> hold(m_guard);
                if (m_ended) return;
                changed.swap(m_asked);
                closing.swap(m_closing);
            }
            if (m_accounts >= 0 && (waits[1].revents & POLLIN) && accountsNoticed()) {
                // Learnt again now, and every log judged again.
                g_accountsNoticed.store(true);
                for (const QByteArray& company : keptCompanies())
                    if (!keptHere(company)) changed.insert(company);
            }
            for (std::size_t i = 2; i < waits.size(); ++i)
                if (std::find(closing.begin(), closing.end(), waits[i].fd) == closing.end() &&
                    (waits[i].revents & POLLIN) && noticed(waits[i].fd, of[i]))
                    changed.insert(of[i]);
            for (const int fd : closing) ::close(fd);
            for (const QByteArray& company : changed) leave(company);
        }
    }

    // The companies whose logs the process keeps now.
    static std::vector<QByteArray> keptCompanies() {
        std::vector<QByteArray> kept;
        const std::lock_guard<std::mutex> hold(heldGuard());
        for (const auto& [company, h] : heldLogs())
            if (h->state == HeldState::Kept) kept.push_back(company);
        return kept;
    }

    // Whether the lists of accounts were written anew, from the notices of /etc.
    bool accountsNoticed() const {
        bool written = false;
        forEachNotice(m_accounts, [&](const inotify_event& e, const QByteArray& name) {
            if (!(e.mask & IN_IGNORED) && (name == "group" || name == "passwd" || name == "gshadow")) written = true;
        });
        return written;
    }
    // Whether the notices of the company's log (all read) tell of a change of its rights,
    // owners, links or log: the folder's own, the company file's, and those of the names of the
    // company, its log and its index in the folder. The process's own last connection of the
    // log removes it without a change.
    static bool noticed(int queue, const QByteArray& company) {
        bool changed = false;
        const QByteArray bare = company.mid(folderOf(company).size() + 1);
        forEachNotice(queue, [&](const inotify_event& e, const QByteArray& name) {
            if (e.mask & IN_IGNORED) return;
            changed = changed || (e.mask & IN_Q_OVERFLOW) || name.isEmpty() || name == bare + "-wal" ||
                      name == bare + "-shm" || (name == bare && (e.mask & IN_ATTRIB));
        });
        if (!changed) return false;
        const std::lock_guard<std::mutex> hold(heldGuard());
        const auto it = heldLogs().find(company);
        return it != heldLogs().end() && !it->second->closing;
    }
    template <class Each>
    static void forEachNotice(int queue, Each each) {
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t n = ::read(queue, buffer, sizeof buffer);
            if (n <= 0) return;
            for (const char* at = buffer; at < buffer + n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(at);
                at += sizeof(inotify_event) + e->len;
                each(*e, e->len ? QByteArray(e->name) : QByteArray());
            }
        }
    }

    // Leaves the company's log the process holds (see above).
    static void leave(const QByteArray& company) {
        // Told from the first refusal on.
        Refusal why(Refused::Left, 0, SQLITE_IOERR_SHMLOCK, reachOf(company, -1));
        HeldLog* h = nullptr;
        {
            const std::lock_guard<std::mutex> hold(heldGuard());
            const auto it = heldLogs().find(company);
            if (it == heldLogs().end() || it->second->state != HeldState::Kept) return;
            h = it->second;
            refuse(company, why);
            h->state = HeldState::Leaving;
            h->leaving = true;
        }
        // What the connections map made memory of their own at once, but for a write of one of
        // them under way: its commit goes to the file, where every program reads it (a commit
        // to a copy of its own would be written over by the next program's).
        const auto mine = std::chrono::steady_clock::now() + kOwnWriteWait;
        bool copied = false;
        while (!(copied = h->writing.load() == 0) && std::chrono::steady_clock::now() < mine)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (copied) {
            const std::lock_guard<std::mutex> hold(heldGuard());
            if (h->users > 0)
                for (const MappedRegion& r : h->regions) ownCopy(r);
            lockIndexByte(indexOf(company.constData()), kMappedMarkByte, F_UNLCK);
        }
        why.folded = copied && foldAway(company, h);
        refuse(company, why);
        const std::lock_guard<std::mutex> hold(heldGuard());
        h->state = HeldState::Left;
        h->leaving = false;
        release(h);
    }

    // Folds everything the company's log holds into the company file and takes the log and
    // its index from their names, where they are still the files the process holds; whether it
    // did (else they stay, for the next opening to bring back).
    static bool foldAway(const QByteArray& company, HeldLog* h);

    std::mutex m_guard;
    std::thread m_thread;
    std::set<QByteArray> m_asked;
    std::vector<int> m_closing;  // the queues of logs no longer held, for the thread to close
    int m_wake = -1;
    int m_accounts = -1;
    bool m_ended = false;
};

// Forgets the held log once nothing of the process uses it (heldGuard held).
void release(HeldLog* h) {
    if (h->users > 0 || h->leaving) return;
    const auto it = heldLogs().find(h->company);
    if (it != heldLogs().end() && it->second == h) heldLogs().erase(it);
    Leaver::instance().unwatch(h);
    delete h;
}

// Whether the process's connections may map the company's index: none while a log it left is
// still mapped by a connection opened before.
bool keepsLog(const QByteArray& company) {
    const std::lock_guard<std::mutex> hold(heldGuard());
    const auto it = heldLogs().find(company);
    return it == heldLogs().end() || it->second->state == HeldState::Kept;
}

// A region of the company's index the layer file mapped (none where the index has none yet):
// noted, and the file counted among its users (it holds the process's index open from its
// first map on); whether the log is still kept. One the connection that folds a leaving log
// maps anew is made the process's own at once, as the others were.
bool noteMapped(LayerFile* l, const MappedRegion& region) {
    bool made = false;
    bool kept = false;
    {
        const std::lock_guard<std::mutex> hold(heldGuard());
        HeldLog*& h = heldLogs()[QByteArray(l->path)];
        if (!h) {
            h = new HeldLog(QByteArray(l->path));
            Leaver::instance().watch(h);
            lockIndexByte(indexOf(l->path), kMappedMarkByte, F_RDLCK);
            made = true;
        }
        if (region.at && std::find_if(h->regions.begin(), h->regions.end(),
                                      [&](const MappedRegion& r) { return r.at == region.at; }) == h->regions.end()) {
            h->regions.push_back(region);
            if (h->state != HeldState::Kept) ownCopy(region);
        }
        if (!l->held) {
            l->held = h;
            ++h->users;
        }
        kept = l->folding || h->state == HeldState::Kept;
    }
    // A change between the look before the map and the first watch.
    if (made && !keptHere(QByteArray(l->path), l->fd)) Leaver::instance().request(QByteArray(l->path));
    return kept;
}

// Whether the layer file's log is left (its writes and locks refused).
bool logLeft(const LayerFile* l) {
    return l->held && !l->folding && l->held->state.load(std::memory_order_acquire) != HeldState::Kept;
}

// Removes the name where it still names the file (the folder's descriptor, never a link).
void removeIfStill(const QByteArray& path, const struct stat& held) {
    const QByteArray folder = folderOf(path);
    const int dir = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    const QByteArray bare = path.mid(folder.size() + 1);
    struct stat named {};
    if (::fstatat(dir, bare.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == held.st_dev &&
        named.st_ino == held.st_ino)
        ::unlinkat(dir, bare.constData(), 0);
    ::close(dir);
}

bool Leaver::foldAway(const QByteArray& company, HeldLog* h) {
    // The index and the log the process's connections hold.
    struct stat index {
    }, log{};
    {
        const std::lock_guard<std::mutex> hold(sidesGuard());
        const auto i = openIndexes().find(company + "-shm");
        if (i == openIndexes().end() || ::fstat(i->second, &index) != 0) return false;
        const auto logs = openLogs().equal_range(company + "-wal");
        bool seen = false;
        for (auto it = logs.first; it != logs.second; ++it) {
            struct stat one {};
            if (::fstat(it->second, &one) != 0) return false;
            if (seen && one.st_ino != log.st_ino) return false;  // two logs: none is folded here
            log = one;
            seen = true;
        }
        if (!seen) return false;
    }
    // A connection of its own, which opens only those; it holds the index mapped meanwhile.
    t_folding = FoldedSides{true, index.st_dev, log.st_ino, index.st_ino};
    sqlite3* db = nullptr;
    const int opened = sqlite3_open_v2(company.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    LayerFile* l = opened == SQLITE_OK ? mainFileOf(db) : nullptr;
    bool folded = false;
    if (l) {
        l->folding = true;
        sqlite3_busy_timeout(db, int(kLeaveWait.count()));
        // Its close never removes the log or its index by their names.
        int persist = 1;
        sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
        if (sqlite3_exec(db, "SELECT 1 FROM sqlite_master LIMIT 1", nullptr, nullptr, nullptr) == SQLITE_OK) {
            // Every writer of the machine held off, this process's among them: the log's write
            // lock, on SQLite's own descriptor of the index (a second one, closed, would give up
            // every lock of the process on it).
            const auto deadline = std::chrono::steady_clock::now() + kLeaveWait;
            const int fd = indexOf(company.constData());
            const bool held = lockIndexByteBy(fd, kWriteLockByte, deadline);
            // Another program that left the log first folded it and took it from its names
            // under that lock: copied again now, it would overwrite what a later opening wrote.
            struct stat named {};
            const bool ours = ::lstat((company + "-wal").constData(), &named) == 0 && named.st_dev == log.st_dev &&
                              named.st_ino == log.st_ino;
            // What the process maps of the index read again from the file, now that no writer
            // adds to it: a commit another program made after the process's copy is in it.
            // Read, never mapped: a cut file reads short, and the log is then left for the next
            // opening to bring back from the log itself.
            bool whole = held && ours;
            if (whole) {
                const std::lock_guard<std::mutex> hold(heldGuard());
                for (const MappedRegion& r : h->regions)
                    whole = whole && ::pread(fd, r.at, r.size, r.offset) == ssize_t(r.size);
            }
            // Then all it holds copied into the company file, past readers of older moments.
            while (whole && !folded) {
                int inLog = -1, copied = -1;
                folded =
                    sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, &inLog, &copied) == SQLITE_OK &&
                    inLog >= 0 && inLog == copied;
                if (folded || std::chrono::steady_clock::now() >= deadline) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            // Taken from their names once no other program maps the index as the file (or
            // after a while: one that holds it so that long does not keep the log open to all).
            if (folded) {
                if (lockIndexByteBy(fd, kMappedMarkByte, std::chrono::steady_clock::now() + kLeaveWait))
                    lockIndexByte(fd, kMappedMarkByte, F_UNLCK);
                removeIfStill(company + "-wal", log);
                removeIfStill(company + "-shm", index);
            }
            if (held) lockIndexByte(fd, kWriteLockByte, F_UNLCK);
        }
    }
    sqlite3_close(db);
    t_folding = FoldedSides{};
    return folded;
}

// ---- The file methods: the system's, with the looks of the log ---------------------------
// The index is mapped as the system maps it, only where the company keeps its log (one
// account's alone, which no other account may write); each write of the log looks again that
// it still is, and a reader looks now and then that nobody else may write its index.

// Why the index SQLite keeps for the file may not be used: another account may write it;
// empty where none may.
std::optional<Refusal> whyIndexRefused(const LayerFile* l) {
    const int index = l->index >= 0 ? l->index : indexOf(l->path);
    struct stat st {};
    if (index >= 0 && ::fstat(index, &st) == 0 && othersMayWrite(index, st))
        return Refusal(Refused::OthersWrite, st.st_uid, SQLITE_IOERR_SHMLOCK);
    return std::nullopt;
}

// Why the company of the file, held in its log, may no longer be written there: the place
// reached by another account now, or its index writable by one; empty where it may.
std::optional<Refusal> whyNotWrittenInLog(const LayerFile* l) {
    const Reached reach = reachOf(QByteArray(l->path), l->fd);
    if (reach.why != Reach::None) return Refusal(Refused::PlaceChanged, 0, SQLITE_IOERR_SHMLOCK, reach);
    return whyIndexRefused(l);
}

// Why the log the file's connection holds may not be written: the log or its index no longer
// under its name (another program opening the company would keep it in a log or an index of
// its own beside this one, or a program that left the log took them from their names); empty
// where both are. Looked at under the log's write lock: no program takes them from their names
// while it is held.
std::optional<Refusal> whySidesMoved(const LayerFile* l) {
    for (const SideName& side : kSides) {
        if (side.side == Side::Journal) continue;
        const QByteArray name = QByteArray(l->path) + side.tail;
        // Looked at while the descriptor cannot be closed under the look.
        bool seen = false;
        struct stat held {};
        {
            const std::lock_guard<std::mutex> hold(sidesGuard());
            int fd = -1;
            if (side.side == Side::Index) {
                const auto it = openIndexes().find(name);
                if (it != openIndexes().end()) fd = it->second;
            } else {
                const auto it = openLogs().find(name);
                if (it != openLogs().end()) fd = it->second;
            }
            seen = fd >= 0 && ::fstat(fd, &held) == 0;
        }
        struct stat named {};
        if (seen &&
            (::lstat(name.constData(), &named) != 0 || named.st_ino != held.st_ino || named.st_dev != held.st_dev))
            return Refusal(Refused::Replaced, held.st_uid, SQLITE_IOERR_SHMLOCK);
    }
    return std::nullopt;
}

void forget(LayerFile* f) {
    f->index = -1;
    sqlite3_free(f->path);
    f->path = nullptr;
}

int layerClose(sqlite3_file* f) {
    const int rc = systemOf(f)->pMethods->xClose(systemOf(f));
    if (HeldLog* h = std::exchange(layerOf(f)->held, nullptr)) {
        const std::lock_guard<std::mutex> hold(heldGuard());
        if (--h->users == 0) h->regions.clear();
        release(h);
    }
    forget(layerOf(f));
    return rc;
}
int layerRead(sqlite3_file* f, void* buf, int n, sqlite3_int64 at) {
    return systemOf(f)->pMethods->xRead(systemOf(f), buf, n, at);
}
// A connection whose log the process left never writes the company file again: what it would
// copy there from the log is the log's as it was, or what another account put in it.
int layerWrite(sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
    if (logLeft(layerOf(f)) || layerOf(f)->writesNothing) return SQLITE_IOERR_WRITE;
    return systemOf(f)->pMethods->xWrite(systemOf(f), buf, n, at);
}
int layerTruncate(sqlite3_file* f, sqlite3_int64 size) {
    if (logLeft(layerOf(f)) || layerOf(f)->writesNothing) return SQLITE_IOERR_TRUNCATE;
    return systemOf(f)->pMethods->xTruncate(systemOf(f), size);
}
int layerSync(sqlite3_file* f, int flags) { return systemOf(f)->pMethods->xSync(systemOf(f), flags); }
int layerFileSize(sqlite3_file* f, sqlite3_int64* size) { return systemOf(f)->pMethods->xFileSize(systemOf(f), size); }
// A write of a company in its rollback journal begins with the reserved lock: a company file of
// more than one name is not written (SQLite keeps a journal beside each name, and a program
// opening it by another name never sees the one this name's writer left).
int layerLock(sqlite3_file* f, int lock) {
    LayerFile* l = layerOf(f);
    if (lock == SQLITE_LOCK_RESERVED && l->path) {
        struct stat st {};
        const bool seen = l->fd >= 0 ? ::fstat(l->fd, &st) == 0 : ::stat(l->path, &st) == 0;
        if (seen && st.st_nlink > 1) {
            refuse(QByteArray(l->path), Refusal(Refused::CompanyNames, st.st_uid, SQLITE_IOERR_LOCK));
            return SQLITE_IOERR_LOCK;
        }
        letThrough(QByteArray(l->path), Refused::CompanyNames);
    }
    return systemOf(f)->pMethods->xLock(systemOf(f), lock);
}
int layerUnlock(sqlite3_file* f, int lock) { return systemOf(f)->pMethods->xUnlock(systemOf(f), lock); }
int layerCheckReservedLock(sqlite3_file* f, int* held) {
    return systemOf(f)->pMethods->xCheckReservedLock(systemOf(f), held);
}
// A company kept where its log may not be closes its log without removing it or its index by
// their names (emptied instead): another account may have put another file under them. SQLite
// asks it as the machine's last connection closes the log, once its changes are in the file.
int layerFileControl(sqlite3_file* f, int op, void* arg) {
    LayerFile* l = layerOf(f);
    // Nor one whose log the process left: another opening may have made them anew.
    if (op == SQLITE_FCNTL_PERSIST_WAL && *static_cast<int*>(arg) < 0 && logLeft(l)) {
        *static_cast<int*>(arg) = 1;
        return SQLITE_OK;
    }
    if (op == SQLITE_FCNTL_PERSIST_WAL && l->path && *static_cast<int*>(arg) < 0 && !keptHere(l->path, l->fd)) {
        giveLogTheCompanysRights(QByteArray(l->path), l->fd);
        *static_cast<int*>(arg) = 1;
        return SQLITE_OK;
    }
    return systemOf(f)->pMethods->xFileControl(systemOf(f), op, arg);
}
int layerSectorSize(sqlite3_file* f) { return systemOf(f)->pMethods->xSectorSize(systemOf(f)); }
int layerDeviceCharacteristics(sqlite3_file* f) { return systemOf(f)->pMethods->xDeviceCharacteristics(systemOf(f)); }
int layerShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** at) {
    const sqlite3_io_methods* m = systemOf(f)->pMethods;
    if (m->iVersion < 2 || !m->xShmMap) return SQLITE_IOERR_SHMMAP;
    LayerFile* l = layerOf(f);
    // Never mapped where another account may reach the company (another connection of the
    // process may have the index open from before), nor where the process left the log and a
    // connection that mapped it is still open. The connection that folds a log the process
    // leaves maps what the process maps.
    if (l->path && !l->folding) {
        if (l->held ? logLeft(l) : !keepsLog(QByteArray(l->path))) {
            *at = nullptr;
            return SQLITE_IOERR_SHMMAP;
        }
        const Reached reach = reachOf(QByteArray(l->path), l->fd);
        if (reach.why != Reach::None) {
            refuse(QByteArray(l->path) + "-shm", Refusal(Refused::KeptInLog, 0, SQLITE_IOERR_SHMMAP, reach));
            *at = nullptr;
            return SQLITE_IOERR_SHMMAP;
        }
    }
    const int rc = m->xShmMap(systemOf(f), region, size, extend, at);
    if (rc != SQLITE_OK) return rc;
    if (l->path && !noteMapped(l, {const_cast<void*>(*at), std::size_t(size), off_t(region) * size})) {
        *at = nullptr;
        return SQLITE_IOERR_SHMMAP;
    }
    if (!*at) return rc;
    if (l->index < 0 && l->path) l->index = indexOf(l->path);
    return rc;
}
int layerShmLock(sqlite3_file* f, int offset, int n, int flags) {
    const sqlite3_io_methods* m = systemOf(f)->pMethods;
    if (m->iVersion < 2 || !m->xShmLock) return SQLITE_IOERR_SHMLOCK;
    LayerFile* l = layerOf(f);
    const bool writer = (flags & SQLITE_SHM_LOCK) && (flags & SQLITE_SHM_EXCLUSIVE) && offset == kWriterLock;
    if (l->path && (flags & SQLITE_SHM_LOCK) && !l->folding) {
        // A log the process left: nothing of it is taken again (its refusal told by the leaving).
        if (logLeft(l)) return SQLITE_IOERR_SHMLOCK;
        const qint64 now = nowMs();
        if (writer && now - l->placeLookedAtMs >= kWriterLooks.count()) {
            // The writes look again at where the company lies; the log left where it changed.
            if (const std::optional<Refusal> why = whyNotWrittenInLog(l)) {
                refuse(QByteArray(l->path), *why);
                Leaver::instance().request(QByteArray(l->path));
                return SQLITE_IOERR_SHMLOCK;
            }
            l->placeLookedAtMs = now;
            for (const Refused kind : {Refused::PlaceChanged, Refused::OthersWrite, Refused::Replaced, Refused::Left})
                letThrough(QByteArray(l->path), kind);
        } else if ((flags & SQLITE_SHM_SHARED) && offset >= kFirstReaderLock) {
            // A reader, now and then: its index nobody else's to write.
            if (now - l->indexLookedAtMs >= kReaderLooks.count()) {
                if (const std::optional<Refusal> why = whyIndexRefused(l)) {
                    refuse(QByteArray(l->path), *why);
                    Leaver::instance().request(QByteArray(l->path));
                    return SQLITE_IOERR_SHMLOCK;
                }
                l->indexLookedAtMs = now;
            }
        }
    }
    // A writer is counted from before it takes the lock to after it gives it up, and looks at
    // the log once counted: a leaving that finds none counted finds every later one refused,
    // and lets a write under way end in the file itself (see Leaver).
    HeldLog* counted = writer && l->held && !l->folding ? l->held : nullptr;
    if (counted) {
        ++counted->writing;
        if (logLeft(l)) {
            --counted->writing;
            return SQLITE_IOERR_SHMLOCK;
        }
    }
    const int rc = m->xShmLock(systemOf(f), offset, n, flags);
    const bool writerGone = !(flags & SQLITE_SHM_LOCK) && (flags & SQLITE_SHM_EXCLUSIVE) && offset == kWriterLock;
    if (l->held && !l->folding && (rc != SQLITE_OK ? counted != nullptr : writerGone)) --l->held->writing;
    if (rc != SQLITE_OK || !l->held || l->folding) return rc;
    // The writer's (and a checkpoint's: it writes the company file) log and index still under
    // their names, looked at once it holds the lock.
    const bool copier = (flags & SQLITE_SHM_LOCK) && (flags & SQLITE_SHM_EXCLUSIVE) && offset == kCheckpointLock;
    if ((writer || copier) && l->path) {
        if (const std::optional<Refusal> why = whySidesMoved(l)) {
            m->xShmLock(systemOf(f), offset, n, SQLITE_SHM_UNLOCK | SQLITE_SHM_EXCLUSIVE);
            if (counted) --counted->writing;
            refuse(QByteArray(l->path), *why);
            Leaver::instance().request(QByteArray(l->path));
            return SQLITE_IOERR_SHMLOCK;
        }
    }
    return rc;
}
void layerShmBarrier(sqlite3_file* f) {
    const sqlite3_io_methods* m = systemOf(f)->pMethods;
    if (m->iVersion >= 2 && m->xShmBarrier) m->xShmBarrier(systemOf(f));
}
// The index unmapped (the regions of the process's last connection of it given back) while no
// leaving copies them.
int layerShmUnmap(sqlite3_file* f, int deleteFlag) {
    const sqlite3_io_methods* m = systemOf(f)->pMethods;
    LayerFile* l = layerOf(f);
    const std::lock_guard<std::mutex> hold(heldGuard());
    // The machine's last connection of the log removes it: no change of the company's.
    if (l->held && deleteFlag) l->held->closing = true;
    const int rc = m->iVersion < 2 || !m->xShmUnmap ? SQLITE_OK : m->xShmUnmap(systemOf(f), deleteFlag);
    l->index = -1;
    if (HeldLog* h = std::exchange(l->held, nullptr)) {
        if (--h->users == 0) h->regions.clear();
        release(h);
    }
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
    f->fd = -1;
    f->index = -1;
    f->system = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kLayerSize);
    t_openingCompany = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    t_opened = -1;
    const int rc = g_system->xOpen(g_system, name, f->system, flags, outFlags);
    t_openingCompany = false;
    // Closed through the layer whenever the system's file has methods, opened or not.
    if (!f->system->pMethods) return rc;
    if ((flags & SQLITE_OPEN_MAIN_DB) && name) {
        f->path = sqlite3_mprintf("%s", name);
        if (rc == SQLITE_OK) f->fd = t_opened;
    }
    f->base.pMethods = &kMethods;
    return rc;
}
// A log or index beside a company kept where its log may not be is never removed by its name
// (SQLite removes a log it finds beside an empty file): emptied through a descriptor of what
// stands there, where that is what a side of the company may be.
int layerDelete(sqlite3_vfs*, const char* name, int syncDir) {
    const SideName* side = sideOf(name);
    if (side && side->side != Side::Journal) {
        const QByteArray company = companyOf(name, *side);
        const std::optional<Company> known = companyAt(company);
        if (known && !keptHere(company)) {
            const int fd = g_open(name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
            if (fd < 0) return errno == ENOENT ? SQLITE_IOERR_DELETE_NOENT : SQLITE_OK;
            if (judge(fd, name, side->side, &*known, false, false) == Refused::None && ::ftruncate(fd, 0) == 0)
                ::fsync(fd);
            g_close(fd);
            return SQLITE_OK;
        }
    }
    return g_system->xDelete(g_system, name, syncDir);
}
// A log beside a company kept where its log may not be (placeOf) is there for SQLite only when
// it may hold changes to bring back: a plain file with something in it, as a program of an
// earlier release leaves it. An empty one, or a FIFO or a folder another account put there,
// would turn the company to a log.
int layerAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    const int rc = g_system->xAccess(g_system, name, flags, out);
    const std::size_t length = name ? std::strlen(name) : 0;
    if (rc != SQLITE_OK || flags != SQLITE_ACCESS_EXISTS || !*out || !endsWith(name, length, "-wal")) return rc;
    if (t_withoutLog) {
        *out = 0;
        return rc;
    }
    const QByteArray company(name, qsizetype(length - 4));
    if (keptHere(company)) return rc;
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
// later, for a while; the next write notes the file again in any case. The thread ends with
// the program's application object, or with the program where it has none: a fold under way
// then ends first, and none begins after it (the program's last connection to a company folds
// its log as it closes).
constexpr std::chrono::milliseconds kRest{1500};
constexpr std::chrono::milliseconds kAgain{1000};
constexpr int kTries = 30;
static_assert(kAgain <= kRest, "a note waits no less than a fold tried again");

class Folder {
public:
    static Folder& instance() {
        static Folder folder;
        return folder;
    }
    ~Folder() { end(); }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    void note(const char* file) {
        const std::lock_guard<std::mutex> hold(m_guard);
        if (m_ended) return;
        // A note's moment is never before one the thread already waits for (each is a rest or
        // less from when it was set), so the thread is woken only where it waits for none: a
        // commit wakes no thread to wait again, as each one did.
        const bool waitingForNone = m_due.empty();
        m_due[QByteArray(file)] = Due{std::chrono::steady_clock::now() + kRest, 0};
        if (!m_thread.joinable()) {
            m_thread = std::thread([this] { run(); });
            // Named as the system lists it (ps, /proc/<pid>/task/<tid>/comm) before the note is
            // through.
            pthread_setname_np(m_thread.native_handle(), kFoldThreadName);
            if (QCoreApplication::instance()) qAddPostRoutine([] { Folder::instance().end(); });
        }
        if (waitingForNone) m_wake.notify_one();
    }
    // No fold begins from now on; the one under way is waited for.
    void end() {
        {
            const std::lock_guard<std::mutex> hold(m_guard);
            m_ended = true;
            m_due.clear();
        }
        m_wake.notify_all();
        if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
    }

private:
    Folder() = default;

    struct Due {
        std::chrono::steady_clock::time_point at;
        int tries;
    };

    void run() {
        std::unique_lock<std::mutex> hold(m_guard);
        while (!m_ended) {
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
            if (!m_ended && !whole && due.tries + 1 < kTries && m_due.find(file) == m_due.end())
                m_due[file] = Due{std::chrono::steady_clock::now() + kAgain, due.tries + 1};
        }
    }

    // Copies the file's log into it; whether the file now holds every change the log held.
    static bool fold(const QByteArray& file) {
        struct stat log {};
        // No log, or an empty one: the file holds everything (the last connection folded it).
        if (::stat((file + "-wal").constData(), &log) != 0 || log.st_size == 0) return true;
        // Where the log may no longer be kept, the programs that hold it are told to close it;
        // one the process left, its leaving folded.
        if (!keptHere(file) || !keepsLog(file)) return true;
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
    std::thread m_thread;
    bool m_ended = false;
};

// After every commit in the log: the engine's own checkpoint at 1,000 pages (this hook takes
// its place), and the file noted to be folded once its writers rest.
int onCommit(void*, sqlite3* db, const char* name, int pages) {
    if (pages >= 1000) sqlite3_wal_checkpoint(db, name);
    const char* file = sqlite3_db_filename(db, name);
    if (file && *file) Folder::instance().note(file);
    return SQLITE_OK;
}

// The layer's file of the handle's main database; nullptr where it is not the layer's.
LayerFile* mainFileOf(sqlite3* handle) {
    sqlite3_file* file = nullptr;
    if (!handle || sqlite3_file_control(handle, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        file->pMethods != &kMethods)
        return nullptr;
    return layerOf(file);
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
        // SQLite's own opens, closes, rights and removals of every file, checked and kept as
        // told above.
        g_open = reinterpret_cast<OpenCall>(g_system->xGetSystemCall(g_system, "open"));
        g_close = reinterpret_cast<CloseCall>(g_system->xGetSystemCall(g_system, "close"));
        g_fchmod = reinterpret_cast<FchmodCall>(g_system->xGetSystemCall(g_system, "fchmod"));
        g_fchown = reinterpret_cast<FchownCall>(g_system->xGetSystemCall(g_system, "fchown"));
        g_unlink = reinterpret_cast<UnlinkCall>(g_system->xGetSystemCall(g_system, "unlink"));
        const auto set = [](const char* name, auto call) {
            return g_system->xSetSystemCall(g_system, name, reinterpret_cast<sqlite3_syscall_ptr>(call)) == SQLITE_OK;
        };
        g_guarded = g_open && g_close && g_fchmod && g_fchown && g_unlink && set("close", guardedClose) &&
                    set("fchmod", guardedFchmod) && set("fchown", guardedFchown) && set("unlink", guardedUnlink) &&
                    set("open", guardedOpen);
        return sqlite3_vfs_register(&g_layer, 1) == SQLITE_OK;
    }();
    (void)installed;
}

Place placeOf(sqlite3* handle) {
    if (!handle || sqlite3_db_readonly(handle, "main") != 0) return Place::ReadOnly;
    const char* file = sqlite3_db_filename(handle, "main");
    if (!file || !*file) return Place::ReadOnly;
    const LayerFile* l = mainFileOf(handle);
    const Reach why = reachOf(QByteArray(file), l ? l->fd : -1).why;
    return why == Reach::None ? Place::ThisMachine : why == Reach::Network ? Place::Network : Place::Shared;
}

bool mayUse(sqlite3* handle) { return g_guarded && placeOf(handle) == Place::ThisMachine; }

QString refusalText(sqlite3* handle, int code) {
    const char* file = handle ? sqlite3_db_filename(handle, "main") : nullptr;
    if (!file || !*file) return QString();
    const QByteArray company(file);
    // The company's writes refused, by the code they were refused with; a side refused, by
    // SQLite's failure to open it.
    // A log the process left refuses whatever the connection's engine asks of it next.
    if (const std::optional<Refusal> r = refusalOf(company);
        r && (r->code == code || (r->why == Refused::Left && (code & 0xff) == SQLITE_IOERR)))
        return refusedText(company, *r);
    for (const SideName& s : kSides) {
        const QByteArray side = company + s.tail;
        const std::optional<Refusal> r = refusalOf(side);
        if (r && (r->code == code || ((r->code & 0xff) == SQLITE_CANTOPEN && (code & 0xff) == SQLITE_CANTOPEN)))
            return refusedText(side, *r);
    }
    return QString();
}

bool sideWantedRoom(sqlite3* handle) {
    const char* file = handle ? sqlite3_db_filename(handle, "main") : nullptr;
    if (!file || !*file) return false;
    for (const SideName& s : kSides) {
        const std::optional<Refusal> r = refusalOf(QByteArray(file) + s.tail);
        if (r && r->why == Refused::NoRoom) return true;
    }
    return false;
}

QString heldInLogText(sqlite3* handle) {
    const char* file = handle ? sqlite3_db_filename(handle, "main") : nullptr;
    if (!file || !*file) return QString();
    // The file's header names its journal: 2 at bytes 18 and 19 for the log. Read as SQLite
    // reads the file, through its own descriptor: the name may stand for a link or a FIFO by
    // now, and a second descriptor of the file, closed, would give up every lock the process's
    // other connections hold on it.
    const LayerFile* l = mainFileOf(handle);
    unsigned char head[20] = {};
    if (!l || l->system->pMethods->xRead(l->system, head, sizeof head, 0) != SQLITE_OK || head[18] != 2)
        return QString();
    return refusedText(QByteArray(file) + "-shm",
                       Refusal(Refused::KeptInLog, 0, SQLITE_CANTOPEN, reachOf(QByteArray(file), l->fd)));
}

// The byte of a database file the turn to take it back from its log is a lock of: past the
// file's shared locks (the 510 bytes after the pending and reserved bytes at 1 GiB).
constexpr off_t kTakeBackByte = 0x40000000 + 2 + 510;

TakeBackTurn::TakeBackTurn(sqlite3* handle, int waitMs) {
    // On SQLite's own descriptor of the file (a second one, closed, would give up every lock of
    // the process on it); a connection of this process waits for another's turn too.
    const LayerFile* l = mainFileOf(handle);
    const int fd = l ? l->fd : -1;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kTakeBackByte;
    lock.l_len = 1;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (fd >= 0) {
        if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) {
            m_fd = fd;
            return;
        }
        if ((errno != EAGAIN && errno != EACCES) || std::chrono::steady_clock::now() >= until) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

TakeBackTurn::~TakeBackTurn() {
    if (m_fd < 0) return;
    struct flock lock {};
    lock.l_type = F_UNLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kTakeBackByte;
    lock.l_len = 1;
    ::fcntl(m_fd, F_OFD_SETLK, &lock);
}

bool logIndexHeld(sqlite3* handle) {
    const char* file = handle ? sqlite3_db_filename(handle, "main") : nullptr;
    if (!file || !*file) return false;
    const QByteArray index = QByteArray(file) + "-shm";
    {
        // This process's own: never another program's.
        const std::lock_guard<std::mutex> hold(sidesGuard());
        if (openIndexes().count(index)) return false;
    }
    // Opened to look at its locks alone (this process holds none on it to lose at the close).
    const int fd = g_open(index.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
    if (fd < 0) return false;
    struct stat st {};
    bool held = false;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        // Every connection that maps the index holds a lock of its first connection's mark.
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = kFirstConnectionByte;
        lock.l_len = 1;
        held = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    }
    g_close(fd);
    return held;
}

bool journalNoWriterLeft(sqlite3* handle) {
    const char* file = handle ? sqlite3_db_filename(handle, "main") : nullptr;
    if (!file || !*file) return false;
    const int fd =
        g_open((QByteArray(file) + "-journal").constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
    if (fd < 0) return false;
    struct stat st {};
    unsigned char first = 1;
    const bool left =
        ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && ::pread(fd, &first, 1, 0) == 1 && first == 0;
    g_close(fd);
    return left;
}

void emptyJournalNoWriterLeft(sqlite3* handle) {
    const char* file = handle ? sqlite3_db_filename(handle, "main") : nullptr;
    if (!file || !*file) return;
    const QByteArray company(file);
    const QByteArray journal = company + "-journal";
    const std::optional<Company> known = companyAt(company);
    if (!known || !known->writable) return;
    const int fd = g_open(journal.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
    if (fd < 0) return;
    struct stat st {};
    unsigned char first = 1;
    if (judge(fd, journal.constData(), Side::Journal, &*known, false, false) == Refused::None &&
        ::fstat(fd, &st) == 0 && st.st_size > 0 && ::pread(fd, &first, 1, 0) == 1 && first == 0 &&
        ::ftruncate(fd, 0) == 0)
        ::fsync(fd);
    g_close(fd);
}

bool logBeside(sqlite3* handle) {
    const char* file = handle ? sqlite3_db_filename(handle, "main") : nullptr;
    struct stat st {};
    return file && *file && ::lstat((QByteArray(file) + "-wal").constData(), &st) == 0 && S_ISREG(st.st_mode) &&
           st.st_size > 0;
}

QString foreignLogText(sqlite3* handle, const QStringList& tablesThroughLog) {
    if (!logBeside(handle)) return QString();
    const QByteArray company(sqlite3_db_filename(handle, "main"));
    // The company file read alone, as it is: its log never opened, no lock taken (the
    // connection may hold the file), checked whole, its tables read.
    t_withoutLog = true;
    sqlite3* alone = nullptr;
    const QByteArray uri =
        QUrl::fromLocalFile(QFile::decodeName(company)).toEncoded(QUrl::FullyEncoded) + "?immutable=1";
    bool whole = sqlite3_open_v2(uri.constData(), &alone, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK;
    const auto column = [](sqlite3_stmt* st) {
        const unsigned char* text = sqlite3_column_text(st, 0);
        return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
    };
    sqlite3_stmt* read = nullptr;
    whole = whole && sqlite3_prepare_v2(alone, "PRAGMA quick_check", -1, &read, nullptr) == SQLITE_OK &&
            sqlite3_step(read) == SQLITE_ROW && column(read) == QLatin1String("ok");
    sqlite3_finalize(read);
    read = nullptr;
    // Where the log was read whole, its company must hold the file's tables: one that does not
    // is another database's.
    bool another = tablesThroughLog.isEmpty();
    if (whole && !another &&
        sqlite3_prepare_v2(alone, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &read, nullptr) ==
            SQLITE_OK)
        while (!another && sqlite3_step(read) == SQLITE_ROW) another = !tablesThroughLog.contains(column(read));
    sqlite3_finalize(read);
    sqlite3_close(alone);
    t_withoutLog = false;
    if (!whole || !another) return QString();
    // What the connection read through that log is never written into the company file (its
    // close would fold the log into it).
    if (LayerFile* l = mainFileOf(handle)) l->writesNothing = true;
    const QString shown = QDir::toNativeSeparators(QFile::decodeName(company));
    return QStringLiteral(
               "แฟ้ม %1-wal ที่อยู่ข้างแฟ้มบริษัทไม่ใช่บันทึกล่วงหน้า (write-ahead log) ของบริษัทนี้ "
               "(เป็นของฐานข้อมูลอื่น หรือเสียหาย) ส่วนแฟ้มบริษัท %1 เองยังสมบูรณ์ครบ "
               "โปรแกรมจึงยังไม่ได้อ่านหรือบันทึกข้อมูล\n"
               "โปรดให้ผู้ดูแลระบบย้ายแฟ้ม %1-wal ออกไปไว้นอกโฟลเดอร์ของบริษัท แล้วเปิดบริษัทนี้ใหม่อีกครั้ง "
               "(ไม่ต้องนำข้อมูลสำรองกลับ: ข้อมูลที่บันทึกไว้ยังอยู่ในแฟ้มบริษัทครบ)..")
        .arg(shown);
}

void foldWhenIdle(sqlite3* handle) {
    if (handle) sqlite3_wal_hook(handle, onCommit, nullptr);
}

bool writerHolds(sqlite3* handle) {
    const LayerFile* l = mainFileOf(handle);
    if (!l || l->index < 0) return false;
    // An open file description's look, which every process's lock of the byte meets, this one's too.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kWriteLockByte;
    lock.l_len = 1;
    return ::fcntl(l->index, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

}  // namespace sqlitelog
