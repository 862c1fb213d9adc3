// The asset library: shared instances by name, clear errors for unknown names, files that fail
// alone, and the shipped textures, materials and models.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <fstream>
#include <random>

#include "platform/assets/AssetLibrary.h"
#include "platform/engine/Log.h"
#include "support/TestWorld.h"

namespace {

namespace fs = std::filesystem;

// Checks AssetLibrary from two sides. The TempAssets tests write small JSON files into a temporary
// directory of their own and point a library at it, so each rule can be tried on a few lines of
// input; the RenderShippedAssets tests create a TestWorld and then query the shared
// assets::library(). In both, a failed lookup yields an empty result and puts its reason in the
// caller's err string, which is why assertions stream err and why loops over bad names clear it
// before each lookup.
class TempAssets : public ::testing::Test {
protected:
    // The random suffix keeps runs apart. The three folders have to exist before write() is used,
    // because an ofstream does not create missing directories.
    void SetUp() override {
        std::random_device rd;
        dir = fs::temp_directory_path() / ("hunt-render-assets-" + std::to_string(rd()));
        fs::create_directories(dir / "textures");
        fs::create_directories(dir / "materials");
        fs::create_directories(dir / "models");
    }
    // The error_code overload reports a failed removal through ec instead of throwing, so cleanup
    // cannot fail a test that passed.
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // The stream is a temporary, so the file is flushed and closed by the end of the statement and
    // is complete before a library reads it. An existing file is replaced, which the cache test
    // uses to change a recipe.
    void write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
    fs::path dir;
};

TEST_F(TempAssets, SameNameIsTheSameInstanceAndUnknownNamesSaySo) {
    write("textures/a.json", R"({"textures":{"red":{"type":"solid","size":[2,2],"color":"#ff0000"}},
                               "sprites":{"red_corner":{"texture":"red","rect":[1,1,1,1]}}})");
    write("materials/m.json",
          R"({"materials":{"Paint":{"color":[0.5,0.5,0.5],"_MainTex":"red","tiling":[2,3]}}})");
    assets::AssetLibrary lib(dir);
    std::string err;
    auto red = lib.texture("red", err);
    ASSERT_TRUE(red) << err;
    EXPECT_EQ(lib.texture("red", err), red);
    EXPECT_EQ(red->width, 2);

    auto corner = lib.sprite("red_corner", err);
    ASSERT_TRUE(corner) << err;
    EXPECT_EQ(corner->texture, red);
    // The rect is one pixel at (1,1) in a 2x2 texture, so the corners are 1/2 = 0.5 and (1+1)/2 =
    // 1 on both axes.
    EXPECT_EQ(corner->uv(), eng::vec4(0.5f, 0.5f, 1, 1));
    auto whole = lib.sprite("red", err);  // every texture is a sprite of its own name
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->width, 2);
    EXPECT_EQ(whole->texture, red);

    auto paint = lib.material("Paint", err);
    ASSERT_TRUE(paint) << err;
    EXPECT_EQ(lib.material("Paint", err), paint);
    EXPECT_EQ(paint->mainTexture(), red);
    EXPECT_EQ(paint->tiling(), eng::vec2(2, 3));
    EXPECT_EQ(paint->color(), (eng::Color{0.5f, 0.5f, 0.5f, 1}));

    // The lookups return different types, so each is wrapped in a lambda that reduces its result
    // to found or not found; all of them write to the same captured err.
    struct Unknown {
        std::function<bool()> lookup;
        const char* text;
    } unknown[] = {
        {[&] { return lib.texture("blue", err) != nullptr; }, "unknown texture \"blue\""},
        {[&] { return lib.sprite("blue", err) != nullptr; }, "unknown sprite \"blue\""},
        {[&] { return lib.material("Varnish", err) != nullptr; }, "unknown material \"Varnish\""},
        {[&] { return lib.mesh("teapot", err) != nullptr; }, "unknown mesh \"teapot\""},
        {[&] { return lib.model("Unicorn", err) != nullptr; }, "unknown model \"Unicorn\""},
        {[&] { return lib.heightField("Moon", err) != nullptr; }, "unknown height field \"Moon\""},
    };
    // Created after the successful lookups, so the check below covers just the six failing ones.
    eng::LogCapture log;
    for (auto& u : unknown) {
        // Without this, a lookup that failed silently would leave the previous message in place.
        err.clear();
        EXPECT_FALSE(u.lookup());
        EXPECT_EQ(err, u.text);
    }
    EXPECT_TRUE(log.lines().empty()) << "lookups leave the reporting to their caller";
}

