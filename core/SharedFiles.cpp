#include "core/SharedFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// The process's umask, read without changing it (another thread may be creating a file).
mode_t currentUmask() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok) return mode_t(mask);
            }
    }
    const mode_t mask = ::umask(077);
    ::umask(mask);
    return mask;
}

}  // namespace

QFileDevice::Permissions sharedRights(bool folder) {
    QFileDevice::Permissions rights = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (folder) rights |= QFileDevice::ExeOwner;
    if ((currentUmask() & 0070) == 0070) return rights;
    rights |= QFileDevice::ReadGroup | QFileDevice::WriteGroup;
    if (folder) rights |= QFileDevice::ExeGroup;
    return rights;
}

QFileDevice::Permissions permissionsOf(mode_t mode) {
    QFileDevice::Permissions rights;
    const struct {
        mode_t bit;
        QFileDevice::Permission right;
    } bits[] = {{0400, QFileDevice::ReadOwner}, {0200, QFileDevice::WriteOwner}, {0100, QFileDevice::ExeOwner},
                {0040, QFileDevice::ReadGroup}, {0020, QFileDevice::WriteGroup}, {0010, QFileDevice::ExeGroup},
                {0004, QFileDevice::ReadOther}, {0002, QFileDevice::WriteOther}, {0001, QFileDevice::ExeOther}};
    for (const auto& b : bits)
        if (mode & b.bit) rights |= b.right;
    return rights;
}

QFileDevice::Permissions usualFileRights() {
    const mode_t mode = 0666 & ~currentUmask();
    QFileDevice::Permissions rights;
    if (mode & 0400) rights |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
    if (mode & 0200) rights |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (mode & 0040) rights |= QFileDevice::ReadGroup;
    if (mode & 0020) rights |= QFileDevice::WriteGroup;
    if (mode & 0004) rights |= QFileDevice::ReadOther;
    if (mode & 0002) rights |= QFileDevice::WriteOther;
    return rights;
}

namespace {

mode_t modeOf(QFileDevice::Permissions rights) {
    mode_t mode = 0;
    if (rights & (QFileDevice::ReadOwner | QFileDevice::ReadUser)) mode |= 0400;
    if (rights & (QFileDevice::WriteOwner | QFileDevice::WriteUser)) mode |= 0200;
    if (rights & (QFileDevice::ExeOwner | QFileDevice::ExeUser)) mode |= 0100;
    if (rights & QFileDevice::ReadGroup) mode |= 0040;
    if (rights & QFileDevice::WriteGroup) mode |= 0020;
    if (rights & QFileDevice::ExeGroup) mode |= 0010;
    if (rights & QFileDevice::ReadOther) mode |= 0004;
    if (rights & QFileDevice::WriteOther) mode |= 0002;
    if (rights & QFileDevice::ExeOther) mode |= 0001;
    return mode;
}

// A bare name of a folder's entry: no folder in it, nor "." or "..".
bool isBareName(const QByteArray& name) {
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains('\0');
}

QString systemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString faultTextOf(const QString& path, SharedFault fault, int error, uid_t owner, bool folder) {
    const QString shown = QDir::toNativeSeparators(path);
    switch (fault) {
        case SharedFault::None:
            return QString();
        case SharedFault::Link:
            return (folder ? QStringLiteral("โฟลเดอร์ %1 เป็นลิงก์ (symbolic link) ที่ผู้อื่นวางไว้ โปรแกรมจึงไม่ใช้โฟลเดอร์นี้")
                           : QStringLiteral("แฟ้ม %1 เป็นลิงก์ (symbolic link) ที่ผู้อื่นวางไว้ โปรแกรมจึงไม่เปิดแฟ้มผ่านลิงก์นี้"))
                       .arg(shown) +
                   QStringLiteral("\nโปรดให้ผู้ดูแลระบบตรวจสอบและลบลิงก์นี้..");
        case SharedFault::NotAFile:
            return (folder ? QStringLiteral("%1 ไม่ใช่โฟลเดอร์..")
                           : QStringLiteral("%1 ไม่ใช่แฟ้มธรรมดา (เป็นโฟลเดอร์หรือแฟ้มพิเศษที่ผู้อื่นวางไว้) โปรแกรมจึงไม่เปิด.."))
                .arg(shown);
        case SharedFault::SecondName:
            return QStringLiteral(
                       "แฟ้ม %1 มีชื่ออื่นอีก (hard link) จึงอาจเป็นแฟ้มของโฟลเดอร์อื่น โปรแกรมจึงไม่เปลี่ยนแฟ้มนี้\n"
                       "โปรดให้ผู้ดูแลระบบตรวจสอบ..")
                .arg(shown);
        case SharedFault::NotMine:
            return QStringLiteral("แฟ้ม %1 เป็นของผู้ใช้ %2 ผู้ใช้ %3 จึงเปลี่ยนแฟ้มหรือสิทธิ์ของแฟ้มนี้ไม่ได้..")
                .arg(shown, accountNameOf(owner), accountNameOf(::geteuid()));
        case SharedFault::Swapped:
            return QStringLiteral("แฟ้ม %1 ถูกเปลี่ยนเป็นแฟ้มอื่นระหว่างที่โปรแกรมใช้งาน โปรแกรมจึงไม่ได้เขียนแฟ้มนั้น..").arg(shown);
        case SharedFault::Exists:
            return QStringLiteral("มี %1 อยู่แล้ว..").arg(shown);
        case SharedFault::System:
            break;
    }
    return (folder ? QStringLiteral("เปิดโฟลเดอร์ %1 ไม่ได้: %2") : QStringLiteral("เปิดแฟ้ม %1 ไม่ได้: %2"))
        .arg(shown, systemText(error));
}

// A name of its own beside `name` for a file written before it takes that name.
QByteArray besideName(const QByteArray& name) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray tail(6, 'x');
    for (char& c : tail) c = letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    return name + '.' + tail;
}

