// Clicks: listeners in order, and no click for what the player could not use.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/Testing.h"

using uitest::UiTest;
using Calls = std::vector<std::string>;

namespace {

// Play mixes calls on two probes with a call on a game object, to show the order across targets.
// Locked, Off and the button in Dialog are each blocked for a different reason, and Label has a
// Text but no Button. A probe's label starts its log entries: Hit gives "menu:first", Ping gives
// "other.Ping".
constexpr const char* kMenu = R"({"objects": [
  {"id": "probe", "name": "Probe", "components": [{"type": "Probe", "label": "menu"}]},
  {"id": "other", "name": "Other", "components": [{"type": "Probe", "label": "other"}]},
  {"id": "panel", "name": "Panel", "active": true},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Play", "components": [{"type": "Image"}, {"type": "Button", "onClick": [
        {"target": "#probe", "type": "Probe", "method": "Hit", "arg": "first"},
        {"target": "#panel", "type": "GameObject", "method": "SetActive", "arg": false},
        {"target": "#other", "type": "Probe", "method": "Ping"},
        {"target": "#probe", "type": "Probe", "method": "Hit", "arg": "last"}]}]},
    {"name": "Locked", "components": [{"type": "Button", "interactable": false, "onClick": [
        {"target": "#probe", "type": "Probe", "method": "Ping"}]}]},
    {"name": "Off", "components": [{"type": "Button", "enabled": false, "onClick": [
        {"target": "#probe", "type": "Probe", "method": "Ping"}]}]},
    {"name": "Dialog", "active": false, "children": [
      {"name": "Yes", "components": [{"type": "Button", "onClick": [
          {"target": "#probe", "type": "Probe", "method": "Hit", "arg": "yes"}]}]}]},
    {"name": "Label", "components": [{"type": "Text", "text": "Cash"}]}
  ]}
]})";

TEST_F(UiTest, ClickRunsSceneAndCodeListenersInOrder) {
    load(kMenu);
    // Added after the scene is loaded, so it comes after the listeners that the scene itself
    // lists.
    w.get<ui::Button>("Canvas/Play").onClick.addListener([](const eng::Value&) {
        uitest::calls().push_back("code");
    });
    std::string why;
    ASSERT_TRUE(ui::click(w.engine(), "Canvas/Play", &why)) << why;
    // Five listeners ran but only four entries appear, because SetActive on the panel writes
    // nothing to the log.
    EXPECT_EQ(take(), (Calls{"menu:first", "other.Ping", "menu:last", "code"}));
    EXPECT_FALSE(w.find("Panel").activeSelf());         // the game object's own operation ran in between
    ASSERT_TRUE(ui::click(w.engine(), "Canvas/Play"));  // and again on every click
    // Four and not eight: the earlier take emptied the log, so this counts the second click alone.
    EXPECT_EQ(take().size(), 4u);
}

TEST_F(UiTest, ClicksThePlayerCouldNotMakeDoNothing) {
    load(kMenu);
    // The reasons are compared in full, so the wording of each message is part of what is tested.
    // For the button in the dialog, the message names the parent that is switched off, not just
    // the button.
    struct Case {
        const char* path;
        const char* reason;
    } cases[] = {
        {"Canvas/Nope", "no object at \"Canvas/Nope\""},
        {"Canvas/Dialog/Yes", "\"Canvas/Dialog/Yes\" is not active (\"Canvas/Dialog\" is switched off)"},
        {"Canvas/Label", "\"Canvas/Label\" has no Button"},
        {"Canvas/Locked", "the Button of \"Canvas/Locked\" is not interactable"},
        {"Canvas/Off", "the Button of \"Canvas/Off\" is disabled"},
    };
    for (const Case& k : cases) {
        // A new string for each case, so a reason left over from the one before cannot match.
        std::string why;
        EXPECT_FALSE(ui::click(w.engine(), k.path, &why)) << k.path;
        EXPECT_EQ(why, k.reason);
    }
    // Pressing directly is refused the same way.
    EXPECT_FALSE(w.get<ui::Button>("Canvas/Locked").press());
    EXPECT_FALSE(w.get<ui::Button>("Canvas/Dialog/Yes").press());
    // Checked once after all the refused clicks and presses: none of them may have reached a
    // listener.
    EXPECT_TRUE(take().empty());

    // Once shown and made interactable, the same buttons click.
    w.find("Canvas/Dialog").setActive(true);
    // Only the flag changes; the listeners loaded with the scene are still attached and run on the
    // next click.
    w.get<ui::Button>("Canvas/Locked").interactable = true;
    EXPECT_TRUE(ui::click(w.engine(), "Canvas/Dialog/Yes"));
    EXPECT_TRUE(ui::click(w.engine(), "Canvas/Locked"));
    EXPECT_EQ(take(), (Calls{"menu:yes", "menu.Ping"}));
}

TEST_F(UiTest, ButtonThatHidesItsOwnPanelFinishesItsListeners) {
    // The button's first listener switches off the panel that holds the button. The second must
    // run all the same, so whether the button can be used is decided before the listeners start
    // and not between them. This probe has no label, and its entries start with "p".
    load(R"({"objects": [
      {"id": "probe", "name": "Probe", "components": [{"type": "Probe"}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"id": "panel", "name": "Panel", "children": [
          {"name": "Close", "components": [{"type": "Button", "onClick": [
            {"target": "#panel", "type": "GameObject", "method": "SetActive", "arg": false},
            {"target": "#probe", "type": "Probe", "method": "Ping"}]}]}]}]}]})");
    EXPECT_TRUE(ui::click(w.engine(), "Canvas/Panel/Close"));
    EXPECT_EQ(take(), (Calls{"p.Ping"}));
    // The button's own active flag was never changed; the inactive parent is enough to refuse the
    // click.
    EXPECT_FALSE(ui::click(w.engine(), "Canvas/Panel/Close"));  // now hidden
}

TEST_F(UiTest, TextAtReadsTheObjectOrItsLabel) {
    // Buy has no Text of its own, so the search goes on to its children. Icon comes first and has
    // none either, so it must be passed over.
    load(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Cash", "components": [{"type": "Text", "text": "2500"}]},
      {"name": "Buy", "components": [{"type": "Button"}], "children": [
        {"name": "Icon"}, {"name": "Label", "active": false, "components": [{"type": "Text", "text": "BUY"}]}]},
      {"name": "Empty"}]}]})");
    EXPECT_EQ(ui::textAt(w.engine(), "Canvas/Cash"), "2500");
    // The label is found although it is inactive, so a result here does not mean that the player
    // can see the text.
    EXPECT_EQ(ui::textAt(w.engine(), "Canvas/Buy"), "BUY");
    // An object without any text and a path that leads nowhere give the same empty result, so a
    // caller cannot tell them apart.
    EXPECT_EQ(ui::textAt(w.engine(), "Canvas/Empty"), std::nullopt);
    EXPECT_EQ(ui::textAt(w.engine(), "Canvas/Missing"), std::nullopt);
}

}  // namespace