TEST_F(TempAssets, ABadFileFailsAloneAndTheFirstDefinitionWins) {
    write("textures/1.json", R"({"textures":{"a":{"type":"solid","size":[1,1],"color":[1,0,0]}}})");
    // Redefines "a" with width 9 and adds a new "b": the duplicate is dropped on its own, and the
    // rest of the file still counts.
    write("textures/2.json",
          R"({"textures":{"a":{"type":"solid","size":[9,9]},"b":{"type":"solid","size":[3,3]}}})");
    write("textures/3.json", R"({"textures": {broken)");
    write("textures/4.json", R"({"textures":{"bad":{"type":"solid","size":[0,0]}}})");
    // The capture starts before the library exists, so a message is caught whether it is logged
    // during construction or at a lookup.
    eng::LogCapture log;
    assets::AssetLibrary lib(dir);
    std::string err;
    ASSERT_TRUE(lib.texture("a", err));
    // Width 1 comes from 1.json; 9 would mean the later definition had replaced it.
    EXPECT_EQ(lib.texture("a", err)->width, 1);
    EXPECT_TRUE(lib.texture("b", err));
    EXPECT_TRUE(log.anyContaining("3.json\": malformed JSON"));
    EXPECT_TRUE(log.anyContaining("\"a\" is already defined in"));
    EXPECT_FALSE(lib.texture("bad", err));
    EXPECT_NE(err.find("texture \"bad\""), std::string::npos) << err;
    EXPECT_NE(err.find("'size'"), std::string::npos) << err;
    // "bad" is listed although it cannot be built: its JSON is well formed, and the zero size is
    // refused when the texture is asked for. The duplicate "a" appears once, and the malformed
    // 3.json adds nothing.
    EXPECT_EQ(lib.textureNames(), (std::vector<std::string>{"a", "b", "bad"}));
}

TEST_F(TempAssets, ModelsResolveTheirPartsAndRefuseBadOnes) {
    write("materials/m.json", R"({"materials":{"Wood":{"color":"#8a5a32"},"Iron":{"color":"#333333"}}})");
    // The three parts cover the three ways to state a material: the seat has no key and takes the
    // model's, the leg names its own, and the tag's explicit null leaves it with none.
    write("models/Bench.json", R"({"material":"Wood","parts":[
        {"name":"seat","mesh":"cube","position":[0,0.5,0],"scale":[2,0.1,0.5]},
        {"name":"leg","parent":"seat","mesh":"cylinder","material":"Iron","position":[0,-2,0],"scale":[0.1,2,0.1]},
        {"name":"tag","mesh":"quad","material":null,"color":"#ff0000"}]})");
    write("models/Broken.json", R"({"parts":[{"name":"a","mesh":"cube","material":"Nope"}]})");
    write("models/Orphan.json", R"({"parts":[{"name":"a","mesh":"cube","parent":"b"}]})");
    write("models/Typo.json", R"({"parts":[{"name":"a","mesh":"cube","positon":[0,0,0]}]})");
    write("models/Field.json",
          R"({"material":"Wood","terrain":{"size":[10,10],"resolution":[3,3],"height":0}})");
    assets::AssetLibrary lib(dir);
    std::string err;
    auto bench = lib.model("Bench", err);
    ASSERT_TRUE(bench) << err;
    ASSERT_EQ(bench->parts.size(), 3u);
    EXPECT_EQ(bench->material, lib.material("Wood", err));
    EXPECT_TRUE(bench->parts[0].usesModelMaterial);
    EXPECT_EQ(bench->parts[1].material, lib.material("Iron", err));
    EXPECT_FALSE(bench->parts[1].usesModelMaterial);
    EXPECT_EQ(bench->parts[2].material, nullptr);
    // A child part is placed in its parent's space: the seat's 0.1 height scale squeezes the
    // leg's offset of -2 to -0.2 below the seat.
    eng::vec3 legCentre(bench->parts[1].local * eng::vec4(0, 0, 0, 1));
    // The seat sits at 0.5 and scales heights by 0.1, so the leg's centre is 0.5 + 0.1 * -2 = 0.3.
    EXPECT_NEAR(legCentre.y, 0.3f, 1e-5f);
    EXPECT_EQ(lib.model("Bench", err), bench);
    EXPECT_EQ(bench->parts[0].mesh, lib.mesh("cube", err)) << "primitives are shared too";

    // Each message need only contain the fragment given. The last name would lead to a file that
    // does exist, materials/m.json, and is refused as a name.
    struct Bad {
        const char* name;
        const char* mentions;
    } bad[] = {{"Broken", "unknown material \"Nope\""},
               {"Orphan", "no earlier part \"b\""},
               {"Typo", "'positon'"},
               {"../materials/m", "not a valid model name"}};
    for (auto& b : bad) {
        err.clear();
        EXPECT_FALSE(lib.model(b.name, err)) << b.name;
        EXPECT_NE(err.find(b.mentions), std::string::npos) << b.name << ": " << err;
    }

    // A terrain file is a mesh, a height field and a one-part model at once, all on the same samples.
    auto field = lib.heightField("Field", err);
    ASSERT_TRUE(field) << err;
    auto mesh = lib.mesh("Field", err);
    ASSERT_TRUE(mesh) << err;
    // Compares the references: the mesh must hold the very height field that the lookup by name
    // returned, not a second one built from the same file.
    EXPECT_EQ(mesh->heightField, field);
    auto model = lib.model("Field", err);
    ASSERT_TRUE(model) << err;
    EXPECT_EQ(model->parts.at(0).mesh, mesh);
    // Bench.json exists but describes parts and no terrain, so the error has to say what it is
    // instead of calling the name unknown.
    EXPECT_FALSE(lib.mesh("Bench", err));
    EXPECT_NE(err.find("is a model, not a mesh"), std::string::npos) << err;
}

