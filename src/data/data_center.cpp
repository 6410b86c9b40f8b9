// The data center: resolves the saved state against the tables into typed
// fields, and writes progress through FileOperate::XmlUpdate. Values are
// parsed with the framework's value forms; sums and products wrap around in
// 32 bits as the game's arithmetic is defined.
#include "data/data_center.h"

#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "data/file_operate.h"
#include "data/progress_batch.h"
#include "framework/event_center.h"
#include "framework/value_forms.h"
#include "host/core/error.h"
#include "host/core/log.h"
#include "host/io/prefs.h"
#include "host/io/storage.h"

namespace data {

namespace {

// The reference points into the dictionary, so it must not outlive the row. Each setter looks its
// row up before it assigns a field, so an unknown key raises while the old values are still whole.
template <typename R>
const R& Row(const OrderedDict<R>* dict, const std::string& key, const char* what) {
    const R* r = dict->Find(key);
    if (r == nullptr) throw host::GameError(std::string(what) + " has no row with key " + fw::Quoted(key));
    return *r;
}

// The settings store's file, which holds the shown level.
constexpr const char* kSettingsFile = "settings.json";

std::string PlayerFile() { return host::data_dir::Path().string() + "/PlayerInfo.xml"; }
std::string GoodsFile() { return host::data_dir::Path().string() + "/GoodsInfo.xml"; }

// Where a parsed value comes from, for its fault message.
std::string TableField(const char* asset, const std::string& key, const char* field) {
    return "Table \"" + std::string(asset) + "\", row " + fw::Quoted(key) + ", field \"" + field + "\"";
}
// Parses a table value with no source text first, which allocates nothing;
// only a value that fails is parsed again with its table, row and field named
// (the per-pour and per-placement record selections run every few frames).
template <class Parse>
auto Sourced(Parse parse, const char* asset, const std::string& key, const char* field) {
    // The callable runs twice for a bad value, so it must not write straight into a published
    // field; the list setters below hand it a scratch list.
    try {
        return parse(std::string_view{});
    } catch (const host::GameError&) {
    }
    // This second run normally raises the same error again, now with the source text in it; that
    // error is the one the caller sees.
    return parse(std::string_view(TableField(asset, key, field)));
}
std::string SaveField(const std::string& path, const std::string& record, const char* field) {
    return "Save file \"" + path + "\", record " + fw::Quoted(record) + ", field \"" + field + "\"";
}

}  // namespace

const char* SaveFaultKindName(SaveFaultKind kind) {
    switch (kind) {
        case SaveFaultKind::Unreadable: return "unreadable";
        case SaveFaultKind::BadValue: return "bad value";
        case SaveFaultKind::WriteFailed: return "write failed";
    }
    // Reached only for a value outside the enumerators; the switch has no default, so a compiler
    // can warn when a new kind is not handled.
    return "unreadable";
}

// Wraps only steps whose errors can be blamed on a save file. The fault is recorded first and the
// error then raised again unchanged, so the refresh still stops and its caller gets the original
// message.
template <class F>
void DataCenter::SaveStep(const char* fileName, SaveFaultKind kind, F&& step) {
    try {
        step();
    } catch (const std::exception& e) {
        // A file that is not there (its template failed) is no save to reset.
        const std::filesystem::path file = host::data_dir::Path() / fileName;
        // The error code overload keeps a failing status call from throwing here and replacing the
        // error being handled. The link itself is examined, so a dangling link counts as a file
        // that is there; so does a status that cannot be determined.
        std::error_code ec;
        if (std::filesystem::symlink_status(file, ec).type() != std::filesystem::file_type::not_found) {
            saveFault_ = SaveFault{file.string(), kind, e.what()};
        }
        throw;
    }
}

// Sets the dictionary pointers already at construction, so a lookup made before the first refresh
// has a dictionary to ask and ends in a missing row, not a null pointer.
DataCenter::DataCenter() { InstanceDic(); }

DataCenter& DataCenter::Instance() {
    DataCenter* dc = instance_.get();
    if (dc == nullptr) {
        throw host::GameError("DataCenter.Instance is not set: no data center has completed its first refresh");
    }
    return *dc;
}

DataCenter* DataCenter::InstanceOrNull() { return instance_.get(); }

void DataCenter::ResetForTests() { instance_.reset(); }

void DataCenter::OnCreate() {
    RefreshAllData();  // an error leaves Instance unset
    // Published after the refresh returns, so listeners to that first RefreshAllData broadcast run
    // while this object is not yet the instance. A data center created later takes the place of an
    // earlier one here.
    instance_ = host::Ref<DataCenter>(this);
}

void DataCenter::OnDestroy() {
    // Only the published object withdraws itself; destroying an older one must not unpublish its
    // successor.
    if (instance_.get() == this) instance_.reset();
}

void DataCenter::InstanceDic() {
    plaDic = &PlayerInfoDic::playerInfoDic;
    godDic = &GoodsInfoDic::goodsInfoDic;
    sceDic = &ScenesInfoDic::scenesInfoDic;
    conDic = &ConveyorInfoDic::conveyorInfoDic;
    objDic = &ObjectInfoDic::objectInfoInfoDic;
    cupDic = &CupInfoDic::cupInfoDic;
    geaDic = &GearInfoDic::gearInfoDic;
    actDic = &AccountInfoDic::accountInfoDic;
}

// The order follows the data: saves and tables are loaded before anything is resolved, the player
// record yields the keys SceneId, HamId and ObjGrpID, and the level row yields ConId for the
// conveyor. Moving a Set call ahead of the one that supplies its key would resolve the previous
// refresh's row.
void DataCenter::RefreshAllData() {
    // Cleared first, so a fault from an earlier refresh cannot be taken for this one's. The write
    // fault is left alone, since a refresh does not write what is kept.
    saveFault_.reset();
    InstanceDic();
    SaveStep("PlayerInfo.xml", SaveFaultKind::Unreadable, [&] { LoadSave("PlayerInfo.xml", true); });
    SaveStep("GoodsInfo.xml", SaveFaultKind::Unreadable, [&] { LoadSave("GoodsInfo.xml", false); });
    FileOperate::GetConveyorInfo();
    FileOperate::GetScenesInfo();
    FileOperate::GetObjectInfo();
    FileOperate::GetCupInfo();
    FileOperate::GetGearInfo();
    FileOperate::GetAccountsInfo();
    SetPlayerData();
    // Runs outside SaveStep: a level that has no row in the table raises, but LastSaveFault stays
    // empty.
    SetSceneData(SceneId);
    SetConveyorData(ConId);
    // The key comes from the player save, but the row is looked up in the goods save, so a missing
    // or bad record is recorded against GoodsInfo.xml.
    SaveStep("GoodsInfo.xml", SaveFaultKind::BadValue, [&] { SetHammerData(HamId); });
    SetAccountData(ObjGrpID, ObjGrpUpgNum);
    // Sent last, so listeners find every group of values resolved; a refresh that failed earlier
    // sends nothing.
    fw::EventCenter::Broadcast(fw::EventCode::RefreshAllData);
}

void DataCenter::SetPlayerData() {
    SaveStep("PlayerInfo.xml", SaveFaultKind::BadValue, [&] {
        const PlayerInfo& p = Row(plaDic, "1", "The player save (PlayerInfo.xml)");
        // Gold is the only player value parsed here. The others stay text: three serve as row
        // keys, and the upgrade number is parsed by SetAccountData.
        Gold = fw::ParseInt(p.PlayerGold, SaveField(PlayerFile(), "1", "PlayerGold"));
        SceneId = p.PlayerLevel;
        HamId = p.PlayerMachineID;
        ObjGrpID = p.PlayerObjectGroupID;
        ObjGrpUpgNum = p.PlayerUpgradeNum;
    });
    // A shown level that could not be written is the one that counts; else
    // one whose write was interrupted is settled before it is read.
    if (unsavedShowId_) {
        // Returning here also skips the journal's recovery, so a journal left by an interrupted
        // write cannot override the newer level held in memory.
        ShowId = *unsavedShowId_;
        return;
    }
    const std::filesystem::path settings = host::data_dir::Path() / kSettingsFile;
    try {
        show_id_journal::Recover();
    } catch (const host::GameError& e) {
        NoteWriteFault(settings, e.what());  // the journal stays for the next refresh
    }
    // Zero stands both for a missing entry and for a stored 0, so either one turns into level 1.
    if (host::prefs::GetInt("ShowId", 0) == 0) {
        try {
            host::prefs::SetInt("ShowId", 1);
        } catch (const host::GameError& e) {
            unsavedShowId_ = 1;
            NoteWriteFault(settings, e.what());
        }
    }
    // At this point unsavedShowId_ is set only if storing the default 1 has just failed; the game
    // then goes on with that 1 from memory.
    ShowId = unsavedShowId_ ? *unsavedShowId_ : host::prefs::GetInt("ShowId", 0);
}

void DataCenter::LoadSave(const char* fileName, bool player) {
    const std::string file = (host::data_dir::Path() / fileName).string();
    // A reference to the member, so the assignment at the end stores the text for later refreshes
    // and writes.
    std::optional<std::string>& kept = player ? unsavedPlayer_ : unsavedGoods_;
    const char* root = player ? "PlayerInfo" : "GoodsInfo";
    // Kept text goes through the reader with the file's path, so its faults name the same file.
    // The file itself is not opened, because it is older than what memory holds.
    if (kept) {
        if (player) {
            FileOperate::ReadPlayerInfoText(*kept, file, root);
        } else {
            FileOperate::ReadGoodsInfoText(*kept, file, root);
        }
        return;
    }
    std::optional<FileOperate::UnwrittenSave> unwritten;
    if (player) {
        FileOperate::GetPlayerInfo(file, root, &unwritten);
    } else {
        FileOperate::GetGoodsInfo(file, root, &unwritten);
    }
    // Filled when the save was read but could not be written to disk. That is no reason to stop
    // the refresh: the text becomes pending and the next progress write tries it again.
    if (unwritten) {
        kept = std::move(unwritten->text);
        NoteWriteFault(file, unwritten->error);
    }
}

// Used where a refresh must go on, so it does not raise, unlike WriteKept. Each failure is logged,
// even one that does not replace the stored fault.
void DataCenter::NoteWriteFault(const std::filesystem::path& file, const std::string& error) {
    // The first fault of a refresh is the one shown (the player save's before the settings').
    if (!writeFault_) {
        writeFault_ = SaveFault{file.string(), SaveFaultKind::WriteFailed, error};
        ++writeFaultStamp_;
    }
    host::log::Error("Progress cannot be saved: " + error + "; the game goes on and saves again at the next change");
}

void DataCenter::SetCopyFault(std::optional<SaveFault> fault) {
    // None after none changes nothing, so the stamp stays and pages need not redraw. A new fault
    // over an old one does raise the stamp.
    if (!fault && !copyFault_) return;
    copyFault_ = std::move(fault);
    ++writeFaultStamp_;
}

// Each pending part is cleared only after its own write has succeeded, so a failure halfway leaves
// just the rest for the next call. For example, if the settings write fails after the player save
// went through, unsavedPlayer_ is empty and unsavedShowId_ still set: the next call skips the
// journal and the save, stores the level and removes the journal left from before.
void DataCenter::WriteKept() {
    const std::filesystem::path dir = host::data_dir::Path();
    // Names the file of the step being tried, so the handler below can say which one failed; set
    // it before each new step.
    std::filesystem::path file;
    try {
        // The journal is needed only when two files must change together. A save or a shown level
        // on its own is a single write and has no halfway state to repair.
        if (unsavedPlayer_ && unsavedShowId_) {
            file = dir / "PlayerInfo.xml";  // the journal is the first step of the player save's write
            show_id_journal::Write(*unsavedShowId_, *unsavedPlayer_);
        }
        if (unsavedGoods_) {
            file = dir / "GoodsInfo.xml";
            host::WriteFileAtomic(file, *unsavedGoods_);
            unsavedGoods_.reset();
        }
        if (unsavedPlayer_) {
            file = dir / "PlayerInfo.xml";
            host::WriteFileAtomic(file, *unsavedPlayer_);
            unsavedPlayer_.reset();
            host::log::Info("XML 已更新");
        }
        if (unsavedShowId_) {
            file = dir / kSettingsFile;
            host::prefs::SetInt("ShowId", *unsavedShowId_);
            unsavedShowId_.reset();
            // Must stay after the settings write: until then the journal is the only record on
            // disk that ties the new level to the new save.
            show_id_journal::Remove();
        }
    } catch (const host::GameError& e) {
        // Replaces an earlier fault, where NoteWriteFault keeps the first, so the notice shows the
        // latest reason.
        writeFault_ = SaveFault{file.string(), SaveFaultKind::WriteFailed, e.what()};
        ++writeFaultStamp_;
        lastChangeUnsaved_ = true;
        throw;
    }
    // Getting here means nothing is pending any more. Only the write fault is cleared; a copy
    // fault stays until SetCopyFault withdraws it.
    if (writeFault_) {
        host::log::Info("Progress is saved again");
        writeFault_.reset();
        ++writeFaultStamp_;
    }
    unsavedEarnings_ = 0;
}

void DataCenter::SetSceneData(const std::string& curSceId) {
    const ScenesInfo& r = Row(sceDic, curSceId, "The level table (SceneInfo)");
    ConId = r.ConveyorID;
    CupIds = fw::SplitCommas(r.CupIDs);
    BackColor = r.BackgroundColor;
    ObjectPut = fw::SplitCommas(r.ObjectPut);
    GapPut = fw::SplitCommas(r.GapPut);
    // The source text is built for each value here, good or bad. That suits a setter that runs
    // once per refresh; the record selections further down go through Sourced instead.
    CreateInterval = fw::ParseFloatList(r.CreateInterval, TableField("SceneInfo", curSceId, "CreateInterval"));
    CupWaterColor = fw::ParseIntList(r.CupWaterColor, TableField("SceneInfo", curSceId, "CupWaterColor"));
    ObjectPutSum = fw::ParseInt(r.ObjectPutSum, TableField("SceneInfo", curSceId, "ObjectPutSum"));
    FixedBonus = fw::ParseInt(r.FixedBonus, TableField("SceneInfo", curSceId, "FixedBonus"));
}

void DataCenter::SetConveyorData(const std::string& curConId) {
    const ConveyorInfo& r = Row(conDic, curConId, "The conveyor table (ConveyorInfo)");
    ConName = r.ConveyorName;
    ConSpeed = fw::ParseFloat(r.ConveyorSpeed, TableField("ConveyorInfo", curConId, "ConveyorSpeed"));
    ConStyle = r.ConveyorStyle;
}

void DataCenter::SetHammerData(const std::string& curHamId) {
    const GoodsInfo& r = Row(godDic, curHamId, "The goods save (GoodsInfo.xml)");
    HamName = r.GoodsName;
    const std::string file = GoodsFile();
    const std::vector<std::int32_t> values = fw::ParseIntList(r.GoodsValue, SaveField(file, curHamId, "GoodsValue"));
    // The save holds whole numbers while HamValue holds floats, so the list is converted entry by
    // entry: 3 and 5 become 3.0 and 5.0.
    HamValue.assign(values.begin(), values.end());
    HamPrice = fw::ParseInt(r.GoodsPrice, SaveField(file, curHamId, "GoodsPrice"));
    HamClock = fw::ParseBool(r.GoodsClock, SaveField(file, curHamId, "GoodsClock"));
}

void DataCenter::SetAccountData(const std::string& curObjGrpId, const std::string& objGrpUpgNum) {
    std::int32_t n = 0;
    // The upgrade number comes from the player save, so only its parsing is wrapped. Faults in the
    // table row below are not recorded as save faults, which would blame the player's file for
    // them.
    SaveStep("PlayerInfo.xml", SaveFaultKind::BadValue,
             [&] { n = fw::ParseInt(objGrpUpgNum, SaveField(PlayerFile(), "1", "PlayerUpgradeNum")); });
    const AccountInfo& r = Row(actDic, curObjGrpId, "The object-group table (AccountInfo)");
    const auto field = [&](const char* name) { return TableField("AccountInfo", curObjGrpId, name); };
    UnClockExpend = fw::ParseInt(r.UnClockExpend, field("UnClockExpend"));
    // The cost grows linearly with the upgrade number: a table value of 100 at upgrade number 3
    // gives 300. UpgradeEarning is scaled in the same way, while the unlock values and MaxUpgrade
    // are taken as they stand.
    UpgradeExpend = fw::WrapMul(fw::ParseInt(r.UpgradeExpend, field("UpgradeExpend")), n);
    UnClockEarning = fw::ParseInt(r.UnClockEarning, field("UnClockEarning"));
    UpgradeEarning = fw::WrapMul(fw::ParseInt(r.UpgradeEarning, field("UpgradeEarning")), n);
    MaxUpgrade = fw::ParseInt(r.MaxUpgrade, field("MaxUpgrade"));
}

void DataCenter::SetCupData(const std::string& curCupId) {
    const CupInfo& r = Row(cupDic, curCupId, "The cup table (CupInfo)");
    CupId = r.CupID;
    CupModType = r.CupModelType;
    CupMaxCapt = Sourced([&](std::string_view src) { return fw::ParseInt(r.CupMaxCapacity, src); }, "CupInfo", curCupId,
                         "CupMaxCapacity");
    CupPassCapt = Sourced([&](std::string_view src) { return fw::ParseInt(r.CupPassCapacity, src); }, "CupInfo",
                          curCupId, "CupPassCapacity");
}

void DataCenter::SetObjectData(const std::string& curObjId) {
    const ObjectInfo& r = Row(objDic, curObjId, "The object table (ObjectInfo)");
    ObjId = r.ObjectID;
    ObjName = r.ObjectName;
    // Into a scratch list first: a value that fails leaves the last colour as it was.
    Sourced([&](std::string_view src) { fw::ParseIntListInto(r.ObjectFlowColor, colourScratch_, src); }, "ObjectInfo",
            curObjId, "ObjectFlowColor");
    // Swapping instead of copying leaves the previous colour's buffer in the scratch list, where
    // the next selection can use its memory again.
    ObjFlowColor.swap(colourScratch_);
    ObjectOutPut = Sourced([&](std::string_view src) { return fw::ParseInt(r.ObjectOutPut, src); }, "ObjectInfo",
                           curObjId, "ObjectOutPut");
    ObjectInterval = Sourced([&](std::string_view src) { return fw::ParseFloat(r.ObjectInterval, src); }, "ObjectInfo",
                             curObjId, "ObjectInterval");
}

void DataCenter::SetGearData(const std::string& curGeaId) {
    const GearInfo& r = Row(geaDic, curGeaId, "The gear table (GearInfo)");
    GeaID = r.GearID;
    Sourced([&](std::string_view src) { fw::ParseFloatListInto(r.GearValue, floatScratch_, src); }, "GearInfo",
            curGeaId, "GearValue");
    // Both gear lists go through the one scratch list, so this swap must come before the second
    // parse, or the first result would be overwritten.
    GeaValue.swap(floatScratch_);
    Sourced([&](std::string_view src) { fw::ParseFloatListInto(r.GearChangeTime, floatScratch_, src); }, "GearInfo",
            curGeaId, "GearChangeTime");
    GearChangeTime.swap(floatScratch_);
}

std::string DataCenter::GetObjectIdByName(const std::string& name) const {
    std::string found;
    for (const auto& [key, row] : *objDic) {
        // The scan goes on after a match, so with two rows of the same name the later key replaces
        // the earlier one.
        if (row.ObjectName == name) found = key;
    }
    return found;
}

// Works from the table's own text for a group that need not be the current one. The public fields
// are neither read nor changed, and the numbers are not scaled by the upgrade number.
std::string DataCenter::GetAccountDataById(const std::string& curObjGrpId) const {
    const AccountInfo& r = Row(actDic, curObjGrpId, "The object-group table (AccountInfo)");
    return r.UnClockExpend + "," + r.UnClockEarning + "," + r.MaxUpgrade;
}

std::optional<std::string> DataCenter::PlayerSaveText(const std::string& path) const {
    // Starting from the kept text lets changes pile up while the disk refuses writes: a level
    // change after an unsaved gold change edits the text that already holds the gold.
    if (unsavedPlayer_) return unsavedPlayer_;
    std::error_code ec;
    // A status that cannot be determined also gives false here and is treated as a missing file. A
    // file that is there but cannot be read raises below instead.
    if (!std::filesystem::exists(path, ec)) {
        host::log::Error("路径: " + path + " XML文件不存在");
        return std::nullopt;
    }
    std::string why;
    std::optional<std::string> text = host::ReadFile(path, host::read_limit::kSave, &why);
    if (!text) throw host::GameError("Save file \"" + path + "\": cannot be read: " + why);
    return text;
}

void DataCenter::WritePlayerElement(const std::string& element, const std::string& value, std::int32_t earned) {
    // Reset before anything can raise, so that after an error true means a failed write and not,
    // say, a value that did not parse.
    lastChangeUnsaved_ = false;
    const std::string path = PlayerFile();
    const std::optional<std::string> text = PlayerSaveText(path);
    // A missing save ends the change without an error: nothing is kept, no earnings are counted
    // and the caller sees a normal return.
    if (!text) return;
    // The new text becomes pending before the write is tried, so a failure in WriteKept loses
    // nothing. If the edit itself raises, the assignment does not happen and earlier kept text
    // stays.
    unsavedPlayer_ = FileOperate::UpdatedXmlText(*text, path, "PlayerInfo", "1", element, value);
    unsavedEarnings_ = fw::WrapAdd(unsavedEarnings_, earned);
    WriteKept();
}

void DataCenter::PlayerInfoLevelUpdate() {
    const std::int32_t level = fw::ParseInt(SceneId, SaveField(PlayerFile(), "1", "PlayerLevel"));
    // The number of table rows is the last level: with 30 rows, level 29 advances to 30 and level
    // 30 stays. Both sides are widened to a signed type, so a negative level is not compared as a
    // huge unsigned number.
    if (static_cast<std::int64_t>(level) >= static_cast<std::int64_t>(sceDic->size())) {
        host::log::Info("关卡已经全部解锁");
        return;
    }
    const std::int32_t next = fw::WrapAdd(level, 1);
    // True exactly when the level equals the group number. Level 20 on group 20 gives 21 - 20 = 1,
    // so the player moves to group 30 at upgrade number 1 and then to level 21. Level 21 on group
    // 30 gives 22 - 30 = -8, and only the level changes.
    if (fw::WrapSub(next, fw::ParseInt(ObjGrpID, SaveField(PlayerFile(), "1", "PlayerObjectGroupID"))) == 1) {
        // The level being left has the number of the current object group:
        // the player moves on to the group ten above it.
        ObjGrpID = std::to_string(fw::WrapAdd(level, 10));
        // The group, the upgrade number and the level are three separate writes, the level last.
        // ApplyProgress does the same advance as one replacement.
        PlayerInfoObjectGroupIDUpdate(ObjGrpID);
        PlayerInfoUpgradeNumUpdate("1");
    }
    PlayerInfoLevelUpdate(std::to_string(next));
}

void DataCenter::PlayerInfoLevelUpdate(const std::string& str) { WritePlayerElement("PlayerLevel", str); }

void DataCenter::PlayerInfoGoldAddUpdate(std::int32_t getGold) {
    // The sum starts from Gold as of the last refresh, not from the save's text. With Gold at 100,
    // adding 50 and then 20 without a refresh between them writes 150 and then 120.
    WritePlayerElement("PlayerGold", std::to_string(fw::WrapAdd(Gold, getGold)), getGold);
}

void DataCenter::PlayerInfoGoldSubUpdate(std::int32_t expendGold) {
    // With Gold at 30 and a price of 50 this writes -20, so callers have to compare the two first.
    // The amount spent is not taken off the unsaved earnings.
    WritePlayerElement("PlayerGold", std::to_string(fw::WrapSub(Gold, expendGold)));
}

void DataCenter::PlayerInfoObjectGroupIDUpdate(const std::string& newObjGroupId) {
    WritePlayerElement("PlayerObjectGroupID", newObjGroupId);
}

void DataCenter::PlayerInfoUpgradeNumUpdate(const std::string& newUpNum) {
    WritePlayerElement("PlayerUpgradeNum", newUpNum);
}

void DataCenter::ApplyProgress(const ProgressBatch& batch) {
    lastChangeUnsaved_ = false;
    const std::string path = PlayerFile();
    // Every value is worked out first, as the separate updates would, so a
    // value that does not parse raises before anything is written.
    std::vector<std::pair<const char*, std::string>> writes;
    // A working copy: later changes in the batch see a group moved by an earlier one, while the
    // public field keeps its value until the save is written.
    std::string objGrpId = ObjGrpID;
    bool movedGroup = false;
    for (const ProgressBatch::Change& c : batch.Changes()) {
        switch (c.kind) {
            case ProgressBatch::Kind::GoldAdd:
                writes.emplace_back("PlayerGold", std::to_string(fw::WrapAdd(Gold, c.amount)));
                break;
            case ProgressBatch::Kind::GoldSub:
                writes.emplace_back("PlayerGold", std::to_string(fw::WrapSub(Gold, c.amount)));
                break;
            case ProgressBatch::Kind::ObjectGroupID: writes.emplace_back("PlayerObjectGroupID", c.text); break;
            case ProgressBatch::Kind::UpgradeNum: writes.emplace_back("PlayerUpgradeNum", c.text); break;
            case ProgressBatch::Kind::Level: writes.emplace_back("PlayerLevel", c.text); break;
            case ProgressBatch::Kind::LevelAdvance: {
                const std::int32_t level = fw::ParseInt(SceneId, SaveField(path, "1", "PlayerLevel"));
                if (static_cast<std::int64_t>(level) >= static_cast<std::int64_t>(sceDic->size())) {
                    host::log::Info("关卡已经全部解锁");
                    // Leaves only the switch; the batch's remaining changes are still applied.
                    break;
                }
                const std::int32_t next = fw::WrapAdd(level, 1);
                // The same test as in PlayerInfoLevelUpdate, but against the working group. The
                // level comes from SceneId, which stays fixed during the batch: a second advance
                // from level 20 finds group 30, gets 21 - 30 = -9 and just writes level 21 again.
                if (fw::WrapSub(next, fw::ParseInt(objGrpId, SaveField(path, "1", "PlayerObjectGroupID"))) == 1) {
                    objGrpId = std::to_string(fw::WrapAdd(level, 10));
                    movedGroup = true;
                    writes.emplace_back("PlayerObjectGroupID", objGrpId);
                    writes.emplace_back("PlayerUpgradeNum", "1");
                }
                writes.emplace_back("PlayerLevel", std::to_string(next));
                break;
            }
        }
    }

    std::optional<std::string> saveText;
    // A batch without save changes, such as one with only a shown level, does not touch the player
    // save, so a missing file logs nothing.
    if (!writes.empty()) {
        std::optional<std::string> text = PlayerSaveText(path);
        if (text) {
            // Each edit works on the result of the one before, so when an element occurs twice the
            // later value stands. An edit that raises leaves only this local text behind.
            for (const auto& [element, value] : writes) {
                text = FileOperate::UpdatedXmlText(*text, path, "PlayerInfo", "1", element, value);
            }
            saveText = std::move(text);
        }
    }

    // From here the batch is progress: written now, or kept until it can be.
    std::int32_t earned = 0;
    for (const ProgressBatch::Change& c : batch.Changes()) {
        // Gold counts as earned only if there is a save text to hold it. Spending is not
        // subtracted, so the total can exceed the net change in gold.
        if (c.kind == ProgressBatch::Kind::GoldAdd && saveText) earned = fw::WrapAdd(earned, c.amount);
    }
    unsavedEarnings_ = fw::WrapAdd(unsavedEarnings_, earned);
    movedGroup = movedGroup && saveText;
    if (saveText) unsavedPlayer_ = std::move(saveText);
    // Kept even when the player save is missing; WriteKept then stores the level without a
    // journal.
    if (const std::optional<std::int32_t>& showId = batch.NewShowId()) unsavedShowId_ = *showId;
    // Taken before ObjGrpID changes and while UpgradeEarning still belongs to the old group, so it
    // records what the player earned per piece until now.
    const GroupMove move{ObjGrpID, objGrpId, UpgradeEarning};
    try {
        WriteKept();
    } catch (const host::GameError&) {
        // The next refresh reads the kept save, which holds the new group.
        if (movedGroup) groupMove_ = move;
        throw;
    }
    if (movedGroup) {
        groupMove_ = move;
        ObjGrpID = objGrpId;
    }
}

}  // namespace data
