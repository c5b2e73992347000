// TSet: a set of enumeration members kept as bits in an integer of a fixed width, so that a
// set's stored value is the same number on every platform (bit n is the member of ordinal n).
#pragma once

#include <initializer_list>
#include <type_traits>

namespace mw {

// A set of members of Enum, bit n standing for the member of ordinal n in an unsigned Storage.
template <typename Enum, typename Storage>
class TSet {
  static_assert(std::is_unsigned_v<Storage>, "a set is stored in an unsigned integer");

 public:
  // The enumeration whose members the set holds.
  using TMember = Enum;

  // The empty set, and a set of the members listed: TShiftState{ssShift, ssCtrl}.
  // @{
  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<Enum> Members) {
    for (Enum M : Members) Include(M);
  }
  // @}

  // The set stored as Bits, and the bits of a set: bit n is the member of ordinal n.
  // @{
  static constexpr TSet FromBits(Storage Bits) {
    TSet S;
    S.FBits = Bits;
    return S;
  }
  constexpr Storage Bits() const { return FBits; }
  // @}

  // Whether M is in the set.
  constexpr bool Contains(Enum M) const { return (FBits & Bit(M)) != 0; }
  // Whether the set has no member.
  constexpr bool Empty() const { return FBits == 0; }
  // Adds M, or takes it out; each returns the set.
  // @{
  constexpr TSet& Include(Enum M) {
    FBits = static_cast<Storage>(FBits | Bit(M));
    return *this;
  }
  constexpr TSet& Exclude(Enum M) {
    FBits = static_cast<Storage>(FBits & ~Bit(M));
    return *this;
  }
  // @}

  // Union, difference and intersection, and equality.
  // @{
  constexpr TSet operator+(TSet O) const { return FromBits(static_cast<Storage>(FBits | O.FBits)); }
  constexpr TSet operator-(TSet O) const {
    return FromBits(static_cast<Storage>(FBits & ~O.FBits));
  }
  constexpr TSet operator*(TSet O) const { return FromBits(static_cast<Storage>(FBits & O.FBits)); }
  friend constexpr bool operator==(TSet A, TSet B) { return A.FBits == B.FBits; }
  // @}

 private:
  static constexpr Storage Bit(Enum M) {
    static_assert(sizeof(Storage) * 8 > 0);
    return static_cast<Storage>(Storage{1} << static_cast<unsigned>(M));
  }
  Storage FBits = 0;
};

}  // namespace mw