// ---- what the game ships ----------------------------------------------------------------

TEST_F(TempAssets, SmoothShapesAndTexturesAreBuiltOnceThenReadFromTheCache) {
    write("textures/a.json", R"({"textures":{"fur":{"type":"coat","size":[16,16],"seed":3}}})");
    write("models/Blob.json", R"({"parts":[{"name":"a","mesh":"ball"},{"name":"b","mesh":"cube"}],
        "shapes":{"ball":{"blobs":[{"ellipsoid":[0,1,0],"radii":[0.5,0.4,0.6]}]}}})");
    const fs::path cache = dir / "cache";
    std::vector<assets::Vertex> first;
    std::vector<uint8_t> pixels;
    std::string err;
    // Each run builds a new library, so the second cannot answer from the first one's memory; the
    // cache directory is all they share.
    for (int run = 0; run < 2; ++run) {
        assets::AssetLibrary lib(dir);
        lib.setCacheDir(cache);
        auto m = lib.model("Blob", err);
        ASSERT_TRUE(m) << err;
        ASSERT_EQ(m->parts[0].mesh->name, "Blob/ball");
        ASSERT_FALSE(m->parts[0].mesh->vertices.empty());
        // The ellipsoid is centred at y = 1 with a vertical radius of 0.4, so its top is at 1.4;
        // the tolerance leaves room for the mesh only approximating the curve.
        EXPECT_NEAR(m->bounds.max.y, 1.4f, 0.02f);
        auto t = lib.texture("fur", err);
        ASSERT_TRUE(t) << err;
        if (run == 0) {
            first = m->parts[0].mesh->vertices;
            pixels = t->rgba;
            // Counts directory entries. The model uses both a ball and a cube, yet one mesh file
            // is expected: the built-in cube is not cached.
            EXPECT_EQ(std::distance(fs::directory_iterator(cache / "meshes"), fs::directory_iterator()), 1);
            EXPECT_EQ(std::distance(fs::directory_iterator(cache / "textures"), fs::directory_iterator()), 1);
        } else {
            // The second library read both back: the same vertices and pixels, nothing new written.
            EXPECT_EQ(m->parts[0].mesh->vertices.size(), first.size());
            // Compares raw bytes, so even a rounding difference in a vertex read back from the
            // cache would show.
            EXPECT_EQ(0, std::memcmp(m->parts[0].mesh->vertices.data(), first.data(),
                                     first.size() * sizeof(assets::Vertex)));
            EXPECT_EQ(t->rgba, pixels);
            EXPECT_EQ(t->width, 16);
        }
    }
    // A changed recipe is built afresh under its own key.
    write("models/Blob.json", R"({"parts":[{"name":"a","mesh":"ball"}],
        "shapes":{"ball":{"blobs":[{"ellipsoid":[0,1,0],"radii":[0.5,0.7,0.6]}]}}})");
    // A new library again, since an existing one would hand back the Blob it already holds.
    assets::AssetLibrary lib(dir);
    lib.setCacheDir(cache);
    auto m = lib.model("Blob", err);
    ASSERT_TRUE(m) << err;
    // The vertical radius is now 0.7, so the top moves to 1 + 0.7 = 1.7; a stale mesh would still
    // give 1.4.
    EXPECT_NEAR(m->bounds.max.y, 1.7f, 0.02f);
    // The entry for the old recipe stays beside the new one, which makes two.
    EXPECT_EQ(std::distance(fs::directory_iterator(cache / "meshes"), fs::directory_iterator()), 2);
    // A bad shape is refused naming the model, the shape and the blob.
    write("models/Bad.json", R"({"parts":[{"name":"a","mesh":"ball"}],
        "shapes":{"ball":{"blobs":[{"ellipsoid":[0,1,0]}]}}})");
    // Bad.json was written after lib was constructed, so this also relies on model files being
    // read at lookup.
    EXPECT_FALSE(lib.model("Bad", err));
    EXPECT_NE(err.find("shape \"ball\": blob 0: 'radii': missing"), std::string::npos) << err;
}

