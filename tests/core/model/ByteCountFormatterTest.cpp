/*
 * Pins the text a byte count becomes in decimal units, from zero to terabytes, and checks that a
 * negative count and both ends of the 64-bit range still give text.
 */
#include "core/model/ByteCountFormatter.h"

#include <gtest/gtest.h>

#include <limits>

namespace sweepora {
namespace {

TEST(ByteCountFormatter, DecimalTexts)
{
    struct Case { std::int64_t bytes; const char* text; };
    // Rounding can carry into the next unit: 999499 stays at 999 KB, but 999999 becomes 1 MB. KB
    // has no decimals (3499 gives 3, 3500 gives 4).
    for (const Case& c : {
             Case{0, "Zero KB"},
             Case{1, "1 byte"},
             Case{512, "512 bytes"},
             Case{999, "999 bytes"},
             Case{1000, "1 KB"},
             Case{3000, "3 KB"},
             Case{3499, "3 KB"},
             Case{3500, "4 KB"},
             Case{999499, "999 KB"},
             Case{999999, "1 MB"},
             Case{1000000, "1 MB"},
             Case{1500000, "1.5 MB"},
             Case{1230000000, "1.23 GB"},
             Case{1200000000, "1.2 GB"},
             Case{2000000000, "2 GB"},
             Case{999999999, "1 GB"},
             Case{4560000000000, "4.56 TB"},
         })
        EXPECT_EQ(ByteCountFormatter::stringFromByteCount(c.bytes), c.text) << c.bytes;
}

TEST(ByteCountFormatter, ExtremesDoNotBreak)
{
    EXPECT_EQ(ByteCountFormatter::stringFromByteCount(-1), "-1 byte");
    EXPECT_FALSE(ByteCountFormatter::stringFromByteCount(std::numeric_limits<std::int64_t>::max()).empty());
    // The minimum has no positive counterpart in 64 bits, so plain negation would overflow.
    EXPECT_FALSE(ByteCountFormatter::stringFromByteCount(std::numeric_limits<std::int64_t>::min()).empty());
}

} // namespace
} // namespace sweepora
