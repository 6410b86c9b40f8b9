// Cross-checks the shipped tables and save templates in assets/ against the
// rules the game relies on, so a content edit that would break a level run,
// the upgrade cards or the first start fails here with the row named. The
// tables are read directly (nlohmann-json, pugixml) rather than through the
// game's loader; values are parsed with the game's own value forms. The asset
// folder comes from $JUICEBELT_ASSETS (CTest sets it), else the source tree's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <pugixml.hpp>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "framework/sys_convert.h"
#include "framework/value_forms.h"
#include "host/core/error.h"

namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------------------
// Loading

// One table row: member name -> the member's text (a string as is, a number
// as its decimal text).
using Row = std::map<std::string, std::string>;

struct TableLayout {
    const char* asset;
    const char* key;
    std::vector<std::string> fields;
};

const std::vector<TableLayout>& TableLayouts() {
    static const std::vector<TableLayout> layouts = {
        {"SceneInfo",
         "ScenesID",
         {"ScenesID", "ConveyorID", "CupIDs", "BackgroundColor", "ObjectPut", "GapPut", "CreateInterval",
          "CupWaterColor", "ObjectPutSum", "FixedBonus"}},
        {"ConveyorInfo", "ConveyorID", {"ConveyorID", "ConveyorName", "ConveyorSpeed", "ConveyorStyle"}},
        {"ObjectInfo", "ObjectID", {"ObjectID", "ObjectName", "ObjectFlowColor", "ObjectOutPut", "ObjectInterval"}},
        {"CupInfo", "CupID", {"CupID", "CupModelType", "CupMaxCapacity", "CupPassCapacity"}},
        {"GearInfo", "GearID", {"GearID", "GearValue", "GearChangeTime"}},
        {"AccountInfo",
         "ObjectGroupID",
         {"ObjectGroupID", "ObjectGroupTexture", "UnClockExpend", "UpgradeExpend", "UnClockEarning", "UpgradeEarning",
          "MaxUpgrade"}},
    };
    return layouts;
}

struct Table {
    std::vector<Row> rows;             // file order
    std::map<std::string, Row> byKey;  // first row of each key
};

struct Content {
    std::map<std::string, Table> tables;
    std::vector<std::string> loadErrors;  // one line per fault found while reading
    std::string playerXml, goodsXml;
    bool havePlayerXml = false, haveGoodsXml = false;

    const Table& T(const std::string& name) const { return tables.at(name); }
};

// $JUICEBELT_ASSETS, else the assets/ folder beside this test's source tree.
fs::path AssetRoot() {
    if (const char* env = std::getenv("JUICEBELT_ASSETS"); env != nullptr && *env != '\0') return fs::path(env);
    return fs::path(__FILE__).parent_path().parent_path().parent_path() / "assets";
}

