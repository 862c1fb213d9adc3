#include "frontend/GunStats.h"

namespace game {

void GunStats::bind(eng::RecordBinder<GunStats>& b) {
    b.field("GunName", &GunStats::GunName);
    b.field("Damage", &GunStats::Damage);
    b.field("Stability", &GunStats::Stability);
    b.field("Magazine", &GunStats::Magazine);
    b.field("Range", &GunStats::Range);
    b.field("GunModel", &GunStats::GunModel);
    b.field("GunPrice", &GunStats::GunPrice);
}

}  // namespace game
