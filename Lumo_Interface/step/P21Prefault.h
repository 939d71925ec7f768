#pragma once
// Maps fresh memory that is about to be written, ahead of the writes.
//
// A parse writes several times the file's size into memory it has just
// taken (its records and values). Left to the first writes, every page of it
// costs a fault of its own; mapped in one request the kernel does the same
// work for a run of pages at once, which is cheaper (much cheaper on virtual
// machines, where each fault is an exit to the host), and huge pages cut the
// number of pages 512-fold (a 100 MB file's parse ran 1.5 to 2 times faster
// with each). Only advice: where the kernel refuses a request, the writes
// fault the pages in as before.

#include <cstddef>

// Maps the whole pages inside [begin, begin + bytes) for writing; the
// contents are left as they are.
void PrefaultForWrite(void* begin, std::size_t bytes);

// Asks for huge pages for the aligned 2 MiB runs inside [begin, begin + bytes).
void AdviseHugePages(void* begin, std::size_t bytes);
