#include "codegen/acttab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace vesk {
namespace {

using Row = std::initializer_list<std::pair<int, int>>;

int Insert(acttab* p, Row row) {
  for (auto [lookahead, action] : row) acttab_action(p, lookahead, action);
  return acttab_insert(p);
}

// The used part of the table as "la:action" per slot, "-" for an empty one.
std::string Slots(const acttab* p) {
  std::string s;
  for (int i = 0; i < p->nAction; i++) {
    if (!s.empty()) s += ' ';
    const acttab_pair& a = p->aAction[i];
    s += a.lookahead < 0 ? "-" : std::to_string(a.lookahead) + ":" + std::to_string(a.action);
  }
  return s;
}

struct Packer : ::testing::Test {
  acttab* p = acttab_alloc();
  ~Packer() override { acttab_free(p); }
};

TEST_F(Packer, FirstRowGoesToIndexZeroLeavingGaps) {
  EXPECT_EQ(-3, Insert(p, {{3, 7}, {5, 9}}));
  EXPECT_EQ(3, p->nAction);
  EXPECT_EQ("3:7 - 5:9", Slots(p));
  EXPECT_GE(p->nActionAlloc, p->nAction);  // however much it grows by
  EXPECT_EQ(0, p->nLookahead);
}

TEST_F(Packer, IdenticalRowReusesThePlacement) {
  Insert(p, {{3, 7}, {5, 9}});
  EXPECT_EQ(-3, Insert(p, {{5, 9}, {3, 7}}));
  EXPECT_EQ("3:7 - 5:9", Slots(p));
}

TEST_F(Packer, NoReuseWhenTheWindowHoldsAnEntryALookupWouldAccept) {
  // With offset -1 a lookup of lookahead 3 would find (3, 6), which is not
  // part of the second row.
  EXPECT_EQ(-1, Insert(p, {{1, 5}, {3, 6}}));
  EXPECT_EQ(0, Insert(p, {{1, 5}}));
  EXPECT_EQ("1:5 1:5 3:6", Slots(p));
}

TEST_F(Packer, OfTwoPlacementsWithTheSameEntriesTheHigherIsReused) {
  EXPECT_EQ(-3, Insert(p, {{3, 7}, {5, 9}}));
  // Its lookahead 3 twice: the later pair wins the slot, so the entries of
  // offset -2 become those of offset -3.
  EXPECT_EQ(-2, Insert(p, {{3, 1}, {3, 7}, {5, 9}}));
  EXPECT_EQ("3:7 3:7 5:9 5:9", Slots(p));
  EXPECT_EQ(-2, Insert(p, {{3, 7}, {5, 9}}));
}

TEST_F(Packer, ARowGivingALookaheadTwiceIsNotReusedOverAForeignEntry) {
  EXPECT_EQ(-7, Insert(p, {{7, 2}, {17, 0}}));  // slots 0 and 10
  // Both pairs match slot 10, and two slots accept offset -7, as many as the
  // row has pairs; but one of them is (7, 2), which a lookup of lookahead 7
  // in this row's state would take for its own.
  const int ofst = Insert(p, {{17, 0}, {17, 0}});
  EXPECT_NE(-7, ofst);
  auto finds = [&](int la) {
    const int slot = ofst + la;
    return slot >= 0 && slot < p->nAction && p->aAction[slot].lookahead == la;
  };
  EXPECT_TRUE(finds(17));
  EXPECT_FALSE(finds(7));
}

TEST_F(Packer, EqualLookaheadsWithOtherActionsAreNotReused) {
  Insert(p, {{3, 7}, {5, 9}});
  EXPECT_NE(-3, Insert(p, {{3, 7}, {5, 8}}));
}

TEST_F(Packer, RowStartingAtLookaheadZeroFitsAtOrBelowTheEnd) {
  Insert(p, {{3, 7}, {5, 9}});
  EXPECT_EQ(3, Insert(p, {{0, 1}, {1, 2}}));
  EXPECT_EQ("3:7 - 5:9 0:1 1:2", Slots(p));
}

TEST_F(Packer, EmptySlotBeforeTheRowRulesOutAnIndex) {
  Insert(p, {{3, 7}, {5, 9}});
  // Index 3 has free slots for both pairs, but the empty slot 1 sits at
  // 3 - 1 - 1 and its lookahead -1 counts as a foreign entry; index 4 is next.
  EXPECT_EQ(3, Insert(p, {{1, 4}, {2, 4}}));
  EXPECT_EQ("3:7 - 5:9 - 1:4 2:4", Slots(p));
}

TEST_F(Packer, WhenEveryIndexIsRuledOutTheRowGoesPastTheCandidates) {
  EXPECT_EQ(-1, Insert(p, {{1, 1}, {3, 1}}));          // index 0; 24 slots allocated
  EXPECT_EQ(1, Insert(p, {{4, 1}, {0, 1}, {9, 1}}));   // index 1
  EXPECT_EQ(3, Insert(p, {{5, 1}, {3, 1}}));           // index 6: 4 would read slot 1
  // Candidates run below 24 - 10 = 14. Of those with slots i and i + 2 free,
  // 7, 9 and 11 give the offsets -1, 1 and 3 already used, and 12 and 13 are
  // ruled out by the empty slots 3 and 4; so the row goes to index 14.
  EXPECT_EQ(6, Insert(p, {{10, 1}, {8, 1}}));
  EXPECT_EQ("1:1 0:1 3:1 - - 4:1 3:1 - 5:1 - 9:1 - - - 8:1 - 10:1", Slots(p));
}

TEST_F(Packer, ARowFitsAcrossTheEndOfAFullRunOfSlots) {
  // Rows of lookahead 0 fill slots 0 to 62 and 65 to 127, one of lookahead 1
  // goes to slot 64 (slot 63's offset, 62, is taken) and another to slot 129
  // (128's offset, 127, is taken): slots 63 and 128 are the only holes, with
  // the 64 slots from 64 on full between them.
  int action = 0;
  for (int i = 0; i < 63; i++) Insert(p, {{0, action++}});
  EXPECT_EQ(63, Insert(p, {{1, action++}}));
  for (int i = 0; i < 63; i++) Insert(p, {{0, action++}});
  EXPECT_EQ(128, Insert(p, {{1, action++}}));
  // Lookaheads 100 and 165 are 65 apart: index 63 puts them on slots 63 and
  // 128, and its offset -37 is nobody's.
  EXPECT_EQ(-37, Insert(p, {{100, 1}, {165, 2}}));
  EXPECT_EQ(130, p->nAction);
}

TEST_F(Packer, SmallestLookaheadKeepsTheActionOfItsFirstPair) {
  acttab_action(p, 4, 1);
  acttab_action(p, 2, 7);
  acttab_action(p, 2, 8);
  EXPECT_EQ(2, p->mnLookahead);
  EXPECT_EQ(7, p->mnAction);
  EXPECT_EQ(4, p->mxLookahead);
}

TEST_F(Packer, RowsOfTheExpressionGrammar) {
  // Rows of s ::= e. e ::= e PLUS t. e ::= t. t ::= ID. in packing order.
  EXPECT_EQ(-4, Insert(p, {{4, 15}, {5, 2}, {6, 2}}));  // state 0, nonterminals
  EXPECT_EQ(3, Insert(p, {{0, 10}, {1, 1}}));           // state 2, terminals
  EXPECT_EQ(4, Insert(p, {{2, 9}}));                    // state 0, terminals
  EXPECT_EQ(4, Insert(p, {{2, 9}}));                    // state 1 reuses it
  EXPECT_EQ(-1, Insert(p, {{6, 7}}));                   // state 1, nonterminals
  EXPECT_EQ("4:15 5:2 6:2 0:10 1:1 6:7 2:9", Slots(p));
}

TEST_F(Packer, EveryLookupFindsExactlyItsOwnRow) {
  // Many rows of spread-out lookaheads, some repeated; afterwards a lookup of
  // any lookahead in any row's window hits exactly when the pair is the row's.
  std::vector<std::vector<std::pair<int, int>>> rows;
  std::vector<int> offsets;
  for (int r = 0; r < 60; r++) {
    std::vector<std::pair<int, int>> row = {
        {r % 7, 100 + r % 20}, {10 + r % 13, 200 + r % 20}, {30 + r % 5, 300 + r % 20}};
    for (auto [la, act] : row) acttab_action(p, la, act);
    rows.push_back(row);
    offsets.push_back(acttab_insert(p));
  }
  ASSERT_LE(p->nAction, p->nActionAlloc);
  for (size_t r = 0; r < rows.size(); r++) {
    for (int la = 0; la < 40; la++) {
      int slot = offsets[r] + la;
      bool hit = slot >= 0 && slot < p->nAction && p->aAction[slot].lookahead == la;
      int want = -1;
      for (auto [l, act] : rows[r]) {
        if (l == la) want = act;
      }
      EXPECT_EQ(want >= 0, hit) << "row " << r << " lookahead " << la;
      if (hit) {
        EXPECT_EQ(want, p->aAction[slot].action) << "row " << r;
      }
    }
  }
}


// The placement rules done literally, scanning the whole table for every
// candidate: the packer must choose exactly the same offsets.
struct Reference {
  std::vector<acttab_pair> a;
  int nAction = 0;

