// The data center: the one component where the game's parts read their
// numbers (public fields) and write progress (the Player*Update operations,
// which change only "PlayerInfo.xml"; the fields follow at the next refresh).
// Rule for callers: DataCenter::Instance() raises host::GameError until the
// first refresh of a created data center has succeeded; nothing may read it
// while that refresh broadcasts RefreshAllData.
// NOTE: the arrays hold as many entries as the table row or save has, which
// may be fewer than a reader expects: read them with fw::At(dc.GeaValue, 3,
// "GeaValue") (framework/value_forms.h), never with [], so a short row raises
// inside the step that reads it; colours with fw::ColourOf. A value that does
// not parse raises an error naming its table or file, row or record, and field.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/progress_batch.h"
#include "data/records.h"
#include "data/save_fault.h"
#include "host/core/component.h"
#include "host/core/handle.h"

namespace data {

class DataCenter : public host::Component {
public:
    DataCenter();

    // The published data center; raises GameError while none is published
    // (before the first refresh, after a failed one, once it is destroyed).
    static DataCenter& Instance();
    // The same, or null instead of the error.
    static DataCenter* InstanceOrNull();
    static void ResetForTests();

    // Player values (record "1" of "PlayerInfo.xml"; ShowId from the settings).
    std::int32_t Gold = 0;
    std::string SceneId;
    std::string HamId;
    std::string ObjGrpID;
    std::string ObjGrpUpgNum;
    std::int32_t ShowId = 0;

    // Object-group values at the current upgrade number.
    std::int32_t UnClockExpend = 0;
    std::int32_t UpgradeExpend = 0;
    std::int32_t UnClockEarning = 0;
    std::int32_t UpgradeEarning = 0;
    std::int32_t MaxUpgrade = 0;

    // Set by an ApplyProgress whose LevelAdvance moved the player to a new
    // object group (the level-advance rule: winning level L on group L leads
    // to group L + 10 at upgrade number 1): the group left and what it paid
    // per piece then. The main page takes it (TakeGroupMove) to tell the
    // player; nothing else reads it, and a refresh keeps it.
    struct GroupMove {
        std::string from, to;
        std::int32_t earningBefore = 0;
    };
    std::optional<GroupMove> TakeGroupMove() { return std::exchange(groupMove_, std::nullopt); }

    // Level values.
    std::string ConId;
    std::vector<std::string> CupIds;
    std::string BackColor;
    std::vector<std::string> ObjectPut;
    std::vector<std::string> GapPut;
    std::vector<float> CreateInterval;
    std::vector<std::int32_t> CupWaterColor;
    std::int32_t ObjectPutSum = 0;
    std::int32_t FixedBonus = 0;

    // Hammer values.
    std::string HamName;
    std::vector<float> HamValue;
    std::int32_t HamPrice = 0;
    bool HamClock = false;

    // Conveyor values.
    std::string ConName;
    float ConSpeed = 0;
    std::string ConStyle;

    // The last cup resolved by SetCupData.
    std::string CupId;
    std::string CupModType;
    std::int32_t CupMaxCapt = 0;
    std::int32_t CupPassCapt = 0;

    // The last object resolved by SetObjectData.
    std::string ObjId;
    std::string ObjName;
    std::vector<std::int32_t> ObjFlowColor;
    std::int32_t ObjectOutPut = 0;
    float ObjectInterval = 0;

    // The last gear resolved by SetGearData.
    std::string GeaID;
    std::vector<float> GeaValue;
    std::vector<float> GearChangeTime;

    // Reloads both saves and all tables, resolves the player, level,
    // conveyor, hammer and object-group values, then broadcasts
    // RefreshAllData. Stops at the first error (fields set so far keep their
    // new values); when the error is about a save file that is there (not
    // a table's, not a template's), LastSaveFault says which and how.
    void RefreshAllData();
    // The save fault that stopped the last refresh; none when it succeeded
    // or failed on something else.
    const std::optional<SaveFault>& LastSaveFault() const { return saveFault_; }

    // Progress that cannot be saved. When a write of a save file or of the
    // shown level fails (a full disk, a folder that refuses files), the file
    // on disk stays the last good one, and the text that could not be
    // written is kept here: every refresh reads it instead of the file, so
    // the game plays on from memory (from the templates at a first start).
    // Each later progress write (ApplyProgress, the Player*Update calls)
    // first writes what is kept, in the journal's order; once everything is
    // written the state clears. A refresh never writes what is kept.
    // WriteFault: the last write that failed (kind WriteFailed), else the
    // copy fault below; null while everything is saved. The pointer holds
    // until the next progress change, refresh or SetCopyFault.
    const SaveFault* WriteFault() const { return writeFault_ ? &*writeFault_ : copyFault_ ? &*copyFault_ : nullptr; }
    // A front end that must copy the data directory somewhere else to keep
    // it (the browser's storage) says here that the last copy failed (the
    // files are written, but not kept), and none once a copy has worked.
    // It counts as progress that cannot be saved; nothing is kept in memory
    // for it, since the files themselves are whole.
    void SetCopyFault(std::optional<SaveFault> fault);
    // Changes whenever WriteFault changes, so a page can redraw its notice
    // when a fault arrives between refreshes (a copy's result comes later).
    std::uint32_t WriteFaultStamp() const { return writeFaultStamp_; }
    // The gold earned (wins, videos) since the last good write, which only
    // memory holds: what the player loses if the game closes now.
    std::int32_t UnsavedEarnings() const { return unsavedEarnings_; }
    // Whether the last progress change (ApplyProgress, a Player*Update)
    // raised because a write failed: its values are kept, and a refresh now
    // shows them. False when it succeeded or raised for another reason.
    bool LastChangeUnsaved() const { return lastChangeUnsaved_; }

