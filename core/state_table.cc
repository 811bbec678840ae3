// The state table, keyed by a state's sorted basis.
#include "core/tables.h"

namespace vesk {

namespace {
// Keys are list heads compared by content, so separately built lists match when they hold equal
// items in the same order.
struct BasisTraits {
  static unsigned hash(Config* const& list) { return statehash(list); }
  static bool equal(Config* const& a, Config* const& b) {
    return statecmp(a, b) == 0;
  }
};
// A filed basis must keep its items and their order, since growth rehashes the stored keys.
InsertionTable<Config*, State*, BasisTraits> x3a;
}  // namespace

unsigned statehash(const Config* list) {
  unsigned h = 0;
  // Order counts: items (rule 2, dot 1) then (rule 3, dot 0) give 75, then 75 * 571 + 111 = 42936,
  // bucket 56 of 128.
  for (; list; list = list->bp)
    h = h * 571 + (unsigned)list->rp->index * 37 + (unsigned)list->dot;
  return h;
}

int statecmp(const Config* a, const Config* b) {
  for (; a && b; a = a->bp, b = b->bp) {
    int rc = a->rp->index - b->rp->index;
    if (rc == 0) rc = a->dot - b->dot;
    if (rc) return rc;
  }
  if (a) return 1;
  if (b) return -1;
  return 0;
}

void State_init() { x3a.create(128); }

State* State_new() {
  State* stp = static_cast<State*>(arena_alloc(sizeof(State)));
  if (!stp) memory_error();
  return new (stp) State();
}

int State_insert(State* stp, Config* basis) {
  // A state that cannot be filed would be built again and again.
  if (!x3a.exists()) memory_error();
  return x3a.insert(basis, stp);
}

State* State_find(Config* basis) {
  auto* e = x3a.lookup(basis);
  return e ? e->data : nullptr;
}

State** State_arrayof() {
  if (!x3a.exists()) return nullptr;
  auto** array =
      static_cast<State**>(arena_alloc(sizeof(State*) * (x3a.count + 1)));
  if (!array) memory_error();
  for (int i = 0; i < x3a.count; i++) array[i] = x3a.entries[i].data;
  return array;
}

void StateTable_reset() {
  // Leaves slots at 0, so State_find returns null and State_insert calls memory_error until
  // State_init runs again.
  x3a = {};
}

}  // namespace vesk
