// The program's own global operator new and delete: plain malloc and free, with every
// allocation counted, so a benchmark can report heap allocations per operation. Qt's libraries
// resolve operator new to these as well.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

#include "Bench.h"

namespace {

std::atomic<uint64_t> Allocations{0};

void* Allocate(std::size_t Size) {
  Allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* P = std::malloc(Size == 0 ? 1 : Size)) return P;
  throw std::bad_alloc();
}

void* AllocateAligned(std::size_t Size, std::align_val_t Alignment) {
  Allocations.fetch_add(1, std::memory_order_relaxed);
  const std::size_t A = std::max(static_cast<std::size_t>(Alignment), sizeof(void*));
  void* P = nullptr;
  if (posix_memalign(&P, A, Size == 0 ? 1 : Size) != 0) throw std::bad_alloc();
  return P;
}

}  // namespace

uint64_t AllocationCount() { return Allocations.load(std::memory_order_relaxed); }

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
