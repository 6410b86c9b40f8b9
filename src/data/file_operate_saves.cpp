// The save files: XML documents three levels deep (document element, record
// elements keyed by their "ID" attribute, field elements holding text).
// Reads are strict about the two upper levels, so a damaged save raises
// instead of loading half; writes replace the file atomically and only after
// the whole new document is ready.
#include <filesystem>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include "data/file_operate.h"
#include "data/text_asset.h"
#include "host/error.h"
#include "host/log.h"
#include "host/storage.h"

namespace data {

namespace {

template <typename R>
struct Field {
    const char* name;
    std::string R::*member;
};

const Field<PlayerInfo> kPlayerFields[] = {
    {"PlayerLevel", &PlayerInfo::PlayerLevel},
    {"PlayerGold", &PlayerInfo::PlayerGold},
    {"PlayerMachineID", &PlayerInfo::PlayerMachineID},
    {"PlayerObjectGroupID", &PlayerInfo::PlayerObjectGroupID},
    {"PlayerUpgradeNum", &PlayerInfo::PlayerUpgradeNum},
};
const Field<GoodsInfo> kGoodsFields[] = {
    {"GoodsName", &GoodsInfo::GoodsName},
    {"GoodsValue", &GoodsInfo::GoodsValue},
    {"GoodsPrice", &GoodsInfo::GoodsPrice},
    {"GoodsClock", &GoodsInfo::GoodsClock},
};

// One set of parser options for reading and updating, so an update accepts
// exactly what a read accepts. Comments, instructions, the declaration and
// top-level text are kept in the tree (the parser would drop some of them
// silently) so the checks below can refuse them where records and fields
// belong, and an update writes them back unchanged. The fragment mode only
// makes stray top-level text visible; one document element is still required.
constexpr unsigned kParseFlags = pugi::parse_default | pugi::parse_comments | pugi::parse_pi | pugi::parse_doctype |
                                 pugi::parse_declaration | pugi::parse_ws_pcdata_single | pugi::parse_fragment;

[[noreturn]] void SaveError(const std::string& path, const std::string& what) {
    throw host::GameError("Save file \"" + path + "\": " + what);
}

bool IsBlank(const char* s) {
    for (; *s != '\0'; ++s) {
        if (*s != ' ' && *s != '\t' && *s != '\n' && *s != '\r') return false;
    }
    return true;
}

const char* KindName(pugi::xml_node_type t) {
    switch (t) {
        case pugi::node_comment: return "a comment";
        case pugi::node_pi: return "a processing instruction";
        case pugi::node_cdata: return "a CDATA section";
        case pugi::node_pcdata: return "text";
        case pugi::node_doctype: return "a document type declaration";
        case pugi::node_declaration: return "an XML declaration";
        default: return "a node";
    }
}

// An element child, or blank text (skipped); anything else is refused.
bool IsElementOrFail(const pugi::xml_node& n, const std::string& path, const char* where) {
    if (n.type() == pugi::node_element) return true;
    if (n.type() == pugi::node_pcdata && IsBlank(n.value())) return false;
    SaveError(path, std::string(KindName(n.type())) + " where " + where + " belong");
}

void ParseOrFail(pugi::xml_document& doc, std::string_view xml, unsigned flags, const std::string& path) {
    const pugi::xml_parse_result res = doc.load_buffer(xml.data(), xml.size(), flags, pugi::encoding_auto);
    if (!res) {
        SaveError(path, std::string("not well-formed XML: ") + res.description() + " at byte " +
                            std::to_string(res.offset));
    }
}

// The one document element, which must be named rootName.
pugi::xml_node DocumentElement(const pugi::xml_document& doc, const std::string& path, const std::string& rootName) {
    pugi::xml_node root;
    for (pugi::xml_node n : doc.children()) {
        if (n.type() == pugi::node_element) {
            if (root) SaveError(path, "not well-formed XML: more than one document element");
            root = n;
        } else if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) {
            if (!IsBlank(n.value())) SaveError(path, "not well-formed XML: text outside the document element");
        }
    }
    if (!root) SaveError(path, "not well-formed XML: no document element");
    if (rootName != root.name()) {
        SaveError(path, "the document element is \"" + std::string(root.name()) + "\", expected \"" + rootName + "\"");
    }
    return root;
}

// All text below an element, in document order.
void AppendText(const pugi::xml_node& n, std::string& out) {
    for (pugi::xml_node c : n.children()) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
            out += c.value();
        } else if (c.type() == pugi::node_element) {
            AppendText(c, out);
        }
    }
}

template <typename R, std::size_t N>
void ReadSave(std::string_view xml, const std::string& path, const std::string& rootName,
              const Field<R> (&fields)[N], OrderedDict<R>& dict) {
    pugi::xml_document doc;
    ParseOrFail(doc, xml, kParseFlags, path);
    const pugi::xml_node root = DocumentElement(doc, path, rootName);
    dict.clear();
    for (pugi::xml_node rec : root.children()) {
        if (!IsElementOrFail(rec, path, "records")) continue;
        R record;
        for (pugi::xml_node field : rec.children()) {
            if (!IsElementOrFail(field, path, "fields")) continue;
            for (const Field<R>& f : fields) {
                if (f.name == std::string_view(field.name())) {
                    std::string text;
                    AppendText(field, text);
                    record.*f.member = std::move(text);
                    break;
                }
            }
        }
        std::string key = rec.attribute("ID").value();
        if (dict.Contains(key)) SaveError(path, "two records with the ID \"" + key + "\"");
        dict.TryAdd(std::move(key), std::move(record));
    }
}

