/*
 * Turns terrain samples into a physics height field and answers height queries from the same
 * samples. Both describe and heightAt get them from heightField, so collision and lookups agree on
 * the source. describe checks the samples before it writes any output, then expresses cell size
 * and centring through scale and offset, since the shape itself has a spacing of 1.
 */
#include "platform/physics/TerrainCollider.h"

#include "platform/assets/ModelInstance.h"

namespace phys {

void TerrainCollider::bind(eng::Binder<TerrainCollider>& b) {
    b.inherit<Collider>();
    b.field("terrain", &TerrainCollider::terrain);
    b.field("columns", &TerrainCollider::columns);
    b.field("rows", &TerrainCollider::rows);
    b.field("size", &TerrainCollider::size);
    b.field("heights", &TerrainCollider::heights);
}

std::shared_ptr<const assets::HeightField> TerrainCollider::heightField() const {
    if (terrain) return terrain;
    // One inline field set is enough to choose this source, so incomplete inline data ends in an
    // error from describe rather than a silent switch to the mesh.
    if (columns > 0 || rows > 0 || !heights.empty()) {
        if (!inline_ || inline_->columns != columns || inline_->rows != rows || inline_->sizeX != size.x ||
            inline_->sizeZ != size.y || inline_->heights != heights) {
            // A changed field gets a new object instead of an edit in place, so whoever still
            // holds the earlier pointer keeps consistent samples.
            inline_ = std::make_shared<assets::HeightField>();
            inline_->columns = columns;
            inline_->rows = rows;
            inline_->sizeX = size.x;
            inline_->sizeZ = size.y;
            inline_->heights = heights;
        }
        return inline_;
    }
    if (auto* r = gameObject().getComponent<assets::ModelInstance>(); r && r->mesh && r->mesh->heightField)
        return r->mesh->heightField;
    return nullptr;
}

bool TerrainCollider::describe(Shape& shape, eng::vec3& shapeCenter, eng::vec3& scale,
                               std::string& err) const {
    auto hf = heightField();
    if (!hf)
        return err = "no height field (set 'terrain', the inline samples, or a terrain MeshRenderer)", false;
    if (hf->columns < 2 || hf->rows < 2) return err = "a height field needs at least 2 x 2 samples", false;
    if (hf->heights.size() != size_t(hf->columns) * size_t(hf->rows))
        return err = "the heights do not fill the " + std::to_string(hf->columns) + " x " +
                     std::to_string(hf->rows) + " grid",
               false;
    if (!(hf->sizeX > 0 && hf->sizeZ > 0)) return err = "the size must be positive", false;
    HeightFieldShape h;
    h.samplesX = hf->columns;
    h.samplesZ = hf->rows;
    h.spacing = 1.0f;
    h.heights = hf->heights;
    shape = std::move(h);
    // The physics grid starts at its origin with one spacing; the render terrain is centred and
    // may have different cell sizes along X and Z. Both differences go into the scale and offset.
    const eng::vec3 cell(hf->cellX(), 1.0f, hf->cellZ());
    // The scale multiplies the offset again, so the centre is divided by the cell first. With 5
    // columns, a cell of 3 and a centre of 6, the offset is 6 / 3 - 2 = 0, and the middle sample
    // lands at 2 * 3 = 6.
    shapeCenter = center / cell - eng::vec3((hf->columns - 1) * 0.5f, 0.0f, (hf->rows - 1) * 0.5f);
    scale = transform().lossyScale() * cell;
    return true;
}

// The lookup follows the object's own Y axis, and the point found is then returned as a world
// height. Without a height field the object's own height is the answer.
float TerrainCollider::heightAt(const eng::vec3& worldPoint) const {
    auto hf = heightField();
    if (!hf) return transform().position().y;
    const eng::vec3 local = transform().inverseTransformPoint(worldPoint) - center;
    const eng::vec3 surface(local.x, hf->heightAt(local.x, local.z), local.z);
    return transform().transformPoint(surface + center).y;
}

}  // namespace phys
