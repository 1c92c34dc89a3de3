/*
 * Tests TEnumSet, a set of enumeration values kept as bits of one 64-bit mask, where the value
 * numbered n is bit n. The tests cover construction in constant expressions, queries, union and
 * intersection, chained insert and erase, and round trips through the mask. They check that values
 * numbered 64 or above, including a cast of -1, are never members. Members collects a set through
 * its range-for, so a whole iteration can be compared at once.
 */
#include "core/enum_set.h"

#include <gtest/gtest.h>
#include <cstdint>
#include <vector>

namespace {

// clBlack sits on bit 63, the last bit of the mask, and clBeyond and clFar lie past it; the gap
// after clBlue shows that members need not be consecutive.
enum class TColour : std::uint8_t { clRed, clGreen, clBlue, clBlack = 63, clBeyond = 64, clFar = 200 };
using TColours = TEnumSet<TColour>;

enum class TOption : std::uint8_t { opA, opB, opC };
using enum TOption;
using TOptions = TEnumSet<TOption>;

} // namespace

// This specialisation gives TOption the operators that let opA | opC build a TOptions and let a
// lone flag convert to a set; in this file TColour has no such specialisation.
template <>
inline constexpr bool kEnumSetFlags<TOption> = true;

namespace {

// Built in constant expressions, as the named sets of the program are.
constexpr TColours kWarm{TColour::clRed};
constexpr TColours kPrinted{TColour::clRed, TColour::clBlue, TColour::clBlack};
static_assert(kPrinted.contains(TColour::clBlue) && !kPrinted.contains(TColour::clGreen));
static_assert((kWarm | TColours{TColour::clGreen}).size() == 2);
static_assert(TColours().empty() && !kWarm.empty());

std::vector<TColour> Members(TColours s) {
    std::vector<TColour> out;
    for (TColour c : s)
        out.push_back(c);
    return out;
}

TEST(EnumSet, MembersAreTheBitsOfTheirNumbers) {
    // clRed is bit 0, clBlue bit 2 and clBlack bit 63, so the mask is 1 + 4 + 2^63.
    EXPECT_EQ(kPrinted.Mask(), (std::uint64_t{1} << 0) | (std::uint64_t{1} << 2) | (std::uint64_t{1} << 63));
    EXPECT_EQ(TColours::FromMask(0b101), (TColours{TColour::clRed, TColour::clBlue}));
    EXPECT_EQ(TColours(TColour::clGreen).Mask(), 2u);
    EXPECT_EQ(kPrinted.size(), 3);
}

TEST(EnumSet, UnionIntersectionInsertErase) {
    TColours s;
    EXPECT_TRUE(s.empty());
    // insert returns the set itself, so calls chain, and inserting a member twice leaves size at
    // 1.
    s.insert(TColour::clGreen).insert(TColour::clGreen);
    EXPECT_EQ(s.size(), 1);
    // kPrinted adds three colours that clGreen is not among, so the count becomes four.
    s |= kPrinted;
    EXPECT_EQ(s.size(), 4);
    EXPECT_EQ((s & TColours{TColour::clGreen, TColour::clBlack}), (TColours{TColour::clGreen, TColour::clBlack}));
    // Erasing a value that is not a member is no error, so the second erase changes nothing.
    s.erase(TColour::clRed).erase(TColour::clRed);
    EXPECT_FALSE(s.contains(TColour::clRed));
    EXPECT_TRUE(s.contains(TColour::clGreen));
    EXPECT_EQ(s & kWarm, TColours());
    EXPECT_FALSE(s == kPrinted);
}

TEST(EnumSet, ValuesBeyondTheRangeAreNeverMembers) {
    // Both values are 64 or above and have no bit in the mask, so they are dropped and the set
    // stays empty.
    TColours s{TColour::clBeyond, TColour::clFar};
    EXPECT_TRUE(s.empty());
    // Even with all 64 bits set, only the values 0 to 63 report membership.
    s = TColours::FromMask(~std::uint64_t{0});
    EXPECT_TRUE(s.contains(TColour::clBlack));
    EXPECT_FALSE(s.contains(TColour::clBeyond));
    EXPECT_FALSE(s.contains(TColour::clFar));
    // a number read from a file and cast is answered, not undefined
    EXPECT_FALSE(kPrinted.contains(static_cast<TColour>(-1)));
}

TEST(EnumSet, IteratesInIncreasingOrder) {
    EXPECT_EQ(Members(kPrinted), (std::vector<TColour>{TColour::clRed, TColour::clBlue, TColour::clBlack}));
    EXPECT_TRUE(Members(TColours()).empty());
    // Order follows the bit number, not the order given to the constructor.
    EXPECT_EQ(Members(TColours{TColour::clBlack, TColour::clGreen}),
              (std::vector<TColour>{TColour::clGreen, TColour::clBlack}));
}

TEST(EnumSet, FlagEnumerationsCombineWithOr) {
    constexpr TOptions both = opA | opC;
    static_assert(both.contains(opA) && both.contains(opC) && !both.contains(opB));
    EXPECT_EQ(opA | opB | opC, TOptions::FromMask(0b111));
    TOptions o;
    o |= opB;
    EXPECT_EQ(o, TOptions{opB});
    // a single flag stands for a set of one
    const auto takesSet = [](TOptions s) { return s.size(); };
    // opC converts to a one-member TOptions when it is passed where that type is expected.
    EXPECT_EQ(takesSet(opC), 1);
}

} // namespace
