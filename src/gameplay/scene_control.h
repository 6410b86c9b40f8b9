// The level controller: on GameEnter it reads the level's put plans from the
// data center, dresses the sky, and starts the spawn routine "ObjCreate",
// which takes pieces from the Fruit pool and hangs them on the carrier
// "ConveyorEnity" one every CreateIntervalTime seconds of game time (object
// run, gap run, object run, ...), then broadcasts ObjPutFinish once the last
// gap piece has been carried left of world x -1.5. GamePause stops the
// supply; GameExit also destroys every piece on the carrier.
// Rule for callers: the scene must hold "ConveyorEnity" and a published data
// center before the first GameEnter; every GameEnter starts afresh (new plan
// reading, new random order from the world's seeded random source), and
// makes the count labels' digits ready before the first one is shown.
//
// Cases the level data can produce, and what the spawner does:
// - a put plan that is empty or not made of whole triples: an error line, the
//   whole triples are used;
// - more object entries than gap entries: one warning, the remaining object
//   runs follow each other without gaps, and ObjPutFinish waits for the last
//   piece placed instead of the last gap piece;
// - a first placement that is a gap piece (the first object entry has run
//   length 0): it is spaced from its own start position, like a first object
//   piece (no extra gap before it);
// - a piece template that cannot be loaded: one warning per name and level
//   run; its place on the belt stays empty but is kept (the counters, ObjSum,
//   the spacing and the waits go on as if it were there), and when it was the
//   last gap piece, ObjPutFinish waits for its would-be place, carried along
//   in the carrier's frame;
// - a count label for a number below 0: no digit (as for more than three
//   digits); a digit template that cannot be loaded: an error line, that
//   digit is left out.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/core/component.h"
#include "host/core/handle.h"
#include "host/core/math.h"
#include "host/core/scene.h"
#include "host/draw/material.h"
#include "host/sched/routine.h"

namespace gameplay {

// Builds a number label of digit templates under `parent`.
class INumShowByArt {
public:
    virtual ~INumShowByArt() = default;
    virtual void NumShowByArt(std::int32_t num, const std::string& resPath, host::SceneObject* parent) = 0;
};

class SceneControl : public host::Component, public INumShowByArt {
public:
    // [run length, object ID]
    using Entry = std::array<std::int32_t, 2>;

    static constexpr const char* kRoutineName = "ObjCreate";
    // A plan expanding to more entries than this is cut there, with an error
    // line, instead of exhausting memory.
    static constexpr std::size_t kMaxEntries = 1u << 16;

    // World position of every new piece before it is hung on the carrier.
    host::Vec3 startPoint;
    host::ObjectRef conEnity;
    // Template setting "SkyMater": a material resource path. Shared: the sky
    // texture set here shows on every renderer drawing that material.
    std::shared_ptr<host::Material> SkyMater;
    std::vector<std::int32_t> ObjPutList;
    std::vector<Entry> ObjEachPutList;
    std::vector<std::int32_t> GapPutList;
    std::vector<Entry> GapEachPutList;
    float CreateIntervalTime = 0;
    std::int32_t ObjSum = 0;
    std::string BackColorResName;
    // Looked up when created (again when missing): the row of cups and the
    // hammer's striking volume, for RunCannotBeWon.
    host::ObjectRef cupsRow;
    host::ObjectRef hammer;

    // Event listeners.
    void GameEnter(const std::string& text);
    void GameExit();
    void GamePause();

    // The routine's first steps, public for tests.
    void GetValue();
    void SetValue();
    void GetObjPutValue();
    void GetGapPutValue();

    // A new spawn routine bound to this component.
    host::Routine ObjCreate();

    // True from this level run's ObjPutFinish until the next GameEnter or
    // GameExit: every piece of the plans has been placed and carried past.
    bool SupplyEnded() const { return supplyEnded_; }
    // The dead end of a level run: the run is on (no result yet: the row of
    // cups is still enabled, as from GameEnter until GamePause or GameExit),
    // its supply has ended, and no piece on the belt can still pour (every
    // piece left is crushed, a board, parked, or with its striking box past
    // the hammer's, or without one). No later pour can then win, and no loss
    // was judged (the current cup held at least its pass capacity at
    // ObjPutFinish, perhaps a full cup left unswapped): the run would go on
    // without end. The HUD offers a way out then; the run itself goes on, as
    // the rules have it, until the player leaves. Cheap while the supply is
    // on (one flag); allocates nothing.
    bool RunCannotBeWon();

    // Digits "resPath"+digit under `parent` (three, two or one by the length
    // of num's decimal text; none for other lengths and below 0), then
    // `parent` renamed "numParent", at local (0, 0.25, 0) with scale 1.
    void NumShowByArt(std::int32_t num, const std::string& resPath, host::SceneObject* parent) override;

    // Makes `count` pieces of template `name` (their "_base" prepared as a
    // placement does) and parks them under `carrier`, as pieces parked at the
    // belt's end are, so that many placements take one instead of making
    // one. The game itself never calls it: for runs that must not allocate
    // (benchmarks, tests). Returns how many were made (fewer when the
    // template cannot be made: logged once by the pool).
    static int WarmPool(host::SceneObject& carrier, const std::string& name, int count);

protected:
    void Configure(host::Settings& settings) override;
    void OnCreate() override;
    void OnDestroy() override;

private:
    struct Supply;
    // A piece's place for the end-of-supply test: the piece itself, or the
    // would-be place (carrier-local) of one that could not be made.
    struct Mark {
        bool set = false;
        bool missing = false;
        host::ObjectRef piece;
        host::Vec3 local;
    };

    host::SceneObject* Carrier();
    // Makes the count labels the level can show ready (PrepareDigits in
    // scene_control.cpp), so the level's first labels find their templates,
    // sprites and memory there and their frames allocate nothing. A digit
    // that cannot be made is left to the label itself to report.
    void PrepareDigits();
    // A piece on the carrier that a stroke can still reach and crush.
    static bool CanStillPour(const host::SceneObject& piece, float hammerMinX);
    // The piece for one placement, its "_base" child prepared; null when the
    // pool has none (reported once per name and supply).
    host::SceneObject* TakePiece(Supply& run, const std::string& name);
    void PlaceObjectPiece(Supply& run, host::SceneObject& carrier);
    void PlaceGapPiece(Supply& run, host::SceneObject& carrier);
    // Puts the piece (or its would-be place) at startPoint on the carrier,
    // spaced by s + e from the previous placement; returns its mark.
    Mark Hang(Supply& run, host::SceneObject& carrier, host::SceneObject* piece, float s, float e);
    static bool MarkX(const Mark& mark, host::SceneObject* carrier, float& x);

    bool supplyEnded_ = false;
};

}  // namespace gameplay
