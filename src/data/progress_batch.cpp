// Progress batches and the shown level's journal. The journal is two lines of
// text, "ShowId <decimal>" and "Save <8 hex digits>", written through the
// atomic writer like every file the game saves.
#include "data/progress_batch.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "framework/value_forms.h"
#include "host/core/error.h"
#include "host/core/log.h"
#include "host/io/prefs.h"
#include "host/io/storage.h"

namespace data {

ProgressBatch& ProgressBatch::GoldAdd(std::int32_t getGold) {
    changes_.push_back({Kind::GoldAdd, getGold, {}});
    return *this;
}

ProgressBatch& ProgressBatch::GoldSub(std::int32_t expendGold) {
    changes_.push_back({Kind::GoldSub, expendGold, {}});
    return *this;
}

ProgressBatch& ProgressBatch::ObjectGroupID(std::string newObjGroupId) {
    changes_.push_back({Kind::ObjectGroupID, 0, std::move(newObjGroupId)});
    return *this;
}

ProgressBatch& ProgressBatch::UpgradeNum(std::string newUpNum) {
    changes_.push_back({Kind::UpgradeNum, 0, std::move(newUpNum)});
    return *this;
}

ProgressBatch& ProgressBatch::Level(std::string str) {
    changes_.push_back({Kind::Level, 0, std::move(str)});
    return *this;
}

ProgressBatch& ProgressBatch::LevelAdvance() {
    changes_.push_back({Kind::LevelAdvance, 0, {}});
    return *this;
}

ProgressBatch& ProgressBatch::ShowId(std::int32_t value) {
    showId_ = value;
    return *this;
}

namespace show_id_journal {

namespace {

std::filesystem::path JournalPath() { return host::data_dir::Path() / kFileName; }
std::filesystem::path SavePath() { return host::data_dir::Path() / "PlayerInfo.xml"; }

// Makes a removal in the data directory survive a power loss, as the atomic
// writer does for a rename. A folder that cannot be synced is not an error:
// a journal that comes back names a save that is already in place, and
// recovering from it again sets the value it already holds.
void SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

bool ParseHex32(std::string_view text, std::uint32_t& out) {
    if (text.size() != 8) return false;
    std::uint32_t v = 0;
    for (char c : text) {
        v <<= 4;
        if (c >= '0' && c <= '9') {
            v |= static_cast<std::uint32_t>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            v |= static_cast<std::uint32_t>(c - 'a' + 10);
        } else {
            return false;
        }
    }
    out = v;
    return true;
}

// "ShowId <n>\nSave <hex>\n"; false for anything else.
bool ParseJournal(std::string_view text, std::int32_t& showId, std::uint32_t& checksum) {
    constexpr std::string_view kShow = "ShowId ";
    constexpr std::string_view kSave = "Save ";
    const std::size_t firstEnd = text.find('\n');
    if (firstEnd == std::string_view::npos) return false;
    const std::string_view first = text.substr(0, firstEnd);
    const std::string_view rest = text.substr(firstEnd + 1);
    if (first.substr(0, kShow.size()) != kShow) return false;
    if (rest.size() < kSave.size() + 1 || rest.substr(0, kSave.size()) != kSave || rest.back() != '\n') return false;
    try {
        showId = fw::ParseInt(first.substr(kShow.size()));
    } catch (const host::GameError&) {
        return false;
    }
    return ParseHex32(rest.substr(kSave.size(), rest.size() - kSave.size() - 1), checksum);
}

}  // namespace

std::uint32_t Checksum(std::string_view text) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : text) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

std::string Text(std::int32_t showId, std::string_view saveText) {
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(Checksum(saveText)));
    return "ShowId " + std::to_string(showId) + "\nSave " + hex + "\n";
}

void Write(std::int32_t showId, std::string_view saveText) {
    host::WriteFileAtomic(JournalPath(), Text(showId, saveText));
}

void Remove() {
    const std::filesystem::path path = JournalPath();
    std::error_code ec;
    if (std::filesystem::remove(path, ec)) SyncFolder(path.parent_path());
}

void Recover() {
    const std::filesystem::path path = JournalPath();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return;  // the usual case: no change was interrupted
    std::string why;
    const std::optional<std::string> journal = host::ReadFile(path, host::read_limit::kSettings, &why);
    std::int32_t showId = 0;
    std::uint32_t checksum = 0;
    if (!journal || !ParseJournal(*journal, showId, checksum)) {
        host::log::Error("The shown level's journal \"" + path.string() + "\" " +
                         (journal ? std::string("does not read") : "cannot be read: " + why) +
                         "; it is dropped and \"ShowId\" stays as stored");
        Remove();
        return;
    }
    const std::optional<std::string> save = host::ReadFile(SavePath(), host::read_limit::kSave);
    if (save && Checksum(*save) == checksum) {
        // The save announced by the journal is in place: finish the change.
        if (host::prefs::GetInt("ShowId", 0) != showId) host::prefs::SetInt("ShowId", showId);
        host::log::Info("ShowId " + std::to_string(showId) + " restored from an interrupted save");
    }
    Remove();
}

}  // namespace show_id_journal

}  // namespace data
