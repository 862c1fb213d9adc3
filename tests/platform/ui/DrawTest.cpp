// Drawing through the window's painter over Dear ImGui, headless: a context with a built font
// atlas, one frame, and the draw data read back; and the same UI recorded by a RecordingPainter.
#include <gtest/gtest.h>

#include <imgui.h>

#include <algorithm>
#include <map>

#include "UiTestSupport.h"
#include "platform/render/ImGuiPainter.h"
#include "platform/ui/Draw.h"
#include "platform/ui/Gui.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiFrame.h"

using uitest::UiTest;

namespace {

class DrawTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(1920, 1080);
        io.DeltaTime = 1.0f / 60.0f;
        io.IniFilename = nullptr;
        unsigned char* pixels = nullptr;
        int tw = 0, th = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &tw, &th);
        io.Fonts->SetTexID(kAtlas);
    }
    void TearDown() override { ImGui::DestroyContext(); }

    // Draws one frame and returns the background list's commands as (texture, vertices).
    struct Batch {
        ImTextureID tex;
        std::vector<ImDrawVert> verts;
    };
    std::vector<Batch> drawFrame() {
        ImGui::NewFrame();
        render::ImGuiPainter painter(
            ImGui::GetBackgroundDrawList(), {1920, 1080}, nullptr,
            [this](const assets::Texture& tex) { return textures.count(&tex) ? textures[&tex] : nullptr; });
        ui::draw(w.engine(), painter);
        ImGui::Render();
        std::vector<Batch> out;
        ImDrawData* d = ImGui::GetDrawData();
        for (int l = 0; l < d->CmdListsCount; ++l) {
            const ImDrawList* list = d->CmdLists[l];
            for (const ImDrawCmd& c : list->CmdBuffer) {
                if (c.ElemCount == 0) continue;
                Batch b{c.TextureId, {}};
                for (unsigned i = 0; i < c.ElemCount; ++i)
                    b.verts.push_back(list->VtxBuffer[list->IdxBuffer[c.IdxOffset + i] + c.VtxOffset]);
                out.push_back(std::move(b));
            }
        }
        return out;
    }
    static ImVec2 minOf(const Batch& b) {
        ImVec2 m(1e9f, 1e9f);
        for (auto& v : b.verts) m = ImVec2(std::min(m.x, v.pos.x), std::min(m.y, v.pos.y));
        return m;
    }
    static ImVec2 maxOf(const Batch& b) {
        ImVec2 m(-1e9f, -1e9f);
        for (auto& v : b.verts) m = ImVec2(std::max(m.x, v.pos.x), std::max(m.y, v.pos.y));
        return m;
    }

    ImTextureID kAtlas = reinterpret_cast<ImTextureID>(0x1);
    std::map<const assets::Texture*, ImTextureID> textures;
};

constexpr const char* kScene = R"({"objects": [
  {"name": "Over", "components": [{"type": "Canvas", "sortOrder": 1}], "children": [
    {"name": "Badge", "components": [
      {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "sizeDelta": [64, 32]},
      {"type": "Image", "color": [1, 0, 0, 1]}]}]},
  {"name": "Under", "components": [{"type": "Canvas"}], "children": [
    {"name": "Bar", "components": [
      {"type": "RectTransform", "sizeDelta": [400, 20]},
      {"type": "Image", "imageType": "Filled", "fillAmount": 0.25}]},
    {"name": "Hidden", "active": false, "components": [{"type": "Image"}]},
    {"name": "Title", "components": [
      {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 100]},
      {"type": "Text", "text": "HUNTER", "fontSize": 40, "color": [0, 0, 1, 1], "alignment": "MiddleCenter"}]}]}
]})";

