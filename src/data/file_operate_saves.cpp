// The save files: XML documents three levels deep (document element, record
// elements keyed by their "ID" attribute, field elements holding text).
// Reads are strict about the two upper levels, so a damaged save raises
// instead of loading half; writes replace the file atomically and only after
// the whole new document is ready.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "data/file_operate.h"
#include "data/text_asset.h"
#include "data/xml_check.h"
#include "host/core/error.h"
#include "host/core/log.h"
#include "host/io/storage.h"

namespace data {

namespace {

const Field<PlayerInfo> kPlayerFields[] = {
    {"PlayerLevel", &PlayerInfo::PlayerLevel},           {"PlayerGold", &PlayerInfo::PlayerGold},
    {"PlayerMachineID", &PlayerInfo::PlayerMachineID},   {"PlayerObjectGroupID", &PlayerInfo::PlayerObjectGroupID},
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

// The save format is three levels deep. Far deeper documents are refused:
// gathering a field's text recurses, and a saved document's indentation grows
// with the depth (a few hundred kilobytes of nesting would otherwise crash the
// reader or make an update write gigabytes).
constexpr std::size_t kMaxDepth = 64;

// What the parser lets through although it is not well-formed XML, at any
// level: an element with two attributes of one name, and nesting deeper than
// kMaxDepth. The walk is iterative, so depth cannot exhaust the stack.
void CheckTree(const pugi::xml_document& doc, const std::string& path) {
    std::vector<std::string_view> names;
    pugi::xml_node n = doc.first_child();
    std::size_t depth = 1;  // of n; the document's children are at 1
    while (n) {
        if (n.type() == pugi::node_element && n.first_attribute() != n.last_attribute()) {
            names.clear();
            for (pugi::xml_attribute a : n.attributes()) names.emplace_back(a.name());
            std::sort(names.begin(), names.end());
            const auto dup = std::adjacent_find(names.begin(), names.end());
            if (dup != names.end()) {
                SaveError(path, "not well-formed XML: the element \"" + std::string(n.name()) +
                                    "\" has two attributes \"" + std::string(*dup) + "\"");
            }
        }
        if (n.first_child()) {
            if (++depth > kMaxDepth) {
                SaveError(path, "nested deeper than " + std::to_string(kMaxDepth) + " levels");
            }
            n = n.first_child();
            continue;
        }
        while (!n.next_sibling()) {
            n = n.parent();
            if (--depth == 0) return;  // back at the document
        }
        n = n.next_sibling();
    }
}

void ParseOrFail(pugi::xml_document& doc, std::string_view xml, unsigned flags, const std::string& path) {
    // The library lets some faults through (a bare &, raw control characters,
    // "--" in a comment, ...): the raw text is checked first.
    if (const std::optional<std::string> fault = FindXmlFault(xml)) SaveError(path, "not well-formed XML: " + *fault);
    const pugi::xml_parse_result res = doc.load_buffer(xml.data(), xml.size(), flags, pugi::encoding_auto);
    if (!res) {
        SaveError(path,
                  std::string("not well-formed XML: ") + res.description() + " at byte " + std::to_string(res.offset));
    }
    CheckTree(doc, path);
}

// The one document element, which must be named rootName. Around it only
// what XML allows there: the declaration first, at most one document type
// declaration before it, comments, instructions and blank text.
pugi::xml_node DocumentElement(const pugi::xml_document& doc, const std::string& path, const std::string& rootName) {
    pugi::xml_node root;
    bool doctype = false;
    for (pugi::xml_node n : doc.children()) {
        switch (n.type()) {
            case pugi::node_element:
                if (root) SaveError(path, "not well-formed XML: more than one document element");
                root = n;
                break;
            case pugi::node_pcdata:
                if (!IsBlank(n.value())) SaveError(path, "not well-formed XML: text outside the document element");
                break;
            case pugi::node_cdata: SaveError(path, "not well-formed XML: a CDATA section outside the document element");
            case pugi::node_declaration:
                if (n != doc.first_child()) SaveError(path, "not well-formed XML: an XML declaration not at the start");
                break;
            case pugi::node_doctype:
                if (doctype || root) {
                    SaveError(path,
                              "not well-formed XML: a document type declaration that is not the only one "
                              "before the document element");
                }
                doctype = true;
                break;
            default: break;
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
void ReadSave(std::string_view xml, const std::string& path, const std::string& rootName, const Field<R> (&fields)[N],
              OrderedDict<R>& dict) {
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
    std::string why;
    const std::optional<std::string> text = host::ReadFile(path, host::read_limit::kSave, &why);
    if (!text) SaveError(path, "cannot be read: " + why);
    if (player) {
        FileOperate::ReadPlayerInfoText(*text, path, rootName);
    } else {
        FileOperate::ReadGoodsInfoText(*text, path, rootName);
    }
}

// Whether something is at `path`. Only a definite "no such file" counts as
// missing; any other failure of the check (an I/O error, a loop of links, no
// permission) raises, so an existing save is never taken for a missing one and
// replaced by its template.
bool FileExists(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return true;
    const int err = errno;
    if (err == ENOENT || err == ENOTDIR) return false;
    SaveError(path, std::string("cannot be checked: ") + std::strerror(err));
}

std::string DataPath() { return host::data_dir::Path().string(); }

// Writes a template asset as a new save file; false when there is no template.
// The text must read as a valid save with the save reader itself (into a
// scratch holder) before anything is written: a save made from a broken
// template would stay broken after the asset is fixed.
// A write that fails raises, or, with `unwritten` given, fills it (text and
// error) and returns true: the caller reads the text from memory.
template <typename R, std::size_t N>
bool CreateFromTemplate(const std::string& contentFileName, const std::string& createFileName,
                        const std::string& rootName, const Field<R> (&fields)[N],
                        std::optional<FileOperate::UnwrittenSave>* unwritten) {
    std::optional<std::string> text = LoadTextAsset(contentFileName);
    if (!text) return false;
    // The file is UTF-8 without a byte-order mark.
    if (text->rfind("\xEF\xBB\xBF", 0) == 0) text->erase(0, 3);
    text->push_back('\n');
    const std::string file = DataPath() + createFileName;
    try {
        OrderedDict<R> scratch;
        ReadSave(*text, "template " + contentFileName, rootName, fields, scratch);
    } catch (const host::GameError& e) {
        throw host::GameError("The save template \"" + contentFileName + "\" is not a valid save, so \"" + file +
                              "\" was not created: " + e.what());
    }
    try {
        host::WriteFileAtomic(file, *text);
    } catch (const host::GameError& e) {
        if (unwritten == nullptr) throw;
        *unwritten = FileOperate::UnwrittenSave{std::move(*text), e.what()};
    }
    return true;
}

// "UTF-8" in any letter case, with or without the hyphen.
bool IsUtf8Name(std::string_view name) {
    std::string lower;
    for (char c : name) lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    return lower == "utf-8" || lower == "utf8";
}

struct StringWriter final : pugi::xml_writer {
    std::string out;
    void write(const void* data, std::size_t size) override { out.append(static_cast<const char*>(data), size); }
};

// The library writes other control characters of text as character
// references, but a carriage return raw, which the next read turns into a
// line feed. Every raw CR outside comments, instructions, CDATA sections and
// tags is text: it is written as "&#13;", so a value reads back as it was.
std::string EscapeTextCarriageReturns(std::string xml) {
    if (xml.find('\r') == std::string::npos) return xml;
    std::string out;
    out.reserve(xml.size() + 16);
    std::size_t i = 0;
    const auto copyThrough = [&](std::string_view end) {
        const std::size_t at = xml.find(end, i);
        const std::size_t stop = at == std::string::npos ? xml.size() : at + end.size();
        out.append(xml, i, stop - i);
        i = stop;
    };
    while (i < xml.size()) {
        const std::string_view rest = std::string_view(xml).substr(i);
        if (rest.rfind("<!--", 0) == 0) {
            copyThrough("-->");
        } else if (rest.rfind("<![CDATA[", 0) == 0) {
            copyThrough("]]>");
        } else if (rest.rfind("<?", 0) == 0) {
            copyThrough("?>");
        } else if (rest.front() == '<') {
            // A tag. Its attribute values hold no raw CR (the library escapes
            // it), so stopping early at a '>' inside one changes nothing.
            copyThrough(">");
        } else if (rest.front() == '\r') {
            out += "&#13;";
            ++i;
        } else {
            out.push_back(rest.front());
            ++i;
        }
    }
    return out;
}

}  // namespace

std::optional<std::string> FindSaveTextFault(std::string_view xml, const std::string& rootName) {
    try {
        pugi::xml_document doc;
        ParseOrFail(doc, xml, kParseFlags, "text");
        DocumentElement(doc, "text", rootName);
        return std::nullopt;
    } catch (const host::GameError& e) {
        return std::string(e.what());
    }
}

void FileOperate::ReadPlayerInfoText(std::string_view xml, const std::string& path, const std::string& rootName) {
    ReadSave(xml, path, rootName, kPlayerFields, PlayerInfoDic::playerInfoDic);
}

void FileOperate::ReadGoodsInfoText(std::string_view xml, const std::string& path, const std::string& rootName) {
    ReadSave(xml, path, rootName, kGoodsFields, GoodsInfoDic::goodsInfoDic);
}

void FileOperate::GetPlayerInfo(const std::string& persiDataPath, const std::string& rootName,
                                std::optional<UnwrittenSave>* unwritten) {
    host::log::Info("玩家信息路径:" + persiDataPath);
    if (!FileExists(persiDataPath)) {
        CreatePlayerInfo("PlayerInfo", "/PlayerInfo.xml", unwritten);
        return;
    }
    ReadSaveFile(persiDataPath, rootName, true);
}

void FileOperate::GetGoodsInfo(const std::string& persiDataPath, const std::string& rootName,
                               std::optional<UnwrittenSave>* unwritten) {
    if (!FileExists(persiDataPath)) {
        CreateGoodsInfo("GoodsInfo", "/GoodsInfo.xml", unwritten);
        return;
    }
    ReadSaveFile(persiDataPath, rootName, false);
}

void FileOperate::CreatePlayerInfo(const std::string& contentFileName, const std::string& createFileName,
                                   std::optional<UnwrittenSave>* unwritten) {
    if (!CreateFromTemplate(contentFileName, createFileName, "PlayerInfo", kPlayerFields, unwritten)) return;
    if (unwritten != nullptr && *unwritten) {
        ReadPlayerInfoText((*unwritten)->text, DataPath() + createFileName, "PlayerInfo");
        return;
    }
    host::log::Info("创建玩家信息XML 完毕...");
    InitPlayerInfoDic();
}

void FileOperate::InitPlayerInfoDic() { ReadSaveFile(DataPath() + "/PlayerInfo.xml", "PlayerInfo", true); }

void FileOperate::CreateGoodsInfo(const std::string& contentFileName, const std::string& createFileName,
                                  std::optional<UnwrittenSave>* unwritten) {
    if (!CreateFromTemplate(contentFileName, createFileName, "GoodsInfo", kGoodsFields, unwritten)) return;
    if (unwritten != nullptr && *unwritten) {
        ReadGoodsInfoText((*unwritten)->text, DataPath() + createFileName, "GoodsInfo");
        return;
    }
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
    // The document is written as UTF-8 (without byte-order mark), so a
    // declaration that names another encoding would misdescribe the bytes
    // and the next read would decode them wrongly.
    if (const pugi::xml_node decl = doc.first_child(); decl.type() == pugi::node_declaration) {
        if (pugi::xml_attribute enc = decl.attribute("encoding"); enc && !IsUtf8Name(enc.value())) {
            enc.set_value("utf-8");
        }
    }
    StringWriter w;
    doc.save(w, "\t", pugi::format_default, pugi::encoding_utf8);
    return EscapeTextCarriageReturns(std::move(w.out));
}

void FileOperate::XmlUpdate(const std::string& path, const std::string& rootName, const std::string& parentID,
                            const std::string& childElementKey, const std::string& childElementValue) {
    if (!FileExists(path)) {
        host::log::Error("路径: " + path + " XML文件不存在");
        return;
    }
    std::string why;
    const std::optional<std::string> text = host::ReadFile(path, host::read_limit::kSave, &why);
    if (!text) SaveError(path, "cannot be read: " + why);
    const std::string updated = UpdatedXmlText(*text, path, rootName, parentID, childElementKey, childElementValue);
    host::WriteFileAtomic(path, updated);  // raises on failure: no success line then
    host::log::Info("XML 已更新");
}

}  // namespace data