void ReadSaveFile(const std::string& path, const std::string& rootName, bool player) {
    const std::optional<std::string> text = host::ReadFile(path);
    if (!text) SaveError(path, "cannot be read");
    if (player) {
        FileOperate::ReadPlayerInfoText(*text, path, rootName);
    } else {
        FileOperate::ReadGoodsInfoText(*text, path, rootName);
    }
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::string DataPath() { return host::data_dir::Path().string(); }

// Writes a template asset as a new save file; false when there is no template.
bool CreateFromTemplate(const std::string& contentFileName, const std::string& createFileName) {
    std::optional<std::string> text = LoadTextAsset(contentFileName);
    if (!text) return false;
    // The file is UTF-8 without a byte-order mark.
    if (text->rfind("\xEF\xBB\xBF", 0) == 0) text->erase(0, 3);
    text->push_back('\n');
    host::WriteFileAtomic(DataPath() + createFileName, *text);
    return true;
}

struct StringWriter final : pugi::xml_writer {
    std::string out;
    void write(const void* data, std::size_t size) override { out.append(static_cast<const char*>(data), size); }
};

}  // namespace

void FileOperate::ReadPlayerInfoText(std::string_view xml, const std::string& path, const std::string& rootName) {
    ReadSave(xml, path, rootName, kPlayerFields, PlayerInfoDic::playerInfoDic);
}

void FileOperate::ReadGoodsInfoText(std::string_view xml, const std::string& path, const std::string& rootName) {
    ReadSave(xml, path, rootName, kGoodsFields, GoodsInfoDic::goodsInfoDic);
}

void FileOperate::GetPlayerInfo(const std::string& persiDataPath, const std::string& rootName) {
    host::log::Info("玩家信息路径:" + persiDataPath);
    if (!FileExists(persiDataPath)) {
        CreatePlayerInfo("PlayerInfo", "/PlayerInfo.xml");
        return;
    }
    ReadSaveFile(persiDataPath, rootName, true);
}

void FileOperate::GetGoodsInfo(const std::string& persiDataPath, const std::string& rootName) {
    if (!FileExists(persiDataPath)) {
        CreateGoodsInfo("GoodsInfo", "/GoodsInfo.xml");
        return;
    }
    ReadSaveFile(persiDataPath, rootName, false);
}

void FileOperate::CreatePlayerInfo(const std::string& contentFileName, const std::string& createFileName) {
    if (!CreateFromTemplate(contentFileName, createFileName)) return;
    host::log::Info("创建玩家信息XML 完毕...");
    InitPlayerInfoDic();
}

void FileOperate::InitPlayerInfoDic() { ReadSaveFile(DataPath() + "/PlayerInfo.xml", "PlayerInfo", true); }

void FileOperate::CreateGoodsInfo(const std::string& contentFileName, const std::string& createFileName) {
    if (!CreateFromTemplate(contentFileName, createFileName)) return;
    host::log::Info("创建物品信息XML 完毕...");
    InitGoodsInfoDic();
}

void FileOperate::InitGoodsInfoDic() { ReadSaveFile(DataPath() + "/GoodsInfo.xml", "GoodsInfo", false); }

std::string FileOperate::UpdatedXmlText(std::string_view xml, const std::string& path, const std::string& rootName,
                                        const std::string& parentID, const std::string& childElementKey,
                                        const std::string& childElementValue) {
    pugi::xml_document doc;
    ParseOrFail(doc, xml, kParseFlags, path);
    const pugi::xml_node root = DocumentElement(doc, path, rootName);
    for (pugi::xml_node rec : root.children()) {
        if (rec.type() != pugi::node_element) continue;
        if (parentID != rec.attribute("ID").value()) continue;
        for (pugi::xml_node field : rec.children()) {
            if (field.type() != pugi::node_element || childElementKey != field.name()) continue;
            while (field.first_child()) field.remove_child(field.first_child());
            if (!childElementValue.empty()) field.append_child(pugi::node_pcdata).set_value(childElementValue.c_str());
        }
        break;  // only the first matching record
    }
    StringWriter w;
    doc.save(w, "\t", pugi::format_default, pugi::encoding_utf8);
    return std::move(w.out);
}

void FileOperate::XmlUpdate(const std::string& path, const std::string& rootName, const std::string& parentID,
                            const std::string& childElementKey, const std::string& childElementValue) {
    if (!FileExists(path)) {
        host::log::Error("路径: " + path + " XML文件不存在");
        return;
    }
    const std::optional<std::string> text = host::ReadFile(path);
    if (!text) SaveError(path, "cannot be read");
    const std::string updated = UpdatedXmlText(*text, path, rootName, parentID, childElementKey, childElementValue);
    host::WriteFileAtomic(path, updated);  // raises on failure: no success line then
    host::log::Info("XML 已更新");
}

}  // namespace data
