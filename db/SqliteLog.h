#pragma once
// An SQLite company keeps its changes in a write-ahead log: its "-wal" beside it, and its
// "-shm", the log's index, which every connection of the machine maps. A reader then goes
// beside the one writer, neither waiting for it nor holding it off, so that a run reads what
// it works on while the workstations save, and takes the write lock only to write
// (LedgerRun::readBeforeWriting). The log needs one machine's shared memory: a file on a
// network's file system, or one opened read-only, stays in its rollback journal.
//
// Every SQLite connection the program opens goes through a thin file layer of its own over
// the system's (install): the log, its index and the rollback journal, which SQLite opens by
// their names in a folder every account of the office writes, are checked on what SQLite opened
// before it reads or writes them (no second name, no other kind of file: refusalText); the
// index's pages are watched for a cut (db/MappedGuard.h), since every account that may write
// the company may cut its "-shm" short under the writers, which would end them with SIGBUS;
// and SQLite's own descriptor of the index tells the writers' queue whether the log's write
// lock is held (writerHolds).
#include <QString>

struct sqlite3;

namespace sqlitelog {

// Makes the program's file layer the default of every SQLite connection opened from now on
// (once; before the first).
void install();
// Where the file of the handle's main database lies, as the log sees it.
enum class Place {
    ThisMachine,  // a disk (or the memory) of this machine, opened to write
    Network,      // a network's file system, opened to write: the rollback journal only
    ReadOnly,     // opened to read only, or no file
};
Place placeOf(sqlite3* handle);
// Whether the file of the handle's main database may keep its changes in the log: a file of
// this machine, where nothing but a plain file of one name stands as its log or its index.
bool mayUse(sqlite3* handle);
// Why SQLite could not open the log, its index or the journal of the handle's main database,
// in Thai, naming the file: a link, a second name or another kind of file stood there (checked
// on what SQLite opened, before it read or wrote it). Empty where none was refused.
QString refusalText(sqlite3* handle);
// Whether a connection, of this process or another, holds the write lock of the log of the
// handle's main database now; false without a log, or where it cannot tell.
bool writerHolds(sqlite3* handle);

}  // namespace sqlitelog
