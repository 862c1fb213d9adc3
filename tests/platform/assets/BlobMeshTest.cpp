// Smooth shapes meshed from blended distance fields: closed, wound outward, on the surface they
// describe, with normals from the field; bad descriptions name the blob and the key.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>

#include "platform/assets/BlobMesh.h"

namespace {

assets::Mesh mesh(const char* text) {
    assets::Mesh m;
    std::string err;
    EXPECT_TRUE(assets::buildBlobMesh(eng::Json::parse(text), "test", m, err)) << err;
    return m;
}

// Every edge used by exactly two triangles, once each way: a closed surface with one winding.
bool closedAndConsistent(const assets::Mesh& m) {
    std::map<std::pair<uint32_t, uint32_t>, int> edges;
    for (size_t t = 0; t < m.indices.size(); t += 3)
        for (int e = 0; e < 3; ++e) ++edges[{m.indices[t + e], m.indices[t + (e + 1) % 3]}];
    for (const auto& [edge, count] : edges) {
        if (count != 1) return false;
        auto back = edges.find({edge.second, edge.first});
        if (back == edges.end() || back->second != 1) return false;
    }
    return !edges.empty();
}

TEST(BlobMesh, AnEllipsoidIsAClosedSmoothSurfaceOnItsRadii) {
    const assets::Mesh m = mesh(R"({"blobs": [{"ellipsoid": [0, 1, 0], "radii": [0.5, 0.25, 0.5]}]})");
    ASSERT_GT(m.vertices.size(), 100u);
    EXPECT_TRUE(closedAndConsistent(m));
    for (const assets::Vertex& v : m.vertices) {
        const eng::vec3 q = (v.position - eng::vec3(0, 1, 0)) / eng::vec3(0.5f, 0.25f, 0.5f);
        ASSERT_NEAR(glm::length(q), 1.0f, 0.04f) << "off the surface";
        // The normal of an ellipsoid points along the gradient of |q|.
        const eng::vec3 expected = glm::normalize(q / eng::vec3(0.5f, 0.25f, 0.5f));
        ASSERT_GT(glm::dot(v.normal, expected), 0.98f);
        ASSERT_GE(v.uv.x, 0.0f);
        ASSERT_LE(v.uv.y, 1.0f);
    }
    // Triangles wind counter-clockwise seen from outside, like every other mesh.
    for (size_t t = 0; t < m.indices.size(); t += 3) {
        const eng::vec3 a = m.vertices[m.indices[t]].position, b = m.vertices[m.indices[t + 1]].position,
                        c = m.vertices[m.indices[t + 2]].position;
        ASSERT_GT(glm::dot(glm::cross(b - a, c - a), a - eng::vec3(0, 1, 0)), 0.0f) << "triangle " << t / 3;
    }
    EXPECT_NEAR(m.bounds.min.y, 0.75f, 0.02f);
    EXPECT_NEAR(m.bounds.max.x, 0.5f, 0.02f);
}

TEST(BlobMesh, BlendedShapesMeltIntoOneAndCarvingCutsAway) {
    // Two balls a little apart: without a blend there is a waist between them, with one it fills.
    auto waist = [](const assets::Mesh& m) {
        float r = 1e9f;
        for (const assets::Vertex& v : m.vertices)
            if (std::fabs(v.position.x) < 0.02f) r = std::min(r, std::hypot(v.position.y, v.position.z));
        return r;
    };
    const assets::Mesh hard = mesh(R"({"blobs": [{"ellipsoid": [-0.35, 0, 0], "radii": [0.4, 0.4, 0.4]},
        {"ellipsoid": [0.35, 0, 0], "radii": [0.4, 0.4, 0.4]}]})");
    const assets::Mesh soft = mesh(R"({"blobs": [{"ellipsoid": [-0.35, 0, 0], "radii": [0.4, 0.4, 0.4]},
        {"ellipsoid": [0.35, 0, 0], "radii": [0.4, 0.4, 0.4], "blend": 0.3}]})");
    EXPECT_TRUE(closedAndConsistent(hard));
    EXPECT_TRUE(closedAndConsistent(soft));
    EXPECT_GT(waist(soft), waist(hard) + 0.03f);
    // A tapered capsule: thick at its first end, thin at its second.
    const assets::Mesh horn = mesh(R"({"blobs": [{"capsule": [[0, 0, 0], [0, 1, 0]], "radius": [0.2, 0.05]}]})");
    EXPECT_NEAR(horn.bounds.max.y, 1.05f, 0.02f);
    EXPECT_NEAR(horn.bounds.min.y, -0.2f, 0.02f);
    // A box with a ball carved from its top.
    const assets::Mesh bowl = mesh(R"({"blobs": [{"box": [0, 0, 0], "size": [1, 1, 1]},
        {"ellipsoid": [0, 0.5, 0], "radii": [0.3, 0.3, 0.3], "carve": true}]})");
    EXPECT_TRUE(closedAndConsistent(bowl));
    float centreTop = 1e9f;
    for (const assets::Vertex& v : bowl.vertices)
        if (std::hypot(v.position.x, v.position.z) < 0.05f && v.position.y > 0) centreTop = std::min(centreTop, v.position.y);
    EXPECT_NEAR(centreTop, 0.2f, 0.03f);
}

TEST(BlobMesh, BadDescriptionsNameTheBlobAndTheKey) {
    struct Case {
        const char* json;
        const char* says;
    } cases[] = {
        {R"({"blobs": []})", "'blobs'"},
        {R"({"blobs": [{"ellipsoid": [0, 0, 0]}]})", "blob 0: 'radii': missing"},
        {R"({"blobs": [{"ellipsoid": [0, 0, 0], "radii": [1, 0, 1]}]})", "blob 0: 'radii'"},
        {R"({"blobs": [{"ellipsoid": [0, 0, 0], "radii": [1, 1, 1], "radius": 2}]})", "'radius' does not apply"},
        {R"({"blobs": [{"sphere": [0, 0, 0]}]})", "blob 0: unknown key 'sphere'"},
        {R"({"blobs": [{"box": [0, 0, 0], "size": [1, 1, 1]}, {"capsule": [[0, 0, 0]], "radius": 1}]})",
         "blob 1: 'capsule'"},
        {R"({"blobs": [{"ellipsoid": [0, 0, 0], "radii": [1, 1, 1], "carve": true}]})", "nothing to carve"},
        {R"({"blobs": [{"ellipsoid": [0, 0, 0], "radii": [1, 1, 1]}], "cell": 0.001})", "at most 160"},
        {R"({"blobs": [{"ellipsoid": [0, 0, 0], "radii": [1, 1, 1], "blend": -1}]})", "'blend'"},
        {R"({"blobs": [{"ellipsoid": [1e30, 0, 0], "radii": [1, 1, 1]}]})", "too far"},
        {R"({"blobs": [{"ellipsoid": [0, 0, 0], "radii": [1, 1, 1]}], "smooth": 1})", "unknown key 'smooth'"},
    };
    for (const Case& c : cases) {
        assets::Mesh m;
        std::string err;
        EXPECT_FALSE(assets::buildBlobMesh(eng::Json::parse(c.json), "bad", m, err)) << c.json;
        EXPECT_NE(err.find(c.says), std::string::npos) << c.json << " -> " << err;
        EXPECT_TRUE(m.vertices.empty());
    }
}

}  // namespace
