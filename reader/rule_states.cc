// The reader's one-token machine: dispatch, rules with aliases, compounds,
// code fragments and precedence marks, and the recovery after an error.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "core/check.h"
#include "core/support.h"
#include "core/tables.h"
#include "core/char_class.h"
#include "reader/decl_states.h"
#include "reader/reader_state.h"

namespace vesk {

// note [reader messages]
// The reader's messages are part of the program's interface (users and
// scripts match them), so their texts stay exactly as they are, however odd:
// - the two "is not a valid alias" messages end with a line break of their
//   own, and ErrorMsg adds another, so a blank line follows them;
// - "Missing \"->\" following" names the arrow "->" although rules are
//   written with "::=", and "Expected to see a \":\"" likewise;
// - "has already be given a precedence" (decl_states.cc) keeps its grammar;
// - the tokenizer speaks of "C code" for action code, which is JavaScript.
//
// Where a message leaves a newcomer guessing, a note after it says what the
// grammar language wants (the arrow, the case of names, one rule per
// alternative), in the form "file:line: note: ...".
void ReaderError(ReaderState* rs, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  Diag_errorV(rs->grammar, rs->tokenLine, format, ap);
  va_end(ap);
}

void ReaderNote(ReaderState* rs, int line, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  NoteMsgV(rs->grammar->filename, line, format, ap);
  va_end(ap);
}

// note [compound members]
// The member array grows by doubling and lives in
// the run's arena like the symbols themselves, so a class of n members costs
// O(n) however it is written. The capacity follows from the count alone: 4
// for up to 4 members, else the count rounded up to a power of two.
void AddSubsym(Symbol* compound, Symbol* sym) {
  int n = compound->nSubsym;
  if (n == 0 || (n >= 4 && (n & (n - 1)) == 0)) {
    int capacity = n == 0 ? 4 : 2 * n;
    auto grown = static_cast<Symbol**>(arena_alloc(sizeof(Symbol*) * capacity));
    if (!grown) memory_error();
    if (n > 0) memcpy(grown, compound->subsym, sizeof(Symbol*) * n);
    compound->subsym = grown;
  }
  compound->subsym[n] = sym;
  compound->nSubsym = n + 1;
}

namespace {

bool Is(const char* token, const char* text) { return strcmp(token, text) == 0; }

void AttachCode(ReaderState* rs, const char* token) {
  Rule* rp = rs->prevRule;
  if (!rp) {
    ReaderError(rs,
                "There is no prior rule upon which to attach the code fragment which "
                "begins on this line.");
  } else if (rp->code) {
    ReaderError(rs,
                "Code fragment beginning on this line is not the first to follow the "
                "previous rule.");
  } else {
    rp->code = token + 1;
    rp->line = rs->tokenLine;
    rp->noCode = 0;
  }
}

void TopToken(ReaderState* rs, const char* token) {
  if (token[0] == '%') {
    rs->state = RS_DECL_KEYWORD;
  } else if (IsLower(token[0])) {
    Symbol* lhs = Symbol_new(token);
    if (lhs->type == COMPOUND) {
      // A %token_class stands for terminals: it has no rules, no first set
      // and no place among the nonterminals, so a rule for it is refused.
      ReaderError(rs, "The token class \"%s\" cannot be the left-hand side of a rule.", token);
      rs->state = RS_RESYNC;
      return;
    }
    rs->lhs = lhs;
    rs->lhsLine = rs->tokenLine;
    rs->nrhs = 0;
    rs->lhsAlias = nullptr;
    rs->state = RS_AFTER_LHS;
  } else if (token[0] == '{') {
    AttachCode(rs, token);
    rs->state = RS_TOP;
  } else if (token[0] == '[') {
    rs->state = RS_PREC_MARK;
  } else {
    ReaderError(rs, "Token \"%s\" should be either \"%%\" or a nonterminal name.", token);
    rs->state = RS_TOP;
    if (IsUpper(token[0])) {
      // Most likely a rule for a name written in upper case: one message
      // for it, not one per token up to its period.
      ReaderNote(rs, rs->tokenLine,
                 "nonterminals begin with a lower-case letter and terminals with an upper-case "
                 "one: a rule for \"%s\" is written \"%c%s ::= ...\".",
                 token, static_cast<char>(token[0] - 'A' + 'a'), token + 1);
      rs->state = RS_RESYNC;
    }
  }
}

// Builds the rule just ended by "." from the gathered right-hand side; the
// record and its two arrays are one allocation.
void CompleteRule(ReaderState* rs) {
  Grammar* g = rs->grammar;
  int n = rs->nrhs;
  size_t bytes = sizeof(Rule) + n * (sizeof(Symbol*) + sizeof(const char*));
  void* block = arena_alloc(bytes);
  if (!block) {
    ReaderError(rs, "Can't allocate enough memory for this rule.");
    rs->prevRule = nullptr;
    rs->state = RS_TOP;
    return;
  }
  Rule* rp = new (block) Rule();
  rp->rhs = reinterpret_cast<Symbol**>(rp + 1);
  rp->rhsAlias = reinterpret_cast<const char**>(static_cast<void*>(rp->rhs + n));
  rp->lhs = rs->lhs;
  rp->lhsAlias = rs->lhsAlias;
  rp->nrhs = n;
  for (int i = 0; i < n; i++) {
    rp->rhs[i] = rs->rhs[i];
    rp->rhsAlias[i] = rs->rhsAlias[i];
  }
  rp->ruleLine = rs->tokenLine;
  rp->code = nullptr;
  rp->noCode = 1;
  rp->precSym = nullptr;
  rp->next = nullptr;
  rp->index = g->nRule++;
  rp->nextLhs = rp->lhs->rule;
  rp->lhs->rule = rp;
  if (!rs->firstRule) {
    rs->firstRule = rs->lastRule = rp;
  } else {
    rs->lastRule->next = rp;
    rs->lastRule = rp;
  }
  rs->prevRule = rp;
  rs->state = RS_TOP;
}

// The note after a "|" that looks like the start of an alternative: the
// rule read so far, then `next` (the name after the "|", or null).
void AlternativesNote(ReaderState* rs, const char* next) {
  std::string first;
  for (int i = 0; i < rs->nrhs; i++) first.append(" ").append(rs->rhs[i]->name);
  ReaderNote(rs, rs->tokenLine,
             "\"|\" joins terminals into one (A|B); each alternative is a rule of its own: "
             "\"%s ::=%s.\" then \"%s ::= %s.\".",
             rs->lhs->name, first.c_str(), rs->lhs->name, next ? next : "...");
}

// Joins the terminal named after the mark to the compound at the last
// right-hand position, making that position a compound first if needed.
void ExtendCompound(ReaderState* rs, const char* token) {
  CHECK(rs->nrhs > 0);  // a mark is a member only after a symbol
  Symbol* s = rs->rhs[rs->nrhs - 1];
  if (s->type != COMPOUND) {
    Symbol* compound = arena_new<Symbol>();
    if (!compound) memory_error();
    compound->type = COMPOUND;
    compound->name = s->name;
    AddSubsym(compound, s);
    rs->rhs[rs->nrhs - 1] = compound;
    s = compound;
  }
  AddSubsym(s, Symbol_new(token + 1));
  if (IsLower(token[1]) || IsLower(s->subsym[0]->name[0])) {
    ReaderError(rs, "Cannot form a compound containing a non-terminal");
    if (token[0] == '|') AlternativesNote(rs, token + 1);
  }
}

void RhsToken(ReaderState* rs, const char* token) {
  if (token[0] == '.') {
    CompleteRule(rs);
  } else if (IsAlpha(token[0])) {
    if (rs->nrhs >= RHS_CAPACITY) {
      ReaderError(rs, "Too many symbols on RHS of rule beginning at \"%s\".", token);
      rs->state = RS_RESYNC;
    } else {
      rs->rhs[rs->nrhs] = Symbol_new(token);
      rs->rhsAlias[rs->nrhs] = nullptr;
      rs->nrhs++;
    }
  } else if ((token[0] == '|' || token[0] == '/') && rs->nrhs > 0) {
    // A compound mark carries its member's name; a bare "|" or "/" (one
    // byte, the next byte being no letter) would add a member without a name.
    if (token[1] == 0) {
      ReaderError(rs, "Missing terminal name after \"%s\" in a compound.", token);
      if (token[0] == '|') AlternativesNote(rs, nullptr);
      rs->state = RS_RESYNC;
    } else {
      ExtendCompound(rs, token);
    }
  } else if (token[0] == '(' && rs->nrhs > 0) {
    rs->state = RS_RHS_ALIAS;
  } else {
    ReaderError(rs, "Illegal character on RHS of rule: \"%s\".", token);
    if (Is(token, "::=") && rs->nrhs > 0) {
      // The last symbol read is the next rule's left-hand side.
      ReaderNote(rs, rs->lhsLine, "this rule for \"%s\" has no period (\".\") at its end.",
                 rs->lhs->name);
    }
    rs->state = RS_RESYNC;
  }
}

void PrecMarkToken(ReaderState* rs, const char* token) {
  if (IsUpper(token[0])) {
    if (!rs->prevRule) {
      ReaderError(rs, "There is no prior rule to assign precedence \"[%s]\".", token);
    } else if (rs->prevRule->precSym) {
      ReaderError(rs,
                  "Precedence mark on this line is not the first to follow the previous "
                  "rule.");
    } else {
      rs->prevRule->precSym = Symbol_new(token);
    }
  } else {
    ReaderError(rs, "The precedence symbol must be a terminal.");
  }
  rs->state = RS_PREC_MARK_CLOSE;
}

}  // namespace

void HandleToken(ReaderState* rs, const char* token, int line) {
  rs->tokenLine = line;
  switch (rs->state) {
    case RS_START:
      rs->precCounter = 0;
      rs->prevRule = nullptr;
      rs->firstRule = rs->lastRule = nullptr;
      rs->grammar->nRule = 0;
      TopToken(rs, token);
      break;
    case RS_TOP:
      TopToken(rs, token);
      break;
    case RS_AFTER_LHS:
      if (Is(token, "::=")) {
        rs->state = RS_RHS;
      } else if (token[0] == '(') {
        rs->state = RS_LHS_ALIAS;
      } else {
        ReaderError(rs, "Expected to see a \":\" following the LHS symbol \"%s\".",
                    rs->lhs->name);
        ReaderNote(rs, rs->tokenLine, "the arrow of a rule is \"::=\", as in \"%s ::= A b.\".",
                   rs->lhs->name);
        rs->state = RS_RESYNC;
      }
      break;
    case RS_LHS_ALIAS:
      if (IsAlpha(token[0])) {
        rs->lhsAlias = token;
        rs->state = RS_LHS_ALIAS_CLOSE;
      } else {
        // note [reader messages]: the line break makes a blank line.
        ReaderError(rs, "\"%s\" is not a valid alias for the LHS \"%s\"\n", token,
                    rs->lhs->name);
        rs->state = RS_RESYNC;
      }
      break;
    case RS_LHS_ALIAS_CLOSE:
      if (token[0] == ')') {
        rs->state = RS_LHS_ARROW;
      } else {
        ReaderError(rs, "Missing \")\" following LHS alias name \"%s\".", rs->lhsAlias);
        rs->state = RS_RESYNC;
      }
      break;
    case RS_LHS_ARROW:
      if (Is(token, "::=")) {
        rs->state = RS_RHS;
      } else {
        // note [reader messages]: "->" as it stands.
        ReaderError(rs, "Missing \"->\" following: \"%s(%s)\".", rs->lhs->name,
                    rs->lhsAlias);
        rs->state = RS_RESYNC;
      }
      break;
    case RS_RHS:
      RhsToken(rs, token);
      break;
    case RS_RHS_ALIAS:
      if (IsAlpha(token[0])) {
        rs->rhsAlias[rs->nrhs - 1] = token;
        rs->state = RS_RHS_ALIAS_CLOSE;
      } else {
        // note [reader messages]: the line break makes a blank line.
        ReaderError(rs, "\"%s\" is not a valid alias for the RHS symbol \"%s\"\n", token,
                    rs->rhs[rs->nrhs - 1]->name);
        rs->state = RS_RESYNC;
      }
      break;
    case RS_RHS_ALIAS_CLOSE:
      if (token[0] == ')') {
        rs->state = RS_RHS;
      } else {
        ReaderError(rs, "Missing \")\" following RHS alias name \"%s\".",
                    rs->rhsAlias[rs->nrhs - 1]);
        rs->state = RS_RESYNC;
      }
      break;
    case RS_PREC_MARK:
      PrecMarkToken(rs, token);
      break;
    case RS_PREC_MARK_CLOSE:
      if (token[0] != ']') ReaderError(rs, "Missing \"]\" on precedence mark.");
      rs->state = RS_TOP;
      break;
    case RS_RESYNC:
      if (token[0] == '.') {
        rs->state = RS_TOP;
      } else if (token[0] == '%') {
        rs->state = RS_DECL_KEYWORD;
      }
      break;
    default:
      HandleDeclToken(rs, token);
      break;
  }
}

void ReaderSink(void* ctx, const char* token, int line) {
  auto* rs = static_cast<ReaderState*>(ctx);
  HandleToken(rs, token, line);
  // The line that first names a symbol, for the later stages' messages.
  const char* name = IsAlpha(token[0]) ? token
                     : (token[0] == '|' || token[0] == '/') && IsAlpha(token[1]) ? token + 1
                                                                                  : nullptr;
  if (name) {
    if (Symbol* sp = Symbol_find(name); sp && sp->line == 0) sp->line = line;
  }
}

void ReaderEnd(ReaderState* rs) {
  switch (rs->state) {
    case RS_AFTER_LHS:
    case RS_LHS_ALIAS:
    case RS_LHS_ALIAS_CLOSE:
    case RS_LHS_ARROW:
    case RS_RHS:
    case RS_RHS_ALIAS:
    case RS_RHS_ALIAS_CLOSE:
      // Reading it silently would drop the rule.
      rs->tokenLine = rs->lhsLine;
      ReaderError(rs, "The rule for \"%s\" starting on this line has no period (\".\") at its end.",
                  rs->lhs->name);
      break;
    default:
      break;
  }
}

}  // namespace vesk
