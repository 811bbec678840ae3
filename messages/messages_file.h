// The messages file as text: its entries read with their lines, and the
// lines that write an entry, a state's comment and a kept-out block.
#pragma once

#include <string>
#include <vector>

#include "core/model.h"

namespace vesk {

/// One "input:" line of an entry.
struct StoredInput {
  std::string text;         // the names as written, blanks squeezed
  std::vector<int> tokens;  // the terminals; empty when `unknown` is set
  std::string unknown;      // a name that is not a terminal of the grammar, or empty
  int line = 0;
};

/// One block of the file: an entry (inputs and message), or lines kept
/// verbatim (the leading comments, a block commented out by an update).
struct StoredEntry {
  std::vector<StoredInput> inputs;
  std::vector<std::string> message;  // its lines
  int line = 0;                      // of its first input
  std::vector<std::string> keptInside;  // inputs commented out by an update, with their reasons
  std::vector<std::string> verbatim; // a kept block instead of an entry
};

/// How reading the messages file went.
enum class MessagesRead {
  Ok,
  Missing,     // no file of that name
  NotRegular,  // a directory, a device, a pipe or a socket: never read
  TooLarge,    // more than kMaxMessagesBytes
  Failed,      // it could not be opened or read (errno tells why)
};

/// The largest messages file that is read.
constexpr long kMaxMessagesBytes = 100000000;

/// Reads the file at `path` into `*text` when it is a regular file of at
/// most kMaxMessagesBytes (note [reading the messages file]).
MessagesRead ReadMessagesFile(const std::string& path, std::string* text);

/// Reads the entries of a messages file. A line starting with "#" is a
/// comment; "# stale" and "#~" lines and the comments before the first
/// entry are kept as verbatim blocks, the other comments are dropped.
/// `faults` gets the number and text of each message line that comes
/// before any input.
std::vector<StoredEntry> ReadMessagesText(const Grammar* g, const std::string& text,
                                          std::vector<std::pair<int, std::string>>* faults);

/// "NUM PLUS $": the names of the terminals, "$" for the end.
std::string InputText(const Grammar* g, const std::vector<int>& tokens);

/// The message lines of an entry as one text (lines joined by "\n").
std::string MessageText(const StoredEntry& e);

}  // namespace vesk
