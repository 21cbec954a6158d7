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
// holds a company in its log it watches the rights, owners and names of the company, its folder
// and the log's files as the system tells their changes, and its writes look again (a moment
// apart at most) at where it lies: at a change, even one put back at once, the program leaves
// the log (its connections refused in Thai until closed, what they map of the index made memory
// of their own, the log folded into the company file and taken from its names so that the next
// opening makes it anew), and so does every other program that holds it; a write that finds
// the log or its index no longer under their names is refused. A side made beside a company
// shared by an ACL carries the ACL that lets exactly those who may write the company write it.
// SQLite's own descriptor of the index tells the writers'
// queue whether the log's write lock is held (writerHolds); a log whose writers rest is folded
// into the company file a moment later, so that the file alone holds every save
// (foldWhenIdle).
#include <QString>
#include <QStringList>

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
// The turn of one connection of the machine to take the handle's main database back from its
// log (held while it lives): an open file's lock of a byte past SQLite's own locks of the file,
// waited for up to `waitMs` (taken() false where it could not be had by then).
class TakeBackTurn {
public:
    TakeBackTurn(sqlite3* handle, int waitMs);
    ~TakeBackTurn();
    TakeBackTurn(const TakeBackTurn&) = delete;
    TakeBackTurn& operator=(const TakeBackTurn&) = delete;
    bool taken() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};
// Whether another program maps the index of the log of the handle's main database (holds the
// company in its log, as a program of an earlier release or sqlite3 may); false where none is
// there, or this process's own.
bool logIndexHeld(sqlite3* handle);
// Whether a journal with something in it that SQLite would not roll back (its first byte zero)
// stands beside the handle's main database, as it looks without a lock.
bool journalNoWriterLeft(sqlite3* handle);
// A journal beside the handle's main database that SQLite would not roll back (its first byte
// zero: a header a writer killed early had not synced yet) emptied through a descriptor of its
// own, as the writer's next commit would: a program of the release before, which judges such a
// journal stricter than SQLite, opens the company again. Where the journal is what a side of
// the company may be; the handle must hold the company's reserved lock (no writer uses it).
void emptyJournalNoWriterLeft(sqlite3* handle);
// Whether a log with something in it stands beside the handle's main database.
bool logBeside(sqlite3* handle);
// What to tell where the log beside the handle's main database is not the company's while the
// company file alone is whole: read with the log, the company was found damaged (no tables
// given) or without a table of the file's own (the tables it holds so read); the log named, as
// another database's or damaged, with what to move. Empty where the file alone is not whole,
// or the log is the company's. Where it tells so, the handle's connection never writes the
// company file from then on (its close would fold that log into it).
QString foreignLogText(sqlite3* handle, const QStringList& tablesThroughLog = {});
// Whether a connection, of this process or another, holds the write lock of the log of the
// handle's main database now; false without a log, or where it cannot tell.
bool writerHolds(sqlite3* handle);
// Has what the connection commits to the log folded into the company file once its writers
// have rested a moment (without waiting for a reader or holding a writer), besides the
// engine's own checkpoint of a long log. The thread that folds ends with the program's
// application object (or with the program); the system lists it by kFoldThreadName.
void foldWhenIdle(sqlite3* handle);
inline constexpr const char* kFoldThreadName = "sumvera-fold";
// The thread that watches the rights of the companies the program holds in their logs, and
// leaves a log where they change: started at the program's first map of a log's index, ended
// with its application object (or with the program); the system lists it by this name.
inline constexpr const char* kWatchThreadName = "sumvera-watch";

}  // namespace sqlitelog
