// The declaration states: keywords, text arguments with line directives,
// precedence, destructor, type, fallback, wildcard and token-class lists.
#include "reader/decl_states.h"

#include <cstring>
#include <string>

#include "core/support.h"
#include "core/text_out.h"
#include "core/tables.h"
#include "core/char_class.h"

namespace vesk {

namespace {

bool Is(const char* token, const char* text) { return strcmp(token, text) == 0; }

enum class KeywordKind { Text, Prec, Destructor, Type, Fallback, Wildcard, TokenClass, RepairValue };

struct Keyword {
  const char* word;
  KeywordKind kind;
  const char* Grammar::*slot;  // Text only
  bool lineDirective;          // Text only
  Assoc assoc;                 // Prec only
  bool once = false;           // Text only: a second value is refused, not appended
};

constexpr Keyword kKeywords[] = {
    {"name", KeywordKind::Text, &Grammar::name, false, LEFT},
    {"include", KeywordKind::Text, &Grammar::include, true, LEFT},
    {"code", KeywordKind::Text, &Grammar::extraCode, true, LEFT},
    {"token_destructor", KeywordKind::Text, &Grammar::tokenDest, true, LEFT},
    {"default_destructor", KeywordKind::Text, &Grammar::defaultDest, true, LEFT},
    {"token_prefix", KeywordKind::Text, &Grammar::tokenPrefix, false, LEFT},
    {"syntax_error", KeywordKind::Text, &Grammar::syntaxError, true, LEFT},
    {"error_messages", KeywordKind::Text, &Grammar::messagesFile, false, LEFT},
    {"parse_accept", KeywordKind::Text, &Grammar::parseAccept, true, LEFT},
    {"parse_failure", KeywordKind::Text, &Grammar::parseFailure, true, LEFT},
    {"stack_overflow", KeywordKind::Text, &Grammar::stackOverflow, true, LEFT},
    {"extra_argument", KeywordKind::Text, &Grammar::extraArg, false, LEFT},
    {"token_type", KeywordKind::Text, &Grammar::tokenType, false, LEFT},
    {"default_type", KeywordKind::Text, &Grammar::defaultType, false, LEFT},
    // Two stack limits written one after the other would make one number
    // of both ("0" and "0" give "00", which strict JavaScript refuses).
    {"stack_size", KeywordKind::Text, &Grammar::stackSize, false, LEFT, true},
    {"start_symbol", KeywordKind::Text, &Grammar::startSymbol, false, LEFT},
    // The token patterns: a brace block that lexer/ reads (ReadLexer).
    {"lexer", KeywordKind::Text, &Grammar::lexerText, false, LEFT},
    {"left", KeywordKind::Prec, nullptr, false, LEFT},
    {"right", KeywordKind::Prec, nullptr, false, RIGHT},
    {"nonassoc", KeywordKind::Prec, nullptr, false, NONE},
    {"destructor", KeywordKind::Destructor, nullptr, false, LEFT},
    {"type", KeywordKind::Type, nullptr, false, LEFT},
    {"fallback", KeywordKind::Fallback, nullptr, false, LEFT},
    {"wildcard", KeywordKind::Wildcard, nullptr, false, LEFT},
    {"token_class", KeywordKind::TokenClass, nullptr, false, LEFT},
    {"repair", KeywordKind::Text, &Grammar::repair, false, LEFT},
    {"repair_value", KeywordKind::RepairValue, nullptr, false, LEFT},
};

void KeywordToken(ReaderState* rs, const char* token) {
  if (!IsAlpha(token[0])) {
    ReaderError(rs, "Illegal declaration keyword: \"%s\".", token);
    rs->state = RS_RESYNC;
    return;
  }
  rs->declKeyword = token;
  rs->declTarget = nullptr;
  rs->declLineTarget = nullptr;
  rs->addLineDirective = true;
  rs->state = RS_DECL_ARG;
  for (const Keyword& k : kKeywords) {
    if (!Is(token, k.word)) continue;
    switch (k.kind) {
      case KeywordKind::Text:
        rs->declTarget = &(rs->grammar->*k.slot);
        rs->addLineDirective = k.lineDirective;
        if (k.once && *rs->declTarget) {
          // Its value is read and dropped, as a second %type's is.
          ReaderError(rs, "%%%s is declared more than once.", token);
          Diag_note(rs->grammar, DeclLine(rs->grammar, rs->declTarget), "the first %%%s is here.", token);
          rs->declTarget = nullptr;
        }
        break;
      case KeywordKind::Prec:
        rs->precCounter++;
        rs->declAssoc = k.assoc;
        rs->state = RS_PREC_SYMBOLS;
        break;
      case KeywordKind::Destructor:
        rs->state = RS_DESTRUCTOR_SYMBOL;
        break;
      case KeywordKind::Type:
        rs->state = RS_TYPE_SYMBOL;
        break;
      case KeywordKind::Fallback:
        rs->fallbackTarget = nullptr;
        rs->state = RS_FALLBACK_LIST;
        break;
      case KeywordKind::Wildcard:
        rs->state = RS_WILDCARD_LIST;
        break;
      case KeywordKind::TokenClass:
        rs->state = RS_CLASS_NAME;
        break;
      case KeywordKind::RepairValue:
        rs->state = RS_REPAIR_SYMBOL;
        break;
    }
    return;
  }
  ReaderError(rs, "Unknown declaration keyword: \"%%%s\".", token);
  rs->state = RS_RESYNC;
}

void ArgToken(ReaderState* rs, const char* token) {
  const char* value;
  if (token[0] == '{' || token[0] == '"') {
    value = token + 1;
  } else if (IsAlnum(token[0])) {
    value = token;
  } else {
    ReaderError(rs, "Illegal argument to %%%s: %s", rs->declKeyword, token);
    ReaderNote(rs, rs->tokenLine, "%%%s takes a word or a number, a \"string\" or a {text in braces}.",
               rs->declKeyword);
    rs->state = RS_RESYNC;
    return;
  }
  AppendDeclValue(rs, value);
  rs->state = RS_TOP;
}

void PrecSymbolToken(ReaderState* rs, const char* token) {
  if (token[0] == '.') {
    rs->state = RS_TOP;
  } else if (IsUpper(token[0])) {
    Symbol* s = Symbol_new(token);
    if (s->prec >= 0) {
      ReaderError(rs, "Symbol \"%s\" has already be given a precedence.", token);  // sic: note [reader messages]
    } else {
      s->prec = rs->precCounter;
      s->assoc = rs->declAssoc;
    }
  } else {
    ReaderError(rs, "Can't assign a precedence to \"%s\".", token);
  }
}

void DestructorSymbolToken(ReaderState* rs, const char* token) {
  if (IsAlpha(token[0])) {
    Symbol* s = Symbol_new(token);
    rs->declTarget = &s->destructor;
    // Pointing at destLine turns on the destructor rule in AppendDeclValue: while the line is 0
    // the text goes in bare and its line is stored. Repeated destructors for one symbol are
    // appended, not rejected.
    rs->declLineTarget = &s->destLine;
    rs->addLineDirective = true;
    rs->state = RS_DECL_ARG;
  } else {
    ReaderError(rs, "Symbol name missing after %%destructor keyword");
    rs->state = RS_RESYNC;
  }
}

void TypeSymbolToken(ReaderState* rs, const char* token) {
  if (IsAlpha(token[0])) {
    Symbol* s = Symbol_find(token);
    if (s && s->dataType) {
      ReaderError(rs, "Symbol %%type \"%s\" already defined", token);
      // Its type is read and dropped: skipping on to a period would take
      // the next rule with it, and its code would then have no rule.
      rs->declTarget = nullptr;
      rs->declLineTarget = nullptr;
      rs->state = RS_DECL_ARG;
      return;
    }
    if (!s) s = Symbol_new(token);
    rs->declTarget = &s->dataType;
    rs->addLineDirective = false;
    rs->state = RS_DECL_ARG;
  } else {
    ReaderError(rs, "Symbol name missing after %%type keyword");
    rs->state = RS_RESYNC;
  }
}

void FallbackToken(ReaderState* rs, const char* token) {
  if (token[0] == '.') {
    rs->state = RS_TOP;
  } else if (IsUpper(token[0])) {
    Symbol* s = Symbol_new(token);
    // The first token of the list is the target and gets no fallback itself. In "%fallback ID A
    // B." A and B fall back to ID, and hasFallback is set at A; a list with one token leaves the
    // flag alone.
    if (!rs->fallbackTarget) {
      rs->fallbackTarget = s;
    } else if (!s->fallback) {
      s->fallback = rs->fallbackTarget;
      rs->grammar->hasFallback = 1;
    } else {
      ReaderError(rs, "More than one fallback assigned to token %s", token);
    }
  } else {
    ReaderError(rs, "%%fallback argument \"%s\" should be a token", token);
  }
}

void WildcardToken(ReaderState* rs, const char* token) {
  if (token[0] == '.') {
    rs->state = RS_TOP;
  } else if (IsUpper(token[0])) {
    Symbol* s = Symbol_new(token);
    // The wildcard belongs to the grammar, not to the list, so a second token is refused even when
    // it comes from a later declaration or repeats the first.
    if (!rs->grammar->wildcard) {
      rs->grammar->wildcard = s;
    } else {
      ReaderError(rs, "Extra wildcard to token: %s", token);
    }
  } else {
    ReaderError(rs, "%%wildcard argument \"%s\" should be a token", token);
  }
}

void ClassNameToken(ReaderState* rs, const char* token) {
  // The name must be new. Symbol_new hands back an existing symbol, so without the lookup a
  // nonterminal already in use would be turned into a class.
  if (IsLower(token[0]) && !Symbol_find(token)) {
    Symbol* s = Symbol_new(token);
    s->type = COMPOUND;
    rs->tokenClass = s;
    rs->state = RS_CLASS_MEMBERS;
  } else if (IsLower(token[0])) {
    ReaderError(rs, "Symbol \"%s\" already used", token);
    rs->state = RS_RESYNC;
  } else {
    ReaderError(rs, "%%token_class must be followed by an identifier: %s", token);
    rs->state = RS_RESYNC;
  }
}

void ClassMemberToken(ReaderState* rs, const char* token) {
  if (token[0] == '.') {
    rs->state = RS_TOP;
  } else if (IsUpper(token[0])) {
    AddSubsym(rs->tokenClass, Symbol_new(token));
  } else if ((token[0] == '/' || token[0] == '|') && IsUpper(token[1])) {
    AddSubsym(rs->tokenClass, Symbol_new(token + 1));
  } else {
    ReaderError(rs, "%%token_class argument \"%s\" should be a token", token);
    rs->state = RS_RESYNC;
  }
}

// %repair_value NAME {expression}: the value of NAME when a repair inserts
// it. A second value for the same token would run the two expressions
// together, so it is refused.
void RepairSymbolToken(ReaderState* rs, const char* token) {
  if (IsUpper(token[0])) {
    Symbol* s = Symbol_new(token);
    if (s->repairValue) {
      ReaderError(rs, "Token %s already has a %%repair_value", token);
      rs->state = RS_RESYNC;
      return;
    }
    rs->declTarget = &s->repairValue;
    rs->addLineDirective = false;
    rs->state = RS_DECL_ARG;
  } else {
    ReaderError(rs, "%%repair_value argument \"%s\" should be a token", token);
    rs->state = RS_RESYNC;
  }
}

}  // namespace

// note [declaration texts]
// A text slot starts null; each value given for it
// is appended to what it holds. Before the value comes a line directive
// "// line N \"file\"" (N the line of the argument token, backslashes of the
// file name doubled, then a newline) unless -l is set, the keyword takes
// none, or the slot is a destructor's whose first text is still to come: the
// first destructor text stays bare and records its line in destLine. A
// directive after earlier text starts on a line of its own. The reader keeps
// each grown slot's length and capacity so that appending stays linear; the
// storage comes from the run's arena, as the texts live as long as the
// grammar.
void AppendDeclValue(ReaderState* rs, const char* value) {
  const char** slot = rs->declTarget;
  if (!slot) return;
  Grammar* g = rs->grammar;
  TextSlot& ts = rs->slots[slot];
  if (ts.text != *slot) {  // not grown by this reader yet
    ts.text = *slot;
    ts.length = ts.text ? strlen(ts.text) : 0;
    ts.capacity = ts.length;
  }
  bool directive = !g->opts.nolinenosflag && rs->addLineDirective &&
                   (!rs->declLineTarget || *rs->declLineTarget != 0);
  std::string prefix;
  if (directive) {
    if (ts.length > 0 && ts.text[ts.length - 1] != '\n') prefix += '\n';
    put_line_directive(&prefix, rs->tokenLine, g->filename);
  }
  if (rs->declLineTarget && *rs->declLineTarget == 0)
    *rs->declLineTarget = rs->tokenLine;
  size_t valueLength = strlen(value);
  size_t length = ts.length + prefix.size() + valueLength;
  if (!ts.text || length > ts.capacity) {
    size_t capacity = length < 2 * ts.capacity ? 2 * ts.capacity : length;
    auto grown = static_cast<char*>(arena_alloc(capacity + 1));
    if (!grown) memory_error();
    if (ts.length > 0) memcpy(grown, ts.text, ts.length);
    ts.text = grown;
    ts.capacity = capacity;
  }
  char* text = const_cast<char*>(ts.text);
  memcpy(text + ts.length, prefix.data(), prefix.size());
  memcpy(text + ts.length + prefix.size(), value, valueLength);
  text[length] = 0;
  TextOrigin* origin = arena_new<TextOrigin>();
  *origin = TextOrigin{slot, ts.length + prefix.size(), valueLength, rs->tokenLine, g->textOrigins};
  g->textOrigins = origin;
  ts.length = length;
  *slot = ts.text;
}

void HandleDeclToken(ReaderState* rs, const char* token) {
  switch (rs->state) {
    case RS_DECL_KEYWORD:
      KeywordToken(rs, token);
      break;
    case RS_DECL_ARG:
      ArgToken(rs, token);
      break;
    case RS_PREC_SYMBOLS:
      PrecSymbolToken(rs, token);
      break;
    case RS_DESTRUCTOR_SYMBOL:
      DestructorSymbolToken(rs, token);
      break;
    case RS_TYPE_SYMBOL:
      TypeSymbolToken(rs, token);
      break;
    case RS_FALLBACK_LIST:
      FallbackToken(rs, token);
      break;
    case RS_WILDCARD_LIST:
      WildcardToken(rs, token);
      break;
    case RS_CLASS_NAME:
      ClassNameToken(rs, token);
      break;
    case RS_CLASS_MEMBERS:
      ClassMemberToken(rs, token);
      break;
    case RS_REPAIR_SYMBOL:
      RepairSymbolToken(rs, token);
      break;
    default:
      break;
  }
}

}  // namespace vesk
