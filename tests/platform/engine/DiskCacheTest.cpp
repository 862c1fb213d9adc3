// The cache of generated data: what is stored comes back, and anything damaged, torn or from
// another recipe is not mistaken for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "platform/engine/DiskCache.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own folder under the system's temporary directory, with a random number in
// the name so that runs at the same time do not share files. SetUp only clears that path and does
// not create it, so the cache has to make the folders itself on the first store.
class DiskCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("hunt_cache_" + std::to_string(std::random_device{}()));
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(DiskCacheTest, StoredBytesComeBackAndDamageIsRefused) {
    eng::DiskCache cache(dir);
    std::vector<uint8_t> bytes(5000);
    // The cast keeps the low eight bits, so i = 37 gives 259 and is stored as 3. As 7 is odd, the
    // pattern takes 256 bytes to repeat, and a shifted or reordered block would compare unequal.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7);
    const uint64_t key = eng::recipeHash(R"({"type":"noise"})", 1);
    EXPECT_FALSE(cache.load("textures", key)) << "nothing stored yet";
    cache.store("textures", key, bytes);
    ASSERT_TRUE(cache.load("textures", key));
    EXPECT_EQ(*cache.load("textures", key), bytes);
    EXPECT_FALSE(cache.load("meshes", key)) << "kinds are kept apart";
    EXPECT_FALSE(cache.load("textures", key + 1));

    const fs::path file = cache.file("textures", key);
    // Reads the whole file, lets the callback edit it in memory and writes the result back over
    // it. The reader is closed before the same path is opened for writing, and truncation keeps
    // the old tail from surviving when the callback shortens the data.
    auto rewrite = [&](auto change) {
        std::ifstream in(file, std::ios::binary);
        std::vector<char> all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        change(all);
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(all.data(), std::streamsize(all.size()));
    };
    // The length stays the same here, so a check on size alone would let this through. A fresh
    // store comes before each later kind of damage, so every refusal is due to one change only.
    rewrite([](std::vector<char>& all) { all[all.size() / 2] ^= 0x10; });
    EXPECT_FALSE(cache.load("textures", key)) << "a flipped bit";
    cache.store("textures", key, bytes);
    rewrite([](std::vector<char>& all) { all.resize(all.size() - 100); });
    EXPECT_FALSE(cache.load("textures", key)) << "a torn write";
    cache.store("textures", key, bytes);
    rewrite([](std::vector<char>& all) { all.push_back('x'); });
    EXPECT_FALSE(cache.load("textures", key)) << "trailing bytes";
    cache.store("textures", key, bytes);
    rewrite([](std::vector<char>& all) { all[0] = 'X'; });
    EXPECT_FALSE(cache.load("textures", key)) << "another format";
    // A fresh store repairs it, and leaves no temporary file behind.
    cache.store("textures", key, bytes);
    EXPECT_EQ(*cache.load("textures", key), bytes);
    size_t files = 0;
    // The bool adds as 0 or 1, so this counts the regular files beside the entry, and the entry
    // itself is the one expected.
    for (auto& e : fs::directory_iterator(file.parent_path())) files += e.is_regular_file();
    EXPECT_EQ(files, 1u);
}

// An empty path switches the cache off: storing is harmless and loading finds nothing, so callers
// need no check of their own. A kind of "../escape" joined to dir would land beside it, which is
// where the existence check looks.
TEST_F(DiskCacheTest, NoFolderMeansNoCacheAndKindsCannotLeaveTheFolder) {
    eng::DiskCache none{fs::path()};
    EXPECT_FALSE(none.enabled());
    none.store("clips", 1, std::vector<uint8_t>{1, 2, 3});
    EXPECT_FALSE(none.load("clips", 1));
    eng::DiskCache cache(dir);
    cache.store("../escape", 1, std::vector<uint8_t>{1});
    cache.store("", 1, std::vector<uint8_t>{1});
    EXPECT_FALSE(fs::exists(dir.parent_path() / "escape"));
    EXPECT_FALSE(cache.load("../escape", 1));
    // The same recipe text always gives the same key; another text or format version another.
    EXPECT_EQ(eng::recipeHash("abc", 1), eng::recipeHash("abc", 1));
    EXPECT_NE(eng::recipeHash("abc", 1), eng::recipeHash("abd", 1));
    EXPECT_NE(eng::recipeHash("abc", 1), eng::recipeHash("abc", 2));
}

// The arguments are the option, the XDG value and the home folder, in falling priority. The option
// is used as given, while the other two get a subfolder. A relative XDG value is skipped like a
// missing one, and with nothing to go on the result is the empty path that disables DiskCache.
TEST(CacheDir, FollowsTheOptionThenXdgThenHome) {
    EXPECT_EQ(eng::chooseCacheDir("", "/x/cache", "/home/p"), fs::path("/x/cache/hunter"));
    EXPECT_EQ(eng::chooseCacheDir("", "relative", "/home/p"), fs::path("/home/p/.cache/hunter"));
    EXPECT_EQ(eng::chooseCacheDir("", nullptr, "/home/p"), fs::path("/home/p/.cache/hunter"));
    EXPECT_EQ(eng::chooseCacheDir("/given", "/x/cache", "/home/p"), fs::path("/given"));
    EXPECT_TRUE(eng::chooseCacheDir("", nullptr, nullptr).empty());
}

// The second argument of array is the largest count the caller accepts: three floats pass under 10
// and are refused under 2. With one byte cut off, the last float is incomplete and the read fails
// as a whole.
TEST(CacheReader, RefusesCountsPastTheEnd) {
    eng::CacheWriter w;
    w.array(std::vector<float>{1, 2, 3});
    std::vector<float> back;
    eng::CacheReader ok(w.bytes);
    ASSERT_TRUE(ok.array(back, 10));
    EXPECT_EQ(back, (std::vector<float>{1, 2, 3}));
    EXPECT_TRUE(ok.done());
    std::vector<uint8_t> cut(w.bytes.begin(), w.bytes.end() - 1);
    eng::CacheReader short_(cut);
    EXPECT_FALSE(short_.array(back, 10));
    eng::CacheReader tooMany(w.bytes);
    EXPECT_FALSE(tooMany.array(back, 2));
}

}  // namespace
