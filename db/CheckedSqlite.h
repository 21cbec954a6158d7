#pragma once
// An SQLite file of a shared folder that the engine opens by its name, proven to be the file
// the road opened and checked (core/SharedFiles.h) before anything is written into it: another
// account may have renamed a link to a file of ours over that name between the two opens.
#include "core/SharedFiles.h"

class QSqlDatabase;

// Whether the connection's database file is `checked` itself, not merely a file of the same
// name. Proven by the system's locks, which belong to a file, not to a name: while `checked`
// holds the write lock of the engine's reserved byte (a lock of its own open file, which the
// engine's locks meet even in this process), the engine's own reservation must fail. The
// connection holds no transaction; its wait for a lock is `waitMs` again after. False too
// when another program is writing the file at that moment (try again).
bool isCheckedSqliteFile(QSqlDatabase& db, const SharedFile& checked, int waitMs);