TEST_F(DrawTest, CanvasesInSortOrderThenLabels) {
    load(kScene);
    auto tex = uitest::makeTexture("bars", 128, 64);
    textures[tex.get()] = reinterpret_cast<ImTextureID>(0x42);
    w.get<ui::Image>("Under/Bar").sprite =
        uitest::makeSprite(tex, 0, 32, 64, 32);  // the texture's lower-left quarter
    ui::Gui::of(w.engine()).label({20, 60, 300, 40}, "BEST 12 M.");

    // The same order as the frame description: Under's items, then Over's (higher sort order).
    const ui::UiFrame frame = ui::buildFrame(w.engine());
    ASSERT_EQ(frame.items.size(), 3u);
    EXPECT_EQ(frame.items[0].image, w.find("Under/Bar").getComponent<ui::Image>());
    EXPECT_NE(frame.items[1].text, nullptr);
    EXPECT_EQ(frame.items[2].image, w.find("Over/Badge").getComponent<ui::Image>());

    const auto batches = drawFrame();
    // Bar (its own texture), then title text, badge and label on the font atlas.
    ASSERT_EQ(batches.size(), 2u);
    ASSERT_EQ(batches[0].tex, reinterpret_cast<ImTextureID>(0x42));
    ASSERT_EQ(batches[0].verts.size(), 6u);
    // A quarter of the 400-wide bar at the centre, and a quarter of the sprite's width in UVs.
    EXPECT_FLOAT_EQ(minOf(batches[0]).x, 760);
    EXPECT_FLOAT_EQ(maxOf(batches[0]).x, 860);
    EXPECT_FLOAT_EQ(minOf(batches[0]).y, 530);
    EXPECT_FLOAT_EQ(maxOf(batches[0]).y, 550);
    float uMax = 0, vMin = 1;
    for (auto& v : batches[0].verts) uMax = std::max(uMax, v.uv.x), vMin = std::min(vMin, v.uv.y);
    EXPECT_FLOAT_EQ(uMax, 0.125f);
    EXPECT_FLOAT_EQ(vMin, 0.5f);

    ASSERT_EQ(batches[1].tex, kAtlas);
    // Blue title glyphs come first, the red badge after them, the label's light glyphs last.
    const auto& v = batches[1].verts;
    auto first = [&](ImU32 col) {
        for (size_t i = 0; i < v.size(); ++i)
            if (v[i].col == col) return static_cast<long>(i);
        return -1L;
    };
    const long blue = first(IM_COL32(0, 0, 255, 255)), red = first(IM_COL32(255, 0, 0, 255));
    const ImU32 labelCol = IM_COL32(230, 230, 230, 255);
    const long label = first(labelCol);
    ASSERT_GE(blue, 0);
    ASSERT_GE(red, 0);
    ASSERT_GE(label, 0);
    EXPECT_LT(blue, red);
    EXPECT_LT(red, label);
    // The badge covers the top-left 64 x 32 pixels.
    Batch badge{kAtlas, {}};
    for (auto& x : v)
        if (x.col == IM_COL32(255, 0, 0, 255)) badge.verts.push_back(x);
    EXPECT_FLOAT_EQ(minOf(badge).x, 0);
    EXPECT_FLOAT_EQ(maxOf(badge).x, 64);
    EXPECT_FLOAT_EQ(maxOf(badge).y, 32);
    // The label's glyphs lie in its rectangle.
    Batch text{kAtlas, {}};
    for (auto& x : v)
        if (x.col == labelCol) text.verts.push_back(x);
    EXPECT_GE(minOf(text).x, 20);
    EXPECT_GE(minOf(text).y, 60);
    EXPECT_LE(maxOf(text).y, 100);
}

TEST_F(DrawTest, HiddenCanvasDrawsNothingAndScreenSizeIsTaken) {
    load(kScene);
    w.find("Over").setActive(false);
    w.find("Under").setActive(false);
    ui::Gui::of(w.engine()).setScreenSize(800, 600);
    EXPECT_TRUE(drawFrame().empty());
    EXPECT_EQ(ui::Gui::of(w.engine()).screenWidth(), 1920);  // the window's drawable size
}

