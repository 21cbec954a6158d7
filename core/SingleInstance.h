#pragma once
// Guard against a second copy of the program for the same user: a lock file named after the
// program and the machine, locked until the process ends, in a folder no other account may
// write: the session's runtime folder ($XDG_RUNTIME_DIR) when it is the account's own (0700),
// else ".sumvera" in the account's home (made 0700). The system gives the lock up with its
// process, however it ends: a file a copy left behind never keeps the next from starting.
#include <QString>

// True when another process of this program holds the guard. Takes the guard when
// it is free; once this process holds it, later calls answer false at once (a guard held
// under another lock path, the folder having changed, is given up first). A guard that cannot
// be set up at all (no folder of the account's own to hold it) answers false.
bool appPrevinstance();

// Path of the lock file for this program and user.
QString singleInstanceLockpath();
