// Installation settings: a --set that nothing reads is told, one that something reads is not.
#include <gtest/gtest.h>

#include "platform/engine/Config.h"

namespace {

TEST(Config, OverridesNothingAskedForAreTheUnreadOnes) {
    eng::Config c;
    ASSERT_TRUE(c.loadText(R"({"from.file": "1", "promo.feedUrl": "https://promo.hunter.invalid/feed.json"})",
                           "config.json"));
    ASSERT_TRUE(c.applyOverride("web.timeout=5"));
    ASSERT_TRUE(c.applyOverride("dev.keys=true"));
    ASSERT_TRUE(c.applyOverride("promo.feedUrll=http://127.0.0.1:1/"));  // a typo
    ASSERT_TRUE(c.applyOverride("asked.by.has=1"));
    ASSERT_TRUE(c.applyOverride("dev.keys=false"));  // given twice, still one key
    EXPECT_EQ(c.unreadOverrides(),
              (std::vector<std::string>{"asked.by.has", "dev.keys", "promo.feedUrll", "web.timeout"}));

    EXPECT_EQ(c.getNumber("web.timeout", 1), 5);
    EXPECT_FALSE(c.getBool("dev.keys", true));
    EXPECT_TRUE(c.has("asked.by.has"));
    EXPECT_EQ(c.getString("promo.feedUrl"), "https://promo.hunter.invalid/feed.json");
    EXPECT_TRUE(c.asked("promo.feedUrl"));
    EXPECT_FALSE(c.asked("from.file"));
    // A key from the file is the installer's business, and a copy keeps what was asked.
    const eng::Config copy = c;
    EXPECT_EQ(copy.unreadOverrides(), std::vector<std::string>{"promo.feedUrll"});
}

}  // namespace
