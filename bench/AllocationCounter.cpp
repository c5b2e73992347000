// Heap allocations counted where they happen: the program's own malloc, calloc, realloc and
// the aligned forms (over glibc's), which Qt, the C++ library and our code all reach; and,
// separately, its own global operator new and delete, which allocate through that malloc.
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

#include "Bench.h"

// The sanitizers bring an allocator of their own, which must not be replaced: under them only the
// operator new figures count.
#if defined(__SANITIZE_ADDRESS__)
#define MONTHWEAVE_COUNT_MALLOC 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The test is nested because a preprocessor without __has_feature could not parse it in the same
// condition as the defined() check.
#define MONTHWEAVE_COUNT_MALLOC 0
#endif
#endif
#ifndef MONTHWEAVE_COUNT_MALLOC
#define MONTHWEAVE_COUNT_MALLOC 1
#endif

#if MONTHWEAVE_COUNT_MALLOC
extern "C" {
// These are glibc's own entry points. The replacements below forward to them, since calling malloc
// from inside malloc would recurse without end.
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}
#endif

namespace {

// Constant-initialized, so an allocation made before any dynamic initializer runs is already
// counted correctly.
std::atomic<uint64_t> Mallocs{0};
std::atomic<uint64_t> News{0};

// Relaxed order is enough: the increments must not be lost between threads, but they order no
// other data. With malloc counting compiled out nothing calls this.
[[maybe_unused]] void Count() { Mallocs.fetch_add(1, std::memory_order_relaxed); }

// One call raises News by one and, where malloc is replaced, Mallocs by one too, so the two
// figures overlap and must not be added.
void* Allocate(std::size_t Size) {
  News.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would look like a failure here, while operator new must
  // return a non-null pointer even for size 0.
  if (void* P = std::malloc(Size == 0 ? 1 : Size)) return P;
  throw std::bad_alloc();
}

void* AllocateAligned(std::size_t Size, std::align_val_t Alignment) {
  News.fetch_add(1, std::memory_order_relaxed);
  // posix_memalign refuses alignments below the size of a pointer: with 8-byte pointers, a request
  // for 4 is raised to 8.
  const std::size_t A = std::max(static_cast<std::size_t>(Alignment), sizeof(void*));
  void* P = nullptr;
  if (posix_memalign(&P, A, Size == 0 ? 1 : Size) != 0) throw std::bad_alloc();
  return P;
}

}  // namespace

#if MONTHWEAVE_COUNT_MALLOC
extern "C" {
void* malloc(size_t Size) {
  Count();
  return __libc_malloc(Size);
}
void* calloc(size_t Count_, size_t Size) {
  Count();
  return __libc_calloc(Count_, Size);
}
// Each call counts once, whether the block grows in place, moves or is new because P is null.
void* realloc(void* P, size_t Size) {
  Count();
  return __libc_realloc(P, Size);
}
// Frees are not counted, so the counters only grow: they tell allocations made, not blocks still
// alive.
void free(void* P) { __libc_free(P); }
void* memalign(size_t Alignment, size_t Size) {
  Count();
  return __libc_memalign(Alignment, Size);
}
void* aligned_alloc(size_t Alignment, size_t Size) {
  Count();
  return __libc_memalign(Alignment, Size);
}
int posix_memalign(void** Out, size_t Alignment, size_t Size) {
  Count();
  void* P = __libc_memalign(Alignment, Size);
  // The error is the return value, and *Out keeps its old value on failure.
  if (!P) return ENOMEM;
  *Out = P;
  return 0;
}
}
#endif

// A running total for the whole process and all its threads; the cost of a piece of work is the
// difference between two readings.
uint64_t AllocationCount() { return Mallocs.load(std::memory_order_relaxed); }
uint64_t NewCount() { return News.load(std::memory_order_relaxed); }

void* operator new(std::size_t Size) { return Allocate(Size); }
void* operator new[](std::size_t Size) { return Allocate(Size); }
void* operator new(std::size_t Size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(Size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t Size, const std::nothrow_t& Tag) noexcept {
  return operator new(Size, Tag);
}
void* operator new(std::size_t Size, std::align_val_t Alignment) {
  return AllocateAligned(Size, Alignment);
}
void* operator new[](std::size_t Size, std::align_val_t Alignment) {
  return AllocateAligned(Size, Alignment);
}
void* operator new(std::size_t Size, std::align_val_t Alignment, const std::nothrow_t&) noexcept {
  try {
    return AllocateAligned(Size, Alignment);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t Size, std::align_val_t Alignment,
                     const std::nothrow_t& Tag) noexcept {
  return operator new(Size, Alignment, Tag);
}

// Every form can end in free, because both Allocate and AllocateAligned take their memory from the
// malloc family; the size and alignment arguments are not needed.
void operator delete(void* P) noexcept { std::free(P); }
void operator delete[](void* P) noexcept { std::free(P); }
void operator delete(void* P, std::size_t) noexcept { std::free(P); }
void operator delete[](void* P, std::size_t) noexcept { std::free(P); }
void operator delete(void* P, const std::nothrow_t&) noexcept { std::free(P); }
void operator delete[](void* P, const std::nothrow_t&) noexcept { std::free(P); }
void operator delete(void* P, std::align_val_t) noexcept { std::free(P); }
void operator delete[](void* P, std::align_val_t) noexcept { std::free(P); }
void operator delete(void* P, std::size_t, std::align_val_t) noexcept { std::free(P); }
void operator delete[](void* P, std::size_t, std::align_val_t) noexcept { std::free(P); }
void operator delete(void* P, std::align_val_t, const std::nothrow_t&) noexcept { std::free(P); }
void operator delete[](void* P, std::align_val_t, const std::nothrow_t&) noexcept { std::free(P); }
