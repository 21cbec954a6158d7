#pragma once
// An SQLite company keeps its changes in a write-ahead log where the company's folder is this
// account's own: its "-wal" beside it, and its "-shm", the log's index, which every connection
// of the machine maps. A reader then goes beside the one writer, neither waiting for it nor
// holding it off, so that a run reads what it works on while the workstations save, and takes
// the write lock only to write (LedgerRun::readBeforeWriting).
//
// The log is kept only where no other account can make, cut or replace a name beside the
// company: its index is memory that every writer maps and trusts, and one cut short or swapped
// under a writer would lose saves told as saved or damage the company, with nothing to catch it
// in time. A company in a folder the office's accounts share, on a network's file system, or
// opened read-only, keeps its rollback journal, which a writer makes, writes and removes within
// its own transaction, and whose file is judged on every open (below).
//
// Every SQLite connection the program opens goes through a thin file layer of its own over
// the system's (install): the log, its index and the rollback journal, which SQLite opens by
// their names, are made exclusively where none stands, and one that stands there is opened
// without following a link or waiting and judged on what was opened before SQLite reads or
// writes it (refusalText). SQLite's own descriptor of the index tells the writers' queue whether
// the log's write lock is held (writerHolds); a log whose writers rest is folded into the
// company file a moment later, so that the file alone holds every save (foldWhenIdle).
#include <QString>

struct sqlite3;

namespace sqlitelog {

// Makes the program's file layer the default of every SQLite connection opened from now on
// (once; before the first).
void install();
// Where the file of the handle's main database lies, as the log sees it.
enum class Place {
    ThisMachine,  // a disk (or the memory) of this machine, in a folder only this account writes
    Shared,       // this machine, where other accounts may write beside it: the rollback journal only
    Network,      // a network's file system, opened to write: the rollback journal only
    ReadOnly,     // opened to read only, or no file
};
Place placeOf(sqlite3* handle);
// Whether the file of the handle's main database may keep its changes in the log: a file of
// this machine in a folder only this account writes.
bool mayUse(sqlite3* handle);
// Why SQLite could not open the log, its index or the journal of the handle's main database,
// in Thai, naming the file, whose it is where that matters and what to do: a link, a second
// name, another kind of file, another file (a database, other rights) or a side this account may
// not write stood there (judged on what SQLite opened, before it read or wrote it). Empty where
// none was refused.
QString refusalText(sqlite3* handle);
// Whether a connection, of this process or another, holds the write lock of the log of the
// handle's main database now; false without a log, or where it cannot tell.
bool writerHolds(sqlite3* handle);
// Has what the connection commits to the log folded into the company file once its writers
// have rested a moment (without waiting for a reader or holding a writer), besides the
// engine's own checkpoint of a long log.
void foldWhenIdle(sqlite3* handle);

}  // namespace sqlitelog
