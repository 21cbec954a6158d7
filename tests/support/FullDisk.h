#pragma once
// A folder on a small disk of its own that a test fills to the last byte and empties again:
// a tmpfs mounted for the test (root alone may mount one; without root the test is skipped,
// save in CI, which runs as root).
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

class FullDiskFolder {
public:
    FullDiskFolder() = default;
    ~FullDiskFolder() {
        if (m_mounted) ::umount2(QFile::encodeName(path()).constData(), MNT_DETACH);
    }
    FullDiskFolder(const FullDiskFolder&) = delete;
    FullDiskFolder& operator=(const FullDiskFolder&) = delete;

    // Mounts a disk of `bytes` with room for `names` files and folders; why not where it
    // cannot (empty when mounted).
    QString mount(qint64 bytes, int names = 400) {
        if (!m_dir.isValid()) return QStringLiteral("no temporary folder");
        const QByteArray options =
            "size=" + QByteArray::number(bytes) + ",nr_inodes=" + QByteArray::number(names) + ",mode=0700";
        if (::mount("tmpfs", QFile::encodeName(path()).constData(), "tmpfs", 0, options.constData()) != 0) {
            m_refused = errno == EPERM;
            return QStringLiteral("mount: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        }
        m_mounted = true;
        return QString();
    }
    // The last mount was refused for want of the right to mount (a root without it, in a
    // container that keeps it).
    bool refused() const { return m_refused; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return QDir(path()).filePath(name); }

    // Writes a file of its own until the disk has no byte left; false where it could not.
    bool fill() {
        const int fd = ::open(QFile::encodeName(filler()).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        static const QByteArray block(4096, 'x');
        int last = 0;
        for (;;) {
            const ssize_t n = ::write(fd, block.constData(), size_t(block.size()));
            if (n > 0) continue;
            last = errno;
            // The last few bytes, one at a time.
            if (::write(fd, block.constData(), 1) == 1) continue;
            break;
        }
        ::close(fd);
        return last == ENOSPC;
    }
    // Makes empty files until the disk can name no more (every inode taken); false where it
    // could not.
    bool fillNames() {
        QDir().mkpath(filePath(QStringLiteral("names")));
        for (int i = 0;; ++i) {
            const QByteArray name = QFile::encodeName(filePath(QStringLiteral("names/%1").arg(i)));
            const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0) return errno == ENOSPC;
            ::close(fd);
        }
    }
    // Gives the room back, and the names.
    void empty() {
        QFile::remove(filler());
        QDir(filePath(QStringLiteral("names"))).removeRecursively();
    }

private:
    QString filler() const { return filePath(QStringLiteral("filler")); }
    QTemporaryDir m_dir;
    bool m_mounted = false;
    bool m_refused = false;
};

// Mounts the folder's disk for a test, skipping it where this account may not mount one (not
// root, but in CI; a root that may not mount, in a container that keeps it).
#define MOUNT_FULL_DISK_OR_SKIP(folder, bytes)                                                   \
    do {                                                                                         \
        if (::geteuid() != 0) {                                                                  \
            if (qEnvironmentVariableIsEmpty("CI")) GTEST_SKIP() << "needs root to mount a disk"; \
            FAIL() << "the full-disk tests run as root in CI";                                   \
        }                                                                                        \
        const QString why = (folder).mount(bytes);                                               \
        if (!why.isEmpty() && (folder).refused()) GTEST_SKIP() << why.toStdString();             \
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();                                         \
    } while (false)
