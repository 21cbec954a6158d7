#pragma once
// The writers of an SQLite file wait for its one write lock in a queue, first come first
// served, across every connection and process of the machine that opens the file: a board,
// a file beside the database ("<file>-board") mapped by each, holds a ticket and a heartbeat
// for each writer that waits. A connection's own busy handler (setBusyWait) takes a ticket
// when the lock is refused and lets only the first of the waiting tickets try the lock again,
// every 100 microseconds; a writer that finds others waiting queues behind them before it
// tries (beginWrite). A writer that got the lock, gave up or was killed stops beating and is
// no longer counted. A writer holds its slot's byte of the board's file while it has the slot
// (a lock of the open file, which the system gives up when the process ends however it ends):
// a slot written fresh that no live process holds (a program that ended, or one that writes
// the board without waiting) is passed over at once. Only a BEGIN IMMEDIATE is queued so:
// the other locks (a read's, a commit's) are polled in place. A file in memory has no board:
// its writers poll the lock as they would.
// The board has the database file's group and rights, so that every account that may write
// the file queues on it (one that may only read it makes none), and goes when the last connection of the machine that
// used it closes (where that one may not remove it, when the next user leaves). It is only a courtesy over the file's
// own lock: a board that is not as this program makes it (a link, another kind of file, other rights, one made by an
// account that may not write the database) is not used; one cut short under its users is dropped by them without harm;
// and a writer never waits for a free lock because the board says others wait before it (past a moment, it goes for the
// lock). A writer without a board waits as SQLite's locking lets it.
#include <string>

class QSqlDatabase;
struct sqlite3;

namespace sqlitewriters {

// Sets how long the handle's statements wait for another connection's lock, the program's
// own busy handler waiting its turn meanwhile; without a statement.
void setBusyWait(sqlite3* handle, int ms);
// Before the handle's BEGIN IMMEDIATE: queues behind the writers waiting now, if any, until
// they are through or its wait has passed; the BEGIN's own waits then keep its place.
void beginWrite(sqlite3* handle);
// The handle takes its place behind the writers waiting now and waits until they are through
// or `ms` has passed; it keeps its place for the BEGIN IMMEDIATE it runs next.
void queueForWrite(sqlite3* handle, int ms);
// The handle's BEGIN IMMEDIATE has ended (the lock had or given up): it leaves the queue.
void endWrite(sqlite3* handle);
// Whether a writer other than the handle waits for the file's lock now.
bool writersWaiting(sqlite3* handle);

// The path of the file's board ("<file>-board"); empty when there is no such file.
std::string boardPath(const std::string& database);

// The same by the connection.
bool writersWaiting(QSqlDatabase& db);
// How many writers other than the connection wait for the file's lock now (the queue's length
// as its board tells it).
int writersQueued(QSqlDatabase& db);
void queueForWrite(QSqlDatabase& db, int ms);

}  // namespace sqlitewriters
