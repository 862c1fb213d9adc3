#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <vector>

#include <unistd.h>

#include "platform/engine/Log.h"
#include "platform/nav/Crowd.h"
#include "platform/nav/NavMesh.h"

namespace fs = std::filesystem;
using nav::NavMesh;
using nav::NavMeshSettings;
using nav::TriangleSoup;

namespace {

// A 40 x 40 field with a 6 x 6 rock (3 high) in the middle.
TriangleSoup field() {
    TriangleSoup s;
    s.addGround(-20, -20, 20, 20);
    s.addBox({0, 1.5f, 0}, {3, 1.5f, 3});
    return s;
}

NavMeshSettings smallTiles() {
    NavMeshSettings s;
    s.tileSize = 48;  // several tiles, so tile seams and the tile grid take part
    return s;
}

std::vector<unsigned char> readFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& p, const std::vector<unsigned char>& bytes) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

uint64_t fnv1a(const unsigned char* p, size_t n) {
    uint64_t h = 14695981039346656037ull;
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// The file's checksum covers the header before it and the payload after it.
void fixChecksum(std::vector<unsigned char>& b, size_t payload) {
    std::vector<unsigned char> covered(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(payload - 8));
    covered.insert(covered.end(), b.begin() + static_cast<std::ptrdiff_t>(payload), b.end());
    const uint64_t sum = fnv1a(covered.data(), covered.size());
    std::memcpy(b.data() + payload - 8, &sum, 8);
}

class NavMeshTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        mesh_ = NavMesh::build(field(), smallTiles(), error).release();
        ASSERT_NE(mesh_, nullptr) << error;
    }
    static void TearDownTestSuite() {
        delete mesh_;
        mesh_ = nullptr;
    }
    void SetUp() override {
        // The process id keeps two test runs on one machine (two checkouts) out of each other's files.
        dir_ = fs::temp_directory_path() /
               ("hunt_nav_" + std::to_string(::getpid()) + "_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path baked() {
        const fs::path p = dir_ / "field.navmesh";
        std::string error;
        EXPECT_TRUE(mesh_->save(p, error)) << error;
        return p;
    }

    static NavMesh* mesh_;
    fs::path dir_;
};
NavMesh* NavMeshTest::mesh_ = nullptr;

TEST_F(NavMeshTest, BuildsTiledMeshAroundTheRock) {
    EXPECT_GT(mesh_->tileCount(), 4);
    EXPECT_GT(mesh_->polygonCount(), mesh_->tileCount());

    // Open ground is on the mesh at ground height.
    const auto open = mesh_->nearestPoint({10, 0.5f, -7});
    ASSERT_TRUE(open);
    EXPECT_NEAR(open->x, 10, 1e-3);
    EXPECT_NEAR(open->y, 0, 0.25);
    EXPECT_NEAR(open->z, -7, 1e-3);

    // The rock's side is not walkable: a point against it snaps to ground kept an agent radius away.
    const auto byRock = mesh_->nearestPoint({3.1f, 0, 0}, {2, 0.5f, 2});
    ASSERT_TRUE(byRock);
    EXPECT_GE(byRock->x, 3.0f + 0.5f - 0.31f);  // radius, less one voxel of rounding
    EXPECT_NEAR(byRock->y, 0, 0.25);
}

TEST_F(NavMeshTest, PathGoesAroundTheRockAndStopsShortOfWhatCannotBeReached) {
    // Straight across, the rock is in the way: the way bends round one of its corners.
    const std::vector<glm::vec3> path = mesh_->findPath({-10, 0, 0.2f}, {10, 0, 0.2f});
    ASSERT_GE(path.size(), 3u);
    EXPECT_NEAR(path.front().x, -10, 1e-3);
    EXPECT_NEAR(path.back().x, 10, 1e-3);
    for (size_t i = 1; i + 1 < path.size(); ++i) EXPECT_GE(std::abs(path[i].z), 3.0f) << "corner " << i;
    float length = 0;
    for (size_t i = 1; i < path.size(); ++i) length += glm::length(path[i] - path[i - 1]);
    EXPECT_GT(length, 20.5f);
    EXPECT_LT(length, 24.0f);

    // In the open it is one straight leg.
    EXPECT_EQ(mesh_->findPath({-10, 0, -10}, {10, 0, -10}).size(), 2u);
    // Either end off the mesh: no way at all.
    EXPECT_TRUE(mesh_->findPath({-10, 0, 0}, {60, 0, 0}).empty());
    EXPECT_TRUE(mesh_->findPath({0, -30, 0}, {10, 0, 0}).empty());
}