bool writeAll(int fd, const char* data, qsizetype size, off_t at = -1) {
    while (size > 0) {
        const ssize_t n = at < 0 ? ::write(fd, data, size_t(size)) : ::pwrite(fd, data, size_t(size), at);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= n;
        if (at >= 0) at += n;
    }
    return true;
}

bool sameInode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Gives what the descriptor holds the rights the rule asks when it is a file with one name or a
// folder of this account's (a folder keeps its set-group-id and sticky bits).
void shareOwnedDescriptor(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() ||
        !((S_ISREG(st.st_mode) && st.st_nlink == 1) || S_ISDIR(st.st_mode)))
        return;
    const bool folder = S_ISDIR(st.st_mode);
    const bool group = sharedRights(folder).testFlag(QFileDevice::ReadGroup);
    const mode_t mode = folder ? (group ? 0770 : 0700) | (st.st_mode & (S_ISGID | S_ISVTX)) : (group ? 0660 : 0600);
    // A descriptor held only for its path takes a change of mode through /proc.
    if ((st.st_mode & 07777) != mode) ::chmod(("/proc/self/fd/" + QByteArray::number(fd)).constData(), mode);
}

}  // namespace

// ---- SharedFile ---------------------------------------------------------------------------------

SharedFile::SharedFile(const QString& path, SharedFault fault, int error)
    : m_path(path), m_fault(fault), m_error(error) {}

SharedFile::~SharedFile() { close(); }

SharedFile::SharedFile(SharedFile&& other) noexcept
    : m_fd(other.m_fd),
      m_status(other.m_status),
      m_path(std::move(other.m_path)),
      m_fault(other.m_fault),
      m_error(other.m_error) {
    other.m_fd = -1;
}

SharedFile& SharedFile::operator=(SharedFile&& other) noexcept {
    if (this != &other) {
        close();
        m_fd = std::exchange(other.m_fd, -1);
        m_status = other.m_status;
        m_path = std::move(other.m_path);
        m_fault = other.m_fault;
        m_error = other.m_error;
    }
    return *this;
}

bool SharedFile::isMine() const { return isOpen() && m_status.st_uid == ::geteuid(); }

QFileDevice::Permissions SharedFile::rights() const { return permissionsOf(m_status.st_mode & 0777); }

QString sharedFaultText(const QString& path, SharedFault fault) { return faultTextOf(path, fault, 0, 0, false); }

QString SharedFile::faultText() const {
    return faultTextOf(m_path, isOpen() ? SharedFault::None : m_fault, m_error, m_status.st_uid, false);
}

bool SharedFile::readAll(QByteArray* bytes) {
    bytes->clear();
    if (!isOpen()) return false;
    char buffer[65536];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(m_fd, buffer, sizeof buffer, at);
        if (n < 0) {
            if (errno == EINTR) continue;
            m_error = errno;
            return false;
        }
        if (n == 0) return true;
        bytes->append(buffer, n);
        at += n;
    }
}

bool SharedFile::write(const QByteArray& bytes) {
    if (!isOpen()) return false;
    if (writeAll(m_fd, bytes.constData(), bytes.size())) return true;
    m_error = errno;
    return false;
}