TEST_F(TempAssets, WithoutPixelsTexturesKeepTheirSizeAndTheirChecks) {
    write("textures/a.json", R"({"textures":{"grass":{"type":"grass","size":[64,32],"seed":3},
        "odd":{"type":"plaid","size":[8,8]}},"sprites":{"tuft":{"texture":"grass","rect":[0,0,16,16]}}})");
    assets::AssetLibrary lib(dir);
    // Both settings come before the first lookup, so they apply to every texture fetched in this
    // test.
    lib.setTexturePixels(false);
    lib.setCacheDir(dir / "cache");
    std::string err;
    auto t = lib.texture("grass", err);
    ASSERT_TRUE(t) << err;
    // Width and height differ, so swapping them would be noticed.
    EXPECT_EQ(t->width, 64);
    EXPECT_EQ(t->height, 32);
    EXPECT_TRUE(t->rgba.empty());
    EXPECT_EQ(t->pixel(3, 3).a, 0.0f) << "reads as transparent, safely";
    ASSERT_TRUE(lib.sprite("tuft", err)) << err;
    // The recipe type is still checked although no pixels are wanted, so a run without pixels
    // reports a misspelt type too.
    EXPECT_FALSE(lib.texture("odd", err));
    EXPECT_NE(err.find("unknown recipe type \"plaid\""), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir / "cache" / "textures")) << "a texture without pixels is not kept";
}

TEST(RenderShippedAssets, EveryTextureMaterialAndModelLoads) {
    test::TestWorld world;
    assets::AssetLibrary& lib = assets::library();
    std::string err;
    // Guards the loops below: with an empty name list they would pass without checking anything.
    EXPECT_GT(lib.textureNames().size(), 40u);
    for (const std::string& n : lib.textureNames()) EXPECT_TRUE(lib.texture(n, err)) << n << ": " << err;
    for (const std::string& n : lib.spriteNames()) EXPECT_TRUE(lib.sprite(n, err)) << n << ": " << err;
    for (const std::string& n : lib.materialNames()) EXPECT_TRUE(lib.material(n, err)) << n << ": " << err;
    for (const std::string& n : lib.modelNames()) EXPECT_TRUE(lib.model(n, err)) << n << ": " << err;
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(world.log().lines().empty()) << world.log().lines().front().text;
}

