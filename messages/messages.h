// Syntax error messages per state: the states where the parser finds errors,
// each with a shortest input, and the messages file: listing, check, update.
#pragma once

#include <string>
#include <vector>

#include "core/model.h"

namespace vesk {

/// A state where the generated parser can find a syntax error, with the
/// shortest input that makes it find one there.
struct ErrorState {
  int state = 0;
  std::vector<int> input;     // terminals; the last is the one the error is found on (0: the end)
  std::vector<int> expected;  // the terminals the parser would have taken instead, in code order
  std::vector<std::string> items;  // the state's basis items, as the report writes them
};

/// What the search found: the states in the order their inputs were found
/// (shortest first), and whether it stopped at its budget before it had
/// tried every candidate state.
struct ErrorStates {
  std::vector<ErrorState> states;
  bool budgetHit = false;
  std::vector<char> typed;  // the terminals a user can type, as the search was given them
};

/// Finds the error states of the analysed grammar `g` (after the final
/// state order, while the states still hold their configurations) by a
/// breadth-first search over the parser's stacks, driven by the final
/// actions, of at most `budget` tokens fed; when that runs out, the states
/// not found yet get the inputs of their shortest paths that prove to fail
/// there (note [error state search]). `typed`, when not empty, marks the
/// terminals a user can type (LexerTokens): the inputs prefer them.
ErrorStates FindErrorStates(const Grammar* g, const std::vector<char>& typed = {}, long budget = 200000);

/// FinalAction of the analysed grammar for every state and symbol, each
/// looked up at once (note [action index] in error_states.cc).
struct ActionIndex {
  int width = 0;                  // the symbols of a row: g->nSymbol
  std::vector<const Action*> on;  // [state * width + symbol], null for an error
};
ActionIndex IndexActions(const Grammar* g);
inline const Action* ActionIndex_of(const ActionIndex& ix, int state, int sym) {
  return ix.on[size_t(state) * size_t(ix.width) + size_t(sym)];
}

/// How one input goes through the final actions of `g`.
struct InputVerdict {
  bool errorAtEnd = false;  // every token but the last is taken; the last meets an error
  int state = -1;           // then the state where it is found
  int errorAt = -1;         // else the index of the token that met an error, or -1
  bool accepted = false;    // the input was accepted (at its last token or before)
  bool overflowed = false;  // empty rules reduced without end filled the stack
  std::vector<int> expected;  // errorAtEnd: what the parser would have taken instead
};
InputVerdict RunInput(const Grammar* g, const ActionIndex& ix, const std::vector<int>& input);

/// The basis items of a state as the report writes them (while the states
/// hold their configurations).
std::vector<std::string> StateItems(const Grammar* g, int state);

/// The listing: a messages file with one entry per error state, each with
/// the default message as its placeholder.
std::string ListErrorStates(const Grammar* g, const ErrorStates& found);

/// The messages compiled for the parser: the texts, and per state the index
/// of its text or -1.
struct CompiledMessages {
  std::vector<std::string> texts;
  std::vector<int> ofState;
};

/// Reads the messages file that the grammar names (%error_messages,
/// relative to the grammar's directory) and checks it against the error
/// states: every error state has a message, every input still meets its
/// error at its last token, no two entries give one state different
/// messages. Each fault is a located error counted in g->errorCnt. Returns
/// the messages for the parser (empty when the file cannot be read).
CompiledMessages CompileMessages(Grammar* g, const ErrorStates& found);

/// The messages file after a grammar change (`text` as it was): each
/// stored input run again, every message kept (an entry or input that no
/// longer applies is kept commented out with the reason), entries that now
/// reach one state with one message merged, an entry added for each new
/// error state.
std::string UpdateMessages(const Grammar* g, const ErrorStates& found, const std::string& text);

/// Rewrites the messages file that the grammar names with UpdateMessages
/// (created from the listing when it does not exist yet); errors are
/// reported and counted.
void UpdateMessagesFile(Grammar* g, const ErrorStates& found);

/// The path of the messages file: the %error_messages text, relative to the
/// grammar's directory.
std::string MessagesPath(const Grammar* g);

}  // namespace vesk
