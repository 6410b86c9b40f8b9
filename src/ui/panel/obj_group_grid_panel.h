// One card of the main page's list: an object group's picture, its earning
// and the buy button. The card of the current group sells its next upgrade;
// the card of a later group sells the unlock of that group, which makes it
// the current group at upgrade 1 and moves the player to its level (group k
// belongs to level k - 9). Rule for callers: only the main page makes cards
// (from "UI/ObjGroupGridPanel"), setting objGrpId and objGrpTexture right
// after the instance is made; the card shows itself on its first frame and on
// every RefreshAllData broadcast.
//
// The price charged is the price shown, read back from the price text
// (SysConvert::StrToNum): a cost of 1234 shows as "1.23k" and charges 1230.
// A purchase is saved as one replacement of the save file
// (DataCenter::ApplyProgress), so gold is never charged without its upgrade
// or unlock. Every press, bought or not, then refreshes the data center.
//
// Template settings ("ObjGroupGridPanel"): "UpgEarnImg", "ObjImg" (images),
// "UpgEarnTex", "UpgExpeText" (texts), "UpgExpeBtn" (button), all required;
// "UpgExpeLabel" (text saying "Upgrade", "Max" or "Unlock") optional.
#pragma once

#include <cstdint>
#include <string>

#include "host/core/handle.h"
#include "host/ui/button.h"
#include "host/ui/ui_graphic.h"
#include "host/ui/ui_text.h"
#include "ui/base_ui.h"

namespace My::UI::Panel {

class ObjGroupGridPanel : public BaseUI {
public:
    static constexpr const char* kMaxedLog = "-><color=#FF4040>升满了</color>";
    static constexpr const char* kNoGoldLog = "-><color=#FF4040>没钱了</color>";

    std::string objGrpId;           // the group's key, set by the main page
    std::int32_t objGrpMaxUpg = 0;  // its highest upgrade number, worked out at each refresh
    std::string objGrpTexture;      // its picture under "Textures/", set by the main page

    // Listener of RefreshAllData (and the first-frame step): texts, price and picture.
    void RefreshObjGroupGridUI();
    // True for the card of the player's current group.
    bool IsCurrentCard() const;

protected:
    void Configure(host::Settings& settings) override;
    void OnCreate() override;
    void OnStart() override { RefreshObjGroupGridUI(); }
    void OnDestroy() override;

private:
    void OnUpgExpeBtnClick();
    void UpdateObjGroupGridData();
    // The shown price read back; raises when the text is not an amount.
    std::int64_t ShownPrice() const;
    // The look of a purchase the player cannot make yet (too little gold, or
    // the track maxed): the button greys out but still takes the click.
    void ShowAffordable();
    // "Not enough gold" rising from the button, where the click landed.
    void SayNotEnoughGold();

    host::Ref<host::Image> UpgEarnImg;
    host::Ref<host::Text> UpgEarnTex;
    host::Ref<host::Button> UpgExpeBtn;
    host::Color buttonColour_;  // the button's own colour, for when it can be bought
    bool buttonColourKept_ = false;
    host::Ref<host::Text> UpgExpeText;
    host::Ref<host::Image> ObjImg;
    host::Ref<host::Text> UpgExpeLabel;
    bool listening_ = false;
};

}  // namespace My::UI::Panel