// A text asset by resource path: <root>/<path>.json, else .xml, else .txt.
std::optional<std::string> LoadText(const std::string& resourcePath) {
    for (const char* ext : {".json", ".xml", ".txt"}) {
        const fs::path p = AssetRoot() / (resourcePath + ext);
        std::error_code ec;
        if (!fs::is_regular_file(p, ec)) continue;
        std::ifstream in(p, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    return std::nullopt;
}

void LoadTable(const TableLayout& layout, Content& c) {
    Table& table = c.tables[layout.asset];
    const std::string where = std::string(layout.asset) + ": ";
    auto text = LoadText(layout.asset);
    if (!text) {
        c.loadErrors.push_back(where + "no text asset under " + AssetRoot().string());
        return;
    }
    nlohmann::json root;
    try {
        root = nlohmann::json::parse(*text);
    } catch (const std::exception& e) {
        c.loadErrors.push_back(where + "not JSON: " + e.what());
        return;
    }
    if (!root.is_array()) {
        c.loadErrors.push_back(where + "root is not an array");
        return;
    }
    for (std::size_t i = 0; i < root.size(); ++i) {
        const std::string rowWhere = where + "row " + std::to_string(i) + ": ";
        const auto& obj = root[i];
        if (!obj.is_object()) {
            c.loadErrors.push_back(rowWhere + "not an object");
            continue;
        }
        Row row;
        bool complete = true;
        for (const auto& field : layout.fields) {
            auto it = obj.find(field);
            if (it == obj.end() || !(it->is_string() || it->is_number())) {
                c.loadErrors.push_back(rowWhere + "member " + field + " missing or neither string nor number");
                complete = false;
                continue;
            }
            // A number's text: dump() gives the integer or the shortest
            // decimal that reads back the same, as the game's loader sees it.
            row[field] = it->is_string() ? it->get<std::string>() : it->dump();
        }
        if (!complete) continue;
        const std::string& key = row[layout.key];
        if (table.byKey.count(key) != 0) {
            c.loadErrors.push_back(rowWhere + "duplicate key " + layout.key + "=" + key);
            continue;
        }
        table.byKey.emplace(key, row);
        table.rows.push_back(std::move(row));
    }
}

const Content& Shipped() {
    static const Content content = [] {
        Content c;
        for (const auto& layout : TableLayouts()) LoadTable(layout, c);
        if (auto t = LoadText("PlayerInfo")) c.playerXml = *t, c.havePlayerXml = true;
        if (auto t = LoadText("GoodsInfo")) c.goodsXml = *t, c.haveGoodsXml = true;
        return c;
    }();
    return content;
}

// ---------------------------------------------------------------------------
// Value helpers: each reports its own failure naming the row and returns none.

std::string Where(const char* table, const Row& row, const char* key) {
    auto it = row.find(key);
    return std::string(table) + " " + key + "=" + (it != row.end() ? it->second : "?");
}

std::optional<std::int32_t> Int(const std::string& text, const std::string& what) {
    try {
        return fw::ParseInt(text);
    } catch (const host::GameError& e) {
        ADD_FAILURE() << what << ": \"" << text << "\" is not an integer (" << e.what() << ")";
        return std::nullopt;
    }
}

std::optional<float> Float(const std::string& text, const std::string& what) {
    try {
        return fw::ParseFloat(text);
    } catch (const host::GameError& e) {
        ADD_FAILURE() << what << ": \"" << text << "\" is not a decimal (" << e.what() << ")";
        return std::nullopt;
    }
}

std::optional<std::vector<std::int32_t>> IntList(const std::string& text, const std::string& what) {
    try {
        return fw::ParseIntList(text);
    } catch (const host::GameError& e) {
        ADD_FAILURE() << what << ": \"" << text << "\" is not a list of integers (" << e.what() << ")";
        return std::nullopt;
    }
}

std::optional<std::vector<float>> FloatList(const std::string& text, const std::string& what) {
    try {
        return fw::ParseFloatList(text);
    } catch (const host::GameError& e) {
        ADD_FAILURE() << what << ": \"" << text << "\" is not a list of decimals (" << e.what() << ")";
        return std::nullopt;
    }
}

// A name used as the last segment of a resource path: lower-case letters,
// digits and "_" only, so it is a valid path on every platform and carries no
// "(" (a piece reports its name up to the first "(").
bool IsResourceName(const std::string& s) {
    if (s.empty()) return false;
    return std::all_of(s.begin(), s.end(),
                       [](char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_'; });
}

// ---------------------------------------------------------------------------
// The level model: what the spawner, the belt and the cups make of a level row.

constexpr const char* kBoard = "muban";  // the spawner spaces boards specially; the hammer never crushes them
constexpr double kStartX = 3.8;          // world x at which every piece is put
constexpr double kFinishX = -1.5;        // the supply ends once the last gap piece is left of it
constexpr double kFirstWait = 0.01;      // the spawn routine's wait before the first placement
constexpr double kFrame = 1.0 / 60.0;    // longest frame assumed: a wait may end up to one frame late
constexpr double kBoardShift = 0.05;     // an object piece after a board moves this much closer

struct Piece {
    std::string name;
    int output = 0;
    double interval = 0;
    bool board() const { return name == kBoard; }
};

struct Entry {
    int length = 0;
    Piece piece;
};

struct Level {
    int id = 0;
    std::string where;
    double speed = 0;
    double createInterval = 0;
    std::vector<Entry> objects, gaps;  // expanded entries [run length, object]
    std::vector<int> passCapacities;
    int putSum = 0;
    bool ok = false;  // every value resolved
};

std::optional<std::vector<Entry>> Expand(const std::string& plan, const std::string& what, const Content& c) {
    auto ints = IntList(plan, what);
    if (!ints) return std::nullopt;
    if (ints->empty() || ints->size() % 3 != 0) {
        ADD_FAILURE() << what << ": " << ints->size() << " integers, not a positive multiple of three";
        return std::nullopt;
    }
    std::vector<Entry> out;
    bool ok = true;
    for (std::size_t i = 0; i < ints->size(); i += 3) {
        const int runs = (*ints)[i], length = (*ints)[i + 1], id = (*ints)[i + 2];
        const std::string triple = what + " triple " + std::to_string(i / 3 + 1);
        // A zero run would let the supply end watch an earlier piece, or place nothing.
        if (runs < 1 || length < 1) {
            ADD_FAILURE() << triple << ": runs " << runs << " and run length " << length << " must both be at least 1";
            ok = false;
            continue;
        }
        auto it = c.T("ObjectInfo").byKey.find(std::to_string(id));
        if (it == c.T("ObjectInfo").byKey.end()) {
            ADD_FAILURE() << triple << ": object " << id << " is not in ObjectInfo";
            ok = false;
            continue;
        }
        const Row& obj = it->second;
        const std::string objWhere = Where("ObjectInfo", obj, "ObjectID");
        auto out1 = Int(obj.at("ObjectOutPut"), objWhere + " ObjectOutPut");
        auto interval = Float(obj.at("ObjectInterval"), objWhere + " ObjectInterval");
        if (!out1 || !interval) {
            ok = false;
            continue;
        }
        for (int r = 0; r < runs; ++r) out.push_back({length, {obj.at("ObjectName"), *out1, *interval}});
    }
    if (!ok) return std::nullopt;
    return out;
}

std::vector<Level> Levels(const Content& c) {
    std::vector<Level> levels;
    for (const Row& row : c.T("SceneInfo").rows) {
        Level lv;
        lv.where = Where("SceneInfo", row, "ScenesID");
        auto id = Int(row.at("ScenesID"), lv.where);
        if (id) lv.id = *id;
        bool ok = id.has_value();

        auto conv = c.T("ConveyorInfo").byKey.find(row.at("ConveyorID"));
        if (conv == c.T("ConveyorInfo").byKey.end()) {
            ADD_FAILURE() << lv.where << ": ConveyorID " << row.at("ConveyorID") << " is not in ConveyorInfo";
            ok = false;
        } else if (auto v = Float(conv->second.at("ConveyorSpeed"), lv.where + " conveyor speed")) {
            lv.speed = *v;
        } else {
            ok = false;
        }
        if (auto ci = FloatList(row.at("CreateInterval"), lv.where + " CreateInterval"); ci && !ci->empty()) {
            lv.createInterval = ci->front();
        } else {
            ok = false;
        }
        for (const auto& cupId : fw::SplitCommas(row.at("CupIDs"))) {
            auto cup = c.T("CupInfo").byKey.find(cupId);
            if (cup == c.T("CupInfo").byKey.end()) {
                ADD_FAILURE() << lv.where << ": cup \"" << cupId << "\" is not in CupInfo";
                ok = false;
            } else if (auto pass = Int(cup->second.at("CupPassCapacity"), "CupInfo " + cupId)) {
                lv.passCapacities.push_back(*pass);
            } else {
                ok = false;
            }
        }
        auto objects = Expand(row.at("ObjectPut"), lv.where + " ObjectPut", c);
        auto gaps = Expand(row.at("GapPut"), lv.where + " GapPut", c);
        if (objects) lv.objects = *objects;
        if (gaps) lv.gaps = *gaps;
        auto sum = Int(row.at("ObjectPutSum"), lv.where + " ObjectPutSum");
        if (sum) lv.putSum = *sum;
        lv.ok = ok && objects && gaps && sum && lv.gaps.size() >= lv.objects.size();
        levels.push_back(std::move(lv));
    }
    return levels;
}

// Belt length and piece count of one run of a level, as bounds over the random
// order in which the spawner draws the entries (and, if the gap plan has more
// entries than the object plan, over which gap entries it draws).
//
// Pieces hang on the carrier spaced by their ObjectInterval s: an object piece
// s after the previous piece, s - 0.05 after a board; a gap piece 2s, or s
// after a board. The carrier moves left at the belt speed v from the moment the
// run starts; the spawner places one piece every CreateInterval seconds after
// a first wait of 0.01 s. So the last piece, spaced C from the start point in
// total, passes the finish line at 0.01 + (3.8 + 1.5 + C) / v, and the run
// lasts that long or, if the placements fall behind, 0.01 + P * CreateInterval
// for P placements (each wait may overrun by one frame).
struct RunBounds {
    double lengthLo = 0, lengthHi = 0;  // total spacing C
    long piecesLo = 0, piecesHi = 0;    // placements P
    double minSpacing = 1e9;            // smallest spacing any piece can get
    double timeLo = 0, timeHi = 0;
};

RunBounds Bounds(const Level& lv) {
    RunBounds b;
    const bool boardGaps = std::any_of(lv.gaps.begin(), lv.gaps.end(), [](const Entry& e) { return e.piece.board(); });
    const bool boardObjects =
        std::any_of(lv.objects.begin(), lv.objects.end(), [](const Entry& e) { return e.piece.board(); });
    for (const Entry& e : lv.objects) {
        const double s = e.piece.interval;
        const double first = boardGaps ? s - kBoardShift : s;  // the run may follow a board
        const double rest = e.piece.board() ? s - kBoardShift : s;
        b.lengthLo += first + (e.length - 1) * rest;
        b.lengthHi += s + (e.length - 1) * rest;
        b.piecesLo += e.length;
        b.piecesHi += e.length;
        b.minSpacing = std::min(b.minSpacing, e.length > 1 ? std::min(first, rest) : first);
    }
    // The gap runs drawn: one per object run.
    struct GapSpan {
        double lo, hi;
        int pieces;
    };
    std::vector<GapSpan> spans;
    for (const Entry& e : lv.gaps) {
        const double s = e.piece.interval;
        const double firstHi = 2 * s;
        const double firstLo = boardObjects ? s : 2 * s;
        const double rest = e.piece.board() ? s : 2 * s;
        spans.push_back({firstLo + (e.length - 1) * rest, firstHi + (e.length - 1) * rest, e.length});
        b.minSpacing = std::min(b.minSpacing, e.length > 1 ? std::min(firstLo, rest) : firstLo);
    }
    const std::size_t drawn = std::min(lv.objects.size(), spans.size());
    auto pick = [&](auto key, bool smallest) {
        std::vector<double> v;
        for (const auto& s : spans) v.push_back(key(s));
        std::sort(v.begin(), v.end());
        if (!smallest) std::reverse(v.begin(), v.end());
        double sum = 0;
        for (std::size_t i = 0; i < drawn; ++i) sum += v[i];
        return sum;
    };
    b.lengthLo += pick([](const GapSpan& s) { return s.lo; }, true);
    b.lengthHi += pick([](const GapSpan& s) { return s.hi; }, false);
    b.piecesLo += static_cast<long>(pick([](const GapSpan& s) { return double(s.pieces); }, true));
    b.piecesHi += static_cast<long>(pick([](const GapSpan& s) { return double(s.pieces); }, false));
    const double travel = kStartX - kFinishX;
    b.timeLo = kFirstWait + std::max(b.piecesLo * lv.createInterval, (travel + b.lengthLo) / lv.speed);
    b.timeHi = kFirstWait + std::max(b.piecesHi * (lv.createInterval + kFrame), (travel + b.lengthHi) / lv.speed);
    return b;
}

// Pours the level can deliver at the least (only fruit: boards are never
// crushed; a crushed obstacle pours its own output, which is not counted), and
// what its cups need to win: every cup but the last at its pass capacity, the
// last one past it.
struct Supply {
    long fruit = 0;
    long need = 0;
    double margin() const { return need > 0 ? double(fruit) / double(need) : 0; }
};

Supply SupplyOf(const Level& lv) {
    Supply s;
    auto pours = [](const Entry& e) {
        return e.piece.board() || e.piece.output < 0 ? 0L : long(e.length) * e.piece.output;
    };
    for (const Entry& e : lv.objects) s.fruit += pours(e);
    std::vector<long> gapPours;
    for (const Entry& e : lv.gaps) gapPours.push_back(pours(e));
    std::sort(gapPours.begin(), gapPours.end());
    for (std::size_t i = 0; i < std::min(lv.objects.size(), gapPours.size()); ++i) s.fruit += gapPours[i];
    for (int pass : lv.passCapacities) s.need += pass;
    s.need += 1;
    return s;
}

struct Templates {
    pugi::xml_document player, goods;
    bool ok = false;
};

// The save templates parsed with comments and instructions kept, so the
// checks can see them.
const Templates& SaveTemplates() {
    static const Templates t = [] {
        Templates x;
        const auto& c = Shipped();
        const unsigned flags = pugi::parse_default | pugi::parse_comments | pugi::parse_pi | pugi::parse_doctype;
        x.ok = c.havePlayerXml && c.haveGoodsXml && x.player.load_string(c.playerXml.c_str(), flags) &&
               x.goods.load_string(c.goodsXml.c_str(), flags);
        return x;
    }();
    return t;
}

std::string PlayerField(const char* field) {
    const auto& t = SaveTemplates();
    for (auto rec : t.player.document_element().children()) {
        if (std::string(rec.attribute("ID").value()) == "1") return rec.child(field).text().get();
    }
    return "";
}

// ---------------------------------------------------------------------------
// The rules

TEST(Content, TablesLoadWithEveryMemberAndUniqueKeys) {
    const auto& c = Shipped();
    for (const auto& line : c.loadErrors) ADD_FAILURE() << line;
    for (const auto& layout : TableLayouts()) {
        EXPECT_FALSE(c.T(layout.asset).rows.empty()) << layout.asset << " has no rows";
    }
}

TEST(Content, ReferencedKeysExist) {
    const auto& c = Shipped();
    // Levels -> conveyors, cups, sky texture; put plans are checked on their own.
    for (const Row& row : c.T("SceneInfo").rows) {
        const std::string w = Where("SceneInfo", row, "ScenesID");
        EXPECT_EQ(c.T("ConveyorInfo").byKey.count(row.at("ConveyorID")), 1u)
            << w << ": ConveyorID " << row.at("ConveyorID") << " is not in ConveyorInfo";
        for (const auto& cupId : fw::SplitCommas(row.at("CupIDs"))) {
            EXPECT_EQ(c.T("CupInfo").byKey.count(cupId), 1u) << w << ": cup \"" << cupId << "\" is not in CupInfo";
            EXPECT_TRUE(IsResourceName(cupId)) << w << ": cup id \"" << cupId << "\" is not a template name";
        }
        EXPECT_TRUE(IsResourceName(row.at("BackgroundColor")))
            << w << ": sky texture \"" << row.at("BackgroundColor") << "\" is not a texture name";
    }
    for (const Row& row : c.T("AccountInfo").rows) {
        EXPECT_TRUE(IsResourceName(row.at("ObjectGroupTexture")))
            << Where("AccountInfo", row, "ObjectGroupID") << ": texture \"" << row.at("ObjectGroupTexture")
            << "\" is not a texture name";
    }
    // Keys that code builds from numbers must be the numbers' decimal texts.
    for (const char* table : {"SceneInfo", "ObjectInfo", "GearInfo", "AccountInfo"}) {
        const auto& layout = *std::find_if(TableLayouts().begin(), TableLayouts().end(),
                                           [&](const TableLayout& s) { return std::string(s.asset) == table; });
        for (const Row& row : c.T(table).rows) {
            const std::string& key = row.at(layout.key);
            if (auto n = Int(key, Where(table, row, layout.key))) {
                EXPECT_EQ(key, std::to_string(*n))
                    << Where(table, row, layout.key) << ": key is not plain decimal text";
            }
        }
    }
    // The save template's player record -> level, hammer, object group.
    ASSERT_TRUE(SaveTemplates().ok) << "save templates PlayerInfo/GoodsInfo missing or not XML";
    EXPECT_EQ(c.T("SceneInfo").byKey.count(PlayerField("PlayerLevel")), 1u)
        << "PlayerInfo template: PlayerLevel " << PlayerField("PlayerLevel") << " is not a level";
    EXPECT_EQ(c.T("AccountInfo").byKey.count(PlayerField("PlayerObjectGroupID")), 1u)
        << "PlayerInfo template: PlayerObjectGroupID " << PlayerField("PlayerObjectGroupID") << " is not a group";
    bool hammer = false;
    for (auto rec : SaveTemplates().goods.document_element().children()) {
        hammer = hammer || PlayerField("PlayerMachineID") == rec.attribute("ID").value();
    }
    EXPECT_TRUE(hammer) << "PlayerInfo template: PlayerMachineID " << PlayerField("PlayerMachineID")
                        << " is not a record of GoodsInfo";
}

TEST(Content, ObjectNamesAreUniqueTemplateNames) {
    const auto& c = Shipped();
    std::set<std::string> seen;
    for (const Row& row : c.T("ObjectInfo").rows) {
        const std::string w = Where("ObjectInfo", row, "ObjectID");
        const std::string& name = row.at("ObjectName");
        EXPECT_TRUE(IsResourceName(name)) << w << ": \"" << name << "\" is not a template name";
        // A crushed piece is found again by its name; a second row of the same
        // name would take over the first one's pours.
        EXPECT_TRUE(seen.insert(name).second) << w << ": name \"" << name << "\" used twice";
    }
    EXPECT_EQ(seen.count(kBoard), 1u) << "ObjectInfo: no board \"" << kBoard << "\" row";
}

TEST(Content, PutPlansAreTriplesOfExistingObjects) {
    const auto& c = Shipped();
    for (const Level& lv : Levels(c)) {
        EXPECT_GE(lv.gaps.size(), lv.objects.size())
            << lv.where << ": gap plan has " << lv.gaps.size() << " entries for " << lv.objects.size()
            << " object runs; every object run needs a gap run after it";
        EXPECT_FALSE(lv.objects.empty()) << lv.where << ": no object entries";
    }
}

TEST(Content, ObjectPutSumCountsTheObjectPieces) {
    const auto& c = Shipped();
    for (const Level& lv : Levels(c)) {
        long pieces = 0;
        for (const Entry& e : lv.objects) pieces += e.length;
        EXPECT_EQ(lv.putSum, pieces) << lv.where << ": ObjectPutSum " << lv.putSum << " but the object plan puts "
                                     << pieces << " pieces";
        // The count label has digit models for up to three digits.
        EXPECT_LT(lv.putSum, 1000) << lv.where << ": the count label shows at most three digits";
    }
}

TEST(Content, CupsExistAndNeedAtLeastOnePour) {
    const auto& c = Shipped();
    for (const Row& row : c.T("CupInfo").rows) {
        const std::string w = Where("CupInfo", row, "CupID");
        if (auto pass = Int(row.at("CupPassCapacity"), w + " CupPassCapacity")) {
            EXPECT_GE(*pass, 1) << w << ": CupPassCapacity " << *pass << " (the fill ratio divides by it)";
        }
        Int(row.at("CupMaxCapacity"), w + " CupMaxCapacity");
        EXPECT_TRUE(IsResourceName(row.at("CupID"))) << w << ": cup id is not a template name";
    }
    for (const Level& lv : Levels(c)) {
        EXPECT_FALSE(lv.passCapacities.empty()) << lv.where << ": no cups";
    }
}

// Every member that code parses as a number, with its form.
TEST(Content, NumbersParse) {
    enum class Form { Int, Float, FloatList, IntList };
    struct Field {
        const char* table;
        const char* field;
        Form form;
    };
    const Field fields[] = {
        {"SceneInfo", "ScenesID", Form::Int},
        {"SceneInfo", "ObjectPut", Form::IntList},
        {"SceneInfo", "GapPut", Form::IntList},
        {"SceneInfo", "CreateInterval", Form::FloatList},
        {"SceneInfo", "ObjectPutSum", Form::Int},
        {"SceneInfo", "FixedBonus", Form::Int},
        {"ConveyorInfo", "ConveyorSpeed", Form::Float},
        {"ObjectInfo", "ObjectID", Form::Int},
        {"ObjectInfo", "ObjectOutPut", Form::Int},
        {"ObjectInfo", "ObjectInterval", Form::Float},
        {"CupInfo", "CupMaxCapacity", Form::Int},
        {"CupInfo", "CupPassCapacity", Form::Int},
        {"GearInfo", "GearID", Form::Int},
        {"GearInfo", "GearValue", Form::FloatList},
        {"GearInfo", "GearChangeTime", Form::FloatList},
        {"AccountInfo", "ObjectGroupID", Form::Int},
        {"AccountInfo", "UnClockExpend", Form::Int},
        {"AccountInfo", "UpgradeExpend", Form::Int},
        {"AccountInfo", "UnClockEarning", Form::Int},
        {"AccountInfo", "UpgradeEarning", Form::Int},
        {"AccountInfo", "MaxUpgrade", Form::Int},
    };
    const auto& c = Shipped();
    for (const Field& f : fields) {
        const char* key = std::find_if(TableLayouts().begin(), TableLayouts().end(), [&](const TableLayout& s) {
                              return std::string(s.asset) == f.table;
                          })->key;
        for (const Row& row : c.T(f.table).rows) {
            const std::string w = Where(f.table, row, key) + " " + f.field;
            const std::string& text = row.at(f.field);
            switch (f.form) {
                case Form::Int: Int(text, w); break;
                case Form::IntList: IntList(text, w); break;
                case Form::FloatList: FloatList(text, w); break;
                case Form::Float:
                    if (auto v = Float(text, w)) {
                        EXPECT_GT(*v, 0.0f) << w << ": must be positive";
                    }
                    break;
            }
        }
    }
    for (const Row& row : c.T("SceneInfo").rows) {
        const std::string w = Where("SceneInfo", row, "ScenesID") + " CreateInterval";
        if (auto ci = FloatList(row.at("CreateInterval"), w)) {
            ASSERT_FALSE(ci->empty()) << w;
            EXPECT_GT(ci->front(), 0.0f) << w << ": the spawner waits this long after every piece";
        }
    }
    for (const Row& row : c.T("ObjectInfo").rows) {
        const std::string w = Where("ObjectInfo", row, "ObjectID") + " ObjectOutPut";
        // A negative pour would turn the cup's juice upside down.
        if (auto out = Int(row.at("ObjectOutPut"), w)) {
            EXPECT_GE(*out, 0) << w;
        }
    }
}

TEST(Content, ColoursHaveFourChannels) {
    struct Field {
        const char* table;
        const char* key;
        const char* field;
    };
    const Field fields[] = {{"SceneInfo", "ScenesID", "CupWaterColor"}, {"ObjectInfo", "ObjectID", "ObjectFlowColor"}};
    const auto& c = Shipped();
    for (const Field& f : fields) {
        for (const Row& row : c.T(f.table).rows) {
            const std::string w = Where(f.table, row, f.key) + " " + f.field;
            auto channels = IntList(row.at(f.field), w);
            if (!channels) continue;
            EXPECT_EQ(channels->size(), 4u) << w << ": \"" << row.at(f.field) << "\" needs red, green, blue, alpha";
            for (int ch : *channels) EXPECT_TRUE(ch >= 0 && ch <= 255) << w << ": channel " << ch << " outside 0..255";
        }
    }
}

TEST(Content, GearsOneToFiveAreComplete) {
    const auto& gears = Shipped().T("GearInfo").byKey;
    double previousStroke = std::numeric_limits<double>::infinity();
    for (int g = 1; g <= 5; ++g) {
        const std::string w = "GearInfo GearID=" + std::to_string(g);
        auto it = gears.find(std::to_string(g));
        if (it == gears.end()) {
            ADD_FAILURE() << w << ": missing; the hammer uses gears 1 to 5";
            continue;
        }
        auto values = FloatList(it->second.at("GearValue"), w + " GearValue");
        auto times = FloatList(it->second.at("GearChangeTime"), w + " GearChangeTime");
        if (values) {
            ASSERT_EQ(values->size(), 4u) << w << ": GearValue needs down, pause, up, stay";
            double stroke = 0;
            for (float v : *values) {
                EXPECT_GT(v, 0.0f) << w << ": a GearValue of 0 leaves the phase at the previous gear's speed";
                stroke += v;
            }
            // Each gear must strike noticeably faster than the one below.
            EXPECT_LT(stroke, previousStroke * 0.9) << w << ": stroke not faster than gear " << g - 1;
            previousStroke = stroke;
        }
        if (times) {
            ASSERT_EQ(times->size(), 2u) << w << ": GearChangeTime needs the hold and the release time";
            for (float t : *times) EXPECT_GE(t, 0.0f) << w << ": change time below 0";
            if (g < 5) {
                EXPECT_GT((*times)[0], 0.0f) << w << ": holding would never raise the gear";
            }
            if (g > 1) {
                EXPECT_GT((*times)[1], 0.0f) << w << ": releasing would never lower the gear";
            }
        }
    }
}

TEST(Content, ObjectGroupsAreInKeyOrder) {
    // The main page lists the cards in row order, current group first.
    std::optional<std::int32_t> previous;
    for (const Row& row : Shipped().T("AccountInfo").rows) {
        const std::string w = Where("AccountInfo", row, "ObjectGroupID");
        auto key = Int(row.at("ObjectGroupID"), w);
        if (!key) continue;
        if (previous) {
            EXPECT_GT(*key, *previous) << w << ": follows group " << *previous;
        }
        previous = key;
    }
}

TEST(Content, LevelsAreNumberedFromOneWithoutGaps) {
    const auto& levels = Shipped().T("SceneInfo");
    const int n = static_cast<int>(levels.rows.size());
    EXPECT_GE(n, 20) << "SceneInfo: " << n << " levels";
    for (int l = 1; l <= n; ++l) {
        EXPECT_EQ(levels.byKey.count(std::to_string(l)), 1u) << "SceneInfo: level " << l << " missing (of " << n << ")";
    }
}

// A won level L moves the player from group L to group L + 10 while L is not
// the last level; an unlock makes any group of the table current and moves the
// player to its level k - 9. So every group in the table and every group k + 10
// reached that way must exist and own a level.
TEST(Content, ReachableObjectGroupsExistWithTheirLevels) {
    const auto& c = Shipped();
    const auto& groups = c.T("AccountInfo");
    const int levelCount = static_cast<int>(c.T("SceneInfo").rows.size());
    ASSERT_TRUE(SaveTemplates().ok) << "save templates missing or not XML";
    auto start = Int(PlayerField("PlayerObjectGroupID"), "PlayerInfo template PlayerObjectGroupID");
    ASSERT_TRUE(start);

    std::set<std::int32_t> reached{*start};
    for (const Row& row : groups.rows) {
        if (auto k = Int(row.at("ObjectGroupID"), Where("AccountInfo", row, "ObjectGroupID")); k && *k >= *start) {
            reached.insert(*k);
        }
    }
    std::vector<std::int32_t> todo(reached.begin(), reached.end());
    std::map<std::int32_t, std::int32_t> from;  // group -> the group it is reached from by a win
    while (!todo.empty()) {
        const std::int32_t g = todo.back();
        todo.pop_back();
        if (g >= 1 && g < levelCount && reached.insert(g + 10).second) {
            from[g + 10] = g;
            todo.push_back(g + 10);
        }
    }
    for (std::int32_t k : reached) {
        const std::string how = from.count(k) ? " (reached by winning level " + std::to_string(from[k]) + ")" : "";
        EXPECT_EQ(groups.byKey.count(std::to_string(k)), 1u) << "AccountInfo: group " << k << how << " missing";
        EXPECT_TRUE(k - 9 >= 1 && k - 9 <= levelCount)
            << "AccountInfo: group " << k << how << " belongs to level " << k - 9 << ", which does not exist";
    }
}

TEST(Content, FruitSupplyExceedsWhatTheCupsNeed) {
    for (const Level& lv : Levels(Shipped())) {
        if (!lv.ok) continue;
        const Supply s = SupplyOf(lv);
        EXPECT_GT(s.fruit, s.need) << lv.where << ": the fruit pours " << s.fruit << ", the cups need " << s.need;
    }
}

TEST(Content, RunTakesOneToThreeMinutes) {
    for (const Level& lv : Levels(Shipped())) {
        if (!lv.ok) continue;
        const RunBounds b = Bounds(lv);
        EXPECT_GE(b.timeLo, 60.0) << lv.where << ": a run can end after " << b.timeLo << " s";
        EXPECT_LE(b.timeHi, 180.0) << lv.where << ": a run can last " << b.timeHi << " s";
        // Placements keep ahead of the belt: a piece never appears left of the
        // start point, even when every wait overruns by a frame.
        EXPECT_GE(b.minSpacing + 1e-9, lv.speed * (lv.createInterval + kFrame))
            << lv.where << ": a piece spaced " << b.minSpacing << " falls behind a belt that moves "
            << lv.speed * (lv.createInterval + kFrame) << " per placement";
    }
}

// Later levels are harder: the belt is not slower, there are not fewer cups or
// obstacles, and the supply leaves no more room than before.
TEST(Content, DifficultyGrowsOverTheLevels) {
    auto levels = Levels(Shipped());
    std::sort(levels.begin(), levels.end(), [](const Level& a, const Level& b) { return a.id < b.id; });
    const Level* prev = nullptr;
    auto obstacles = [](const Level& lv) {
        long n = 0;
        for (const auto* plan : {&lv.objects, &lv.gaps}) {
            for (const Entry& e : *plan) n += (!e.piece.board() && e.piece.output == 0) ? e.length : 0;
        }
        return n;
    };
    for (const Level& lv : levels) {
        if (!lv.ok) continue;
        if (prev != nullptr) {
            EXPECT_GE(lv.speed, prev->speed) << lv.where << ": belt slower than level " << prev->id;
            EXPECT_GE(lv.passCapacities.size(), prev->passCapacities.size())
                << lv.where << ": fewer cups than level " << prev->id;
            EXPECT_GE(obstacles(lv), obstacles(*prev)) << lv.where << ": fewer obstacles than level " << prev->id;
            EXPECT_LE(SupplyOf(lv).margin(), SupplyOf(*prev).margin() + 1e-9)
                << lv.where << ": more room between supply and need than level " << prev->id;
        }
        prev = &lv;
    }
}

// The upgrade card: the first upgrade is affordable after two wins even with
// no piece left on the belt, prices charge what they show, and the products
// the data center forms stay inside 32 bits.
TEST(Content, PriceCurveIsClimbable) {
    const auto& c = Shipped();
    ASSERT_TRUE(SaveTemplates().ok) << "save templates missing or not XML";
    auto gold = Int(PlayerField("PlayerGold"), "PlayerInfo template PlayerGold");
    auto upgrade = Int(PlayerField("PlayerUpgradeNum"), "PlayerInfo template PlayerUpgradeNum");
    auto level = Int(PlayerField("PlayerLevel"), "PlayerInfo template PlayerLevel");
    const auto group = c.T("AccountInfo").byKey.find(PlayerField("PlayerObjectGroupID"));
    ASSERT_TRUE(gold && upgrade && level && group != c.T("AccountInfo").byKey.end());
    auto bonus = [&](int l) -> long {
        auto it = c.T("SceneInfo").byKey.find(std::to_string(l));
        if (it == c.T("SceneInfo").byKey.end()) return 0;
        return Int(it->second.at("FixedBonus"), Where("SceneInfo", it->second, "ScenesID")).value_or(0);
    };
    auto firstPrice = Int(group->second.at("UpgradeExpend"), "start group UpgradeExpend");
    ASSERT_TRUE(firstPrice);
    EXPECT_GE(*gold + bonus(*level) + bonus(*level + 1), long(*firstPrice) * *upgrade)
        << "first upgrade costs " << long(*firstPrice) * *upgrade << ", two wins pay "
        << bonus(*level) + bonus(*level + 1);

    for (const Row& row : c.T("AccountInfo").rows) {
        const std::string w = Where("AccountInfo", row, "ObjectGroupID");
        auto unlock = Int(row.at("UnClockExpend"), w);
        auto expend = Int(row.at("UpgradeExpend"), w);
        auto earning = Int(row.at("UpgradeEarning"), w);
        auto maxUp = Int(row.at("MaxUpgrade"), w);
        if (!unlock || !expend || !earning || !maxUp) continue;
        EXPECT_GE(*maxUp, 1) << w;
        std::vector<std::int64_t> prices{*unlock};
        for (int n = 1; n <= *maxUp; ++n) prices.push_back(std::int64_t(*expend) * n);
        for (std::int64_t p : prices) {
            EXPECT_LE(p, std::numeric_limits<std::int32_t>::max()) << w << ": price " << p;
            EXPECT_EQ(fw::SysConvert::StrToNum(fw::SysConvert::NumToStr(p)), p)
                << w << ": price " << p << " is shown as " << fw::SysConvert::NumToStr(p) << " and charges that";
        }
        EXPECT_LE(std::int64_t(*earning) * *maxUp, std::numeric_limits<std::int32_t>::max() / 1000)
            << w << ": earning per piece at the top upgrade leaves no room for the winnings";
    }
    // Every group pays at least as much per piece as the one before it.
    std::optional<std::int32_t> previous;
    for (const Row& row : c.T("AccountInfo").rows) {
        auto e = Int(row.at("UpgradeEarning"), Where("AccountInfo", row, "ObjectGroupID"));
        if (e && previous) {
            EXPECT_GE(*e, *previous) << Where("AccountInfo", row, "ObjectGroupID");
        }
        if (e) previous = e;
    }
}

// Both templates as the save reader requires them: the document element named
// like the file, record elements with a unique ID, field elements only.
TEST(Content, SaveTemplatesHaveTheReadersShape) {
    struct Doc {
        const char* name;
        std::vector<std::string> fields;
        const pugi::xml_document* doc;
    };
    ASSERT_TRUE(SaveTemplates().ok) << "save templates PlayerInfo/GoodsInfo missing or not XML";
    const Doc docs[] = {
        {"PlayerInfo",
         {"PlayerLevel", "PlayerGold", "PlayerMachineID", "PlayerObjectGroupID", "PlayerUpgradeNum"},
         &SaveTemplates().player},
        {"GoodsInfo", {"GoodsName", "GoodsValue", "GoodsPrice", "GoodsClock"}, &SaveTemplates().goods},
    };
    for (const Doc& d : docs) {
        const auto root = d.doc->document_element();
        EXPECT_STREQ(root.name(), d.name) << d.name << ": document element";
        std::set<std::string> ids;
        for (auto rec : root.children()) {
            ASSERT_EQ(rec.type(), pugi::node_element)
                << d.name << ": only record elements belong in the document element";
            const std::string id = rec.attribute("ID").value();
            EXPECT_FALSE(id.empty()) << d.name << ": record without ID";
            EXPECT_TRUE(ids.insert(id).second) << d.name << ": ID " << id << " twice";
            for (const auto& field : d.fields) {
                const auto el = rec.child(field.c_str());
                EXPECT_TRUE(el) << d.name << " ID=" << id << ": field " << field << " missing";
            }
            for (auto el : rec.children()) {
                ASSERT_EQ(el.type(), pugi::node_element)
                    << d.name << " ID=" << id << ": only field elements belong in a record";
                for (auto inner : el.children()) {
                    EXPECT_EQ(inner.type(), pugi::node_pcdata)
                        << d.name << " ID=" << id << " " << el.name() << ": a field holds plain text only";
                }
            }
        }
    }
    EXPECT_NE(PlayerField("PlayerLevel"), "") << "PlayerInfo: no record ID=1 with a level";
    const std::string w = "PlayerInfo template";
    Int(PlayerField("PlayerGold"), w + " PlayerGold");
    if (auto up = Int(PlayerField("PlayerUpgradeNum"), w + " PlayerUpgradeNum")) {
        EXPECT_GE(*up, 1) << w;
    }
    for (auto rec : SaveTemplates().goods.document_element().children()) {
        const std::string gw = std::string("GoodsInfo ID=") + rec.attribute("ID").value();
        IntList(rec.child("GoodsValue").text().get(), gw + " GoodsValue");
        Int(rec.child("GoodsPrice").text().get(), gw + " GoodsPrice");
        try {
            fw::ParseBool(rec.child("GoodsClock").text().get());
        } catch (const host::GameError& e) {
            ADD_FAILURE() << gw << " GoodsClock: " << e.what();
        }
    }
}

}  // namespace
