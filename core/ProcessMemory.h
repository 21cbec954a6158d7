#pragma once
// The C library gives the top of its heap back to the system once 128 KiB of it lie free, and
// takes each block of more than 128 KiB from the system on its own, until frees teach it
// larger limits; work that takes and frees a few hundred KiB at every run (on SQLite each
// statement's scratch tables and cache pages) then has the system map and zero those pages
// again each time: a short SQLite save on a memory file system took nearly three times as
// long. From the start the limits are set where the library's own grow to at most: blocks
// up to 32 MiB from the heap, its top given back once 64 MiB of it lie free.
void keepFreedMemoryForReuse();
