#pragma once
// An SQLite company keeps its changes in a write-ahead log: its "-wal" beside it, and its
// "-shm", the log's index, which every connection of the machine maps. A reader then goes
// beside the one writer, neither waiting for it nor holding it off, so that a run reads what
// it works on while the workstations save, and takes the write lock only to write
// (LedgerRun::readBeforeWriting). The log needs one machine's shared memory: a file on a
// network's file system, or one opened read-only, stays in its rollback journal.
//
// Every SQLite connection the program opens goes through a thin file layer of its own over
// the system's (install): the index's pages are watched for a cut (db/MappedGuard.h), since
// every account that may write the company may cut its "-shm" short under the writers, which
// would end them with SIGBUS; and it keeps a descriptor of the index through which the
// writers' queue sees whether the log's write lock is held (writerHolds).
struct sqlite3;

namespace sqlitelog {

// Makes the program's file layer the default of every SQLite connection opened from now on
// (once; before the first).
void install();
// Whether the file of the handle's main database may keep its changes in the log: a file of
// a disk of this machine, opened to write.
bool mayUse(sqlite3* handle);
// Whether a connection, of this process or another, holds the write lock of the log of the
// handle's main database now; false without a log, or where it cannot tell.
bool writerHolds(sqlite3* handle);

}  // namespace sqlitelog
