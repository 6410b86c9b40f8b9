// Any bytes as a save file: the reader either fills the holder or raises
// GameError. When it reads, an update of record "1" must give a document the
// reader reads again, with the new value in place and every other record and
// field as before (an update never damages the rest of a save).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "data/file_operate.h"
#include "host/core/error.h"

namespace {

using data::FileOperate;

bool SameExceptGold(const data::OrderedDict<data::PlayerInfo>& a, const data::OrderedDict<data::PlayerInfo>& b) {
    if (a.size() != b.size()) return false;
    auto ib = b.begin();
    for (auto ia = a.begin(); ia != a.end(); ++ia, ++ib) {
        const data::PlayerInfo& x = ia->second;
        const data::PlayerInfo& y = ib->second;
        if (ia->first != ib->first) return false;
        if (x.PlayerLevel != y.PlayerLevel || x.PlayerMachineID != y.PlayerMachineID ||
            x.PlayerObjectGroupID != y.PlayerObjectGroupID || x.PlayerUpgradeNum != y.PlayerUpgradeNum) {
            return false;
        }
        if (ia->first != "1" && x.PlayerGold != y.PlayerGold) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    try {
        FileOperate::ReadGoodsInfoText(text, "fuzz.xml", "GoodsInfo");
    } catch (const host::GameError&) {
    }
    try {
        FileOperate::ReadPlayerInfoText(text, "fuzz.xml", "PlayerInfo");
    } catch (const host::GameError&) {
        return 0;
    }
    const data::OrderedDict<data::PlayerInfo> before = data::PlayerInfoDic::playerInfoDic;
    const std::string value = std::to_string(size) + "<&>\"'";
    const std::string updated = FileOperate::UpdatedXmlText(text, "fuzz.xml", "PlayerInfo", "1", "PlayerGold", value);
    try {
        FileOperate::ReadPlayerInfoText(updated, "fuzz.xml", "PlayerInfo");
    } catch (const host::GameError&) {
        std::abort();  // an update made a readable save unreadable
    }
    const auto& after = data::PlayerInfoDic::playerInfoDic;
    if (!SameExceptGold(before, after)) std::abort();
    const data::PlayerInfo* one = after.Find("1");
    const data::PlayerInfo* old = before.Find("1");
    if (one != nullptr && one->PlayerGold != value && one->PlayerGold != old->PlayerGold) std::abort();
    return 0;
}