TEST_F(NavMeshTest, PointOffTheMeshSnapsToTheNearestEdgeOrNothing) {
    const auto beyondEdge = mesh_->nearestPoint({21.0f, 0, 4});
    ASSERT_TRUE(beyondEdge);
    // The border is pulled in by the agent radius and a voxel or two of ledge filtering.
    EXPECT_GE(beyondEdge->x, 20.0f - 0.5f - 0.65f);
    EXPECT_LE(beyondEdge->x, 20.0f - 0.5f + 0.05f);
    EXPECT_NEAR(beyondEdge->z, 4, 1e-3);
    EXPECT_NEAR(beyondEdge->y, 0, 0.25);

    EXPECT_FALSE(mesh_->nearestPoint({60, 0, 0}));
    EXPECT_FALSE(mesh_->nearestPoint({0, -30, 10}));
}

TEST(NavMeshBuild, RefusesBadInputWithAReason) {
    TriangleSoup good = field();
    TriangleSoup badIndex = good;
    badIndex.indices.back() = 9999;
    TriangleSoup notTriples = good;
    notTriples.indices.pop_back();
    TriangleSoup nan = good;
    nan.vertices[1].y = std::nanf("");
    TriangleSoup wall;  // vertical only: nothing to walk on
    wall.vertices = {{0, 0, 0}, {0, 5, 0}, {5, 5, 0}, {5, 0, 0}};
    wall.indices = {0, 1, 2, 0, 2, 3};
    NavMeshSettings zeroCell;
    zeroCell.cellSize = 0;
    NavMeshSettings sevenVerts;
    sevenVerts.vertsPerPoly = 7;
    NavMeshSettings tooSteep;
    tooSteep.agentMaxSlope = 95;

    struct Case {
        const char* name;
        TriangleSoup soup;
        NavMeshSettings settings;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", TriangleSoup{}, {}, "no triangles"},
        {"index out of range", badIndex, {}, "out of range"},
        {"index count", notTriples, {}, "multiple of three"},
        {"nan vertex", nan, {}, "not finite"},
        {"wall only", wall, {}, "nothing in the geometry is walkable"},
        {"zero cell", good, zeroCell, "cell size"},
        {"verts per poly", good, sevenVerts, "vertices per polygon"},
        {"slope", good, tooSteep, "slope"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(NavMesh::build(c.soup, c.settings, error), nullptr) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
}

TEST(NavMeshBuild, HeightFieldSlopeDecidesWhatIsWalkable) {
    // 30 x 30 samples 1 apart: flat on the left half, a 60 degree bank on the right.
    const int n = 30;
    std::vector<float> heights(n * n);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            heights[r * n + c] = c < 15 ? 0.0f : (c - 15) * std::tan(glm::radians(60.0f));
    TriangleSoup soup;
    soup.addHeightField({0, 0, 0}, n, n, 1.0f, heights);
    std::string error;
    auto mesh = NavMesh::build(soup, {}, error);
    ASSERT_NE(mesh, nullptr) << error;
    EXPECT_TRUE(mesh->nearestPoint({7, 0, 15}, {0.5f, 1, 0.5f}));
    EXPECT_FALSE(mesh->nearestPoint({22, (22 - 15) * std::tan(glm::radians(60.0f)), 15}, {0.5f, 1, 0.5f}));
}

TEST(NavMeshBuild, SameInputBakesTheSameBytesWhateverTheThreadCount) {
    const fs::path dir = fs::temp_directory_path() / "hunt_nav_threads";
    fs::create_directories(dir);
    std::vector<std::vector<unsigned char>> files;
    for (int threads : {1, 3}) {
        NavMeshSettings s = smallTiles();
        s.buildThreads = threads;
        std::string error;
        auto mesh = NavMesh::build(field(), s, error);
        ASSERT_NE(mesh, nullptr) << error;
        ASSERT_TRUE(mesh->save(dir / "m.navmesh", error)) << error;
        files.push_back(readFile(dir / "m.navmesh"));
    }
    fs::remove_all(dir);
    EXPECT_EQ(files[0], files[1]);
}

TEST_F(NavMeshTest, BakedFileRoundTrips) {
    const fs::path p = baked();
    EXPECT_FALSE(fs::exists(p.string() + ".tmp"));
    std::string error;
    auto loaded = NavMesh::load(p, error);
    ASSERT_NE(loaded, nullptr) << error;
    EXPECT_EQ(loaded->settings(), smallTiles());
    EXPECT_EQ(loaded->sourceHash(), nav::hashGeometry(field()));
    EXPECT_EQ(loaded->tileCount(), mesh_->tileCount());
    EXPECT_EQ(loaded->polygonCount(), mesh_->polygonCount());
    for (float x = -22; x <= 22; x += 2.75f)
        for (float z = -22; z <= 22; z += 2.75f) {
            const auto a = mesh_->nearestPoint({x, 1, z}), b = loaded->nearestPoint({x, 1, z});
            ASSERT_EQ(a.has_value(), b.has_value()) << x << "," << z;
            if (a) {
                EXPECT_EQ(*a, *b) << x << "," << z;
            }
        }
    // Saving what was loaded gives the same file.
    ASSERT_TRUE(loaded->save(dir_ / "again.navmesh", error)) << error;
    EXPECT_EQ(readFile(p), readFile(dir_ / "again.navmesh"));
}

// Damage of every kind is refused with a reason, and never reaches Detour.
TEST_F(NavMeshTest, DamagedOrMismatchedFileIsRefused) {
    const std::vector<unsigned char> good = readFile(baked());
    ASSERT_GT(good.size(), 200u);
    // The payload starts after the fixed header; the first tile's own header follows its size.
    const size_t payload = good.size() - [&] {
        uint64_t n;
        std::memcpy(&n, good.data() + 136 - 16, 8);
        return static_cast<size_t>(n);
    }();
    ASSERT_EQ(payload, 136u) << "header layout changed; update this test";

    using Edit = std::function<void(std::vector<unsigned char>&)>;
    const auto resum = [payload](std::vector<unsigned char>& b) { fixChecksum(b, payload); };
    const auto setU32 = [](std::vector<unsigned char>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
    // Edits a field of the first tile's Detour data and fixes the checksum: a file that is
    // consistent on the outside but would make Detour read out of bounds.
    const auto tileEdit = [&](std::function<void(unsigned char* tile)> f) -> Edit {
        return [=](std::vector<unsigned char>& b) {
            f(b.data() + payload + 4);
            resum(b);
        };
    };
    const auto polys = [](unsigned char* tile) {
        const auto* h = reinterpret_cast<dtMeshHeader*>(tile);
        return reinterpret_cast<dtPoly*>(tile + dtAlign4(sizeof(dtMeshHeader)) + dtAlign4(12 * h->vertCount));
    };
    struct Case {
        const char* name;
        Edit edit;
        const char* reason;
    };
    const Case cases[] = {
        {"empty file", [](auto& b) { b.clear(); }, "not a baked nav mesh"},
        {"other file",
         [](auto& b) {
             b.assign({'{', '}', '\n'});
         },
         "not a baked nav mesh"},
        {"format version", [](auto& b) { b[8] = 1; }, "format version 1, this build reads version 2"},
        {"detour version", [](auto& b) { b[16] = 6; }, "Detour version 6"},
        {"truncated header", [](auto& b) { b.resize(100); }, "truncated"},
        {"truncated tiles", [](auto& b) { b.resize(b.size() - 10); }, "truncated"},
        {"trailing bytes", [](auto& b) { b.push_back(0); }, "trailing"},
        {"flipped payload byte", [&](auto& b) { b[payload + b.size() / 3] ^= 0x40; }, "checksum"},
        {"flipped last byte", [](auto& b) { b.back() ^= 1; }, "checksum"},
        {"damaged settings",
         [&](auto& b) {
             std::memset(b.data() + 24, 0, 4);
             resum(b);
         },
         "settings"},
        // The header is covered by the checksum: an edited count is damage, and even with the
        // checksum made to fit, no count can make the load allocate more than the file implies.
        {"edited tile count", [&](auto& b) { setU32(b, 116, 0x7fffffff); }, "checksum"},
        {"edited tile table size", [&](auto& b) { setU32(b, 108, 1u << 30); }, "checksum"},
        {"edited header byte", [](auto& b) { b[90] ^= 1; }, "checksum"},
        {"tile count past the file",
         [&](auto& b) {
             setU32(b, 116, 0x7fffffff);
             resum(b);
         },
         "impossible tile count"},
        {"tile table past the limit",
         [&](auto& b) {
             setU32(b, 108, 1u << 30);
             resum(b);
         },
         "mesh parameters"},
        {"polygon table past the limit",
         [&](auto& b) {
             setU32(b, 112, 1u << 30);
             resum(b);
         },
         "mesh parameters"},
        {"tile magic", tileEdit([](unsigned char* t) { t[0] ^= 1; }), "magic"},
        {"tile size lie",
         tileEdit([](unsigned char* t) { reinterpret_cast<dtMeshHeader*>(t)->vertCount += 1; }), "size"},
        {"huge count",
         tileEdit([](unsigned char* t) { reinterpret_cast<dtMeshHeader*>(t)->polyCount = 1 << 30; }),
         "impossible"},
        {"vertex index", tileEdit([&](unsigned char* t) { polys(t)[0].verts[1] = 0xfff0; }),
         "vertex outside"},
        {"neighbour index", tileEdit([&](unsigned char* t) { polys(t)[0].neis[0] = 0x7000; }),
         "neighbour outside"},
        {"polygon vertex count", tileEdit([&](unsigned char* t) { polys(t)[0].vertCount = 9; }),
         "vertex count"},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> bytes = good;
        c.edit(bytes);
        const fs::path p = dir_ / "damaged.navmesh";
        writeFile(p, bytes);
        std::string error;
        EXPECT_EQ(NavMesh::load(p, error), nullptr) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        EXPECT_NE(error.find("damaged.navmesh"), std::string::npos) << c.name << ": " << error;
    }
    std::string error;
    EXPECT_EQ(NavMesh::load(dir_ / "missing.navmesh", error), nullptr);
    EXPECT_NE(error.find("cannot be opened"), std::string::npos) << error;
}

// Random damage inside the tiles, with the checksum made to fit: whatever passes the checks must
// be a mesh Detour can query and walk on without crashing or hanging.
TEST_F(NavMeshTest, CheckedTilesAreSafeToUseWhateverTheDamage) {
    const std::vector<unsigned char> good = readFile(baked());
    const size_t payload = 136;
    std::mt19937 rng(20240611);
    int refused = 0;
    for (int round = 0; round < 2000; ++round) {
        std::vector<unsigned char> bytes = good;
        for (int k = 0, n = 1 + static_cast<int>(rng() % 3); k < n; ++k) {
            const size_t at = payload + rng() % (bytes.size() - payload);
            bytes[at] = rng() % 2 ? static_cast<unsigned char>(rng()) : bytes[at] ^ (1u << (rng() % 8));
        }
        fixChecksum(bytes, payload);
        const fs::path p = dir_ / "fuzzed.navmesh";
        writeFile(p, bytes);
        std::string error;
        auto mesh = NavMesh::load(p, error);
        if (!mesh) {
            ++refused;
            EXPECT_FALSE(error.empty());
            continue;
        }
        for (float x = -22; x <= 22; x += 4.1f)
            for (float z = -22; z <= 22; z += 4.1f)
                if (const auto q = mesh->nearestPoint({x, 1, z})) {
                    ASSERT_TRUE(std::isfinite(q->x) && std::isfinite(q->y) && std::isfinite(q->z));
                }
        nav::Crowd crowd(*mesh, nav::CrowdSettings{.maxAgents = 2});
        const nav::AgentId a = crowd.addAgent({-15, 0, -15}), b = crowd.addAgent({15, 0, 15});
        crowd.setDestination(a, {15, 0, 15});
        crowd.setDestination(b, {-15, 0, -15});
        for (int i = 0; i < 60; ++i) crowd.update(1.0f / 60.0f);
        ASSERT_TRUE(std::isfinite(crowd.remainingDistance(a)));
    }
    EXPECT_GT(refused, 20);  // the checks do refuse things
}

TEST_F(NavMeshTest, LoadOrBuildBakesOnceAndRebuildsWhatDoesNotFit) {
    const fs::path p = dir_ / "level.navmesh";
    eng::LogCapture log;

    auto first = NavMesh::loadOrBuild(p, field(), smallTiles());
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(fs::exists(p));
    EXPECT_TRUE(log.lines().empty());
    const auto bakedBytes = readFile(p);

    // Same input: the file is used as it is (and left alone).
    auto second = NavMesh::loadOrBuild(p, field(), smallTiles());
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(second->polygonCount(), first->polygonCount());

    // Damaged: refused with an error line, rebuilt, and baked again.
    auto damaged = bakedBytes;
    damaged[damaged.size() / 2] ^= 0xff;
    writeFile(p, damaged);
    auto third = NavMesh::loadOrBuild(p, field(), smallTiles());
    ASSERT_NE(third, nullptr);
    EXPECT_TRUE(log.anyContaining("checksum"));
    EXPECT_EQ(readFile(p), bakedBytes);

    // Other geometry or other settings: rebuilt for what the level has now.
    log.clear();
    TriangleSoup moved = field();
    moved.addBox({12, 1, 12}, {2, 1, 2});
    auto fourth = NavMesh::loadOrBuild(p, moved, smallTiles());
    ASSERT_NE(fourth, nullptr);
    EXPECT_TRUE(log.anyContaining("other geometry or settings"));
    EXPECT_EQ(fourth->sourceHash(), nav::hashGeometry(moved));
    EXPECT_FALSE(fourth->nearestPoint({12, 0, 12}, {0.5f, 0.5f, 0.5f}));  // under the new box

    log.clear();
    NavMeshSettings wider = smallTiles();
    wider.agentRadius = 1.0f;
    auto fifth = NavMesh::loadOrBuild(p, moved, wider);
    ASSERT_NE(fifth, nullptr);
    EXPECT_TRUE(log.anyContaining("other geometry or settings"));
    EXPECT_EQ(fifth->settings().agentRadius, 1.0f);
}

}  // namespace

namespace {

// The baked meshes shipped beside the scenes are read by this build's loader (a format change
// re-bakes them with `hunt --bake-navmesh SCENE`).
TEST(ShippedNavMeshes, EveryBakedFileLoads) {
    const char* assets = std::getenv("HUNT_ASSETS");
    ASSERT_NE(assets, nullptr);
    int files = 0;
    for (const auto& e : fs::directory_iterator(fs::path(assets) / "scenes")) {
        if (e.path().extension() != ".navmesh") continue;
        ++files;
        std::string error;
        EXPECT_NE(NavMesh::load(e.path(), error), nullptr) << error;
    }
    EXPECT_GE(files, 4);
}

}  // namespace
