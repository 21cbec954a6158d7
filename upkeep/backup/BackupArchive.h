#pragma once
// The backup archive: a zip file (by default "SDB<n>_<yyyyMMdd>.zip") holding exactly one
// entry, the dump, named "<archive base name>.txt". The archive's own CRC finds a damaged
// entry. Read back line by line, a line at most kMaxLine bytes long, so that a small
// archive cannot make the reader hold more than that in memory.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>

class DumpHash;
struct zip;
struct zip_file;
struct ArchiveFeed;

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
    // From the next line on, every line given is added to the hash whole with its LF, as the
    // reading goes on (many lines at a time) and by hashedBeforeLast(); null stops it.
    void hashInto(DumpHash* hash);
    // Every line given before the last one is in the hash; the last one is not, and is left out
    // for good unless the hash is given again.
    void hashedBeforeLast();

private:
    static constexpr qsizetype kChunk = 4 << 20;
    void addToHash(qsizetype upTo);
    zip* m_zip = nullptr;
    zip_file* m_file = nullptr;
    QByteArray m_buf;
    qsizetype m_pos = 0;
    qsizetype m_len = 0;
    bool m_eof = false;
    DumpHash* m_hash = nullptr;
    qsizetype m_hashedUpTo = 0;  // where the bytes not yet hashed begin
    qsizetype m_lastLine = 0;    // where the last line given begins
};

// An archive written while its entry is made: the text handed over piece by piece goes to
// libzip on a thread of its own, which deflates each piece into the archive while the next is
// made, so that the entry is never held whole, in a file or in memory. Nothing is left at
// zipPath unless finish() returns: libzip writes beside it and renames its file over it once
// the archive is complete. The archive is the one writeBackupArchive() makes of a file, but
// that the entry's first header carries its sizes in a zip64 field (they are known only once
// it is written), which libzip and every zip tool read.
class BackupArchiveWriter {
public:
    // Pieces waiting for the deflate at most; the maker waits beyond.
    static constexpr int kQueued = 8;

    // The archive at zipPath, its entry named after `archiveName` as writeBackupArchive()
    // names it. Throws BackupStop (Failed) when it cannot be begun.
    BackupArchiveWriter(const QString& zipPath, const QString& archiveName);
    // Unfinished, the archive is given up and nothing of it stays.
    ~BackupArchiveWriter();
    BackupArchiveWriter(const BackupArchiveWriter&) = delete;
    BackupArchiveWriter& operator=(const BackupArchiveWriter&) = delete;

    // Hands the bytes over; *bytes is left empty with room for as many again. Waits while
    // kQueued pieces wait for the deflate. Throws BackupStop (Failed) when the archive cannot
    // be written.
    void write(QByteArray* bytes);
    // The SHA-256 (DumpHash) of every byte handed over so far, taken on the archive's thread
    // as it reads them; waits for it to have read them all. Asked once: what is handed over
    // after it is not hashed.
    QByteArray digest();
    // Ends the entry and waits for the archive to be complete at zipPath, with the rights
    // writeBackupArchive() gives. Throws BackupStop (Failed).
    void finish();

private:
    std::unique_ptr<ArchiveFeed> m_feed;
};

// Writes the archive at zipPath with the finished dump file as its entry, named after
// `archiveName` (the archive's final name, when zipPath is a name under way), moving the
// progress from..to. libzip writes to a temporary file beside the target and renames it
// over the target only when it is complete, so a failure leaves the target as it was.
// Throws BackupStop (Failed) with the reason.
void writeBackupArchive(const QString& zipPath, const QString& archiveName, const QString& dumpPath,
                        const BackupProgress& progress, int from, int to);
