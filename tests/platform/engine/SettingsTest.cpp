/*
 * Runs the settings store against real files in a throwaway folder, from plain values through
 * damaged files and failed writes to writers killed in mid-save, and then the choice of the data
 * folder. A typical test changes one store, saves it and opens a second store on the same path, so
 * that its checks read the disk and not memory. Loading, setting damaged files aside and sweeping
 * leftovers happen in the constructor, so a log capture has to exist before the store whose
 * messages it should hold. Checks that need a process-wide change run in a forked child, which
 * sends its verdict back through a pipe.
 */
#include "platform/engine/Settings.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/engine/DataDir.h"
#include "platform/engine/Log.h"

namespace {

namespace fs = std::filesystem;
using eng::Settings;
using json = nlohmann::json;

// Binary mode keeps the bytes as given. The stream closes on return, so a store opened next sees
// the whole text.
void writeText(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// Returns the exact bytes. A file that cannot be opened reads as an empty string, so a comparison
// with known content still fails.
std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Directory order is unspecified, so the names are sorted. Tests compare the whole list with
// {"settings.json"}, which also catches a temporary left behind.
std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// For files set aside, whose names end in a part the test cannot know beforehand.
std::vector<std::string> namesStartingWith(const fs::path& dir, const std::string& prefix) {
    std::vector<std::string> out;
    for (auto& n : namesIn(dir))
        if (n.starts_with(prefix)) out.push_back(n);
    return out;
}

// Keeps only errors, so other log levels do not disturb the counts. The texts are copied and stay
// valid when the log is cleared.
std::vector<std::string> errorLines(const eng::LogCapture& log) {
    std::vector<std::string> out;
    for (auto& l : log.lines())
        if (l.level == eng::LogLevel::Error) out.push_back(l.text);
    return out;
}

// Plain == will not do for a round trip: NaN is unequal to itself, and -0.0 equals 0.0 although
// their sign bits differ.
bool sameBits(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// Runs `body` in a forked child and returns what it reported: "" when all its checks held, a
// message otherwise, "SKIP: why" when the child cannot set up its conditions. Used where the test
// must change process-wide state (user id, file-size limit) that the rest of the run must not see.
std::string runInChild(const std::function<std::string()>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return "pipe failed";
    // The child works on a copy of the memory, so values it changes do not come back. What it does
    // to files, such as chmod, does stay.
    pid_t pid = ::fork();
    if (pid < 0) return "fork failed";
    if (pid == 0) {
        ::close(fds[0]);
        // The child leaves through _exit below, so it neither goes on with the remaining tests nor
        // removes the shared folder in TearDown.
        std::string result = body();
        ssize_t ignored = ::write(fds[1], result.data(), result.size());
        (void)ignored;
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string result;
    char buf[512];
    // Zero means that every write end is closed, which needs the parent's own copy closed first.
    // Reading comes before waitpid, because a report larger than the pipe's buffer would leave the
    // child blocked in write while the parent waited for it. A read broken by a signal is tried
    // again.
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        result.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child that crashes has written nothing, and an empty report means success. The exit status
    // tells the two apart.
    if (!WIFEXITED(status)) return fmt::format("child died (status {})", status);
    return result;
}

// gtest assertions in the child would be recorded in the child's copy only. This returns the
// failure as text from the enclosing body, so it must be used in a function returning a string.
// The do-while makes it one statement, usable as the body of a for loop.
#define CHILD_CHECK(cond)                                                       \
    do {                                                                        \
        if (!(cond)) return fmt::format("line {}: {} failed", __LINE__, #cond); \
    } while (0)

// Gives each test its own empty folder and a path in it where no file exists yet.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so it needs a writable string. The
        // unique name keeps parallel runs apart.
        std::string tmpl = (fs::path(::testing::TempDir()) / "hunt-settings-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        file_ = dir_ / Settings::fileName;
    }
    void TearDown() override {
        ::chmod(dir_.c_str(), 0700);
        // The chmod above is needed because a folder left read-only would refuse the removal of
        // its files. The error code form does not throw, so a failed clean-up cannot end the run.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    fs::path dir_;
    fs::path file_;
};

// --- values -------------------------------------------------------------------------------------

TEST_F(SettingsTest, AllThreeKindsSurviveAReload) {
    // Covers both ends of the int range, 0 as a stored value and not a missing one, an empty key,
    // and a key whose quotes, backslash and line break must be escaped in JSON.
    const std::vector<std::pair<std::string, int>> ints = {
        {"Cash", 1000000},
        {"zero", 0},
        {"neg", -1},
        {"min", std::numeric_limits<int>::min()},
        {"max", std::numeric_limits<int>::max()},
        {"Gun3gunSkin1", 1},
        {"", 7},
        {"with \"quotes\" \\ and\nnewline", 3},
    };
    // JSON has no number for NaN or the infinities, so these show that the store has a form of its
    // own for them. 0.1f, the smallest denormal and -0.0 would change if too few digits or no sign
    // were written.
    const std::vector<std::pair<std::string, float>> floats = {
        {"Sensitivity", 2.0f},
        {"tenth", 0.1f},
        {"negZero", -0.0f},
        {"big", std::numeric_limits<float>::max()},
        {"lowest", std::numeric_limits<float>::lowest()},
        {"tiny", std::numeric_limits<float>::denorm_min()},
        {"nan", std::numeric_limits<float>::quiet_NaN()},
        {"inf", std::numeric_limits<float>::infinity()},
        {"-inf", -std::numeric_limits<float>::infinity()},
    };
    const std::vector<std::pair<std::string, std::string>> strings = {
        {"name", "Hunter"},
        {"empty", ""},
        {"unicode", "h\xc3\xbcnter \xe2\x9c\x93"},
        {"ctrl", "a\tb\x01"},
    };
    {
        // The inner scope ends this store before the next one opens, so the values checked below
        // can only come from the file.
        Settings s(file_);
        for (auto& [k, v] : ints) s.setInt(k, v);
        for (auto& [k, v] : floats) s.setFloat(k, v);
        for (auto& [k, v] : strings) s.setString(k, v);
        ASSERT_TRUE(s.save());
    }
    eng::LogCapture log;
    Settings s(file_);
    EXPECT_TRUE(errorLines(log).empty());
    // All kinds share one set of keys, and the lists have no key in common: 8 + 9 + 4 = 21
    // entries.
    EXPECT_EQ(s.size(), ints.size() + floats.size() + strings.size());
    EXPECT_FALSE(s.dirty());
    for (auto& [k, v] : ints) {
        EXPECT_TRUE(s.has(k)) << k;
        // 12345 is in none of the lists, so a lost key cannot pass by returning its default.
        EXPECT_EQ(s.getInt(k, 12345), v) << k;
    }
    for (auto& [k, v] : floats)
        EXPECT_TRUE(sameBits(s.getFloat(k, 12345.0f), v)) << k << " read " << s.getFloat(k);
    for (auto& [k, v] : strings) EXPECT_EQ(s.getString(k, "default"), v) << k;
}

TEST_F(SettingsTest, BadUtf8IsStoredAsReplacementCharacterInsteadOfFailingTheSave) {
    {
        Settings s(file_);
        // The byte ff never occurs in UTF-8. The literal is split because "\xffb" would be read as
        // one longer hex escape that swallows the b.
        s.setString("bad\xff",
                    "a\xff"
                    "b");
        s.setInt("Cash", 5);
        ASSERT_TRUE(s.save());
    }
    Settings s(file_);
    EXPECT_EQ(s.getInt("Cash"), 5);  // the rest of the store is intact
    // The bytes ef bf bd are the replacement character. The key was changed in the same way as the
    // value, so after a reload it is found under the changed name.
    EXPECT_EQ(s.getString("bad\xef\xbf\xbd"),
              "a\xef\xbf\xbd"
              "b");
}

// A key holds one value of one kind, and nothing is converted: with the int 5 stored, reading a
// float gives the caller's default, 7.5 or 0.
TEST_F(SettingsTest, MissingKeysAndOtherKindsReadAsTheDefault) {
    Settings s(file_);
    EXPECT_EQ(s.getInt("Cash"), 0);
    EXPECT_EQ(s.getInt("consentAgree", -1), -1);
    EXPECT_EQ(s.getInt("ageOfUser", 13), 13);
    EXPECT_EQ(s.getFloat("Sensitivity"), 0.0f);
    EXPECT_EQ(s.getFloat("Sensitivity", 2.0f), 2.0f);
    EXPECT_EQ(s.getString("name"), "");
    EXPECT_EQ(s.getString("name", "x"), "x");
    EXPECT_FALSE(s.has("Cash"));

    s.setInt("k", 5);
    EXPECT_TRUE(s.has("k"));
    EXPECT_EQ(s.getFloat("k", 7.5f), 7.5f);
    EXPECT_EQ(s.getFloat("k"), 0.0f);
    EXPECT_EQ(s.getString("k", "d"), "d");

    // Another kind replaces the value; the old kind then reads as its default.
    s.setFloat("k", 1.5f);
    EXPECT_EQ(s.getInt("k", 9), 9);
    EXPECT_EQ(s.getFloat("k"), 1.5f);
    s.setString("k", "text");
    EXPECT_EQ(s.getFloat("k", -1.0f), -1.0f);
    // Three writes of three kinds to "k" leave one entry, not one for each kind. The reload below
    // shows that the earlier kinds are not left in the file either.
    EXPECT_EQ(s.size(), 1u);
    ASSERT_TRUE(s.save());

    Settings again(file_);
    EXPECT_EQ(again.getString("k"), "text");
    EXPECT_EQ(again.getInt("k", 4), 4);
    EXPECT_EQ(again.getFloat("k", 4.0f), 4.0f);
}

// save() has to replace the file's values and not merge into them, or Cash and Sensitivity would
// come back on the next load. The last part shows that an entirely empty store is written too.
TEST_F(SettingsTest, DeleteAllThenSaveLeavesAnEmptyStore) {
    {
        Settings s(file_);
        s.setInt("Cash", 500);
        s.setFloat("Sensitivity", 3.0f);
        s.setString("name", "x");
        ASSERT_TRUE(s.save());
    }
    {
        Settings s(file_);
        // Makes sure that the wipe starts from values loaded from disk. With an empty store the
        // checks after it would prove nothing.
        ASSERT_EQ(s.getInt("Cash"), 500);
        s.deleteAll();
        EXPECT_EQ(s.size(), 0u);
        EXPECT_FALSE(s.has("Cash"));
        s.setInt("Nos", 0);  // what the main menu stores right after wiping
        ASSERT_TRUE(s.save());
    }
    {
        Settings s(file_);
        EXPECT_EQ(s.size(), 1u);
        EXPECT_FALSE(s.has("Cash"));
        EXPECT_FALSE(s.has("Sensitivity"));
        EXPECT_TRUE(s.has("Nos"));
        s.deleteAll();
        ASSERT_TRUE(s.save());
    }
    Settings s(file_);
    EXPECT_EQ(s.size(), 0u);
    EXPECT_EQ(s.getInt("Nos", -1), -1);
}

// The deletion is checked through a second store, so it has to reach the file.
TEST_F(SettingsTest, DeleteKeyRemovesOnlyThatKey) {
    Settings s(file_);
    s.setInt("a", 1);
    s.setInt("b", 2);
    s.deleteKey("a");
    ASSERT_TRUE(s.save());
    Settings again(file_);
    EXPECT_FALSE(again.has("a"));
    EXPECT_EQ(again.getInt("b"), 2);
}

// --- dirty tracking -----------------------------------------------------------------------------

TEST_F(SettingsTest, OnlyRealChangesMakeTheStoreDirty) {
    Settings s(file_);
    EXPECT_FALSE(s.dirty());

    struct Step {
        const char* what;
        std::function<void(Settings&)> change;
        bool dirties;
    };
    // The steps share one store and depend on their order: "same int" is clean only because "new
    // int" has just stored 5. Storing 0 under a missing key is a change although getInt would have
    // returned 0 anyway, because has() now differs. Floats go by their bits, so -0 over 0 is a
    // change and the same NaN again is not.
    const std::vector<Step> steps = {
        {"new int", [](Settings& st) { st.setInt("Cash", 5); }, true},
        {"same int", [](Settings& st) { st.setInt("Cash", 5); }, false},
        {"other int", [](Settings& st) { st.setInt("Cash", 6); }, true},
        {"int 0 over missing key", [](Settings& st) { st.setInt("fresh", 0); }, true},
        {"float 0 over int 0", [](Settings& st) { st.setFloat("fresh", 0.0f); }, true},
        {"-0 over 0", [](Settings& st) { st.setFloat("fresh", -0.0f); }, true},
        {"same -0", [](Settings& st) { st.setFloat("fresh", -0.0f); }, false},
        {"NaN", [](Settings& st) { st.setFloat("n", std::numeric_limits<float>::quiet_NaN()); }, true},
        {"same NaN", [](Settings& st) { st.setFloat("n", std::numeric_limits<float>::quiet_NaN()); }, false},
        {"new string", [](Settings& st) { st.setString("s", "a"); }, true},
        {"same string", [](Settings& st) { st.setString("s", "a"); }, false},
        {"delete missing key", [](Settings& st) { st.deleteKey("nothing"); }, false},
        {"delete key", [](Settings& st) { st.deleteKey("s"); }, true},
        {"delete all", [](Settings& st) { st.deleteAll(); }, true},
        {"delete all of an empty store", [](Settings& st) { st.deleteAll(); }, false},
    };
    for (const auto& step : steps) {
        // Saving before each step clears the flag, so what is read afterwards comes from that step
        // alone.
        ASSERT_TRUE(s.save());
        ASSERT_FALSE(s.dirty());
        step.change(s);
        EXPECT_EQ(s.dirty(), step.dirties) << step.what;
    }
}

TEST_F(SettingsTest, SaveIfDirtyWritesOnlyAfterAChange) {
    Settings s(file_);
    // True means that nothing failed, not that a file was written.
    EXPECT_TRUE(s.saveIfDirty());
    EXPECT_FALSE(fs::exists(file_)) << "a clean store has nothing to write";

    s.setInt("Cash", 100);
    EXPECT_TRUE(s.saveIfDirty());
    EXPECT_FALSE(s.dirty());
    // A temporary store reads the file again, which shows that the value is on disk and not just
    // in s.
    EXPECT_EQ(Settings(file_).getInt("Cash"), 100);

    // Clean again: the file is not touched, so a removed file stays removed.
    fs::remove(file_);
    EXPECT_TRUE(s.saveIfDirty());
    EXPECT_FALSE(fs::exists(file_));

    // save() is forced.
    EXPECT_TRUE(s.save());
    // The file was removed above and the store was clean, so only a forced write can have brought
    // it back.
    EXPECT_EQ(Settings(file_).getInt("Cash"), 100);

    // A loaded store is clean.
    Settings loaded(file_);
    EXPECT_FALSE(loaded.dirty());
}

// A store without a path reports a successful save and turns clean, so callers need no special
// case for it.
TEST_F(SettingsTest, StoreWithoutFileKeepsValuesForTheRunOnly) {
    Settings s;
    s.setInt("Cash", 3);
    EXPECT_TRUE(s.dirty());
    EXPECT_TRUE(s.save());
    EXPECT_FALSE(s.dirty());
    EXPECT_EQ(s.getInt("Cash"), 3);
    EXPECT_TRUE(namesIn(dir_).empty());
}

// --- damaged and foreign files ------------------------------------------------------------------

TEST_F(SettingsTest, DamagedFileIsMovedAsideAndDefaultsFollow) {
    // Each row is refused for a reason of its own. 4294967296 is 2^32, -2147483649 is one below
    // the smallest int, and 1e300 fits a double but not a float. In "fraction in ints" a good Cash
    // stands beside the bad Gun0, so a size of zero shows that loading is all or nothing.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty file", ""},
        {"torn", R"({"format": 1, "ints": {"Cash": 5)"},
        {"not JSON", "Cash=5\n"},
        {"array", "[1, 2]"},
        {"no format", R"({"ints": {"Cash": 5}})"},
        {"newer format", R"({"format": 2, "ints": {"Cash": 5}})"},
        {"format as text", R"({"format": "1", "ints": {"Cash": 5}})"},
        {"ints not an object", R"({"format": 1, "ints": [5]})"},
        {"fraction in ints", R"({"format": 1, "ints": {"Cash": 5, "Gun0": 1.5}})"},
        {"int past 32 bits", R"({"format": 1, "ints": {"Cash": 4294967296}})"},
        {"int below 32 bits", R"({"format": 1, "ints": {"Cash": -2147483649}})"},
        {"text in floats", R"({"format": 1, "floats": {"Sensitivity": "fast"}})"},
        {"float past 32 bits", R"({"format": 1, "floats": {"Sensitivity": 1e300}})"},
        {"null in floats", R"({"format": 1, "floats": {"Sensitivity": null}})"},
        {"number in strings", R"({"format": 1, "strings": {"name": 3}})"},
        {"key of two kinds", R"({"format": 1, "ints": {"Cash": 5}, "floats": {"Cash": 5.0}})"},
    };
    for (const auto& [what, content] : cases) {
        SCOPED_TRACE(what);
        // The row before left its set-aside file and a newly saved settings.json. Both must go, or
        // the count of one below would be wrong.
        for (auto& n : namesIn(dir_)) fs::remove(dir_ / n);
        writeText(file_, content);

        // Has to come before the store, whose constructor reports the damage.
        eng::LogCapture log;
        Settings s(file_);
        EXPECT_EQ(s.size(), 0u) << "nothing of a damaged file is loaded";
        EXPECT_EQ(s.getInt("Cash"), 0);
        EXPECT_FALSE(fs::exists(file_));

        auto aside = namesStartingWith(dir_, "settings.json.damaged-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(readText(dir_ / aside[0]), content) << "the damaged bytes are kept as they were";
        auto errors = errorLines(log);
        ASSERT_EQ(errors.size(), 1u);
        // The closing quote is part of the search on purpose. The set-aside name begins with the
        // same path, so without the quote that name alone would satisfy this check.
        EXPECT_NE(errors[0].find(file_.string() + "\""), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find((dir_ / aside[0]).string()), std::string::npos) << errors[0];

        // The game goes on: the next save writes a good file.
        s.setInt("Cash", 9);
        ASSERT_TRUE(s.save());
        // A second capture starts empty, so it holds only what the reopening logs and not the
        // damage line from above.
        eng::LogCapture quiet;
        EXPECT_EQ(Settings(file_).getInt("Cash"), 9);
        EXPECT_TRUE(errorLines(quiet).empty());
    }
}

// Both files are set aside one right after the other, so a name made from the time alone could
// repeat and the second would overwrite the first.
TEST_F(SettingsTest, SecondDamagedFileInTheSameSecondGetsItsOwnName) {
    writeText(file_, "garbage one");
    // Constructing the store is the whole action here: it sets the file aside and leaves the path
    // free for the next one.
    Settings first(file_);
    writeText(file_, "garbage two");
    Settings second(file_);
    auto aside = namesStartingWith(dir_, "settings.json.damaged-");
    ASSERT_EQ(aside.size(), 2u);
    std::vector<std::string> contents = {readText(dir_ / aside[0]), readText(dir_ / aside[1])};
    // Which of the two names sorts first is not fixed, so the contents are sorted before they are
    // compared.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"garbage one", "garbage two"}));
}

// A rename cannot put a file over a folder, so the save below can succeed only if the folder was
// moved away at load.
TEST_F(SettingsTest, FolderInPlaceOfTheFileIsMovedAside) {
    fs::create_directory(file_);
    eng::LogCapture log;
    Settings s(file_);
    EXPECT_EQ(errorLines(log).size(), 1u);
    s.setInt("Cash", 1);
    EXPECT_TRUE(s.save());
    EXPECT_EQ(Settings(file_).getInt("Cash"), 1);
}

// Opening a FIFO for reading waits for a writer: the start would hang before anything is shown.
TEST_F(SettingsTest, FifoInPlaceOfTheFileIsMovedAsideWithoutWaiting) {
    ASSERT_EQ(::mkfifo(file_.c_str(), 0600), 0);
    eng::LogCapture log;
    Settings s(file_);
    ASSERT_EQ(errorLines(log).size(), 1u);
    // The reason must be that the path could not be read. A message about bad JSON would mean that
    // the FIFO had been opened as an ordinary file.
    EXPECT_NE(errorLines(log)[0].find("is damaged (cannot read it"), std::string::npos) << errorLines(log)[0];
    s.setInt("Cash", 1);
    EXPECT_TRUE(s.save());
    EXPECT_EQ(Settings(file_).getInt("Cash"), 1);
}

TEST_F(SettingsTest, UnknownTopLevelFieldsAreKeptAcrossSaves) {
    writeText(file_,
              R"({"format": 1, "ints": {"Cash": 5}, "cloud": {"id": "abc", "at": [1, 2]}, "note": null})");
    eng::LogCapture log;
    {
        Settings s(file_);
        EXPECT_TRUE(errorLines(log).empty());
        EXPECT_EQ(s.getInt("Cash"), 5);
        EXPECT_EQ(s.size(), 1u) << "unknown fields are not values";
        // Wipes the values only. The unknown fields must survive this as well as the save.
        s.deleteAll();
        s.setInt("Cash", 6);
        ASSERT_TRUE(s.save());
    }
    // Read with the JSON library and not through the store, because the store does not expose
    // fields it does not know.
    json doc = json::parse(readText(file_));
    EXPECT_EQ(doc["cloud"], json::parse(R"({"id": "abc", "at": [1, 2]})"));
    // The value is null, and operator[] on a missing key of a non-const document inserts null. A
    // comparison would therefore pass even if the field were lost, so its presence is tested.
    EXPECT_TRUE(doc.contains("note"));
    EXPECT_EQ(doc["format"], Settings::formatVersion);
    EXPECT_EQ(doc["ints"]["Cash"], 6);
}

// Pretty-printing a deeply nested field on every save multiplied its size until the file was over
// the read limit and the next start set all progress aside.
TEST_F(SettingsTest, UnknownFieldsGoBackByteForByteAndNeverGrow) {
    // One "1" and 3000 times ",1" make 6001 characters. With 60 brackets on each side the field is
    // 6121 bytes long.
    std::string ones = "1";
    for (int i = 0; i < 3000; ++i) ones += ",1";
    const std::string deep = std::string(60, '[') + ones + std::string(60, ']');  // 6 KB, under the depth limit
    // Reading and reprinting this would show: the spaces would change, 2.50 would lose its zero,
    // and the escape, kept as six characters by the raw string, could become one letter.
    const std::string odd = R"({"b":2,   "a":[1,2.50,"\u00e9"]})";
    writeText(file_, "{\"format\":1,\"ints\":{\"Cash\":5},\"deep\":" + deep + ",\"odd\": " + odd + "}");
    eng::LogCapture log;
    std::size_t firstSize = 0;
    // Cash goes from 5 to 8 over three rounds: round 1 reads 6 and writes 7. It stays one digit
    // long, so any change in size must come from the carried fields.
    for (int round = 0; round < 3; ++round) {
        Settings s(file_);
        ASSERT_TRUE(errorLines(log).empty()) << errorLines(log)[0];
        ASSERT_EQ(s.getInt("Cash"), 5 + round);
        s.setInt("Cash", 6 + round);
        ASSERT_TRUE(s.save());
        const std::string text = readText(file_);
        // The value must be identical, but the space after the colon is the store's own: the input
        // had none for this field.
        EXPECT_NE(text.find("\"deep\": " + deep), std::string::npos);
        EXPECT_NE(text.find("\"odd\": " + odd), std::string::npos);
        // The first save is the reference and not the input, because the layout around the fields
        // may change once.
        if (round == 0) firstSize = text.size();
        EXPECT_EQ(text.size(), firstSize) << "round " << round;
    }
    // Leaves 200 bytes for all the rest of the file. Putting each of the 3001 ones on its own line
    // would go far beyond that.
    EXPECT_LT(firstSize, deep.size() + 200);
    EXPECT_EQ(namesIn(dir_), std::vector<std::string>{"settings.json"});
}

// A field nested 100,000 deep used to overflow the stack at every start, before the file could be
// set aside. Unknown and too deep: dropped with one line, progress kept. In our own sections: the
// file is damaged and set aside.
TEST_F(SettingsTest, NestingBeyondTheLimitNeverCrashesTheStart) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // Each level adds five characters and one closing brace, so the text is 600,001 bytes long.
    // That is far below the size limit, so depth alone decides.
    const std::string deepObject = [] {
        std::string t;
        for (int i = 0; i < 100000; ++i) t += "{\"a\":";
        return t + "0" + std::string(100000, '}');
    }();
    {
        // "keep" stands between the two deep fields, so it survives only if the end of "cloud" is
        // found correctly and reading goes on from there.
        writeText(file_, "{\"format\": 1, \"ints\": {\"Cash\": 7}, \"cloud\": " + deepObject +
                             ", \"keep\": [1], \"more\": " + deep + "}");
        eng::LogCapture log;
        Settings s(file_);
        EXPECT_EQ(s.getInt("Cash"), 7);
        // One line for each dropped field, cloud and more.
        ASSERT_EQ(errorLines(log).size(), 2u);
        EXPECT_EQ(errorLines(log)[0], "settings file \"" + file_.string() +
                                          "\": the unknown field \"cloud\" is nested more than 64 levels "
                                          "deep; it is dropped, the rest is kept");
        EXPECT_TRUE(s.dirty()) << "the file is rewritten without the dropped fields";
        // No value was changed, so this writes only because the load left the store dirty.
        ASSERT_TRUE(s.saveIfDirty());
        json doc = json::parse(readText(file_));
        EXPECT_EQ(doc["keep"], json::parse("[1]"));
        EXPECT_FALSE(doc.contains("cloud"));
        EXPECT_FALSE(doc.contains("more"));
        EXPECT_EQ(namesIn(dir_), std::vector<std::string>{"settings.json"});
    }
    // Three cases that cannot be saved by dropping a field: the depth is inside "ints", the whole
    // document is the deep array, or the outer object never closes after the deep field.
    for (const std::string& damaged : {"{\"format\": 1, \"ints\": " + deepObject + "}", deep,
                                       "{\"format\": 1, \"ints\": {\"Cash\": 7}, \"x\": " + deep}) {
        writeText(file_, damaged);
        eng::LogCapture log;
        Settings s(file_);
        EXPECT_EQ(s.size(), 0u);
        ASSERT_EQ(errorLines(log).size(), 1u);
        EXPECT_TRUE(errorLines(log)[0].starts_with("settings file \"" + file_.string() + "\" is damaged ("))
            << errorLines(log)[0];
        EXPECT_FALSE(fs::exists(file_)) << "set aside";
        // The set-aside file is removed so that the next case starts with a clean folder.
        for (auto& n : namesStartingWith(dir_, "settings.json.damaged-")) fs::remove(dir_ / n);
    }
}

// The read limit is 16 MiB: a save past it would be set aside at the next start, all progress lost.
TEST_F(SettingsTest, NoSaveIsWrittenThatTheNextStartWouldRefuse) {
    // 9 << 20 is 9,437,184 bytes. One such text fits under the limit of 16,777,216, two make
    // 18,874,368 and do not, so each further text forces a decision.
    const std::string big(9u << 20, 'x');
    writeText(file_, "{\"format\": 1, \"ints\": {\"Cash\": 5}, \"blob\": \"" + big + "\"}");
    eng::LogCapture log;
    {
        Settings s(file_);
        ASSERT_TRUE(errorLines(log).empty());
        // blob and note together are too large. The store gives up the unknown field to save its
        // own values, and the save counts as a success with one error line.
        s.setString("note", big);  // with the unknown field: over the limit, so the field goes
        ASSERT_TRUE(s.save());
        ASSERT_EQ(errorLines(log).size(), 1u);
        EXPECT_NE(errorLines(log)[0].find("the unknown fields it carried would make it larger"), std::string::npos);
        // The unknown field no longer helps, as note and more are both the store's own values. The
        // save must fail before the good file is replaced.
        s.setString("more", big);  // our own values alone over the limit: the old file stays
        EXPECT_FALSE(s.save());
        ASSERT_EQ(errorLines(log).size(), 2u);
        EXPECT_NE(errorLines(log)[1].find("more than the 16777216 a settings file may hold"), std::string::npos)
            << errorLines(log)[1];
        EXPECT_EQ(s.getString("more").size(), big.size()) << "kept in memory";
    }
    // The capture is still active and holds the two lines from above. It is emptied so that the
    // next check is about the reopening alone.
    log.clear();
    Settings again(file_);
    EXPECT_TRUE(errorLines(log).empty());
    // The file is the one from the first save: it has Cash and note, but not the text whose save
    // was refused.
    EXPECT_EQ(again.getInt("Cash"), 5);
    EXPECT_EQ(again.getString("note"), big);
    EXPECT_FALSE(again.has("more"));
}

// Names that differ only in how they are written are one field; the last one counts, as in every
// JSON reader.
TEST_F(SettingsTest, RepeatedAndEscapedNamesReadAsOneField) {
    writeText(file_, R"({"format": 1, "ints": {"Cash": 1}, "\u0069nts": {"Cash": 2}, "x": 1, "\u0078": 2})");
    eng::LogCapture log;
    Settings s(file_);
    EXPECT_TRUE(errorLines(log).empty());
    EXPECT_EQ(s.getInt("Cash"), 2);
    ASSERT_TRUE(s.save());
    json doc = json::parse(readText(file_));
    EXPECT_EQ(doc["x"], 2);
    EXPECT_EQ(doc["ints"]["Cash"], 2);
    EXPECT_EQ(Settings(file_).getInt("Cash"), 2);
}

TEST_F(SettingsTest, MissingSectionsReadAsEmpty) {
    // The 2 has no decimal point but is accepted as a float. The other way round, 1.5 among the
    // ints makes a file damaged.
    writeText(file_, R"({"format": 1, "floats": {"Sensitivity": 2}})");
    eng::LogCapture log;
    Settings s(file_);
    EXPECT_TRUE(errorLines(log).empty());
    EXPECT_EQ(s.getFloat("Sensitivity"), 2.0f);
    EXPECT_EQ(s.size(), 1u);
}

// --- write failures -----------------------------------------------------------------------------

// As root, permission bits do not stop a write, so the child gives up root first.
TEST_F(SettingsTest, ReadOnlyFolderFailsCleanlyAndKeepsTheValues) {
    {
        Settings s(file_);
        s.setInt("Cash", 5);
        ASSERT_TRUE(s.save());
    }
    const std::string before = readText(file_);
    const bool root = ::geteuid() == 0;
    const uid_t nobody = 65534;
    if (root) {
        // Only its owner may change a folder's mode, and the child has to do that after giving up
        // root. The folder and file therefore change hands here, while the parent still has the
        // right to do it.
        ASSERT_EQ(::chown(dir_.c_str(), nobody, nobody), 0);
        ASSERT_EQ(::chown(file_.c_str(), nobody, nobody), 0);
    }
    ::chmod(file_.c_str(), 0644);

    std::string result = runInChild([&]() -> std::string {
        // The order is fixed: dropping the groups and setting the group id need root, so the user
        // id goes last.
        if (root && (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0))
            return "SKIP: cannot give up root here";
        if (::chmod(dir_.c_str(), 0555) != 0) return "SKIP: cannot make the folder read-only";
        // The conditions are tried out and not assumed. A parent folder may be closed to the new
        // user, or the file system may ignore the mode, and then the test would say nothing about
        // the store.
        if (::access(file_.c_str(), R_OK) != 0) return "SKIP: the temporary folder is not reachable";
        if (::access(dir_.c_str(), W_OK) == 0) return "SKIP: the folder is still writable";

        eng::LogCapture log;
        Settings s(file_);
        CHILD_CHECK(s.getInt("Cash") == 5);
        s.setInt("Cash", 7);
        CHILD_CHECK(!s.save());
        // The store must stay dirty after a failed save, or the kept value would no longer count
        // as unsaved.
        CHILD_CHECK(s.dirty());
        CHILD_CHECK(s.getInt("Cash") == 7);
        auto errors = errorLines(log);
        CHILD_CHECK(errors.size() == 1);
        CHILD_CHECK(errors[0].find(file_.string()) != std::string::npos);

        // The frame loop keeps calling: no retry until something changes, and no second line.
        for (int frame = 0; frame < 10; ++frame) CHILD_CHECK(!s.saveIfDirty());
        // A new change allows one more attempt, which fails too. It still adds no line, so a
        // lasting failure is reported once and not at every change.
        s.setInt("Cash", 8);
        CHILD_CHECK(!s.saveIfDirty());
        CHILD_CHECK(errorLines(log).size() == 1);
        CHILD_CHECK(readText(file_) == before);
        // The failed attempts must not leave a temporary beside the file either.
        CHILD_CHECK(namesIn(dir_) == std::vector<std::string>{"settings.json"});

        // Once the folder can be written again, the kept values reach the disk.
        CHILD_CHECK(::chmod(dir_.c_str(), 0755) == 0);
        // Nothing has changed since the last failure, so this uses save(), which does not wait for
        // a change. The value written is 8, the latest one in memory.
        CHILD_CHECK(s.save());
        CHILD_CHECK(!s.dirty());
        CHILD_CHECK(Settings(file_).getInt("Cash") == 8);
        return "";
    });
    // A skip has to be declared in the parent, because gtest's state in the child is a copy. The
    // prefix carries that wish through the pipe.
    if (result.starts_with("SKIP")) GTEST_SKIP() << result;
    EXPECT_EQ(result, "");
}

// A file-size limit makes write() fail part-way, as a full disk does.
TEST_F(SettingsTest, FullDiskLeavesTheOldFileAndNoTemporary) {
    {
        Settings s(file_);
        s.setInt("Cash", 5);
        ASSERT_TRUE(s.save());
    }
    const std::string before = readText(file_);
    std::string result = runInChild([&]() -> std::string {
        ::signal(SIGXFSZ, SIG_IGN);
        // Going over the limit raises SIGXFSZ, which ends a process by default. With the signal
        // ignored above, write() returns an error instead. The limit of 64 bytes applies to
        // regular files, so the report through the pipe is not cut off.
        rlimit limit{64, 64};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return "SKIP: cannot limit the file size";
        eng::LogCapture log;
        Settings s(file_);
        // An entry such as "Gun0":1 takes at least 8 bytes, so a hundred need 800 or more and the
        // write must hit the limit.
        for (int i = 0; i < 100; ++i) s.setInt(fmt::format("Gun{}", i), 1);
        CHILD_CHECK(!s.save());
        // Both a value set just now and one loaded from the file must still be in memory after the
        // failure.
        CHILD_CHECK(s.getInt("Gun99") == 1);
        CHILD_CHECK(s.getInt("Cash") == 5);
        auto errors = errorLines(log);
        CHILD_CHECK(errors.size() == 1);
        CHILD_CHECK(errors[0].find("writing") != std::string::npos);
        // The old file is whole because the failing write went to another file, and the list below
        // shows that this one was removed again.
        CHILD_CHECK(readText(file_) == before);
        CHILD_CHECK(namesIn(dir_) == std::vector<std::string>{"settings.json"});
        return "";
    });
    if (result.starts_with("SKIP")) GTEST_SKIP() << result;
    EXPECT_EQ(result, "");
}

TEST_F(SettingsTest, MissingFolderIsAWriteFailureNotACrash) {
    eng::LogCapture log;
    // The folder "gone" is never made. The single error line must come from the save, so a missing
    // file is no error on load, and the store does not create the folder itself.
    Settings s(dir_ / "gone" / Settings::fileName);
    s.setInt("Cash", 1);
    EXPECT_FALSE(s.save());
    EXPECT_EQ(errorLines(log).size(), 1u);
    EXPECT_EQ(s.getInt("Cash"), 1);
}

// --- crashes ------------------------------------------------------------------------------------

TEST_F(SettingsTest, LeftoverTemporariesOfDeadProcessesAreRemovedAndNeverRead) {
    {
        Settings s(file_);
        s.setInt("Cash", 5);
        ASSERT_TRUE(s.save());
    }
    // Gives a process id that has just been in use and is free again. The waitpid matters: until
    // then the ended child would still count as existing.
    pid_t dead = ::fork();
    if (dead == 0) ::_exit(0);
    ::waitpid(dead, nullptr, 0);

    // A well-formed file with a very different Cash, so a store that read any of these temporaries
    // would return 999999 instead of 5.
    const std::string decoy = R"({"format": 1, "ints": {"Cash": 999999}})";
    const std::string deadTemp = fmt::format("settings.json.tmp-{}-0", dead);
    const std::string liveTemp = fmt::format("settings.json.tmp-{}-0", ::getppid());  // a live process
    writeText(dir_ / deadTemp, decoy);
    writeText(dir_ / liveTemp, decoy);
    writeText(dir_ / "settings.json.tmp-notapid", decoy);

    // Opening the store does the sweep. A temporary goes only when its name holds the id of a
    // process that no longer exists.
    Settings s(file_);
    EXPECT_EQ(s.getInt("Cash"), 5);
    auto names = namesIn(dir_);
    EXPECT_EQ(std::count(names.begin(), names.end(), deadTemp), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), liveTemp), 1) << "may be a write in progress";
    EXPECT_EQ(std::count(names.begin(), names.end(), "settings.json.tmp-notapid"), 1) << "not ours";
}

// The number of int keys in one generation. The reader insists on exactly this many, so a
// shortened file is noticed.
constexpr int crashKeys = 200;

// Every value follows from gen, so one left over from another save stands out. For gen 7, k0 to
// k199 are 7, f is 7.5 and s is "generation 7".
void writeGeneration(Settings& s, int gen) {
    for (int i = 0; i < crashKeys; ++i) s.setInt(fmt::format("k{}", i), gen);
    s.setFloat("f", static_cast<float>(gen) + 0.5f);
    s.setString("s", fmt::format("generation {}", gen));
}

// Reads the file as it lies on disk, and through a store, and checks that it holds one whole
// generation. Returns an error message, or "" with `gen` set.
std::string readGeneration(const fs::path& file, int& gen) {
    json doc;
    try {
        doc = json::parse(readText(file));
    } catch (const std::exception& e) {
        return std::string("file does not parse: ") + e.what();
    }
    if (!doc.is_object() || doc.value("format", 0) != Settings::formatVersion)
        return "bad shape: " + doc.dump();
    // A missing section becomes null through operator[], which is not an object and is reported as
    // "0 ints".
    const json& ints = doc["ints"];
    if (!ints.is_object() || ints.size() != crashKeys) return fmt::format("{} ints", ints.size());
    // The first key sets the generation, and all other values are held against it.
    gen = ints["k0"].get<int>();
    for (int i = 0; i < crashKeys; ++i)
        if (ints[fmt::format("k{}", i)] != gen)
            return fmt::format("k{} is not {}: a mix of generations", i, gen);
    // gen + 0.5 is exact in a float while gen is below 2^23, so an exact comparison is fair here.
    if (doc["floats"]["f"] != static_cast<float>(gen) + 0.5f) return "float of another generation";
    if (doc["strings"]["s"] != fmt::format("generation {}", gen)) return "string of another generation";

    eng::LogCapture log;
    Settings s(file);
    if (!errorLines(log).empty()) return "store reported: " + errorLines(log)[0];
    if (s.getInt(fmt::format("k{}", crashKeys - 1), -1) != gen) return "store read another generation";
    return "";
}

// A child saves in a tight loop, alternating whole generations, and reports each completed save
// through a pipe; the parent kills it at random points. After every kill the file must hold one
// whole generation, and no earlier than the last one reported as saved.
TEST_F(SettingsTest, KilledWriterNeverLeavesATornFileNorLosesACompletedSave) {
    // One timed save sets the scale for the kill delays. It also puts generation 0 on disk, which
    // the first child expects to load.
    std::chrono::steady_clock::duration saveTime;
    {
        Settings s(file_);
        writeGeneration(s, 0);
        auto t0 = std::chrono::steady_clock::now();
        ASSERT_TRUE(s.save());
        saveTime = std::chrono::steady_clock::now() - t0;
    }
    // Kill points spread over a few saves, whatever this disk's fsync costs.
    auto saveUs = std::chrono::duration_cast<std::chrono::microseconds>(saveTime).count();
    // Three saves long, but at least 2 ms and at most 10 ms. A save of 1 ms gives 3 ms, one of 0.1
    // ms is raised to 2 ms, and one of 20 ms is cut from 60 to 10 ms, which keeps 200 rounds
    // short.
    const long maxDelayUs = std::clamp<long>(3 * saveUs, 2000, 10000);

    const int rounds = 200;
    // A fixed seed repeats the same row of delays. Where each kill lands still depends on the
    // machine.
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<long> delay(0, maxDelayUs);
    // Carried from round to round: the generation found on disk after the last kill, which the
    // next child has to load.
    int gen = 0;
    int completedSaves = 0;
    int roundsWithNewer = 0;
    for (int round = 0; round < rounds; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            Settings s(file_);
            int g = s.getInt("k0", -1);
            // The first number says which generation was loaded and that the child is ready. An
            // int is small enough for a pipe to take it in one piece, so a kill cannot leave half
            // a number.
            if (::write(fds[1], &g, sizeof g) != sizeof g) ::_exit(1);
            for (;;) {
                writeGeneration(s, ++g);
                // The report goes out only after save() has returned true, so every number in the
                // pipe stands for a completed save.
                if (s.save() && ::write(fds[1], &g, sizeof g) != sizeof g) ::_exit(1);
            }
        }
        ::close(fds[1]);
        // Collects one int even if it arrives in parts or a signal interrupts the read. It returns
        // false at the end of the pipe, which comes once the child is dead and its numbers are
        // used up.
        auto readInt = [&](int& v) {
            std::size_t got = 0;
            while (got < sizeof v) {
                ssize_t n = ::read(fds[0], reinterpret_cast<char*>(&v) + got, sizeof v - got);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) return false;
                got += static_cast<std::size_t>(n);
            }
            return true;
        };
        int started = -1;
        // Waits for the first report, so the delay starts when the store is loaded and not at the
        // fork. Otherwise short delays would hit the start-up and no save.
        bool ready = readInt(started);
        if (ready) std::this_thread::sleep_for(std::chrono::microseconds(delay(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // The assertions wait until the child is killed and reaped. A fatal one leaves the test at
        // once and would otherwise leave the child saving for ever.
        ASSERT_TRUE(ready) << "round " << round << ": the child did not start";
        ASSERT_EQ(started, gen) << "round " << round << ": the child loaded another generation";
        // A child that ended with _exit(1) was not stopped by the kill, so its round would prove
        // nothing.
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the child stopped by itself";

        int lastSaved = started;
        // What the child wrote stays in the pipe after its death. If it started at 12 and 13 and
        // 14 are read, the last completed save is 14 and the file may hold 14 or 15.
        for (int v; readInt(v);) {
            lastSaved = v;
            ++completedSaves;
        }
        ::close(fds[0]);

        int onDisk = -1;
        std::string problem = readGeneration(file_, onDisk);
        ASSERT_EQ(problem, "") << "round " << round;
        // Killed after the rename but before its report, the file may be one generation ahead.
        ASSERT_TRUE(onDisk == lastSaved || onDisk == lastSaved + 1)
            << "round " << round << ": file holds " << onDisk << ", last completed save " << lastSaved;
        if (onDisk > started) ++roundsWithNewer;
        // The next child starts from what is really on disk, which may be one more than the last
        // report.
        gen = onDisk;
    }
    // If every kill came before the first completed save, the rule about lost saves would never
    // have been put to the test.
    EXPECT_GT(completedSaves, 0) << "no kill came after a completed save";
    // These numbers go into the test report and show how well the kill points were spread on this
    // machine.
    RecordProperty("completedSaves", completedSaves);
    RecordProperty("roundsWithNewerFile", roundsWithNewer);
    RecordProperty("maxDelayUs", static_cast<int>(maxDelayUs));

    // Leftovers of killed writers are never the store, and the next start sweeps them away.
    Settings last(file_);
    EXPECT_EQ(last.getInt("k0", -1), gen);
    EXPECT_EQ(namesIn(dir_), std::vector<std::string>{"settings.json"});
}

// --- data folder --------------------------------------------------------------------------------

TEST(DataDirTest, ChoosesOverrideThenXdgThenHome) {
    // The two variables are plain pointers because an unset one is null and a set but empty one is
    // "". The table has both.
    struct Case {
        const char* what;
        std::string overridePath;
        const char* xdg;
        const char* home;
        fs::path expected;
    };
    // The override is used as it stands, while "hunter" is added below the other two. Relative
    // paths differ as well: an override is resolved against the current folder, a relative xdg
    // value is passed over for home. An empty result means that no folder could be chosen.
    const std::vector<Case> cases = {
        {"override wins", "/games/hunt", "/xdg", "/home/p", "/games/hunt"},
        {"xdg", "", "/xdg", "/home/p", "/xdg/hunter"},
        {"home", "", nullptr, "/home/p", "/home/p/.local/share/hunter"},
        {"empty xdg", "", "", "/home/p", "/home/p/.local/share/hunter"},
        {"relative xdg is ignored", "", "rel/xdg", "/home/p", "/home/p/.local/share/hunter"},
        {"relative override is made absolute", "saves", "/xdg", "/home/p", fs::current_path() / "saves"},
        {"nothing set", "", nullptr, nullptr, ""},
        {"nothing usable", "", "rel", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(eng::chooseDataDir(c.overridePath, c.xdg, c.home), c.expected) << c.what;
}

// Takes the temporary folder from the settings fixture and adds care for the environment.
// Variables belong to the whole process, so a change left behind would reach later tests.
class DataDirCreateTest : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
            const char* v = std::getenv(name);
            // The text is copied because the pointer from getenv may go stale once the variable is
            // changed. An empty optional records that it was not set, which is different from
            // being empty.
            saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
        }
    }
    void TearDown() override {
        // Puts each variable back, or removes it if it was not set before. Setting it to "" would
        // not restore the old state.
        for (auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        SettingsTest::TearDown();
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(DataDirCreateTest, CreatesTheFolderWithItsParents) {
    ::setenv("XDG_DATA_HOME", (dir_ / "a" / "b").c_str(), 1);
    // None of a, b and hunter exists yet, so the whole chain has to be created.
    auto got = eng::dataDir();
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, dir_ / "a" / "b" / "hunter");
    EXPECT_TRUE(fs::is_directory(*got));

    ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", (dir_ / "home").c_str(), 1);
    got = eng::dataDir();
    ASSERT_TRUE(got);
    EXPECT_TRUE(fs::is_directory(dir_ / "home" / ".local" / "share" / "hunter"));

    // An existing folder is fine, and the override wins over both.
    got = eng::dataDir((dir_ / "a").string());
    ASSERT_TRUE(got);
    // The override is returned without "hunter", although HOME is still set at this point.
    EXPECT_EQ(*got, dir_ / "a");
}

TEST_F(DataDirCreateTest, FolderThatCannotBeCreatedIsAClearError) {
    // A plain file blocks both cases: nothing can be created below it, and as the target itself it
    // exists but is not a folder.
    writeText(dir_ / "file", "x");
    struct Case {
        const char* what;
        fs::path path;
    };
    for (const Case& c : {Case{"under a file", dir_ / "file" / "hunter"}, Case{"is a file", dir_ / "file"}}) {
        // A new capture for each case, so that each one must produce a line of its own.
        eng::LogCapture log;
        EXPECT_FALSE(eng::dataDir(c.path.string())) << c.what;
        auto errors = errorLines(log);
        ASSERT_EQ(errors.size(), 1u) << c.what;
        EXPECT_NE(errors[0].find(c.path.string()), std::string::npos) << errors[0];
    }

    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("HOME");
    eng::LogCapture log;
    // Without an override or either variable there is no path to try or to name. The call still
    // has to return nothing and log exactly one line.
    EXPECT_FALSE(eng::dataDir());
    EXPECT_EQ(errorLines(log).size(), 1u);
}

}  // namespace
