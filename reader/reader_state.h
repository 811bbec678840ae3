// The rule and declaration parser's working record and its states: one
// record per Parse call, fed one token at a time.
#pragma once

#include <cstddef>
#include <unordered_map>

#include "core/model.h"

namespace vesk {

enum ReadState {
  RS_START,
  RS_TOP,
  RS_AFTER_LHS,
  RS_LHS_ALIAS,
  RS_LHS_ALIAS_CLOSE,
  RS_LHS_ARROW,
  RS_RHS,
  RS_RHS_ALIAS,
  RS_RHS_ALIAS_CLOSE,
  RS_PREC_MARK,
  RS_PREC_MARK_CLOSE,
  RS_RESYNC,
  RS_DECL_KEYWORD,
  RS_DECL_ARG,
  RS_PREC_SYMBOLS,
  RS_DESTRUCTOR_SYMBOL,
  RS_TYPE_SYMBOL,
  RS_FALLBACK_LIST,
  RS_WILDCARD_LIST,
  RS_CLASS_NAME,
  RS_CLASS_MEMBERS,
  RS_REPAIR_SYMBOL,
};

/// Most right-hand symbols one rule may have.
constexpr int RHS_CAPACITY = 1000;

/// Length and capacity of a declaration text slot that the reader has grown,
/// so that repeated declarations append in amortised constant time.
struct TextSlot {
  const char* text = nullptr;  // the slot's value when last written
  size_t length = 0;
  size_t capacity = 0;
};

struct ReaderState {
  Grammar* grammar = nullptr;
  ReadState state = RS_START;
  int tokenLine = 0;
  Symbol* lhs = nullptr;
  int lhsLine = 0;                 // the line of the rule's left-hand side
  const char* lhsAlias = nullptr;
  int nrhs = 0;
  Symbol* rhs[RHS_CAPACITY] = {};
  const char* rhsAlias[RHS_CAPACITY] = {};
  Rule* prevRule = nullptr;
  Rule* firstRule = nullptr;
  Rule* lastRule = nullptr;
  // Declarations.
  const char* declKeyword = nullptr;
  const char** declTarget = nullptr;
  int* declLineTarget = nullptr;
  bool addLineDirective = false;
  Assoc declAssoc = LEFT;
  int precCounter = 0;
  Symbol* fallbackTarget = nullptr;
  Symbol* tokenClass = nullptr;
  std::unordered_map<const char**, TextSlot> slots;
};

/// Feeds one token (interned text, line of its first byte) to the machine.
void HandleToken(ReaderState* rs, const char* token, int line);
/// A TokenSink that forwards to HandleToken; ctx is the ReaderState.
void ReaderSink(void* ctx, const char* token, int line);

/// Reports an error at the current token's line and counts it.
void ReaderError(ReaderState* rs, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
/// Adds a note at `line` to the message just reported.
void ReaderNote(ReaderState* rs, int line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
/// Ends the reading: a rule still open at the end of the text is an error.
void ReaderEnd(ReaderState* rs);

/// Appends `sym` as the last member of the compound `compound`.
void AddSubsym(Symbol* compound, Symbol* sym);

}  // namespace vesk
