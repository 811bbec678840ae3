// The list merge sort behind msort: 30 bins of runs of doubling length.
// Included from core/support.h only.
#pragma once

namespace vesk {

// Joins two sorted runs; on equal records the first run wins. L is the type
// of the link field: a pointer or a Ref.
template <class T, class L>
T* msort_merge(T* a, T* b, L T::*link, int (*cmp)(const T*, const T*)) {
  L head = nullptr;
  L* tail = &head;
  while (a && b) {
    if (cmp(a, b) <= 0) {
      *tail = a;
      tail = &(a->*link);
      a = a->*link;
    } else {
      *tail = b;
      tail = &(b->*link);
      b = b->*link;
    }
  }
  *tail = a ? a : b;
  return head;
}

template <class T, class L>
T* msort(std::type_identity_t<T>* list, L T::*link, int (*cmp)(const T*, const T*)) {
  constexpr int LISTSIZE = 30;
  T* set[LISTSIZE] = {};  // bin i: a sorted run of about 2^i records, or null
  while (list) {
    T* ep = list;
    list = list->*link;
    ep->*link = nullptr;
    int i = 0;
    for (; i < LISTSIZE - 1 && set[i]; i++) {
      ep = msort_merge(ep, set[i], link, cmp);
      set[i] = nullptr;
    }
    set[i] = ep;
  }
  T* ep = nullptr;
  for (int i = 0; i < LISTSIZE; i++)
    if (set[i]) ep = ep ? msort_merge(set[i], ep, link, cmp) : set[i];
  return ep;
}

}  // namespace vesk