bool SharedFile::rewrite(const QByteArray& bytes) {
    if (!isOpen()) return false;
    // The room first, the file's size kept: a disk that has none fails here, nothing changed.
    if (bytes.size() > m_status.st_size && ::fallocate(m_fd, FALLOC_FL_KEEP_SIZE, 0, off_t(bytes.size())) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS) {
        m_error = errno;
        return false;
    }
    if (!writeAll(m_fd, bytes.constData(), bytes.size(), 0) || ::ftruncate(m_fd, off_t(bytes.size())) != 0 ||
        ::fsync(m_fd) != 0) {
        m_error = errno;
        return false;
    }
    ::fstat(m_fd, &m_status);
    return true;
}

bool SharedFile::setRights(QFileDevice::Permissions rights) {
    if (!isMine()) {
        m_error = EPERM;
        return false;
    }
    const mode_t mode = modeOf(rights);
    if ((m_status.st_mode & 07777) == mode) return true;
    if (::fchmod(m_fd, mode) != 0) {
        m_error = errno;
        return false;
    }
    ::fstat(m_fd, &m_status);
    return true;
}

bool SharedFile::attach(QFile& file, QIODevice::OpenMode mode) {
    if (!isOpen() || !file.open(m_fd, mode, QFileDevice::AutoCloseHandle)) return false;
    m_fd = -1;
    return true;
}

void SharedFile::close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

// ---- SharedFolder -------------------------------------------------------------------------------

