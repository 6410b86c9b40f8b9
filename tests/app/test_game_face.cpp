// The game's face (game/face.h) on the real start scene in a game session:
// what its view shows through a level run and back, its commands acting as
// the player's input, and a warm read that allocates nothing.
#include "game/face.h"

#include <gtest/gtest.h>

#include "data/data_center.h"
#include "host/core/world.h"
#include "host/testing/alloc_counter.h"
#include "host/ui/canvas.h"
#include "session_fixture.h"
#include "ui/panel/game_panel.h"

namespace {

class GameFaceTest : public session_test::FaceSession {};

TEST_F(GameFaceTest, TheViewFollowsARunFromTheMainPageAndBack) {
    Start();
    ASSERT_TRUE(StepUntil(game::Screen::MainPage));
    const data::DataCenter& dc = data::DataCenter::Instance();
    EXPECT_EQ(view.gold, dc.Gold);
    EXPECT_EQ(view.shownLevel, dc.ShowId);
    EXPECT_GE(view.shownGold, 0);
    EXPECT_TRUE(view.start.ok);
    ASSERT_FALSE(view.cards.empty());
    int current = 0;
    for (const game::CardView& c : view.cards) current += c.current ? 1 : 0;
    EXPECT_EQ(current, 1);
    EXPECT_EQ(view.lastResult, game::RunResult::None);

    TapAt(view.start.at);
    ASSERT_TRUE(StepUntil(game::Screen::Run));
    for (int i = 0; i < 5; ++i) session->Step();  // the cups have had their first frame
    session->Face().Read(view);
    EXPECT_EQ(view.gear, 1);
    EXPECT_TRUE(view.touch.ok);
    EXPECT_TRUE(view.back.ok);
    ASSERT_TRUE(view.hasCup);
    EXPECT_EQ(view.cupIndex, 0);
    EXPECT_GT(view.cupCount, 0);
    EXPECT_EQ(view.cupFill, 0);
    EXPECT_GT(view.cupCapacity, 0);
    EXPECT_FALSE(view.CupFull());

    EXPECT_TRUE(session->Face().Back());
    ASSERT_TRUE(StepUntil(game::Screen::MainPage));
    EXPECT_EQ(view.lastResult, game::RunResult::Left);
    EXPECT_FALSE(session->Face().Back()) << "the main page without its settings takes no back key";
}

// A brief read, as a watcher that looks every frame makes it into the same
// view: the run's counts are its own, and nothing of a run stays after it.
TEST_F(GameFaceTest, ABriefReadCountsThePiecesLeftAndForgetsTheDeadEndNoticeOfARunLeft) {
    Start();
    ASSERT_TRUE(StepUntil(game::Screen::MainPage));
    TapAt(view.start.at);
    ASSERT_TRUE(StepUntil(game::Screen::Run));
    for (int i = 0; i < 300; ++i) session->Step();  // pieces on the belt
    session->Face().Read(view);
    int seen = 0;  // on screen, not crushed and no obstacle
    for (const game::PieceView& p : view.pieces) {
        seen += p.kind == game::PieceKind::Fruit || p.kind == game::PieceKind::Board ? 1 : 0;
    }
    ASSERT_GT(seen, 0);
    EXPECT_GE(view.piecesLeft, seen) << "the count takes in the pieces not yet on screen too";
    EXPECT_FALSE(view.cannotBeWon);

    game::GameView brief;
    session->Face().ReadBrief(brief);
    EXPECT_EQ(brief.piecesLeft, view.piecesLeft);
    host::SceneObject* hud = session->World().Find("GamePanel");
    ASSERT_NE(hud, nullptr);
    hud->GetComponent<My::UI::Panel::GamePanel>()->ShowRunCannotBeWon();
    session->Face().ReadBrief(brief);
    EXPECT_TRUE(brief.cannotBeWon);

    ASSERT_TRUE(session->Face().Back());
    for (int i = 0; i < 120 && brief.screen != game::Screen::MainPage; ++i) {
        session->Step();
        session->Face().ReadBrief(brief);
    }
    ASSERT_EQ(brief.screen, game::Screen::MainPage);
    EXPECT_FALSE(brief.cannotBeWon) << "the notice went with the run";
}

TEST_F(GameFaceTest, APointerFromTheTopLeftIsTheWorldsPointerWithYUp) {
    Start();
    const float height = host::UiSystem::Of(session->World()).ScreenSize().y;
    session->Face().PointerFromTop(host::PointerPhase::Down, {10, 20});
    session->Step();
    EXPECT_TRUE(session->World().PointerInput().State().held);
    EXPECT_FLOAT_EQ(session->World().PointerInput().State().position.x, 10);
    EXPECT_FLOAT_EQ(session->World().PointerInput().State().position.y, height - 20);
}

TEST_F(GameFaceTest, PauseTellsTheGameOnceAndTheViewSaysSo) {
    Start();
    session->Face().Pause(true);
    session->Face().Pause(true);  // a repeat changes nothing
    session->Face().Read(view);
    EXPECT_TRUE(view.paused);
    session->Face().Pause(false);
    session->Face().Read(view);
    EXPECT_FALSE(view.paused);
}

// A piece's extent in the view is everything the hammer can touch on it. A
// board that opens a gap run carries the box the spawner gives it left of its
// middle (x - 0.51 .. x - 0.21), and its trigger at its middle: the view must
// cover the trigger too, or a player timing the hammer by the view strikes
// an obstacle it believed past.
TEST_F(GameFaceTest, APiecesExtentCoversItsTriggerAtItsMiddle) {
    Start();
    ASSERT_TRUE(StepUntil(game::Screen::MainPage));
    TapAt(view.start.at);
    ASSERT_TRUE(StepUntil(game::Screen::Run));
    int boards = 0;
    for (int frame = 0; frame < 1200 && boards < 4; ++frame) {
        session->Step();
        if (frame % 20 != 0) continue;
        session->Face().Read(view);
        const host::SceneObject* carrier = session->Face().World().Find("ConveyorEnity");
        ASSERT_NE(carrier, nullptr);
        for (const host::SceneObject* p : carrier->Children()) {
            const float x = p->Position().x;
            if (!p->ActiveInHierarchy() || p->Name().rfind("muban", 0) != 0 || x < -2 || x > 2.5f) continue;
            bool covered = false;
            for (const game::PieceView& v : view.pieces) {
                covered = covered || (v.kind == game::PieceKind::Board && v.minX <= x - 0.049f && v.maxX >= x + 0.049f);
            }
            EXPECT_TRUE(covered) << "board at x " << x << ", frame " << frame;
            ++boards;
        }
    }
    EXPECT_GE(boards, 4) << "too few boards seen";
}

TEST_F(GameFaceTest, AWarmReadAllocatesNothingOnTheMainPageNorInARun) {
    Start();
    ASSERT_TRUE(StepUntil(game::Screen::MainPage));
    session->Face().Read(view);
    {
        host::testing::AllocationCounter count;
        session->Face().Read(view);
        EXPECT_EQ(count.Allocations(), 0u) << "main page";
    }
    TapAt(view.start.at);
    ASSERT_TRUE(StepUntil(game::Screen::Run));
    for (int i = 0; i < 300; ++i) session->Step();  // pieces on the belt
    session->Face().Read(view);
    session->Face().ReadBrief(view);
    session->Face().Read(view);
    ASSERT_FALSE(view.pieces.empty());
    host::testing::AllocationCounter count;
    session->Face().Read(view);
    session->Face().ReadBrief(view);
    EXPECT_EQ(count.Allocations(), 0u) << "level run";
}

}  // namespace
