#pragma once
// A company database in use. Each logged-in workstation marks the database it works in;
// a deletion or a restore holds the database alone, which no mark may share.
//   SQLite: a folder beside the database file ("<file>.inuse") with one small lock file per
//   mark, kept locked by an open write transaction while the mark lives (the system drops
//   the lock when the program ends, even by a crash), and a gate file that a hold keeps
//   locked and that a new mark passes through.
//   A hold also keeps a lock file naming its workstation, so that another hold is refused
//   at once with that name rather than waiting at the gate.
//   PostgreSQL: a session advisory lock of the database and schema, shared by the marks and
//   taken alone by a hold; a mark or a hold names its workstation in the session's
//   application_name.
// A batch run takes a run lock of its name (below) for as long as it runs.
// The dialects choose; nothing else calls these functions.
#include <QString>
#include <QStringList>

#include <memory>

class Connection;
class QSqlDatabase;

// How a run lock is held: by one connection alone, or by any number of connections at
// once while none holds it alone.
enum class RunLockMode { Alone, Shared };

// A mark or a hold; destroying it gives it up.
class UseMark {
public:
    virtual ~UseMark() = default;
};

namespace companyuse {

// A mark of the workstation on the database; nullptr with the reason in *error while a
// hold keeps the database (or the mark cannot be made).
std::unique_ptr<UseMark> markSqlite(const QString& dbPath, const QString& workstation, QString* error);
std::unique_ptr<UseMark> markPg(Connection& conn, const QString& workstation, QString* error);

// The database held alone by the workstation; nullptr with the workstations that have it
// marked in *users (the mark `own` does not count), or at once with the workstation whose
// hold keeps it. Throws SvError when it cannot be told.
std::unique_ptr<UseMark> holdSqlite(const QString& dbPath, const UseMark* own, const QString& workstation,
                                    QStringList* users);
std::unique_ptr<UseMark> holdPg(Connection& conn, const QString& workstation, QStringList* users);

// The workstations that have the database marked now, each as its mark names it (the mark
// `own` of SQLite and the session itself on PostgreSQL do not count). Throws SvError when
// it cannot be told.
QStringList workstationsSqlite(const QString& dbPath, const UseMark* own);
QStringList workstationsPg(Connection& conn);

// A batch run of the given name kept to one connection of all workstations while the lock
// lives (Alone), or shared by connections that keep out one holding it alone (Shared);
// nullptr while another connection holds it in a mode that excludes this one. SQLite: the
// lock file "run_<name>" of the lock folder, kept by an exclusive transaction of its own
// (Alone) or by a read transaction (Shared); PostgreSQL: a session advisory lock keyed by
// the schema and the name, exclusive or shared. Either is given up when the program ends,
// even by a crash. Throws SvError when it cannot be told.
std::unique_ptr<UseMark> runLockSqlite(const QString& dbPath, const QString& name, RunLockMode mode);
// The statements of a run lock on PostgreSQL (a session's advisory lock), the name bound:
// taking the lock (true when had) and giving it up, for a connection that keeps them prepared.
QString pgRunLockSql(RunLockMode mode, bool take);

}  // namespace companyuse
