#include "frontend/GunSkins.h"

#include "platform/assets/Material.h"
#include "platform/engine/Log.h"
#include "platform/engine/Settings.h"
#include "platform/engine/SetupError.h"
#include "state/Cash.h"
#include "state/GameManager.h"
#include "state/Keys.h"
#include "state/SoundCall.h"

namespace game {

namespace {

eng::Settings& store() {
    return eng::engine().settings();
}

void setActive(eng::GameObject* o, bool on) {
    if (o) o->setActive(on);
}

eng::GameObject* childOf(eng::GameObject* o, int n) {
    eng::Transform* c = o ? o->transform().child(n) : nullptr;
    return c ? &c->gameObject() : nullptr;
}

}  // namespace

void GunSkins::bind(eng::Binder<GunSkins>& b) {
    b.field("_gunSkin", &GunSkins::_gunSkin);
    b.field("GunSkinBtns", &GunSkins::GunSkinBtns);
    b.field("BuyBtn", &GunSkins::BuyBtn);
    b.field("PriceObj", &GunSkins::PriceObj);
    b.field("NotEnoughCoins", &GunSkins::NotEnoughCoins);
    b.field("GunsParent", &GunSkins::GunsParent);
    b.field("Successfull", &GunSkins::Successfull);
    b.field("GunNotOwned", &GunSkins::GunNotOwned);
    b.field("PriceText", &GunSkins::PriceText);
    b.field("Cash", &GunSkins::Cash);
    b.field("GunScroll", &GunSkins::GunScroll);
    b.field("SkinScroll", &GunSkins::SkinScroll);
    // Run-time state, bound so that scenario checks can read it; scenes leave it alone.
    b.field("skinnum", &GunSkins::skinnum);

    b.method("StartSound", &GunSkins::StartSound);
    b.method("UpgradeSkin", &GunSkins::UpgradeSkin);
    b.method("ChangeSkin", &GunSkins::ChangeSkin);
    b.method("BuySkin", &GunSkins::BuySkin);
    b.method("BacktoGuns", &GunSkins::BacktoGuns);
}

void GunSkins::start() {
    for (int g = 0; g < kGuns; ++g) {
        store().setInt(keys::gunSkin(g, 0), 1);
        eng::GameObject* group =
            g < static_cast<int>(GunSkinBtns.size()) ? GunSkinBtns[static_cast<size_t>(g)].get() : nullptr;
        const GunSkin* skin =
            g < static_cast<int>(_gunSkin.size()) ? &_gunSkin[static_cast<size_t>(g)] : nullptr;
        for (int k = 0; k < kSkins; ++k) {
            eng::GameObject* label = childOf(childOf(group, k), 1);
            ui::Text* text = label ? label->getComponent<ui::Text>() : nullptr;
            if (!text || !skin || k >= static_cast<int>(skin->SkinName.size())) {
                eng::setupError(
                    *this, "no label or name for skin " + std::to_string(k) + " of gun " + std::to_string(g));
                continue;
            }
            text->text = skin->SkinName[static_cast<size_t>(k)];
        }
    }
}

const GunSkin* GunSkins::record(int g, int k, const char* what) const {
    if (g >= 0 && g < static_cast<int>(_gunSkin.size())) {
        const GunSkin& s = _gunSkin[static_cast<size_t>(g)];
        if (k >= 0 && k < static_cast<int>(s.Skins.size()) && k < static_cast<int>(s.skinPrice.size()))
            return &s;
    }
    eng::setupError(*this,
                    std::string(what) + ": no skin " + std::to_string(k) + " of gun " + std::to_string(g));
    return nullptr;
}

void GunSkins::apply(const GunSkin& skin, int k) const {
    render::MeshRenderer* r = skin.GunTexture.get();
    assets::MaterialRef m = r ? r->sharedMaterial() : nullptr;
    if (!m) {
        eng::setupError(*this, "a gun's renderer has no material for its skin");
        return;
    }
    m->setTexture(assets::Material::kMainTex, skin.Skins[static_cast<size_t>(k)]);
}

void GunSkins::StartSound() {
    SoundCall::play(&SoundCall::StartSound);
}

void GunSkins::UpgradeSkin() {
    setActive(GunScroll.get(), false);
    setActive(SkinScroll.get(), true);
    for (const auto& group : GunSkinBtns) setActive(group.get(), false);
    if (GameManager::TempGun >= 0 && GameManager::TempGun < static_cast<int>(GunSkinBtns.size()))
        setActive(GunSkinBtns[static_cast<size_t>(GameManager::TempGun)].get(), true);
    SoundCall::playFirst(&SoundCall::ClickSound);
}

void GunSkins::ChangeSkin(int skinNum) {
    // The gun on display: its skins are the ones listed, so they are the ones priced and applied.
    const int g = GameManager::TempGun;
    skinnum = skinNum;
    const GunSkin* skin = record(g, skinNum, "ChangeSkin");
    if (!skin) return;
    if (store().getInt(keys::gunSkin(g, skinNum)) == 1) {
        apply(*skin, skinNum);
        setActive(PriceObj.get(), false);
        setActive(BuyBtn.get(), false);
        SoundCall::play(&SoundCall::SlideSound);
    } else {
        if (ui::Text* t = PriceText.get())
            t->text = std::to_string(skin->skinPrice[static_cast<size_t>(skinNum)]);
        setActive(PriceObj.get(), true);
        setActive(BuyBtn.get(), true);
        SoundCall::play(&SoundCall::ErrorSound);
    }
}

void GunSkins::BuySkin() {
    const int g = GameManager::TempGun;
    const int k = skinnum;
    if (store().getInt(keys::gun(g)) != 1) {
        // Told, not only heard: the gun comes first.
        setActive(GunNotOwned.get(), true);
        setActive(GunsParent.get(), false);
        SoundCall::play(&SoundCall::ErrorSound);
        return;
    }
    const GunSkin* skin = record(g, k, "BuySkin");
    if (!skin) return;
    const int price = skin->skinPrice[static_cast<size_t>(k)];
    if (cash() < price) {
        setActive(NotEnoughCoins.get(), true);
        setActive(GunsParent.get(), false);
        SoundCall::play(&SoundCall::ErrorSound);
        return;
    }
    addCash(-price);
    store().setInt(keys::gunSkin(g, k), 1);
    if (ui::Text* t = Cash.get()) t->text = std::to_string(cash());
    apply(*skin, k);
    ChangeSkin(k);
    SoundCall::play(&SoundCall::UnlockSound);
    setActive(Successfull.get(), true);
}

void GunSkins::BacktoGuns() {
    SoundCall::play(&SoundCall::BackSound);
    setActive(BuyBtn.get(), false);
    setActive(PriceObj.get(), false);
    setActive(GunScroll.get(), true);
    setActive(SkinScroll.get(), false);
}

}  // namespace game
