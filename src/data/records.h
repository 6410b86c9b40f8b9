// The game's data records and their process-wide holders. Every value is kept
// as the text found in the table or save file; readers parse where they use it.
// Each holder owns one dictionary that lives for the whole process and is only
// cleared and refilled by a load, so a reference to it never dangles.
#pragma once

#include <string>

#include "data/ordered_dict.h"

namespace data {

// A record's field by its name in the table or save file, in declared order;
// the loaders walk these lists.
template <typename R>
struct Field {
    const char* name;
    std::string R::*member;
};

// --- Configuration tables (JSON text assets) ---

struct ScenesInfo {
    std::string ScenesID;
    std::string ConveyorID;
    std::string CupIDs;
    std::string BackgroundColor;
    std::string ObjectPut;
    std::string GapPut;
    std::string CreateInterval;
    std::string CupWaterColor;
    std::string ObjectPutSum;
    std::string FixedBonus;
};

struct ConveyorInfo {
    std::string ConveyorID;
    std::string ConveyorName;
    std::string ConveyorSpeed;
    std::string ConveyorStyle;
};

struct ObjectInfo {
    std::string ObjectID;
    std::string ObjectName;
    std::string ObjectFlowColor;
    std::string ObjectOutPut;
    std::string ObjectInterval;
};

struct CupInfo {
    std::string CupID;
    std::string CupModelType;
    std::string CupMaxCapacity;
    std::string CupPassCapacity;
};

struct GearInfo {
    std::string GearID;
    std::string GearValue;
    std::string GearChangeTime;
};

struct AccountInfo {
    std::string ObjectGroupID;
    std::string ObjectGroupTexture;
    std::string UnClockExpend;
    std::string UpgradeExpend;
    std::string UnClockEarning;
    std::string UpgradeEarning;
    std::string MaxUpgrade;
};

// --- Save files (XML in the data directory) ---

struct PlayerInfo {
    std::string PlayerLevel;
    std::string PlayerGold;
    std::string PlayerMachineID;
    std::string PlayerObjectGroupID;
    std::string PlayerUpgradeNum;
};

struct GoodsInfo {
    std::string GoodsName;
    std::string GoodsValue;
    std::string GoodsPrice;
    std::string GoodsClock;
};

// --- Holders, one dictionary each ---

struct ScenesInfoDic {
    ScenesInfoDic() = delete;
    static inline OrderedDict<ScenesInfo> scenesInfoDic;  // key ScenesID
};
struct ConveyorInfoDic {
    ConveyorInfoDic() = delete;
    static inline OrderedDict<ConveyorInfo> conveyorInfoDic;  // key ConveyorID
};
struct ObjectInfoDic {
    ObjectInfoDic() = delete;
    static inline OrderedDict<ObjectInfo> objectInfoInfoDic;  // key ObjectID
};
struct CupInfoDic {
    CupInfoDic() = delete;
    static inline OrderedDict<CupInfo> cupInfoDic;  // key CupID
};
struct GearInfoDic {
    GearInfoDic() = delete;
    static inline OrderedDict<GearInfo> gearInfoDic;  // key GearID
};
struct AccountInfoDic {
    AccountInfoDic() = delete;
    static inline OrderedDict<AccountInfo> accountInfoDic;  // key ObjectGroupID
};
struct PlayerInfoDic {
    PlayerInfoDic() = delete;
    static inline OrderedDict<PlayerInfo> playerInfoDic;  // key: the record's "ID"
};
struct GoodsInfoDic {
    GoodsInfoDic() = delete;
    static inline OrderedDict<GoodsInfo> goodsInfoDic;  // key: the record's "ID"
};

// Empties all eight holders (tests, between cases).
inline void ClearAllHolders() {
    ScenesInfoDic::scenesInfoDic.clear();
    ConveyorInfoDic::conveyorInfoDic.clear();
    ObjectInfoDic::objectInfoInfoDic.clear();
    CupInfoDic::cupInfoDic.clear();
    GearInfoDic::gearInfoDic.clear();
    AccountInfoDic::accountInfoDic.clear();
    PlayerInfoDic::playerInfoDic.clear();
    GoodsInfoDic::goodsInfoDic.clear();
}

}  // namespace data
