// The three process-wide hash tables: interned strings, symbols and states.
// All share InsertionTable.
#pragma once

#include <vector>

#include "core/model.h"

namespace vesk {

/// A hash table whose entries stay in insertion order: a power-of-two number
/// of slots, chained buckets (newest entry first), doubling when full.
/// Traits supply `static unsigned hash(const Key&)` and
/// `static bool equal(const Key&, const Key&)`.
template <class Key, class Data, class Traits>
struct InsertionTable {
  struct Entry {
    Key key;
    Data data;
    int next;  // next entry of the same bucket, or -1
  };
  int slots = 0;  // 0 while the table does not exist
  int count = 0;
  std::vector<Entry> entries;
  std::vector<int> buckets;

  bool exists() const { return slots > 0; }

  void create(int n) {
    if (exists()) return;
    slots = n;
    count = 0;
    entries.reserve(n);
    buckets.assign(n, -1);
  }

  Entry* lookup(const Key& key) {
    if (!exists()) return nullptr;
    unsigned h = Traits::hash(key) & (unsigned)(slots - 1);
    for (int e = buckets[h]; e >= 0; e = entries[e].next)
      if (Traits::equal(entries[e].key, key)) return &entries[e];
    return nullptr;
  }

  /// Files (key, data); 0 when an equal key is filed or the table is absent.
  int insert(const Key& key, const Data& data) {
    if (!exists()) return 0;
    if (lookup(key)) return 0;
    if (count >= slots) {
      slots *= 2;
      entries.reserve(slots);
      buckets.assign(slots, -1);
      for (int e = 0; e < count; e++) {
        unsigned h = Traits::hash(entries[e].key) & (unsigned)(slots - 1);
        entries[e].next = buckets[h];
        buckets[h] = e;
      }
    }
    unsigned h = Traits::hash(key) & (unsigned)(slots - 1);
    entries.push_back(Entry{key, data, buckets[h]});
    buckets[h] = count++;
    return 1;
  }

  /// Empties every bucket; the number of slots stays.
  void clear() {
    if (!exists() || count == 0) return;
    // Only the buckets that hold entries need emptying.
    for (const Entry& e : entries)
      buckets[Traits::hash(e.key) & (unsigned)(slots - 1)] = -1;
    entries.clear();
    count = 0;
  }
};

/// Hash of a string: h = h*13 + byte (bytes taken as signed), unsigned 32-bit.
unsigned strhash(const char* s);

// String table (x1a): one shared copy of every interned text, in the arena.

/// Creates the string table (1024 slots) unless it exists.
void Strsafe_init();
/// The table's copy of `text`, made and filed on first sight; null for null.
const char* Strsafe(const char* text);
/// The table's copy of `text`, or null when it has none.
const char* Strsafe_find(const char* text);
/// Files `text` itself as a copy; 0 when an equal text is already filed.
int Strsafe_insert(const char* text);

// Symbol table (x2a): one Symbol per name, in creation order.

/// Creates the symbol table (128 slots) unless it exists.
void Symbol_init();
/// The symbol named `name`, made on first mention (a terminal when the name
/// begins with an upper-case letter, else a nonterminal); counts the
/// mention in useCnt.
Symbol* Symbol_new(const char* name);
/// The symbol named `name`, or null; counts nothing.
Symbol* Symbol_find(const char* name);
/// Files `sp` under `name`; 0 when the name is taken.
int Symbol_insert(Symbol* sp, const char* name);
/// The number of symbols made (0 before Symbol_init).
int Symbol_count();
/// The symbols in creation order, in a new arena array of Symbol_count()
/// (one spare slot at the end); null before Symbol_init.
Symbol** Symbol_arrayof();

// State table (x3a), keyed by a sorted basis list linked through Config.bp.

/// Hash of a basis list over each item's rule index and dot.
unsigned statehash(const Config* list);
/// Orders two basis lists item by item (rule index, then dot); a list that
/// is a prefix of the other comes first. 0 when they hold the same items.
int statecmp(const Config* a, const Config* b);
/// Creates the state table (128 slots) unless it exists.
void State_init();
/// A new state with every field at its default, from the arena.
State* State_new();
/// Files `stp` under its basis; 0 when a state with an equal basis is filed.
int State_insert(State* stp, Config* basis);
/// The state whose basis equals `basis`, or null.
State* State_find(Config* basis);
/// The states in the order they were filed (their numbers), in a new arena
/// array (one spare slot at the end); null without a table.
State** State_arrayof();

/// Drops all three tables (for running several grammars in one process).
void Tables_reset();
/// Drops the state table alone: nothing reads it once
/// the states are listed (State_arrayof).
void StateTable_reset();

}  // namespace vesk
