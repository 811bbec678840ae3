// Services every stage uses: the early ends of a run, the list merge sort,
// located diagnostics and the output-file helpers.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <string>
#include <type_traits>

#include "core/model.h"

namespace vesk {

// Ending the run early. A run reports its faults and returns its status;
// only exhausted memory ends the process (note [out-of-memory messages] in
// fatal.cc lists the texts that must stay as they are).

/// Ends the process with exit status `status`.
[[noreturn]] void end_run(int status);
/// Memory ran out: writes `message` to standard error as it stands and ends
/// the run with status 1.
[[noreturn]] void out_of_memory(const char* message);

/// Sorts a singly-linked list of records in place through the link field
/// `link` with `cmp` (negative: first record sorts before the second).
/// Returns the new head; the last record's link becomes null. Callers never
/// compare two different records as equal, so the order is fully determined.
template <class T, class L>
T* msort(std::type_identity_t<T>* list, L T::*link, int (*cmp)(const T*, const T*));
/// Merges two lists, each sorted by `cmp`, into one sorted list.
template <class T, class L>
T* msort_merge(T* a, T* b, L T::*link, int (*cmp)(const T*, const T*));

// Diagnostics. An error is counted where it is printed (Grammar.errorCnt,
// whose total is the run's status); a note adds help to the message before
// it, in the form "file:line: note: ...", and is not counted.

/// Writes "file:line: message\n" for the grammar file and counts an error.
void Diag_error(Grammar* g, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
/// Diag_error for a message located in another file of the run (`file`,
/// the messages file say).
void Diag_errorIn(Grammar* g, const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
/// Diag_error with the arguments already gathered.
void Diag_errorV(Grammar* g, int line, const char* format, va_list ap);
/// Diag_error for a fault of the grammar's design that still gives a sound
/// parser (a rule that can never be reduced, the start symbol on a
/// right-hand side): it fails the run, but the output files are written,
/// as with conflicts. Counted in Grammar.designErrorCnt too.
void Diag_designError(Grammar* g, int line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
/// Writes "file:line: note: message\n", or "note: message\n" for a
/// negative line (a note on a message that names no line); not counted.
void Diag_note(Grammar* g, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
/// Writes the printf-formatted text as it stands (it ends with its own line
/// break) and counts an error: the run's messages that name no line.
void Diag_message(Grammar* g, const char* format, ...) __attribute__((format(printf, 2, 3)));

/// The grammar line of the first value given to the declaration text `slot`
/// (&g->name, ...), or 0 when none was.
int DeclLine(const Grammar* g, const char* const* slot);

/// Writes "file:line: message\n" to standard error. Does not count the error.
void ErrorMsg(const char* filename, int line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

/// ErrorMsg with the message's arguments already gathered.
void ErrorMsgV(const char* filename, int line, const char* format, va_list ap);

/// Writes the note "file:line: note: message\n" ("note: message\n" for a
/// negative line) to standard error.
void NoteMsg(const char* filename, int line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
/// NoteMsg with the arguments already gathered.
void NoteMsgV(const char* filename, int line, const char* format, va_list ap);

/// The grammar file name with its last extension replaced by `suffix`.
char* file_makename(Grammar* g, const char* suffix);
/// The name of the output file with `suffix`: ".js" is the parser file
/// (g->outputs.parserName, else the grammar file's name with ".js"),
/// ".js.map" that name with ".map", any other the parser file's name with
/// its last extension replaced by `suffix`.
std::string OutputFiles_name(Grammar* g, const char* suffix);
/// Opens the output file named by `suffix` for writing under a temporary
/// name (note [output files] in files.cc), with a 64 KB buffer; remembers
/// its name in g->outputs.lastName. With mode "ab", a file that this run
/// wrote and closed is opened again to append to it. A file that cannot be made is reported
/// and counted as an error, and null is returned.
FILE* file_open(Grammar* g, const char* suffix, const char* mode);
/// Closes a file from file_open and frees its buffer; a write that failed (a
/// full disk, say) is reported and counted as an error, so the run does not
/// succeed with a cut-off file.
void file_close(Grammar* g, FILE* fp);
/// Removes every temporary output file still open or unrenamed, for a run
/// that ends the process early (out_of_memory).
void OutputFiles_abandon();
/// Ends the run's output: with `keep`, every file written takes its real
/// name (one that cannot is reported and counted); without, every one is
/// removed and the earlier files stay as they were. Returns the errors.
int OutputFiles_finish(Grammar* g, bool keep);

}  // namespace vesk

#include "core/msort_impl.h"