TEST_F(DrawTest, FillsGrowFromTheirOrigin) {
    load(R"({"objects": [{"name": "C", "components": [{"type": "Canvas"}], "children": [
      {"name": "Pie", "components": [{"type": "RectTransform", "sizeDelta": [200, 200]},
        {"type": "Image", "imageType": "Filled", "fillMethod": "Radial360", "fillAmount": 0.25}]},
      {"name": "Up", "components": [{"type": "RectTransform", "sizeDelta": [20, 100], "anchoredPosition": [300, 0]},
        {"type": "Image", "imageType": "Filled", "fillMethod": "Vertical", "fillAmount": 0.3, "color": "#00ff00"}]}]}]})");
    const auto batches = drawFrame();
    ASSERT_EQ(batches.size(), 1u);
    Batch pie{kAtlas, {}}, up{kAtlas, {}};
    for (auto& v : batches[0].verts) (v.col == IM_COL32(255, 255, 255, 255) ? pie : up).verts.push_back(v);
    // A quarter turn clockwise from the top: the top-right quarter of the 200 x 200 square.
    EXPECT_FLOAT_EQ(minOf(pie).x, 960);
    EXPECT_FLOAT_EQ(maxOf(pie).x, 1060);
    EXPECT_FLOAT_EQ(minOf(pie).y, 440);
    EXPECT_FLOAT_EQ(maxOf(pie).y, 540);
    // Vertical from the bottom (y 490..590 on the screen): the lowest 30 pixels.
    EXPECT_FLOAT_EQ(minOf(up).y, 560);
    EXPECT_FLOAT_EQ(maxOf(up).y, 590);

    w.get<ui::Image>("C/Pie").fillClockwise = false;  // the other way: the top-left quarter
    Batch ccw{kAtlas, {}};
    const auto again = drawFrame();
    for (auto& v : again[0].verts)
        if (v.col == IM_COL32(255, 255, 255, 255)) ccw.verts.push_back(v);
    EXPECT_FLOAT_EQ(minOf(ccw).x, 860);
    EXPECT_FLOAT_EQ(maxOf(ccw).x, 960);
}

TEST_F(DrawTest, ATurnedImageTurnsAboutItsCentre) {
    // The loading spinner turns about the screen's axis; its quad must turn with it.
    load(R"({"objects": [{"name": "C", "components": [{"type": "Canvas"}], "children": [
      {"name": "Spin", "components": [{"type": "RectTransform", "sizeDelta": [100, 20]}, {"type": "Image"}]}]}]})");
    w.find("C/Spin").transform().setLocalEulerAngles({0, 0, 90});
    const auto batches = drawFrame();
    ASSERT_EQ(batches.size(), 1u);
    // A 100 x 20 bar at the centre, a quarter turn round: 20 wide and 100 tall about (960, 540)
    // (ImGui adds half a pixel of anti-aliased fringe round a filled quad).
    EXPECT_NEAR(minOf(batches[0]).x, 950, 0.6);
    EXPECT_NEAR(maxOf(batches[0]).x, 970, 0.6);
    EXPECT_NEAR(minOf(batches[0]).y, 490, 0.6);
    EXPECT_NEAR(maxOf(batches[0]).y, 590, 0.6);
}

// The same drawing, headless: what the UI asks its painter for, in order.
class RecordedDrawTest : public UiTest {
protected:
    using Kind = paint::RecordingPainter::Kind;
    std::vector<paint::RecordingPainter::Command> drawFrame() {
        paint::RecordingPainter painter({1920, 1080});
        ui::draw(w.engine(), painter);
        return painter.commands;
    }
    static eng::vec2 minOf(const std::vector<paint::Vertex>& vs) {
        eng::vec2 m(1e9f, 1e9f);
        for (auto& v : vs) m = glm::min(m, v.pos);
        return m;
    }
    static eng::vec2 maxOf(const std::vector<paint::Vertex>& vs) {
        eng::vec2 m(-1e9f, -1e9f);
        for (auto& v : vs) m = glm::max(m, v.pos);
        return m;
    }
};

TEST_F(RecordedDrawTest, CanvasesInSortOrderThenLabelsWithoutAWindow) {
    load(kScene);
    auto tex = uitest::makeTexture("bars", 128, 64);
    w.get<ui::Image>("Under/Bar").sprite = uitest::makeSprite(tex, 0, 32, 64, 32);
    ui::Gui::of(w.engine()).label({20, 60, 300, 40}, "BEST 12 M.");
    ui::Gui::of(w.engine()).setScreenSize(800, 600);

    const auto cmds = drawFrame();
    EXPECT_EQ(ui::Gui::of(w.engine()).screenWidth(), 1920);  // the painter's size is the screen's
    ASSERT_EQ(cmds.size(), 4u);
    // The bar: a quarter of it from the left, the same part of the sprite's texture.
    EXPECT_EQ(cmds[0].kind, Kind::Image);
    EXPECT_EQ(cmds[0].texture, tex);
    EXPECT_EQ(cmds[0].rect, (ui::Rect{760, 530, 100, 20}));
    EXPECT_FLOAT_EQ(cmds[0].uv.x, 0);
    EXPECT_FLOAT_EQ(cmds[0].uv.y, 0.5f);
    EXPECT_FLOAT_EQ(cmds[0].uv.z, 0.125f);
    // The title, centred by the painter's measure (six characters, 20 pixels each at size 40).
    EXPECT_EQ(cmds[1].kind, Kind::Text);
    EXPECT_EQ(cmds[1].text, "HUNTER");
    EXPECT_FLOAT_EQ(cmds[1].size, 40);
    EXPECT_FLOAT_EQ(cmds[1].rect.x, 900);
    EXPECT_EQ(cmds[1].color, (eng::Color{0, 0, 1, 1}));
    // The badge has no sprite: a plain red rectangle over the top-left corner.
    EXPECT_EQ(cmds[2].kind, Kind::FillRect);
    EXPECT_EQ(cmds[2].rect, (ui::Rect{0, 0, 64, 32}));
    EXPECT_EQ(cmds[2].color, (eng::Color{1, 0, 0, 1}));
    // The label last, inside its rectangle.
    EXPECT_EQ(cmds[3].kind, Kind::Text);
    EXPECT_EQ(cmds[3].text, "BEST 12 M.");
    EXPECT_GE(cmds[3].rect.x, 20);
    EXPECT_GE(cmds[3].rect.y, 60);
    EXPECT_LE(cmds[3].rect.yMax(), 100);
}

