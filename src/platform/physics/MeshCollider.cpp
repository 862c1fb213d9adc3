/*
 * Turns a mesh into a collider shape, either its triangles or, when convex, its bounding box.
 * describe() takes the mesh from sourceMesh(), where the component's own field comes before the
 * one on the object's ModelInstance.
 */
#include "platform/physics/MeshCollider.h"

#include "platform/assets/ModelInstance.h"

namespace phys {

void MeshCollider::bind(eng::Binder<MeshCollider>& b) {
    b.inherit<Collider>();
    b.field("mesh", &MeshCollider::mesh);
    b.field("convex", &MeshCollider::convex);
}

std::shared_ptr<const assets::Mesh> MeshCollider::sourceMesh() const {
    if (mesh) return mesh;
    if (auto* r = gameObject().getComponent<assets::ModelInstance>(); r && r->mesh) return r->mesh;
    return nullptr;
}

bool MeshCollider::describe(Shape& shape, eng::vec3& shapeCenter, eng::vec3& scale, std::string& err) const {
    auto m = sourceMesh();
    if (!m) return err = "no mesh (set 'mesh' or put a MeshRenderer with a mesh on the object)", false;
    if (m->indices.size() < 3 || m->vertices.empty())
        return err = "mesh \"" + m->name + "\" has no triangles", false;
    scale = transform().lossyScale();
    if (convex) {
        assets::Bounds b;
        for (const assets::Vertex& v : m->vertices) b.include(v.position);
        // The minimum keeps a flat mesh from giving a box without thickness: a 10 by 0 by 10 plane
        // gets half extents 5, 0.001, 5.
        const eng::vec3 half = glm::max(b.size() * 0.5f, eng::vec3(1e-3f));
        shape = BoxShape{half};
        // BoxShape is centred on its origin, so vertices spanning 0 to 2 in x need an offset of 1.
        shapeCenter = center + b.center();
        return true;
    }
    MeshShape s;
    s.vertices.reserve(m->vertices.size());
    for (const assets::Vertex& v : m->vertices) s.vertices.push_back(v.position);
    s.indices = m->indices;
    shape = std::move(s);
    shapeCenter = center;
    return true;
}

}  // namespace phys
