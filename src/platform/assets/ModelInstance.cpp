/*
 * Works out where an instance's parts stand, combining the model's rest matrices with an optional
 * pose of hinge angles and a root matrix. The pose counts only while `posed_` is set; otherwise
 * parts keep their rest matrices. Hinges must be set before angles, since setting them zeroes
 * every angle.
 */
#include "platform/assets/ModelInstance.h"

#include <cmath>

#include "platform/engine/Transform.h"

namespace assets {

MaterialRef ModelInstance::sharedMaterial() const {
    if (material) return material;
    return model ? model->material : nullptr;
}

// Measures the parts at rest, without the pose. The result stays empty when there is no geometry
// or no part matches.
Bounds ModelInstance::worldBounds() const {
    Bounds out;
    const glm::mat4 world = transform().localToWorld();
    auto addBox = [&](const Bounds& b, const glm::mat4& m) {
        if (b.empty) return;
        for (int i = 0; i < 8; ++i) {
            eng::vec3 c((i & 1) ? b.max.x : b.min.x, (i & 2) ? b.max.y : b.min.y,
                        (i & 4) ? b.max.z : b.min.z);
            out.include(eng::vec3(m * eng::vec4(c, 1.0f)));
        }
    };
    if (model) {
        for (const ModelPart& p : model->parts)
            if (p.mesh && (part.empty() || p.name == part))
                addBox(p.mesh->bounds, world * partMatrix(p, !part.empty()));
    } else if (mesh) {
        addBox(mesh->bounds, world);
    }
    return out;
}

// A loose piece (an instance naming one part) is drawn centred on its own object: the scene puts
// the object where the piece belongs, so that a physics body on it turns about the piece.
glm::mat4 partMatrix(const ModelPart& p, bool loosePiece) {
    if (!loosePiece) return p.local;
    glm::mat4 m = p.local;
    // Column 3 holds the translation; the part keeps its rotation and scale.
    m[3] = glm::vec4(0, 0, 0, 1);
    return m;
}

// Rotation about an axis through the pivot; the axis must have unit length or the matrix also
// distorts.
glm::mat4 hingeMatrix(const PoseHinges::Hinge& hinge, float radians) {
    if (radians == 0.0f) return glm::mat4(1.0f);
    const float sn = std::sin(radians), cs = std::cos(radians), t = 1.0f - cs;
    const float x = hinge.axis.x, y = hinge.axis.y, z = hinge.axis.z;
    glm::mat4 m(1.0f);
    m[0] = glm::vec4(t * x * x + cs, t * x * y + sn * z, t * x * z - sn * y, 0.0f);
    m[1] = glm::vec4(t * x * y - sn * z, t * y * y + cs, t * y * z + sn * x, 0.0f);
    m[2] = glm::vec4(t * x * z + sn * y, t * y * z - sn * x, t * z * z + cs, 0.0f);
    const glm::vec3 p = hinge.pivot;
    // Translating by p - R * p keeps the pivot fixed. For pivot (0, 1, 0) turned 180 degrees about
    // x, R * p is (0, -1, 0), the translation (0, 2, 0), and the pivot maps back to y = 1.
    m[3] = glm::vec4(p - glm::vec3(m[0]) * p.x - glm::vec3(m[1]) * p.y - glm::vec3(m[2]) * p.z, 1.0f);
    return m;
}

// Angles are matched to hinges by index, so old ones would mean nothing for a new set.
void ModelInstance::setPoseHinges(std::shared_ptr<const PoseHinges> hinges) {
    hinges_ = std::move(hinges);
    angles_.fill(0.0f);
}

void ModelInstance::clearPose() {
    rootPose_ = glm::mat4(1.0f);
    angles_.fill(0.0f);
    posed_ = false;
}

glm::mat4 ModelInstance::partPose(size_t partIndex) const {
    if (!posed_ || !hinges_ || partIndex >= hinges_->hingeOfPart.size()) return glm::mat4(1.0f);
    int h = hinges_->hingeOfPart[partIndex];
    glm::mat4 m(1.0f);
    // Parents come before their children, so the walk up always ends.
    while (h >= 0 && static_cast<size_t>(h) < hinges_->count()) {
        // Ancestors multiply on the left, so the part's own hinge turns first: hinge 3 under hinge
        // 1 gives H1 * H3.
        m = hingeMatrix(hinges_->hinges[h], angles_[h]) * m;
        const int up = hinges_->hinges[h].parent;
        h = up < h ? up : -1;
    }
    return m;
}

glm::mat4 ModelInstance::posedPartMatrix(size_t partIndex) const {
    if (!model || partIndex >= model->parts.size()) return glm::mat4(1.0f);
    const ModelPart& p = model->parts[partIndex];
    if (!part.empty()) return partMatrix(p, true);
    if (!posed_) return p.local;
    // Read right to left: part to model space at rest, then the hinges, then the root. Hinge
    // pivots and axes are therefore in rest model space.
    return rootPose_ * partPose(partIndex) * p.local;
}

}  // namespace assets
