// The symbol table: maps a name to its Symbol; Symbol_new is the only way
// named symbols are made, so every mention of a name yields one record.
#include <cstring>

#include "core/char_class.h"
#include "core/tables.h"

namespace vesk {

namespace {
struct NameTraits {
  static unsigned hash(const char* const& s) { return strhash(s); }
  static bool equal(const char* const& a, const char* const& b) {
    return strcmp(a, b) == 0;
  }
};
InsertionTable<const char*, Symbol*, NameTraits> x2a;
}  // namespace

void Symbol_init() { x2a.create(128); }

Symbol* Symbol_find(const char* name) {
  auto* e = x2a.lookup(name);
  return e ? e->data : nullptr;
}

int Symbol_insert(Symbol* sp, const char* name) { return x2a.insert(name, sp); }

Symbol* Symbol_new(const char* name) {
  if (Symbol* sp = Symbol_find(name)) {
    sp->useCnt++;
    return sp;
  }
  Symbol* sp = static_cast<Symbol*>(arena_alloc(sizeof(Symbol)));
  if (!sp) memory_error();
  new (sp) Symbol();
  sp->name = Strsafe(name);
  sp->type = IsUpper(name[0]) ? TERMINAL : NONTERMINAL;
  // A symbol that cannot be filed would be lost to the numbering.
  if (!Symbol_insert(sp, sp->name)) memory_error();
  sp->useCnt++;
  return sp;
}

int Symbol_count() { return x2a.exists() ? x2a.count : 0; }

Symbol** Symbol_arrayof() {
  if (!x2a.exists()) return nullptr;
  auto** array =
      static_cast<Symbol**>(arena_alloc(sizeof(Symbol*) * (x2a.count + 1)));
  if (!array) memory_error();
  for (int i = 0; i < x2a.count; i++) array[i] = x2a.entries[i].data;
  return array;
}

void Symbol_reset() { x2a = {}; }

}  // namespace vesk
