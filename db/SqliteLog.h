#pragma once
// An SQLite company keeps its changes in a write-ahead log where the company's folder is this
// account's own: its "-wal" beside it, and its "-shm", the log's index, which every connection
// of the machine maps. A reader then goes beside the one writer, neither waiting for it nor
// holding it off, so that a run reads what it works on while the workstations save, and takes
// the write lock only to write (LedgerRun::readBeforeWriting).
//
// The log is kept only where no other account can reach the company or its folder, now or
// while the program holds it: its index is memory that every writer maps and trusts, and one
// cut short or swapped under a writer would lose saves told as saved or damage the company,
// with nothing to catch it in time. One rule tells where that is (placeOf): the layer's look
// at a log beside a company, its opens of the index, the connection's opening and the switch
// between the log and the journal all ask it. A company in a folder the office's accounts
// share, on a network's file system, or opened read-only, keeps its rollback journal in
// TRUNCATE mode from before its first read (a journal a killed writer left is rolled back and
// emptied through its descriptor, never removed by its name), and never maps an index.
//
// Every SQLite connection the program opens goes through a thin file layer of its own over
// the system's (install): the log, its index and the rollback journal, which SQLite opens by
// their names, are made with their rights before any other process can see them where none
// stands, and one that stands there is opened without following a link or waiting and judged
// on what was opened before SQLite reads or writes it (refusalText). A journal is judged as
// SQLite reads it: whatever it holds but a database is the company's own. While a program
// holds a company in its log, its writes look again (a moment apart at most) at where it lies,
// and are refused once another account could reach it, or the log or its index are no longer
// under their names. SQLite's own descriptor of the index tells the writers'
// queue whether the log's write lock is held (writerHolds); a log whose writers rest is folded
// into the company file a moment later, so that the file alone holds every save
// (foldWhenIdle).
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
// Why SQLite failed with `code` on a file of the handle's main database that the layer
// refused, in Thai, naming the file, whose it is where that matters and what to do: a link, a
// second name, another kind of file, a database or a side this account may not write stood
// beside the company (judged on what SQLite opened, before it read or wrote it); the company
// kept in its log where it may not be, or a place that others came to reach while the
// program held the company in its log; a company file of more than one name written. Empty
// where the layer refused nothing of the kind.
QString refusalText(sqlite3* handle, int code);
// Whether a side of the handle's main database could not be made for want of room on its
// disk (the failure is then a full disk's).
bool sideWantedRoom(sqlite3* handle);
// What to tell where the connection's opening could not have the company alone to take it
// back from a log another program keeps it in where it may not be; empty where the file is not
// in its log.
QString heldInLogText(sqlite3* handle);
// Whether a connection, of this process or another, holds the write lock of the log of the
// handle's main database now; false without a log, or where it cannot tell.
bool writerHolds(sqlite3* handle);
// Has what the connection commits to the log folded into the company file once its writers
// have rested a moment (without waiting for a reader or holding a writer), besides the
// engine's own checkpoint of a long log. The thread that folds ends with the program's
// application object (or with the program); the system lists it by kFoldThreadName.
void foldWhenIdle(sqlite3* handle);
inline constexpr const char* kFoldThreadName = "sumvera-fold";

}  // namespace sqlitelog
