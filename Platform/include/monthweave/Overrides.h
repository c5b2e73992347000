// Which function a virtual call reaches: lets a class tell whether a descendant overrides one of
// its hooks, and so whether what its own hook gives may be kept or taken as known.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace mw {

// The function a virtual call of Member on Object reaches now, read from Object's virtual table
// as the Itanium C++ ABI lays it out (GCC and clang on x86); nil elsewhere and for a member that
// is not virtual. Compared with what it gave while the declaring class was being constructed
// (when no descendant's override can be reached), it says whether the class's own is reached.
template <typename TObject, typename TMember>
const void* ReachedFunction(const TObject& Object, TMember Member) {
#if defined(__GXX_ABI_VERSION) && (defined(__x86_64__) || defined(__i386__))
  // A pointer to a virtual member function holds 1 + the slot's offset in the table, and the
  // adjustment of this to the class that declares it.
  struct TMemberPointer {
    uintptr_t Pointer;
    ptrdiff_t Adjustment;
  };
  static_assert(sizeof(Member) == sizeof(TMemberPointer));
  TMemberPointer Raw;
  std::memcpy(&Raw, &Member, sizeof Raw);
  if ((Raw.Pointer & 1) == 0) return nullptr;
  const void* const* Table;
  std::memcpy(&Table, reinterpret_cast<const char*>(&Object) + Raw.Adjustment, sizeof Table);
  return Table[(Raw.Pointer - 1) / sizeof(void*)];
#else
  (void)Object;
  (void)Member;
  return nullptr;
#endif
}

}  // namespace mw
