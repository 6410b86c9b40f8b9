// A group of progress changes that DataCenter::ApplyProgress writes as ONE
// replacement of "PlayerInfo.xml", so a purchase or a collect is saved whole
// or not at all. Rule for callers: list the changes in the order the separate
// Player*Update calls would run; the save ends with exactly the content those
// calls would have left (each value worked out from the in-memory fields as
// those calls do), but a crash or a failed write leaves either every change
// or none of them.
//
//   data::DataCenter& dc = data::DataCenter::Instance();
//   dc.ApplyProgress(data::ProgressBatch().GoldSub(price).UpgradeNum("3"));       // an upgrade
//   dc.ApplyProgress(data::ProgressBatch().GoldAdd(w).ShowId(dc.ShowId + 1).LevelAdvance());  // a collect
//   dc.RefreshAllData();
//
// The shown level ("ShowId" in the settings store) lives in a second file,
// so it cannot be replaced together with the save. ApplyProgress orders the
// writes as a small journal:
//   1. the journal "ShowId.pending" in the data directory: the new ShowId and
//      a checksum of the new save text;
//   2. the save;
//   3. "ShowId" in the settings store;
//   4. the journal is removed.
// Every refresh of the data center first looks for a journal left by a crash
// or a failed write (RecoverShowId): when the save on disk is the one the
// journal announced, the write of step 2 happened and "ShowId" is set to the
// journal's value; otherwise the save is the old one and the journal is
// dropped. Either way the shown level matches the saved progress again, and
// repeating the recovery changes nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace data {

class ProgressBatch {
public:
    enum class Kind { GoldAdd, GoldSub, ObjectGroupID, UpgradeNum, Level, LevelAdvance };
    struct Change {
        Kind kind;
        std::int32_t amount = 0;  // GoldAdd, GoldSub
        std::string text;         // ObjectGroupID, UpgradeNum, Level
    };

    // As PlayerInfoGoldAddUpdate / PlayerInfoGoldSubUpdate: the saved gold
    // becomes the in-memory Gold plus / minus the amount.
    ProgressBatch& GoldAdd(std::int32_t getGold);
    ProgressBatch& GoldSub(std::int32_t expendGold);
    // As PlayerInfoObjectGroupIDUpdate, PlayerInfoUpgradeNumUpdate and
    // PlayerInfoLevelUpdate(str).
    ProgressBatch& ObjectGroupID(std::string newObjGroupId);
    ProgressBatch& UpgradeNum(std::string newUpNum);
    ProgressBatch& Level(std::string str);
    // As PlayerInfoLevelUpdate() (a level won): nothing at the last level
    // (logged), else maybe the next object group and upgrade number 1, then
    // the next level.
    ProgressBatch& LevelAdvance();
    // Stores `value` under "ShowId" in the settings store (the last call wins).
    ProgressBatch& ShowId(std::int32_t value);

    const std::vector<Change>& Changes() const { return changes_; }
    const std::optional<std::int32_t>& NewShowId() const { return showId_; }
    bool Empty() const { return changes_.empty() && !showId_; }

private:
    std::vector<Change> changes_;
    std::optional<std::int32_t> showId_;
};

// The shown level's journal (see the file comment). Main thread only.
namespace show_id_journal {

inline constexpr const char* kFileName = "ShowId.pending";

// FNV-1a over the bytes: the checksum that names a save text in the journal.
std::uint32_t Checksum(std::string_view text);
// The journal's text for a change to `showId` with the save text `saveText`.
std::string Text(std::int32_t showId, std::string_view saveText);
// Writes the journal (atomically); raises host::GameError when that fails.
void Write(std::int32_t showId, std::string_view saveText);
// Removes the journal, if any, and makes the removal durable.
void Remove();
// Completes or drops an interrupted change: when a journal exists and the
// save file's text has its checksum, "ShowId" is set to its value. The
// journal is removed in every case; a journal that does not read is dropped
// with an error line. Raises only when setting "ShowId" fails (the journal
// then stays for the next refresh).
void Recover();

}  // namespace show_id_journal

}  // namespace data
