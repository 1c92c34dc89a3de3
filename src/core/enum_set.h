#pragma once
// A set of values of one enumeration, kept as a bit mask: bit n stands for the
// value whose underlying number is n. Small enough to pass by value and usable
// in constant expressions, so named sets ("the measured certificate types")
// are written once as constants.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <type_traits>

template <class E>
class TEnumSet {
    static_assert(std::is_enum_v<E>, "TEnumSet holds values of an enumeration");

public:
    using TMask = std::uint64_t;
    // Values from 0 up to this bound (exclusive) can be members; a value beyond
    // it is never one (inserting it changes nothing).
    static constexpr unsigned kCapacity = 64;

    constexpr TEnumSet() = default;
    // A one-member set; lets a single value stand where a set is asked for.
    constexpr TEnumSet(E value) : FMask(Bit(value)) {}
    constexpr TEnumSet(std::initializer_list<E> values) {
        for (E v : values)
            FMask |= Bit(v);
    }

    // The set whose members are the bits of `mask`.
    static constexpr TEnumSet FromMask(TMask mask) {
        TEnumSet s;
        s.FMask = mask;
        return s;
    }
    constexpr TMask Mask() const { return FMask; }

    constexpr bool empty() const { return FMask == 0; }
    // False for a number outside the set's range (say a value read from a file
    // and cast), never undefined.
    constexpr bool contains(E value) const { return (FMask & Bit(value)) != 0; }
    constexpr int size() const {
        int n = 0;
        for (TMask m = FMask; m != 0; m &= m - 1)
            ++n;
        return n;
    }

    constexpr TEnumSet &insert(E value) {
        FMask |= Bit(value);
        return *this;
    }
    constexpr TEnumSet &erase(E value) {
        FMask &= ~Bit(value);
        return *this;
    }

    constexpr TEnumSet &operator|=(TEnumSet other) {
        FMask |= other.FMask;
        return *this;
    }
    constexpr TEnumSet &operator&=(TEnumSet other) {
        FMask &= other.FMask;
        return *this;
    }
    friend constexpr TEnumSet operator|(TEnumSet a, TEnumSet b) { return a |= b; }
    friend constexpr TEnumSet operator&(TEnumSet a, TEnumSet b) { return a &= b; }
    friend constexpr bool operator==(TEnumSet a, TEnumSet b) { return a.FMask == b.FMask; }

    // The members in increasing order of their numbers.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = E;
        using difference_type = std::ptrdiff_t;
        using pointer = const E *;
        using reference = E;

        constexpr const_iterator() = default;
        constexpr E operator*() const { return static_cast<E>(Lowest(FRest)); }
        constexpr const_iterator &operator++() {
            FRest &= FRest - 1;
            return *this;
        }
        constexpr const_iterator operator++(int) {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        friend constexpr bool operator==(const_iterator a, const_iterator b) { return a.FRest == b.FRest; }

    private:
        friend class TEnumSet;
        constexpr explicit const_iterator(TMask rest) : FRest(rest) {}
        static constexpr unsigned Lowest(TMask m) {
            unsigned n = 0;
            while (m != 0 && (m & 1u) == 0) {
                m >>= 1;
                ++n;
            }
            return n;
        }
        TMask FRest = 0;
    };
    constexpr const_iterator begin() const { return const_iterator(FMask); }
    constexpr const_iterator end() const { return const_iterator(0); }

private:
    static constexpr TMask Bit(E value) {
        const auto n = static_cast<std::make_unsigned_t<std::underlying_type_t<E>>>(value);
        return n < kCapacity ? TMask{1} << n : TMask{0};
    }

    TMask FMask = 0;
};

// Option enumerations whose values are written on their own, as flags
// (`prxIncludePrivateData | prxExcludeNullFields`), opt in to `a | b` giving
// the set of both by setting this to true.
template <class E>
inline constexpr bool kEnumSetFlags = false;

template <class E>
    requires kEnumSetFlags<E>
constexpr TEnumSet<E> operator|(E a, E b) {
    return TEnumSet<E>{a, b};
}
