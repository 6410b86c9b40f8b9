// The due queue: entries come out when due, earliest first and in start
// order on ties; stale entries are dropped once they outnumber live ones.
#include "host/sched/due_queue.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using host::DueEntry;
using host::DueQueue;

std::vector<std::uint64_t> Seqs(const std::vector<DueEntry>& v) {
    std::vector<std::uint64_t> out;
    for (const DueEntry& e : v) out.push_back(e.seq);
    return out;
}

// In each entry the due time comes first and the start number second. A due time equal to the
// asked time counts as due, so TakeDue(20) takes the 10 and both 20s, and start number 2 precedes
// 3 although it was pushed later.
TEST(DueQueue, TakesOnlyWhatIsDueEarliestFirstTiesInStartOrder) {
    DueQueue q;
    q.Push({30, 1, 0, 0});
    q.Push({10, 4, 0, 0});
    q.Push({20, 3, 0, 0});
    q.Push({20, 2, 0, 0});
    std::vector<DueEntry> out;
    q.TakeDue(9, out);
    EXPECT_TRUE(out.empty());
    q.TakeDue(20, out);
    EXPECT_EQ(Seqs(out), (std::vector<std::uint64_t>{4, 2, 3}));
    EXPECT_EQ(q.Size(), 1u);
}

TEST(DueQueue, PruneDropsStaleEntriesOnlyWhenTheyAreMany) {
    DueQueue q;
    for (std::uint64_t i = 0; i < 200; ++i) q.Push({static_cast<std::int64_t>(i), i, 0, 0});
    const auto live = [](const DueEntry& e) { return e.seq % 4 == 0; };
    // The predicate rejects 150 of the 200 entries, but with 60 marked stale against 140 others
    // Prune leaves them alone. After 90 more marks it is 150 against 50, and the sweep keeps seqs
    // 0, 4, ... 196.
    for (int i = 0; i < 60; ++i) q.MarkStale();
    q.Prune(live);
    EXPECT_EQ(q.Size(), 200u) << "a few stale entries stay until they come out";
    for (int i = 0; i < 90; ++i) q.MarkStale();
    q.Prune(live);
    EXPECT_EQ(q.Size(), 50u);
    std::vector<DueEntry> out;
    q.TakeDue(1000, out);
    ASSERT_EQ(out.size(), 50u);
    EXPECT_EQ(out.front().seq, 0u);
    EXPECT_EQ(out.back().seq, 196u);
}

TEST(DueQueue, MergeByStartOrdersAFramesWork) {
    // Both inputs are unsorted and carry differing due times, yet the start number alone decides
    // the merged order.
    std::vector<DueEntry> everyFrame{{0, 5, 0, 0}, {0, 1, 0, 0}, {0, 9, 0, 0}};
    std::vector<DueEntry> due{{3, 7, 0, 0}, {1, 2, 0, 0}};
    std::vector<DueEntry> out;
    host::MergeByStart(everyFrame, due, out);
    EXPECT_EQ(Seqs(out), (std::vector<std::uint64_t>{1, 2, 5, 7, 9}));
}

}  // namespace