TEST(RenderShippedAssets, TheModelsTheGameNeedsStandOnTheGroundAtSensibleSizes) {
    test::TestWorld world;
    assets::AssetLibrary& lib = assets::library();
    std::string err;
    // The height range applies to the top of the bounds, max.y, not to their extent. For rows with
    // onGround false the lowest point is left unchecked.
    struct Expect {
        const char* name;
        float minHeight, maxHeight;  // metres
        bool onGround;               // lowest point at y = 0
    } expected[] = {
        {"Deer", 1.3f, 1.9f, true},       {"Stag", 2.0f, 2.8f, true},     {"Wolf", 0.7f, 1.1f, true},
        {"Bear", 1.2f, 1.8f, true},       {"Lion", 1.1f, 1.7f, true},     {"Rhinoceros", 1.6f, 2.4f, true},
        {"Elephant", 2.9f, 3.8f, true},   {"Soldier", 1.7f, 1.95f, true}, {"Hostage", 1.6f, 1.9f, true},
        {"Helicopter", 3.0f, 4.0f, true}, {"Jeep", 1.6f, 2.1f, true},     {"Tree", 6.0f, 8.0f, true},
        {"Rock", 0.6f, 1.5f, false},      {"Crate", 0.99f, 1.05f, true},  {"Barrier", 1.0f, 1.3f, true},
        {"Tent", 1.0f, 1.3f, false},
    };
    for (auto& e : expected) {
        auto m = lib.model(e.name, err);
        ASSERT_TRUE(m) << e.name << ": " << err;
        const assets::Bounds& b = m->bounds;
        EXPECT_GE(b.max.y, e.minHeight) << e.name;
        EXPECT_LE(b.max.y, e.maxHeight) << e.name;
        if (e.onGround) {
            EXPECT_NEAR(b.min.y, 0.0f, 0.03f) << e.name << " floats or sinks";
        }
    }
    // Animals and people face +Z: their head end reaches further forward than their tail end.
    for (const char* animal : {"Deer", "Stag", "Wolf", "Bear", "Lion", "Rhinoceros", "Elephant"}) {
        // Used without a null check because every animal named here is also in the table above,
        // where a failed load ends the test.
        auto m = lib.model(animal, err);
        int head = m->findPart("head");
        ASSERT_GE(head, 0) << animal;
        // Column 3 of the part's matrix is its translation, so this reads how far forward the head
        // is placed.
        EXPECT_GT(eng::vec3(m->parts[head].local[3]).z, 0.3f) << animal;
    }
    auto stag = lib.model("Stag", err);
    EXPECT_GE(stag->findPart("antler_l_beam"), 0);
    EXPECT_GE(lib.model("Elephant", err)->findPart("trunk_tip"), 0);
    EXPECT_GE(lib.model("Rhinoceros", err)->findPart("horn_front"), 0);
    // Nine loose planks for the breakable barrier.
    auto barrier = lib.model("Barrier", err);
    // Looks for the names Part0 to Part8.
    for (int i = 0; i < 9; ++i) EXPECT_GE(barrier->findPart("Part" + std::to_string(i)), 0) << i;
    for (const char* other : {"Knife", "Grenade", "Rocket"})
        EXPECT_TRUE(lib.model(other, err)) << other << err;
}

TEST(RenderShippedAssets, SevenGunsEachWithASkinnableMaterialAndThreeSkins) {
    test::TestWorld world;
    assets::AssetLibrary& lib = assets::library();
    std::string err;
    for (const char* gun :
         {"AssaultRifle", "SniperRifle", "Shotgun", "Pistol", "SMG", "HuntingRifle", "MachineGun"}) {
        auto m = lib.model(gun, err);
        ASSERT_TRUE(m) << gun << ": " << err;
        ASSERT_TRUE(m->material) << gun;
        // Names follow the gun: Pistol needs the material Gun_Pistol, whose main texture is
        // GunSkin_Pistol_0. Skin 0 is thus the look the model has by default, and the loop below
        // asks for _0, _1 and _2.
        EXPECT_EQ(m->material->name(), std::string("Gun_") + gun);
        EXPECT_EQ(m->material->mainTexture(), lib.texture(std::string("GunSkin_") + gun + "_0", err));
        // Guns point along +Z and are held near the origin.
        EXPECT_GT(m->bounds.max.z, 0.15f) << gun;
        EXPECT_LT(m->bounds.size().y, 0.5f) << gun;
        size_t skinned = 0;
        // Adds 1 for each part drawn with the model's own material. Parts with a material of their
        // own are not counted, so a gun made only of those would fail.
        for (auto& p : m->parts) skinned += p.usesModelMaterial;
        EXPECT_GE(skinned, 1u) << gun << ": no part would show a skin";
        for (int s = 0; s < 3; ++s)
            EXPECT_TRUE(lib.texture(std::string("GunSkin_") + gun + "_" + std::to_string(s), err))
                << gun << s;
    }
}

TEST(RenderShippedAssets, InterfaceArtIsThere) {
    test::TestWorld world;
    std::string err;
    for (const char* n :
         {"ui_button_round", "ui_panel", "icon_sound_on", "icon_sound_off", "icon_lock", "icon_coin",
          "ui_spinner", "ui_loading", "ui_crosshair", "ui_scope", "blood_overlay"}) {
        auto s = assets::library().sprite(n, err);
        ASSERT_TRUE(s) << n << ": " << err;
        // Rules out a sprite that loads but is only a few pixels wide.
        EXPECT_GT(s->width, 8) << n;
    }
    // The scope is see-through in the middle and black at the corners.
    auto scope = assets::library().texture("ui_scope", err);
    // Sampled 40 pixels from the centre on both axes. Both scope checks compare alpha alone:
    // nearly 0 here, nearly 1 close to the corner.
    EXPECT_LT(scope->pixel(scope->width / 2 + 40, scope->height / 2 + 40).a, 0.05f);
    EXPECT_GT(scope->pixel(2, 2).a, 0.95f);
}

}  // namespace