SharedFolder::SharedFolder(const QString& path) {
    const QFileInfo info(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    m_path = info.absoluteFilePath();
    const QByteArray name = QFile::encodeName(info.fileName());
    const auto failed = [this](SharedFault fault, int error) {
        m_fault = fault;
        m_error = error;
    };
    if (name.isEmpty()) {  // the root
        m_fd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } else {
        const int parent =
            ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (parent < 0) {
            failed(SharedFault::System, errno);
            return;
        }
        m_fd = ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int why = errno;
        struct stat st {};
        if (m_fd < 0) {
            if (::fstatat(parent, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
                failed(S_ISLNK(st.st_mode)   ? SharedFault::Link
                       : S_ISDIR(st.st_mode) ? SharedFault::System
                                             : SharedFault::NotAFile,
                       why);
            else
                failed(SharedFault::System, why);
        }
        ::close(parent);
        if (m_fd < 0) return;
    }
    if (m_fd < 0) {
        failed(SharedFault::System, errno);
        return;
    }
    if (::fstat(m_fd, &m_status) != 0) {
        failed(SharedFault::System, errno);
        ::close(std::exchange(m_fd, -1));
        return;
    }
    m_fault = SharedFault::None;
}

SharedFolder::~SharedFolder() {
    if (m_fd >= 0) ::close(m_fd);
}

SharedFolder::SharedFolder(SharedFolder&& other) noexcept
    : m_path(std::move(other.m_path)),
      m_fd(std::exchange(other.m_fd, -1)),
      m_status(other.m_status),
      m_fault(other.m_fault),
      m_error(other.m_error) {}

SharedFolder& SharedFolder::operator=(SharedFolder&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0) ::close(m_fd);
        m_path = std::move(other.m_path);
        m_fd = std::exchange(other.m_fd, -1);
        m_status = other.m_status;
        m_fault = other.m_fault;
        m_error = other.m_error;
    }
    return *this;
}

QString SharedFolder::filePath(const QString& name) const { return m_path + u'/' + name; }

QString SharedFolder::faultText() const {
    return faultTextOf(m_path, isOpen() ? SharedFault::None : m_fault, m_error, m_status.st_uid, true);
}

bool SharedFolder::isSharedByGroup() const { return isOpen() && (m_status.st_mode & S_ISGID); }

SharedFile SharedFolder::open(const QString& name, QIODevice::OpenMode mode, FileOwner owner) const {
    const QByteArray bare = QFile::encodeName(name);
    if (!isOpen()) return SharedFile(filePath(name), m_fault, m_error);
    if (!isBareName(bare)) return SharedFile(filePath(name), SharedFault::System, EINVAL);
    // Never through a link, never held up by a FIFO; emptied only once checked (a second name
    // of another folder's file would be emptied with it).
    int flags = O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK;
    const bool writes = mode.testFlag(QIODevice::WriteOnly) || mode.testFlag(QIODevice::Append);
    if (mode.testFlag(QIODevice::ReadOnly) && writes)
        flags |= O_RDWR;
    else if (writes)
        flags |= O_WRONLY;
    else
        flags |= O_RDONLY;
    if (mode.testFlag(QIODevice::Append)) flags |= O_APPEND;
    const bool truncate = !mode.testFlag(QIODevice::Append) &&
                          (mode.testFlag(QIODevice::Truncate) ||
                           (mode.testFlag(QIODevice::WriteOnly) && !mode.testFlag(QIODevice::ReadOnly)));
    SharedFile file(filePath(name), SharedFault::None, 0);
    const int fd = ::openat(m_fd, bare.constData(), flags);
    if (fd < 0) {
        const int why = errno;
        struct stat st {};
        const bool there = ::fstatat(m_fd, bare.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        // Told by the open itself where it can, the name may have changed since.
        file.m_error = why;
        file.m_fault = why == ELOOP || (there && S_ISLNK(st.st_mode))                     ? SharedFault::Link
                       : why == EISDIR || why == ENXIO || (there && !S_ISREG(st.st_mode)) ? SharedFault::NotAFile
                                                                                          : SharedFault::System;
        return file;
    }
    file.m_fd = fd;
    const auto refuse = [&file](SharedFault fault, int why) {
        file.close();
        file.m_fault = fault;
        file.m_error = why;
        return std::move(file);
    };
    if (::fstat(fd, &file.m_status) != 0) return refuse(SharedFault::System, errno);
    if (!S_ISREG(file.m_status.st_mode)) return refuse(SharedFault::NotAFile, EINVAL);
    if (file.m_status.st_nlink == 0) return refuse(SharedFault::Swapped, ENOENT);
    if (file.m_status.st_nlink > 1) return refuse(SharedFault::SecondName, EMLINK);
    if (owner == FileOwner::Mine && file.m_status.st_uid != ::geteuid()) return refuse(SharedFault::NotMine, EPERM);
    if (::fcntl(fd, F_SETFL, flags & O_APPEND) != 0) return refuse(SharedFault::System, errno);
    if (truncate && ::ftruncate(fd, 0) != 0) return refuse(SharedFault::System, errno);
    return file;
}

SharedFile SharedFolder::create(const QString& name, QFileDevice::Permissions rights) const {
    const QByteArray bare = QFile::encodeName(name);
    if (!isOpen()) return SharedFile(filePath(name), m_fault, m_error);
    if (!isBareName(bare)) return SharedFile(filePath(name), SharedFault::System, EINVAL);
    SharedFile file(filePath(name), SharedFault::None, 0);
    // O_EXCL takes no name that stands there, a link (dangling or not) included.
    const int fd =
        ::openat(m_fd, bare.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) {
        file.m_fault = errno == EEXIST ? SharedFault::Exists : SharedFault::System;
        file.m_error = errno;
        return file;
    }
    file.m_fd = fd;
    // Widened or narrowed from what the open gave (0600 less the umask): never more open
    // than asked on the way.
    if (::fstat(fd, &file.m_status) != 0 || ::fchmod(fd, modeOf(rights)) != 0 || ::fstat(fd, &file.m_status) != 0) {
        file.m_error = errno;
        file.m_fault = SharedFault::System;
        ::unlinkat(m_fd, bare.constData(), 0);
        file.close();
    }
    return file;
}

SharedFile SharedFolder::openOrCreate(const QString& name, QFileDevice::Permissions rights) const {
    for (int tries = 0;; ++tries) {
        SharedFile file = open(name, QIODevice::ReadWrite);
        // Removed by another program between the open and its check (a lock file its holder
        // gave up): as good as not there.
        const bool gone = file.fault() == SharedFault::Swapped && file.error() == ENOENT;
        if (gone && tries < 8) continue;
        if (file.isOpen() || file.fault() != SharedFault::System || file.error() != ENOENT) return file;
        file = create(name, rights);
        // Made meanwhile by another program: opened as it is.
        if (file.fault() != SharedFault::Exists || tries >= 3) return file;
    }
}

bool SharedFolder::createWhole(const QString& name, const QByteArray& bytes, QFileDevice::Permissions rights,
                               SharedFault* fault) const {
    const auto failed = [fault](SharedFault why) {
        if (fault) *fault = why;
        return false;
    };
    const QByteArray bare = QFile::encodeName(name);
    if (!isBareName(bare)) return failed(SharedFault::System);
    SharedFile beside;
    QByteArray besideBare;
    for (int tries = 0; tries < 8 && !beside.isOpen(); ++tries) {
        besideBare = besideName(bare);
        beside = create(QFile::decodeName(besideBare), rights);
        if (!beside.isOpen() && beside.fault() != SharedFault::Exists) return failed(beside.fault());
    }
    if (!beside.isOpen()) return failed(SharedFault::Exists);
    SharedFault why = SharedFault::System;
    if (!beside.write(bytes) || ::fsync(beside.handle()) != 0 ||
        !rename(QFile::decodeName(besideBare), name, false, &why)) {
        ::unlinkat(m_fd, besideBare.constData(), 0);
        return failed(why);
    }
    return true;
}

bool SharedFolder::replace(SharedFile& file, const QByteArray& bytes, QFileDevice::Permissions rights,
                           SharedFault* fault) const {
    const auto failed = [fault](SharedFault why) {
        if (fault) *fault = why;
        return false;
    };
    if (!isOpen() || !file.isOpen()) return failed(SharedFault::System);
    const QByteArray bare = QFile::encodeName(QFileInfo(file.path()).fileName());
    const mode_t want = modeOf(rights);
    if (!file.isMine()) {
        // Another account's file keeps its owner and rights: written in place when they are
        // the ones asked (in a folder whose names only their owners may replace, as in any).
        if ((file.status().st_mode & 0777) != want) return failed(SharedFault::NotMine);
        return file.rewrite(bytes) || failed(SharedFault::System);
    }
    struct stat named {};
    if (::fstatat(m_fd, bare.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !sameInode(named, file.status()))
        return failed(SharedFault::Swapped);
    SharedFile beside;
    QByteArray besideBare;
    for (int tries = 0; tries < 8 && !beside.isOpen(); ++tries) {
        besideBare = besideName(bare);
        beside = create(QFile::decodeName(besideBare), rights);
        if (!beside.isOpen() && beside.fault() != SharedFault::Exists) break;
    }
    if (!beside.isOpen()) {
        // A folder this account may not write in: its own file is written in place.
        if (beside.error() != EACCES && beside.error() != EPERM) return failed(beside.fault());
        if (!file.setRights(rights)) return failed(SharedFault::System);
        return file.rewrite(bytes) || failed(SharedFault::System);
    }
    if (!beside.write(bytes) || ::fsync(beside.handle()) != 0 ||
        ::renameat(m_fd, besideBare.constData(), m_fd, bare.constData()) != 0) {
        ::unlinkat(m_fd, besideBare.constData(), 0);
        return failed(SharedFault::System);
    }
    // The name is the new file's now, unless another took it right after.
    const bool ours =
        ::fstatat(m_fd, bare.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && sameInode(named, beside.status());
    beside.m_path = file.path();
    file = std::move(beside);
    return ours || failed(SharedFault::Swapped);
}

bool SharedFolder::remove(const QString& name, FileOwner owner, bool orLink) const {
    const QByteArray bare = QFile::encodeName(name);
    if (!isOpen() || !isBareName(bare)) return false;
    // The entry itself held (never what a link names, and no lock of this process on it
    // dropped by its closing), checked, then its name removed.
    const int fd = ::openat(m_fd, bare.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool removed = false;
    if (::fstat(fd, &st) == 0 && (owner == FileOwner::Anyone || st.st_uid == ::geteuid()) &&
        ((S_ISREG(st.st_mode) && st.st_nlink == 1) || (orLink && S_ISLNK(st.st_mode)))) {
        struct stat named {};
        removed = ::fstatat(m_fd, bare.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && sameInode(named, st) &&
                  ::unlinkat(m_fd, bare.constData(), 0) == 0;
    }
    ::close(fd);
    return removed;
}

bool SharedFolder::rename(const QString& from, const QString& to, bool replace, SharedFault* fault) const {
    const auto failed = [fault](SharedFault why) {
        if (fault) *fault = why;
        return false;
    };
    const QByteArray a = QFile::encodeName(from), b = QFile::encodeName(to);
    struct stat st {};
    if (!isOpen() || !isBareName(a) || !isBareName(b)) return failed(SharedFault::System);
    // The entry itself held for the whole move (never what a link names): while it is held its
    // inode cannot be freed and given to an entry another account makes meanwhile, which a
    // check by device and inode below would take for the one looked at.
    const int held = ::openat(m_fd, a.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (held < 0) return failed(SharedFault::System);
    const struct Held {
        int fd;
        ~Held() { ::close(fd); }
    } hold{held};
    if (::fstat(hold.fd, &st) != 0) return failed(SharedFault::System);
    if (!S_ISREG(st.st_mode)) return failed(S_ISLNK(st.st_mode) ? SharedFault::Link : SharedFault::NotAFile);
    if (st.st_nlink != 1) return failed(SharedFault::SecondName);
    if (st.st_uid != ::geteuid()) return failed(SharedFault::NotMine);
    // The system moves an entry by its name only, and in a folder where every member renames
    // any name another account may give `from` an entry of its own between the look above and
    // the move. So the entry is moved only where no name stands, through the folder's
    // descriptor, and each move is checked to have moved the entry looked at (its device and
    // inode); one that moved another is undone, that entry given its name back, and told as
    // Swapped. Where `to` is to be replaced, the entry goes first to a name of its own beside
    // it, so that what stands at `to` is replaced by the entry checked there, never by another.
    const auto isChecked = [&](const QByteArray& name) {
        struct stat now {};
        return ::fstatat(m_fd, name.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == st.st_dev &&
               now.st_ino == st.st_ino;
    };
    // Moves `src` to `dst` where no name stands; 0, or the system's reason.
    const auto moveAlone = [&](const QByteArray& src, const QByteArray& dst) {
        if (::renameat2(m_fd, src.constData(), m_fd, dst.constData(), RENAME_NOREPLACE) == 0) return 0;
        if (errno != EINVAL && errno != ENOSYS) return errno;
        // A file system that cannot: a second name where none stands, then the first one gone
        // while it still names what the second does.
        if (::linkat(m_fd, src.constData(), m_fd, dst.constData(), 0) != 0) return errno;
        struct stat linked {
        }, left{};
        if (::fstatat(m_fd, dst.constData(), &linked, AT_SYMLINK_NOFOLLOW) == 0 &&
            ::fstatat(m_fd, src.constData(), &left, AT_SYMLINK_NOFOLLOW) == 0 && linked.st_dev == left.st_dev &&
            linked.st_ino == left.st_ino)
            ::unlinkat(m_fd, src.constData(), 0);
        return 0;
    };
    // Moves the entry found at `dst` back to `src`, where it came from: another's, not the one checked.
    const auto giveBack = [&](const QByteArray& src, const QByteArray& dst) {
        moveAlone(dst, src);
        return failed(SharedFault::Swapped);
    };
    if (!replace) {
        if (const int why = moveAlone(a, b); why != 0)
            return failed(why == EEXIST ? SharedFault::Exists : SharedFault::System);
        return isChecked(b) || giveBack(a, b);
    }
    QByteArray aside;
    int why = EEXIST;
    for (int tries = 0; tries < 8 && why == EEXIST; ++tries) why = moveAlone(a, aside = besideName(a));
    if (why != 0) return failed(SharedFault::System);
    if (!isChecked(aside)) return giveBack(a, aside);
    if (::renameat(m_fd, aside.constData(), m_fd, b.constData()) != 0) {
        moveAlone(aside, a);
        return failed(SharedFault::System);
    }
    // What remains: another member may give the name beside an entry of its own in the moment
    // between its check and the last move. Then `to` holds that entry, told here as Swapped,
    // and what stood at `to` is gone. The fallback of a file system without a move where no
    // name stands leaves the same moment between its look at `from` and the removal of that
    // name.
    return isChecked(b) || failed(SharedFault::Swapped);
}

bool SharedFolder::removeFolder(const QString& name) const {
    const QByteArray bare = QFile::encodeName(name);
    return isOpen() && isBareName(bare) && ::unlinkat(m_fd, bare.constData(), AT_REMOVEDIR) == 0;
}

QStringList SharedFolder::entries() const {
    QStringList names;
    if (!isOpen()) return names;
    const int listed = ::dup(m_fd);
    if (listed < 0) return names;
    DIR* dir = ::fdopendir(listed);
    if (!dir) {
        ::close(listed);
        return names;
    }
    ::rewinddir(dir);
    while (const dirent* e = ::readdir(dir)) {
        const QByteArray name(e->d_name);
        if (name != "." && name != "..") names << QFile::decodeName(name);
    }
    ::closedir(dir);
    return names;
}

bool SharedFolder::statusOf(const QString& name, struct stat* st) const {
    const QByteArray bare = QFile::encodeName(name);
    return isOpen() && isBareName(bare) && ::fstatat(m_fd, bare.constData(), st, AT_SYMLINK_NOFOLLOW) == 0;
}

void SharedFolder::shareOwned(const QString& name) const {
    const QByteArray bare = QFile::encodeName(name);
    if (!isOpen() || !isBareName(bare)) return;
    // The check and the change are of one inode, held open without reading it.
    const int fd = ::openat(m_fd, bare.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    shareOwnedDescriptor(fd);
    ::close(fd);
}

// ---- the functions over it ----------------------------------------------------------------------

QFileDevice::Permissions ownRights(bool folder) {
    QFileDevice::Permissions rights = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (folder) rights |= QFileDevice::ExeOwner;
    return rights;
}

bool isOwnFolder(const SharedFolder& folder) {
    return folder.isOpen() && folder.status().st_uid == ::geteuid() && (folder.status().st_mode & 0077) == 0;
}

bool makeOwnFolder(const QString& path, QString* error) {
    const auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QFileInfo info(clean);
    if (!QDir().mkpath(info.absolutePath())) return fail(QStringLiteral("%1: cannot be made").arg(info.absolutePath()));
    if (::mkdir(QFile::encodeName(clean).constData(), 0700) != 0 && errno != EEXIST)
        return fail(QStringLiteral("%1: %2").arg(clean, systemText(errno)));
    // Made here, or there before: opened never through a link put in its place.
    const SharedFolder folder(clean);
    if (!folder.isOpen()) return fail(folder.faultText());
    if (folder.status().st_uid != ::geteuid()) return fail(QStringLiteral("%1: another account's folder").arg(clean));
    if ((folder.status().st_mode & 0077) != 0 && ::fchmod(folder.handle(), 0700) != 0)
        return fail(QStringLiteral("%1: %2").arg(clean, systemText(errno)));
    for (const QString& name : folder.entries()) {
        struct stat st {};
        if (!folder.statusOf(name, &st) || !S_ISREG(st.st_mode) || (st.st_mode & 0077) == 0) continue;
        SharedFile file = folder.open(name, QIODevice::ReadOnly, FileOwner::Mine);
        if (file.isOpen() && !file.setRights(ownRights()))
            return fail(QStringLiteral("%1: %2").arg(folder.filePath(name), systemText(errno)));
    }
    return true;
}

bool makeSharedFolder(const QString& path, QString* error, FolderNames names) {
    const auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QStringList steps = clean.split(u'/', Qt::SkipEmptyParts);
    const mode_t mode = sharedRights(true).testFlag(QFileDevice::ReadGroup) ? 0770 : 0700;
    int at = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (at < 0) return fail(QStringLiteral("/: %1").arg(systemText(errno)));
    QString done;
    bool making = false;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        done += u'/' + steps[i];
        const QByteArray name = QFile::encodeName(steps[i]);
        int next = -1;
        if (!making) {
            // There already: taken as it is (the data folder may be a link the set-up names).
            next = ::openat(at, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (next < 0 && errno != ENOENT) {
                const int why = errno;
                ::close(at);
                return fail(why == ENOTDIR ? QStringLiteral("%1: not a folder").arg(done)
                                           : QStringLiteral("%1: %2").arg(done, systemText(why)));
            }
            making = next < 0;
        }
        if (making) {
            const bool made = ::mkdirat(at, name.constData(), mode) == 0;
            const int why = errno;
            if (!made && why != EEXIST) {
                ::close(at);
                return fail(QStringLiteral("%1: %2").arg(done, systemText(why)));
            }
            // Made here, or by another program meanwhile: never a link put in its place.
            next = ::openat(at, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            struct stat st {};
            if (next < 0 || ::fstat(next, &st) != 0) {
                ::close(at);
                if (next >= 0) ::close(next);
                return fail(QStringLiteral("%1: a link or not a folder").arg(done));
            }
            // The umask narrowed what mkdir gave; the set-group-id bit of the parent stays. One
            // another program made is left as it is.
            const mode_t sticky = names == FolderNames::Sticky && i == steps.size() - 1 ? S_ISVTX : 0;
            if (made && st.st_uid == ::geteuid() && ::fchmod(next, mode | (st.st_mode & S_ISGID) | sticky) != 0) {
                const int failed = errno;
                ::close(at);
                ::close(next);
                return fail(QStringLiteral("%1: %2").arg(done, systemText(failed)));
            }
        }
        ::close(at);
        at = next;
    }
    ::close(at);
    return true;
}

bool openSharedFile(QFile& file, QIODevice::OpenMode mode) {
    const QFileInfo info(QDir::cleanPath(file.fileName()));
    const SharedFolder folder(info.absolutePath());
    SharedFile opened;
    if (!mode.testFlag(QIODevice::ExistingOnly)) {
        opened = folder.create(info.fileName(), sharedRights());
        if (!opened.isOpen() && (mode.testFlag(QIODevice::NewOnly) || opened.fault() != SharedFault::Exists))
            return false;
    }
    // Made meanwhile by another program, or there already: opened as it is.
    if (!opened.isOpen()) opened = folder.open(info.fileName(), mode & ~QIODevice::NewOnly);
    return opened.attach(file, mode & ~(QIODevice::NewOnly | QIODevice::ExistingOnly | QIODevice::Truncate));
}

void shareOwned(const QString& path) {
    const QFileInfo info(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    const QByteArray name = QFile::encodeName(info.fileName());
    if (!isBareName(name)) return;
    const int parent = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) return;
    const int fd = ::openat(parent, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        shareOwnedDescriptor(fd);
        ::close(fd);
    }
    ::close(parent);
}

void shareOwnedFolder(const QString& folder) {
    const SharedFolder opened(folder);
    if (!opened.isOpen()) return;  // a link is left alone with all it names
    shareOwnedDescriptor(opened.handle());
    // The files of the folder reached through it, each taken as it is.
    for (const QString& entry : opened.entries()) {
        struct stat st {};
        if (opened.statusOf(entry, &st) && S_ISREG(st.st_mode)) opened.shareOwned(entry);
    }
}

bool sharedByGroup(const QString& folder) {
    struct stat st {};
    return ::stat(QFile::encodeName(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISGID);
}

QString accountNameOf(uid_t uid) {
    const struct passwd* p = ::getpwuid(uid);
    return p ? QString::fromLocal8Bit(p->pw_name) : QString::number(uid);
}

QString groupNameOf(gid_t gid) {
    const struct group* g = ::getgrgid(gid);
    return g ? QString::fromLocal8Bit(g->gr_name) : QString::number(gid);
}

QStringList foldersFromRoot(const QString& path) {
    QStringList chain;
    for (QFileInfo f(path);; f = QFileInfo(f.absolutePath())) {
        chain.prepend(f.absoluteFilePath());
        if (f.isRoot() || f.absolutePath() == f.absoluteFilePath()) break;
    }
    return chain;
}

namespace {

// Whether the process runs with the group (its own or one of its others).
bool processHasGroup(gid_t gid) {
    if (::getegid() == gid) return true;
    const int n = ::getgroups(0, nullptr);
    if (n <= 0) return false;
    std::vector<gid_t> groups(size_t(n), 0);
    const int got = ::getgroups(n, groups.data());
    for (int i = 0; i < got; ++i)
        if (groups[size_t(i)] == gid) return true;
    return false;
}

}  // namespace

bool listedInGroup(uid_t uid, gid_t gid) {
    const struct passwd* p = ::getpwuid(uid);
    if (!p) return false;
    if (p->pw_gid == gid) return true;
    const struct group* g = ::getgrgid(gid);
    if (!g) return false;
    for (char** m = g->gr_mem; m && *m; ++m)
        if (std::strcmp(*m, p->pw_name) == 0) return true;
    return false;
}

QString folderAccessRefusal(const QString& folder) {
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // The first folder from the root down that this account may not pass, or the folder
    // itself when it may not read it.
    const QStringList chain = foldersFromRoot(path);
    QString stuck;
    struct stat st {};
    for (const QString& step : std::as_const(chain)) {
        const QByteArray name = QFile::encodeName(step);
        if (::stat(name.constData(), &st) != 0) {
            if (errno == ENOENT) return QString();  // not there: nothing but the network to blame
            continue;                               // the folder before it is the one stuck
        }
        const bool last = step == chain.last();
        if (::access(name.constData(), last ? R_OK | X_OK : X_OK) != 0) {
            stuck = step;
            break;
        }
    }
    if (stuck.isEmpty()) return QString();
    const uid_t me = ::geteuid();
    const QString account = accountNameOf(me);
    const QString group = groupNameOf(st.st_gid);
    QString text = QStringLiteral("ผู้ใช้ %1 เข้าโฟลเดอร์ %2 ไม่ได้: โฟลเดอร์ %3 เป็นของผู้ใช้ %4 กลุ่ม %5 สิทธิ์ %6")
                       .arg(account, QDir::toNativeSeparators(path), QDir::toNativeSeparators(stuck),
                            accountNameOf(st.st_uid), group)
                       .arg(uint(st.st_mode & 07777), 4, 8, QLatin1Char('0'));
    const bool groupMay = (st.st_mode & 0050) == 0050;
    if (st.st_uid == me || !groupMay || processHasGroup(st.st_gid))
        return text + QStringLiteral(" ซึ่งไม่ให้ผู้ใช้ %1 เข้าถึง\nโปรดให้ผู้ดูแลระบบให้สิทธิ์แก่กลุ่ม %2 (chmod 2770 %3)..")
                          .arg(account, group, QDir::toNativeSeparators(stuck));
    if (listedInGroup(me, st.st_gid))
        return text + QStringLiteral(
                          " ผู้ใช้ %1 อยู่ในกลุ่ม %2 แล้ว แต่ยังไม่ได้เข้าสู่ระบบใหม่หลังจากถูกเพิ่มเข้ากลุ่ม\n"
                          "โปรดออกจากระบบของเครื่องแล้วเข้าใหม่..")
                          .arg(account, group);
    return text + QStringLiteral(
                      " ซึ่งให้เฉพาะกลุ่ม %2 และผู้ใช้ %1 ไม่ได้อยู่ในกลุ่มนี้\n"
                      "โปรดให้ผู้ดูแลระบบเพิ่มผู้ใช้ %1 เข้าในกลุ่ม %2 (adduser %1 %2) แล้วเข้าสู่ระบบของเครื่องใหม่..")
                      .arg(account, group);
}