    void SetCupData(const std::string& curCupId);
    void SetObjectData(const std::string& curObjId);
    void SetGearData(const std::string& curGeaId);
    // Key of the last object row named `name`, or "".
    std::string GetObjectIdByName(const std::string& name) const;
    // "UnClockExpend,UnClockEarning,MaxUpgrade" of the group, as in the table.
    std::string GetAccountDataById(const std::string& curObjGrpId) const;

    // Progress updates: each rewrites one element of record "1".
    void PlayerInfoLevelUpdate();  // a level was won
    void PlayerInfoLevelUpdate(const std::string& str);
    void PlayerInfoGoldAddUpdate(std::int32_t getGold);
    void PlayerInfoGoldSubUpdate(std::int32_t expendGold);
    void PlayerInfoObjectGroupIDUpdate(const std::string& newObjGroupId);
    void PlayerInfoUpgradeNumUpdate(const std::string& newUpNum);

    // Applies a group of the updates above as one replacement of
    // "PlayerInfo.xml" (see data/progress_batch.h): the file ends as the
    // separate updates in the batch's order would have left it, but a crash
    // or a failed write leaves all of them or none. A "ShowId" in the batch
    // is stored after the save, journaled so that the next refresh repairs
    // an interruption between the two. Fields keep their values until the
    // next refresh, except ObjGrpID, which a LevelAdvance that moves the
    // group sets once the save is written (noting the move for
    // TakeGroupMove). A missing save logs the error
    // line of XmlUpdate once and writes no save change. Raises (and changes
    // nothing in memory) when a value does not parse. Raises when a write
    // fails, with the fields unchanged; the new save and shown level are
    // then kept as progress that cannot be saved (WriteFault), which the
    // next refresh reads.
    void ApplyProgress(const ProgressBatch& batch);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void InstanceDic();
    void SetPlayerData();
    void SetSceneData(const std::string& curSceId);
    void SetConveyorData(const std::string& curConId);
    void SetHammerData(const std::string& curHamId);
    void SetAccountData(const std::string& curObjGrpId, const std::string& objGrpUpgNum);
    // `earned`: gold the change adds, counted as unsaved while it cannot be written.
    void WritePlayerElement(const std::string& element, const std::string& value, std::int32_t earned = 0);
    // Reads one save at a refresh: the kept text when it could not be
    // written, else the file (made from its template when missing).
    void LoadSave(const char* fileName, bool player);
    // The player save's text to change: the kept one, else the file's; none
    // (with the missing file's error line) when neither is there.
    std::optional<std::string> PlayerSaveText(const std::string& path) const;
    // Writes everything kept, in the journal's order (journal, goods save,
    // player save, shown level, journal removed). A failure is kept as the
    // write fault and raised; success clears the state.
    void WriteKept();
    // A write at a refresh that failed: kept as the write fault, play goes on.
    void NoteWriteFault(const std::filesystem::path& file, const std::string& error);
    // Runs one step of the refresh that reads the save `fileName`; an error
    // it raises is kept as the save fault (when the file is there) and goes on.
    template <class F>
    void SaveStep(const char* fileName, SaveFaultKind kind, F&& step);

    std::optional<SaveFault> saveFault_;

    // What could not be written (see WriteFault).
    std::optional<std::string> unsavedPlayer_, unsavedGoods_;
    std::optional<std::int32_t> unsavedShowId_;
    std::optional<SaveFault> writeFault_, copyFault_;
    std::uint32_t writeFaultStamp_ = 0;
    std::int32_t unsavedEarnings_ = 0;
    bool lastChangeUnsaved_ = false;

    std::optional<GroupMove> groupMove_;
    // Lists parsed here and swapped in, so a record selection reuses memory.
    std::vector<std::int32_t> colourScratch_;
    std::vector<float> floatScratch_;

    const OrderedDict<PlayerInfo>* plaDic = nullptr;
    const OrderedDict<GoodsInfo>* godDic = nullptr;
    const OrderedDict<ScenesInfo>* sceDic = nullptr;
    const OrderedDict<ConveyorInfo>* conDic = nullptr;
    const OrderedDict<ObjectInfo>* objDic = nullptr;
    const OrderedDict<CupInfo>* cupDic = nullptr;
    const OrderedDict<GearInfo>* geaDic = nullptr;
    const OrderedDict<AccountInfo>* actDic = nullptr;

    static inline host::Ref<DataCenter> instance_;
};

}  // namespace data
