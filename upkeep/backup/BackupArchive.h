#pragma once
// The backup archive: a zip file (by default "SDB<n>_<yyyyMMdd>.zip") holding exactly one
// entry, the dump, named "<archive base name>.txt". The archive's own CRC finds a damaged
// entry. Read back line by line, a line at most kMaxLine bytes long, so that a small
// archive cannot make the reader hold more than that in memory.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

struct zip;
struct zip_file;

// How a backup, a check or a restore ended.
enum class BackupOutcome {
    Done,
    Refused,  // the file, the target or the data was refused; nothing was changed
    InUse,    // another workstation has the company open or holds what was needed; nothing was changed
    Failed    // the database or the file system failed; nothing was changed
};

// A failure that stops a backup or restore: the outcome it ends with and its message.
struct BackupStop {
    BackupOutcome outcome;
    QString message;
};
[[noreturn]] void refuseBackup(const QString& message);

using BackupProgress = std::function<void(int percent)>;

// Calls the progress function when the percentage, from..to over a total, moves.
class ProgressMeter {
public:
    ProgressMeter(const BackupProgress& fn, int from, int to) : m_fn(fn), m_from(from), m_to(to) {}
    void setTotal(qint64 total) { m_total = total; }
    void step(qint64 done);
    void set(int percent);

private:
    const BackupProgress& m_fn;
    int m_from, m_to;
    qint64 m_total = 0;
    int m_last = -1;
};

class BackupArchiveReader {
public:
    // The longest line read back (a dump line is written only when shorter).
    static constexpr qsizetype kMaxLine = 16 << 20;

    BackupArchiveReader() = default;
    ~BackupArchiveReader();
    BackupArchiveReader(const BackupArchiveReader&) = delete;
    BackupArchiveReader& operator=(const BackupArchiveReader&) = delete;

    // Opens the one entry of the archive; throws BackupStop when it is not a backup archive.
    void open(const QString& path);
    // The next line without its LF; false at the end of the entry. *ended tells whether
    // the line had its LF. The view stays valid until the next call. Throws BackupStop for
    // an unreadable entry or a line longer than kMaxLine.
    bool next(QByteArrayView* line, bool* ended);

private:
    static constexpr qsizetype kChunk = 4 << 20;
    zip* m_zip = nullptr;
    zip_file* m_file = nullptr;
    QByteArray m_buf;
    qsizetype m_pos = 0;
    qsizetype m_len = 0;
    bool m_eof = false;
};

// Writes the archive at zipPath with the finished dump file as its entry, named after
// `archiveName` (the archive's final name, when zipPath is a name under way), moving the
// progress from..to. libzip writes to a temporary file beside the target and renames it
// over the target only when it is complete, so a failure leaves the target as it was.
// Throws BackupStop (Failed) with the reason.
void writeBackupArchive(const QString& zipPath, const QString& archiveName, const QString& dumpPath,
                        const BackupProgress& progress, int from, int to);
