// Primitives and height fields: the sizes the scenes rely on, consistent winding, and terrain
// samples that physics and navigation can read back.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/assets/Mesh.h"

namespace {

using eng::vec3;

// Volume enclosed by a closed mesh (divergence theorem); positive when every triangle winds
// counter-clockwise around its outward side.
double signedVolume(const assets::Mesh& m) {
    // Summed in double, because glm::dot gives a float per triangle and a finely divided mesh adds
    // up a great many small terms of both signs.
    double v = 0;
    // Writing the bound as i + 2 keeps an empty index list at zero volume; size() - 2 would wrap
    // around, being unsigned.
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const vec3& a = m.vertices[m.indices[i]].position;
        const vec3& b = m.vertices[m.indices[i + 1]].position;
        const vec3& c = m.vertices[m.indices[i + 2]].position;
        // Each term is the signed volume of the tetrahedron from the origin to the triangle:
        // corners (1,0,0), (0,1,0), (0,0,1) give 1/6. On a closed mesh the parts outside it
        // cancel, so the origin may lie anywhere. On an open one the sum depends on where the mesh
        // sits and means nothing.
        v += glm::dot(a, glm::cross(b, c)) / 6.0;
    }
    return v;
}

TEST(RenderMesh, PrimitivesHaveTheirDocumentedSizeVolumeAndWinding) {
    const double pi = 3.14159265358979;
    // Volumes follow from radius 0.5. The capsule is 2 tall, so a cylinder of height 1 plus a full
    // sphere: 0.785 + 0.524 = 1.309. The cone is a third of a cylinder of height 1, about 0.262.
    struct Case {
        const char* name;
        vec3 min, max;
        double volume;  // 0 for open meshes
    } cases[] = {
        {"cube", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 1.0},
        {"sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, pi / 6},
        {"capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, pi * 0.25 + pi / 6},
        {"cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, pi * 0.25 * 2},
        {"cone", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, pi * 0.25 / 3},
        {"plane", {-5, 0, -5}, {5, 0, 5}, 0},
        {"quad", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, 0},
    };
    for (const Case& c : cases) {
        assets::MeshRef m = assets::makePrimitive(c.name);
        // Fatal, since the pointer is dereferenced from here on; a missing primitive also ends the
        // checks of those after it.
        ASSERT_TRUE(m) << c.name;
        EXPECT_EQ(m->name, c.name);
        // The winding loop below reads i + 2 without a bound of its own, so whole triples have to
        // be established first.
        ASSERT_EQ(m->indices.size() % 3, 0u);
        ASSERT_GT(m->triangleCount(), 0u);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(m->bounds.min[k], c.min[k], 1e-4f) << c.name;
            EXPECT_NEAR(m->bounds.max[k], c.max[k], 1e-4f) << c.name;
        }
        if (c.volume > 0) {
            // Flat facets only approximate a curved surface, hence 4% of slack: the sphere may be
            // off by about 0.021 from 0.524. Inverted winding would give a negative volume and
            // fail by far.
            EXPECT_NEAR(signedVolume(*m), c.volume, c.volume * 0.04) << c.name;
        }
        size_t facingAway = 0;
        for (size_t i = 0; i < m->indices.size(); i += 3) {
            const auto& a = m->vertices[m->indices[i]];
            const auto& b = m->vertices[m->indices[i + 1]];
            const auto& d = m->vertices[m->indices[i + 2]];
            vec3 face = glm::cross(b.position - a.position, d.position - a.position);
            // Only the sign matters, so neither vector is normalised. Zero counts as wrong too,
            // which catches triangles collapsed to a line or a point, for example at a pole.
            // Unlike the volume, this also checks the open plane and quad.
            if (glm::dot(face, a.normal + b.normal + d.normal) <= 0) ++facingAway;
        }
        EXPECT_EQ(facingAway, 0u) << c.name;
        for (auto& v : m->vertices) {
            EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-3f) << c.name;
            EXPECT_TRUE(v.uv.x >= -1e-5f && v.uv.x <= 1 + 1e-5f && v.uv.y >= -1e-5f && v.uv.y <= 1 + 1e-5f)
                << c.name;
        }
    }
    // The plane faces up and the quad faces a camera looking along +Z.
    EXPECT_EQ(assets::makePrimitive("plane")->vertices[0].normal, vec3(0, 1, 0));
    EXPECT_EQ(assets::makePrimitive("quad")->vertices[0].normal, vec3(0, 0, -1));
    // A capital letter does not stop the lookup, while an unknown name gives an empty reference
    // instead of some default shape.
    EXPECT_TRUE(assets::makePrimitive("Cube"));
    EXPECT_FALSE(assets::makePrimitive("teapot"));
    EXPECT_FALSE(assets::isPrimitiveName(""));
}

assets::HeightField field(const char* json) {
    assets::HeightField hf;
    std::string err;
    // EXPECT and not ASSERT, because the fatal macros can only be used in functions returning
    // void.
    EXPECT_TRUE(assets::buildHeightField(eng::Json::parse(json), "T", hf, err)) << err;
    return hf;
}

TEST(RenderHeightField, SamplesInterpolateAndClamp) {
    assets::HeightField hf;
    hf.columns = 3;
    hf.rows = 2;
    hf.sizeX = 20;  // samples at x = -10, 0, 10
    hf.sizeZ = 10;  // rows at z = -5, 5
    // Row by row: 0, 2, 4 lie at z = -5 and 6, 8, 10 at z = 5. Neighbouring samples are 20 / (3 -
    // 1) = 10 apart in x and 10 / (2 - 1) = 10 in z.
    hf.heights = {0, 2, 4, 6, 8, 10};
    EXPECT_FLOAT_EQ(hf.heightAt(-10, -5), 0);
    EXPECT_FLOAT_EQ(hf.heightAt(0, -5), 2);
    EXPECT_FLOAT_EQ(hf.heightAt(10, 5), 10);
    EXPECT_FLOAT_EQ(hf.heightAt(-5, -5), 1);    // halfway between two samples of a row
    EXPECT_FLOAT_EQ(hf.heightAt(-10, 0), 3);    // halfway between the rows
    EXPECT_FLOAT_EQ(hf.heightAt(5, 0), 6);      // bilinear in a cell: (2+4+8+10)/4
    EXPECT_FLOAT_EQ(hf.heightAt(-50, -50), 0);  // outside: the nearest edge
    EXPECT_FLOAT_EQ(hf.heightAt(50, 50), 10);
    // Column comes first, then row: x = -10 + 2 * 10, z = -5 + 1 * 10, and the height is entry 1 *
    // 3 + 2 = 5 of the list, which is 10.
    EXPECT_EQ(hf.samplePosition(2, 1), vec3(10, 10, 5));
    EXPECT_FLOAT_EQ(hf.minHeight(), 0);
    EXPECT_FLOAT_EQ(hf.maxHeight(), 10);
    vec3 n = hf.normalAt(0, 0);  // rises toward +x and +z, so the normal leans back
    EXPECT_LT(n.x, 0);
    EXPECT_LT(n.z, 0);
    EXPECT_GT(n.y, 0);
}

TEST(RenderHeightField, DescriptionGivesLevelStartAndRepeatableHills) {
    const char* desc = R"({"size":[100,80],"resolution":[41,33],"height":6,"base":-1,"seed":5,"feature":20,
                          "flat":[{"center":[10,-5],"radius":8,"falloff":6,"height":0.5}]})";
    assets::HeightField hf = field(desc);
    EXPECT_EQ(hf.columns, 41);
    EXPECT_EQ(hf.rows, 33);
    EXPECT_EQ(hf.heights.size(), 41u * 33u);
    // Cells are one fewer than samples: 100 / 40 along x and 80 / 32 along z.
    EXPECT_FLOAT_EQ(hf.cellX(), 2.5f);
    EXPECT_FLOAT_EQ(hf.cellZ(), 2.5f);
    // Heights run from base to base + height, here -1 to -1 + 6 = 5; the flat patch at 0.5 lies
    // within that.
    EXPECT_GE(hf.minHeight(), -1.0f - 1e-4f);
    EXPECT_LE(hf.maxHeight(), 5.0f + 1e-4f);
    EXPECT_GT(hf.maxHeight() - hf.minHeight(), 1.0f) << "hills expected";
    // The farthest of these points is 5 off the centre on both axes, about 7.07 away and so inside
    // the radius of 8, where the falloff has not begun. All of them fall on grid samples, so no
    // interpolation with sloping neighbours enters.
    for (float x : {5.0f, 10.0f, 15.0f})
        for (float z : {-10.0f, -5.0f, 0.0f}) EXPECT_NEAR(hf.heightAt(x, z), 0.5f, 1e-4f) << x << "," << z;
    // Exact equality: the same description and seed must give the same terrain on every build.
    EXPECT_EQ(field(desc).heights, hf.heights);

    // The mesh is built from exactly these samples, one vertex each.
    assets::MeshRef mesh = assets::makeTerrainMesh(std::make_shared<assets::HeightField>(hf), {10, 10});
    ASSERT_EQ(mesh->vertices.size(), hf.heights.size());
    // 40 by 32 cells with two triangles each, 2560 in all.
    EXPECT_EQ(mesh->triangleCount(), 40u * 32u * 2u);
    for (int r = 0; r < hf.rows; r += 7)
        for (int c = 0; c < hf.columns; c += 5) {
            // Vertices keep the row-by-row order of the heights: row 7, column 5 is vertex 7 * 41
            // + 5 = 292.
            const auto& v = mesh->vertices[static_cast<size_t>(r * hf.columns + c)];
            EXPECT_EQ(v.position, hf.samplePosition(c, r));
            EXPECT_GT(v.normal.y, 0.3f);
        }
    ASSERT_TRUE(mesh->heightField);
    EXPECT_EQ(mesh->heightField->heights, hf.heights);
}

TEST(RenderHeightField, BadDescriptionsAreRefused) {
    for (const char* bad : {R"({"resolution":[1,10]})", R"({"resolution":[2000,10]})", R"({"size":[0,10]})",
                            R"({"resolution":[10.5,10]})", R"({"height":"tall"})", R"({"hills":3})",
                            R"({"flat":[{"radius":"x"}]})"}) {
        assets::HeightField hf;
        std::string err;
        EXPECT_FALSE(assets::buildHeightField(eng::Json::parse(bad), "T", hf, err)) << bad;
        EXPECT_FALSE(err.empty());
        // A refused description must not leave a partly filled field behind for the caller to use.
        EXPECT_TRUE(hf.heights.empty());
    }
}

}  // namespace
