// Loader of the configuration tables (JSON text assets) and reader / writer
// of the save files (XML in the data directory), filling the holders of
// data/records.h. Main thread only. Every failure raises host::GameError with
// a message naming the file and the fault; nothing here catches.
// Every save-file write goes through host::WriteFileAtomic, so a crash never
// leaves a torn save.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "data/json_tree.h"
#include "data/records.h"

namespace data {

// The six tables, for ReloadTableFromText.
enum class Table { Scenes, Conveyor, Object, Cup, Gear, Account };

class FileOperate {
public:
    FileOperate() = delete;

    // Reload one table from its text asset. A missing asset leaves the table
    // empty and raises; text that is not JSON raises before the table is
    // touched; a row without a member, or with a null one, raises at that
    // row, as does a duplicate key (rows before it stay).
    static void GetScenesInfo();
    static void GetConveyorInfo();
    static void GetObjectInfo();
    static void GetCupInfo();
    static void GetGearInfo();
    static void GetAccountsInfo();

    // The parsed text asset, or none when there is no such asset.
    static std::optional<JsonValue> JsonDataRead(const std::string& fileName);
    // The first row whose member objectIdKey, as text, equals objectIdValue;
    // none when the asset is missing or no row matches. Holders untouched.
    static std::optional<JsonValue> JsonObjectRead(const std::string& fileName, const std::string& objectIdKey,
                                                   const std::string& objectIdValue);

    // A save made from its template that could not be written: its text,
    // already read into the holder, and the write's error.
    struct UnwrittenSave {
        std::string text;
        std::string error;
    };

    // Read a save file into its holder, creating it from its template asset
    // ("PlayerInfo" / "GoodsInfo") when no file exists at the path. A
    // template that does not read as a valid save raises and creates nothing.
    // A new save whose write fails raises, unless `unwritten` is given: the
    // holder is then filled from the template's text and *unwritten says
    // what could not be written (the caller keeps it and writes it later).
    static void GetPlayerInfo(const std::string& persiDataPath, const std::string& rootName,
                              std::optional<UnwrittenSave>* unwritten = nullptr);
    static void GetGoodsInfo(const std::string& persiDataPath, const std::string& rootName,
                             std::optional<UnwrittenSave>* unwritten = nullptr);

    // Set the text of every field element childElementKey of the first record
    // whose "ID" is parentID, and save the file (also when nothing matched).
    // A missing file logs an error and writes nothing; a failed save raises.
    static void XmlUpdate(const std::string& path, const std::string& rootName, const std::string& parentID,
                          const std::string& childElementKey, const std::string& childElementValue);

    // The steps behind the operations above, on texts in memory (tests and
    // fuzzing). `text` none means the asset is missing; `path` only names the
    // file in error messages.
    static void ReloadTableFromText(Table table, const std::optional<std::string>& text);
    static void ReadPlayerInfoText(std::string_view xml, const std::string& path, const std::string& rootName);
    static void ReadGoodsInfoText(std::string_view xml, const std::string& path, const std::string& rootName);
    static std::string UpdatedXmlText(std::string_view xml, const std::string& path, const std::string& rootName,
                                      const std::string& parentID, const std::string& childElementKey,
                                      const std::string& childElementValue);

private:
    static void CreatePlayerInfo(const std::string& contentFileName, const std::string& createFileName,
                                 std::optional<UnwrittenSave>* unwritten);
    static void InitPlayerInfoDic();
    static void CreateGoodsInfo(const std::string& contentFileName, const std::string& createFileName,
                                std::optional<UnwrittenSave>* unwritten);
    static void InitGoodsInfoDic();
};

// The save reader's check of a text alone - well-formed XML by the strict
// reader, one document element named rootName - without reading records:
// the fault, or none.
std::optional<std::string> FindSaveTextFault(std::string_view xml, const std::string& rootName);

}  // namespace data
