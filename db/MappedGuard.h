#pragma once
// Pages of a shared file mapped into this process: the writers' board of an SQLite file, the
// index of its write-ahead log. Every account that may write the database may write those
// files, and so cut one short: the next touch of the mapping past the file's new end would end
// the process with SIGBUS. That fault is caught for the ranges watched here alone, and the
// touch is made again on pages that hold: the file's own, given their length back, where the
// watch knows its file (every process that maps them then reads the same zeros: SQLite builds a
// log index found empty again from its log), however often it is cut; else (a file whose pages
// only hint: the writers' board) private zeroed pages of this process. A file that cannot be
// given its length back, and any other SIGBUS, is the system's as before.
#include <cstddef>
#include <sys/types.h>

namespace mappedguard {

// Watches the mapped range [at, at + size) for a cut: `fd`, unless -1, is a descriptor of the
// plain file the range maps from `offset`, open as long as the watch lasts. Returns the watch,
// or -1 where none is left to give.
int watch(void* at, std::size_t size, int fd = -1, off_t offset = 0);
// Stops a watch (before the range is unmapped); -1 is none.
void unwatch(int watch);

}  // namespace mappedguard