TEST_F(RecordedDrawTest, PiesTurnedImagesAndBoldTextBecomeTheirShapes) {
    load(R"({"objects": [{"name": "C", "components": [{"type": "Canvas"}], "children": [
      {"name": "Pie", "components": [{"type": "RectTransform", "sizeDelta": [200, 200]},
        {"type": "Image", "imageType": "Filled", "fillMethod": "Radial360", "fillAmount": 0.25}]},
      {"name": "Spin", "components": [{"type": "RectTransform", "sizeDelta": [100, 20]}, {"type": "Image"}]},
      {"name": "Bold", "components": [{"type": "RectTransform", "sizeDelta": [400, 50]},
        {"type": "Text", "text": "GO", "fontSize": 48, "fontStyle": "Bold"}]}]}]})");
    auto tex = uitest::makeTexture("spin", 32, 32);
    w.get<ui::Image>("C/Spin").sprite = uitest::makeSprite(tex, 0, 0, 32, 32);
    w.find("C/Spin").transform().setLocalEulerAngles({0, 0, 90});

    const auto cmds = drawFrame();
    ASSERT_EQ(cmds.size(), 4u);
    // A quarter pie clockwise from the top: a fan round the centre over the top-right quarter.
    ASSERT_EQ(cmds[0].kind, Kind::Triangles);
    EXPECT_EQ(cmds[0].texture, nullptr);
    EXPECT_EQ(cmds[0].indices.size() % 3, 0u);
    EXPECT_EQ(cmds[0].indices.size(), (cmds[0].vertices.size() - 2) * 3);
    for (uint32_t i : cmds[0].indices) EXPECT_LT(i, cmds[0].vertices.size());
    EXPECT_FLOAT_EQ(minOf(cmds[0].vertices).x, 960);
    EXPECT_FLOAT_EQ(maxOf(cmds[0].vertices).x, 1060);
    EXPECT_FLOAT_EQ(minOf(cmds[0].vertices).y, 440);
    EXPECT_FLOAT_EQ(maxOf(cmds[0].vertices).y, 540);
    // The turned bar: its textured quad stands 20 wide and 100 tall about the centre, exactly.
    ASSERT_EQ(cmds[1].kind, Kind::ImageQuad);
    EXPECT_EQ(cmds[1].texture, tex);
    EXPECT_NEAR(minOf(cmds[1].vertices).x, 950, 1e-3);
    EXPECT_NEAR(maxOf(cmds[1].vertices).x, 970, 1e-3);
    EXPECT_NEAR(minOf(cmds[1].vertices).y, 490, 1e-3);
    EXPECT_NEAR(maxOf(cmds[1].vertices).y, 590, 1e-3);
    // Bold text is drawn twice, the second pass two pixels to the right at size 48.
    ASSERT_EQ(cmds[2].kind, Kind::Text);
    ASSERT_EQ(cmds[3].kind, Kind::Text);
    EXPECT_EQ(cmds[3].text, "GO");
    EXPECT_FLOAT_EQ(cmds[3].rect.x - cmds[2].rect.x, 2);
    EXPECT_FLOAT_EQ(cmds[3].rect.y, cmds[2].rect.y);
}

}  // namespace
