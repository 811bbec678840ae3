// The string table: one shared copy of every interned text.
#include <cstring>

#include "core/tables.h"

namespace vesk {

namespace {
// Interns text: Strsafe looks it up and copies it into the arena only on a miss. While the table
// does not exist, nothing is filed and each call makes a new copy.
struct StrTraits {
  static unsigned hash(const char* const& s) { return strhash(s); }
  static bool equal(const char* const& a, const char* const& b) {
    return strcmp(a, b) == 0;
  }
};
InsertionTable<const char*, const char*, StrTraits> x1a;
}  // namespace

// "ab" gives 97 * 13 + 98 = 1359, which is slot 335 of 1024.
unsigned strhash(const char* s) {
  unsigned h = 0;
  while (*s) h = h * 13 + (unsigned)(signed char)*s++;
  return h;
}

void Strsafe_init() { x1a.create(1024); }

const char* Strsafe_find(const char* text) {
  auto* e = x1a.lookup(text);
  return e ? e->data : nullptr;
}

int Strsafe_insert(const char* text) { return x1a.insert(text, text); }

const char* Strsafe(const char* text) {
  if (!text) return nullptr;
  if (const char* found = Strsafe_find(text)) return found;
  size_t n = strlen(text) + 1;
  char* copy = static_cast<char*>(arena_alloc(n));
  if (!copy) memory_error();
  memcpy(copy, text, n);
  // Files the copy, not the caller's text, because the table keeps the pointer.
  Strsafe_insert(copy);
  return copy;
}

void Strsafe_reset() { x1a = {}; }

}  // namespace vesk