  int insert(const std::vector<std::pair<int, int>>& row) {
    int mn = row[0].first, mnAction = row[0].second, mx = row[0].first;
    for (auto [la, act] : row) {
      if (la > mx) mx = la;
      if (la < mn) mn = la, mnAction = act;
    }
    if (nAction + mx + 1 >= (int)a.size()) a.resize(nAction + mx + 1 + a.size() + 20);
    const int n = (int)row.size();
    std::vector<int> las;
    for (auto [la, act] : row) las.push_back(la);
    std::sort(las.begin(), las.end());
    const int distinct = (int)(std::unique(las.begin(), las.end()) - las.begin());
    int i = -1;
    for (int c = nAction - 1; c >= 0 && i < 0; c--) {
      if (a[c].lookahead != mn || a[c].action != mnAction) continue;
      bool same = true;
      for (auto [la, act] : row) {
        int k = la - mn + c;
        same = same && k >= 0 && k < nAction && a[k].lookahead == la && a[k].action == act;
      }
      int hits = 0;
      for (int s = 0; s < nAction; s++)
        if (a[s].lookahead >= 0 && a[s].lookahead == s + mn - c) hits++;
      // Counted by distinct lookaheads: a row that gives one twice has more
      // pairs than slots, and a count of its pairs would let in a foreign
      // entry (Packer.ARowGivingALookaheadTwiceIsNotReusedOverAForeignEntry).
      if (same && hits == n && hits == distinct) i = c;
    }
    if (i < 0) {
      int c = 0;
      for (; c < (int)a.size() - mx; c++) {
        if (a[c].lookahead >= 0) continue;
        bool ok = true;
        for (auto [la, act] : row) {
          int k = la - mn + c;
          ok = ok && k >= 0 && a[k].lookahead < 0;
        }
        for (int s = 0; s < nAction && ok; s++) ok = a[s].lookahead != s + mn - c;
        if (ok) break;
      }
      i = c;
    }
    for (auto [la, act] : row) {
      int k = la - mn + i;
      a[k] = acttab_pair{la, act};
      if (k >= nAction) nAction = k + 1;
    }
    return i - mn;
  }
};

TEST_F(Packer, SameChoicesAsTheLiteralRulesOnRandomRows) {
  unsigned seed = 12345;
  auto rnd = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return (int)((seed >> 8) % (unsigned)n);
  };
  Reference ref;
  std::vector<std::vector<std::pair<int, int>>> earlier;
  for (int r = 0; r < 600; r++) {
    std::vector<std::pair<int, int>> row;
    if (!earlier.empty() && rnd(4) == 0) {
      row = earlier[rnd((int)earlier.size())];  // a repeated row may be reused
    } else {
      int symbols = 5 + rnd(60);
      for (int la = 0; la < symbols; la++)
        if (rnd(5) == 0) row.push_back({la, rnd(6)});
      if (row.empty()) row.push_back({rnd(symbols), rnd(6)});
      if (rnd(10) == 0) row.push_back({row[0].first, 7});  // same lookahead twice
      std::swap(row.front(), row[rnd((int)row.size())]);
    }
    earlier.push_back(row);
    for (auto [la, act] : row) acttab_action(p, la, act);
    ASSERT_EQ(ref.insert(row), acttab_insert(p)) << "row " << r;
  }
  ASSERT_EQ(ref.nAction, p->nAction);
  for (int s = 0; s < p->nAction; s++) {
    EXPECT_EQ(ref.a[s].lookahead, p->aAction[s].lookahead);
    EXPECT_EQ(ref.a[s].action, p->aAction[s].action);
  }
}

