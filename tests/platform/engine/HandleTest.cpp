/*
 * Checks a table that hands out handles made of an index and a generation, and finds a value only
 * while both match its slot. Removing a value frees the slot for the next add, which issues the
 * same index under another generation, so old handles stop matching. The cases run against one
 * table after such a reuse, and a separate test covers the generation counter at its upper limit.
 */
#include "platform/engine/Handle.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Declared but never defined: it serves only as a template argument that gives this table its own
// handle type.
struct ThingTag;
using Things = eng::SlotTable<ThingTag, std::string>;
using ThingId = Things::Id;

TEST(SlotTable, HandlesAreNullAtZeroAndStaleOnceTheirSlotIsFreed) {
    Things t;
    EXPECT_FALSE(ThingId{});
    EXPECT_EQ(t.get(ThingId{}), nullptr);
    EXPECT_FALSE(t.remove(ThingId{}));

    const ThingId a = t.add("a");
    const ThingId b = t.add("b");
    ASSERT_TRUE(a);
    EXPECT_NE(a.index, 0u);  // index 0 is never issued, so a zeroed handle names nothing
    EXPECT_NE(a, b);
    EXPECT_EQ(*t.get(a), "a");
    EXPECT_EQ(t.size(), 2u);

    ASSERT_TRUE(t.remove(a));
    EXPECT_FALSE(t.remove(a));  // twice is refused
    const ThingId c = t.add("c");
    EXPECT_EQ(c.index, a.index);  // the freed slot is reused...
    EXPECT_NE(c, a);              // ...under a new generation

    struct Case {
        const char* what;
        ThingId id;
        const char* value;  // nullptr: refused
    };
    // At this point the slot first given to a holds "c", and b has been live throughout. The
    // refused handles each break one condition: a null or out of range index, or a generation that
    // is behind or ahead of the slot's.
    const Case cases[] = {
        {"null", ThingId{}, nullptr},
        {"stale after reuse", a, nullptr},
        {"live in a reused slot", c, "c"},
        {"live, never freed", b, "b"},
        {"index past the end", ThingId{99, 1}, nullptr},
        {"index 0 with a generation", ThingId{0, 1}, nullptr},
        {"right index, a generation not issued yet", ThingId{b.index, b.generation + 1}, nullptr},
    };
    for (const Case& k : cases) {
        const std::string* got = t.get(k.id);
        if (k.value) {
            ASSERT_NE(got, nullptr) << k.what;
            EXPECT_EQ(*got, k.value) << k.what;
        } else {
            EXPECT_EQ(got, nullptr) << k.what;
            EXPECT_FALSE(t.contains(k.id)) << k.what;
        }
    }
    EXPECT_FALSE(t.remove(a));  // a stale remove leaves the reused slot alone
    EXPECT_EQ(*t.get(c), "c");
    EXPECT_EQ(t.size(), 2u);

    std::string seen;
    t.forEach([&](ThingId id, const std::string& v) {
        // Comparing addresses shows that forEach passes the stored string itself and a handle that
        // leads back to it.
        EXPECT_EQ(t.get(id), &v);
        seen += v;
    });
    EXPECT_EQ(seen, "cb");  // index order
}

TEST(SlotTable, TheGenerationWrapsPastZero) {
    // Ordinary values just go up by one. At 4294967295 a plain increment would give 0 in 32 bits,
    // so the step goes to 1 instead.
    EXPECT_EQ(eng::nextGeneration(1), 2u);
    EXPECT_EQ(eng::nextGeneration(UINT32_MAX - 1), UINT32_MAX);
    EXPECT_EQ(eng::nextGeneration(UINT32_MAX), 1u);  // never 0, which is null
}

}  // namespace
