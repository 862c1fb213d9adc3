// Baked navigation mesh files. Each input is loaded as it is (the header and checksum checks) and
// again with its checksum made to fit (the tile checks); whatever loads must be safe to query and
// walk on.
#include <cmath>
#include <cstring>

#include "FuzzSupport.h"
#include "platform/nav/Crowd.h"
#include "platform/nav/NavMesh.h"

namespace {
constexpr size_t kChecksumAt = 128;  // the header's last field; the payload follows it
constexpr size_t kPayloadAt = 136;

uint64_t fnv(const unsigned char* p, size_t n, uint64_t h) {
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

void exercise(const std::string& bytes) {
    const auto file = fuzz::scratch() / "fuzz.navmesh";
    fuzz::writeFile(file, bytes);
    std::string error;
    auto mesh = nav::NavMesh::load(file, error);
    if (!mesh) {
        if (error.empty()) fuzz::broken("a refused mesh without a reason");
        return;
    }
    for (float x = -300; x <= 300; x += 150)
        for (float z = -300; z <= 300; z += 150)
            if (auto q = mesh->nearestPoint({x, 0, z}, {40, 200, 40}))
                if (!std::isfinite(q->x) || !std::isfinite(q->y) || !std::isfinite(q->z))
                    fuzz::broken("a nearest point that is not finite");
    nav::Crowd crowd(*mesh, nav::CrowdSettings{.maxAgents = 2});
    const nav::AgentId a = crowd.addAgent({-40, 0, -40}), b = crowd.addAgent({40, 0, 40});
    crowd.setDestination(a, {40, 0, 40});
    crowd.setDestination(b, {-40, 0, -40});
    for (int i = 0; i < 20; ++i) crowd.update(1.0f / 30.0f);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    fuzz::quietLog();
    std::string bytes(reinterpret_cast<const char*>(data), size);
    exercise(bytes);
    if (size >= kPayloadAt) {
        auto* b = reinterpret_cast<unsigned char*>(bytes.data());
        const uint64_t sum = fnv(b + kPayloadAt, size - kPayloadAt, fnv(b, kChecksumAt, 14695981039346656037ull));
        std::memcpy(b + kChecksumAt, &sum, sizeof sum);
        exercise(bytes);
    }
    return 0;
}