// Rows drawn from a few shapes (the distances of the lookaheads from the
// smallest), put at many smallest lookaheads with few actions: rows of one
// shape meet each other's refused candidates, identical rows come back, and
// high lookaheads in a tightly allocated table exhaust the candidate range.
struct ShapeStream {
  const char* what;
  unsigned seed;
  int rows;
  int shapes;    // size of the pool of shapes
  int width;     // distances are below this
  int spread;    // a distance is in a shape with chance 1 / spread
  int bases;     // smallest lookaheads are below this
  int actions;   // action numbers are below this
  int shuffled;  // 1 in this many rows has its pairs out of order (0: none)
  int twice;     // 1 in this many rows has a lookahead twice (0: none)
  int rising;    // the smallest lookaheads also grow by this per row
};

TEST(PackerShapes, SameChoicesAsTheLiteralRules) {
  const ShapeStream streams[] = {
      {"few shapes at many bases", 1, 400, 6, 40, 4, 80, 3, 0, 0, 0},
      {"single pairs", 2, 900, 1, 1, 1, 60, 2, 0, 0, 0},
      {"narrow rows high up", 3, 900, 8, 4, 2, 400, 2, 0, 0, 0},
      {"shuffled rows and repeated lookaheads", 4, 400, 5, 30, 3, 50, 4, 3, 8, 0},
      {"wide dense shapes", 5, 150, 4, 90, 2, 30, 2, 5, 0, 0},
      // Single pairs that are seldom reused: most holes are refused because
      // a row already has the offset, or because the slot below is empty.
      {"single pairs with many actions", 6, 1500, 1, 1, 1, 300, 40, 0, 0, 0},
      // Every row's lookaheads above the earlier ones', so the offsets'
      // range is widened again and again with many slots filled.
      {"single pairs and shapes rising", 7, 1200, 6, 3, 2, 20, 5, 0, 0, 1},
      {"single pairs mixed with wider rows", 8, 1500, 8, 3, 2, 200, 6, 0, 0, 0},
  };
  for (const ShapeStream& st : streams) {
    SCOPED_TRACE(st.what);
    unsigned seed = st.seed;
    auto rnd = [&seed](int n) {
      seed = seed * 1103515245u + 12345u;
      return (int)((seed >> 8) % (unsigned)n);
    };
    std::vector<std::vector<int>> pool(st.shapes);
    for (std::vector<int>& shape : pool) {
      shape.push_back(0);
      for (int d = 1; d < st.width; d++)
        if (rnd(st.spread) == 0) shape.push_back(d);
    }
    acttab* p = acttab_alloc();
    Reference ref;
    for (int r = 0; r < st.rows; r++) {
      const std::vector<int>& shape = pool[rnd(st.shapes)];
      const int base = rnd(st.bases) + r * st.rising;
      std::vector<std::pair<int, int>> row;
      for (int d : shape) row.push_back({base + d, rnd(st.actions)});
      if (st.shuffled && rnd(st.shuffled) == 0)
        for (size_t j = row.size(); j > 1; j--) std::swap(row[j - 1], row[rnd((int)j)]);
      if (st.twice && rnd(st.twice) == 0) row.push_back({row[rnd((int)row.size())].first, rnd(st.actions)});
      for (auto [la, act] : row) acttab_action(p, la, act);
      ASSERT_EQ(ref.insert(row), acttab_insert(p)) << "row " << r;
    }
    ASSERT_EQ(ref.nAction, p->nAction);
    for (int s = 0; s < p->nAction; s++) {
      EXPECT_EQ(ref.a[s].lookahead, p->aAction[s].lookahead) << "slot " << s;
      EXPECT_EQ(ref.a[s].action, p->aAction[s].action) << "slot " << s;
    }
    acttab_free(p);
  }
}

// Many small tables, where every row lands near the top of the table and
// of its allocation: the tests at the table's last slots and at the end of
// the candidates decide most placements here.
TEST(PackerShapes, SameChoicesAsTheLiteralRulesInSmallTables) {
  unsigned seed = 2027;
  auto rnd = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return (int)((seed >> 8) % (unsigned)n);
  };
  for (int t = 0; t < 400; t++) {
    acttab* p = acttab_alloc();
    Reference ref;
    for (int r = 0; r < 10; r++) {
      std::vector<std::pair<int, int>> row = {{rnd(24), rnd(4)}};
      if (rnd(3) == 0) row.push_back({rnd(24), rnd(4)});
      for (auto [la, act] : row) acttab_action(p, la, act);
      ASSERT_EQ(ref.insert(row), acttab_insert(p)) << "table " << t << " row " << r;
    }
    acttab_free(p);
  }
}

}  // namespace
}  // namespace vesk
