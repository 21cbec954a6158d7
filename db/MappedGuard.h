#pragma once
// Pages of a shared file mapped into this process whose contents only hint: the writers' board
// of an SQLite file. Every account that may write the database may write that file, and so cut
// it short: the next touch of the mapping past the file's new end would end the process with
// SIGBUS. That fault is caught for the ranges watched here alone, and the touch is made again on
// private zeroed pages of this process (the board then shows nobody waiting). Any other SIGBUS
// is the system's as before. Never a file whose contents are trusted: going on over pages that
// were cut under a reader or a writer of such a file loses what they held.
#include <cstddef>

namespace mappedguard {

// Watches the mapped range [at, at + size) for a cut. Returns the watch, or -1 where none is
// left to give.
int watch(void* at, std::size_t size);
// Stops a watch (before the range is unmapped); -1 is none.
void unwatch(int watch);

}  // namespace mappedguard
