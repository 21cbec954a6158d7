#pragma once
// Guard against a second copy of the program for the same user: a lock file in the
// temp folder named after the program and the user, held until the process ends.
// A lock left by a copy that died is taken over.
#include <QString>

// True when another process of this program holds the guard. Takes the guard when
// it is free; once this process holds it, later calls answer false at once (a guard held
// under another lock path, the temp folder having changed, is given up first). A guard
// that cannot be set up at all (temp folder not writable) answers false.
bool appPrevinstance();

// Path of the lock file for this program and user.
QString singleInstanceLockpath();
