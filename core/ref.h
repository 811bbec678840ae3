// The run's memory region, one reserved address range that the arena and the
// chunk lists carve, and Ref, a 32-bit reference to a record inside it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vesk {

// note [references]
// The records made in the greatest numbers (configurations, propagation
// links, actions) mostly hold references to other records; as 64-bit
// pointers those were most of their size, and on grammars of thousands of
// rules the records are most of the run's memory. All of the model's memory
// therefore comes from one range of address space reserved at the start
// (region_take), and a record refers to another by its distance from the
// range's start in units of 4 bytes: 32 bits reach 16 GiB. Offset 0 is never
// handed out, so it stands for null. A Ref reads and writes like the pointer
// it replaces; storing the address of anything outside the region is a
// program error, which builds with assertions catch.

/// The start of the region; null until the first request.
extern char* region_base;
/// Bytes of address space reserved for the region.
extern size_t region_reserved;

/// Zero-filled memory from the region, in whole pages (the size is rounded
/// up); null when the region is exhausted.
void* region_take(size_t bytes);
/// Gives back memory taken with region_take (the same address and size):
/// its pages leave the process at once and the range is reused, zero again.
void region_give(void* p, size_t bytes);
/// Bytes of the region in use: taken and not given back.
size_t region_in_use();
/// Caps region_in_use: a request that would pass `bytes` calls `exceeded`
/// (which must not return) instead of being served. 0 removes the cap.
void region_set_limit(size_t bytes, void (*exceeded)());

/// Ends the run: `p` was to be referred to but lies outside the region.
[[noreturn]] void region_outside(const void* p);

/// The offset of `p`, which must be null or inside the region (checked in
/// builds with assertions, the sanitizer build among them).
[[gnu::always_inline]] inline uint32_t region_offset(const void* p) {
  if (!p) return 0;
  uintptr_t d = reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(region_base);
#ifndef NDEBUG
  if (d >= region_reserved || (d & 3) != 0) region_outside(p);
#endif
  return static_cast<uint32_t>(d >> 2);
}

template <class T>
class Ref {
 public:
  Ref() = default;
  [[gnu::always_inline]] Ref(std::nullptr_t) {}
  [[gnu::always_inline]] Ref(T* p) : off_(region_offset(p)) {}

  [[gnu::always_inline]] operator T*() const {
    return off_ ? reinterpret_cast<T*>(region_base + (uintptr_t(off_) << 2)) : nullptr;
  }
  [[gnu::always_inline]] T* operator->() const { return *this; }
  [[gnu::always_inline]] T& operator*() const { return *static_cast<T*>(*this); }

 private:
  uint32_t off_ = 0;
};

}  // namespace vesk
