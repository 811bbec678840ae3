// Services every stage uses: the early ends of a run, the list merge sort,
// located diagnostics and the output-file helpers.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <type_traits>

#include "core/model.h"

namespace vesk {

// Ending the run early. The program's design is that a run ends the
// process; these are the only places that do (note [out-of-memory messages]
// in fatal.cc lists the texts that must stay as they are).

/// Ends the process with exit status `status`.
[[noreturn]] void end_run(int status);
/// Memory ran out: writes `message` to standard error as it stands and ends
/// the run with status 1.
[[noreturn]] void out_of_memory(const char* message);
/// The run cannot go on (a fault of the command line or of the grammar file
/// that leaves nothing to read on): writes the printf-formatted message to
/// standard error and ends the run with status 1.
[[noreturn]] void fatal_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// Sorts a singly-linked list of records in place through the link field
/// `link` with `cmp` (negative: first record sorts before the second).
/// Returns the new head; the last record's link becomes null. Callers never
/// compare two different records as equal, so the order is fully determined.
template <class T, class L>
T* msort(std::type_identity_t<T>* list, L T::*link, int (*cmp)(const T*, const T*));
/// Merges two lists, each sorted by `cmp`, into one sorted list.
template <class T, class L>
T* msort_merge(T* a, T* b, L T::*link, int (*cmp)(const T*, const T*));

/// Writes "file:line: message\n" to standard error. Does not count the error.
void ErrorMsg(const char* filename, int line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

/// ErrorMsg with the message's arguments already gathered.
void ErrorMsgV(const char* filename, int line, const char* format, va_list ap);

/// The grammar file name with its last extension replaced by `suffix`.
char* file_makename(Grammar* g, const char* suffix);
/// Opens the output file named by `suffix`, remembering its name in outname;
/// a file opened for writing gets a 64 KB buffer.
FILE* file_open(Grammar* g, const char* suffix, const char* mode);
/// Closes a file from file_open and frees its buffer; a write that failed (a
/// full disk, say) is reported and counted as an error, so the run does not
/// succeed with a cut-off file.
void file_close(Grammar* g, FILE* fp);

}  // namespace vesk

#include "core/msort_impl.h"
