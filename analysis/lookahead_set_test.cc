// Follow sets against plain sets of terminals: random additions and unions
// between sets in both forms (bit sets, lists of words that become bit sets
// as they fill), with the growth each union reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "analysis/lookahead_set.h"

namespace vesk::testing {
namespace {

std::set<int> Contents(const FollowSet* s) {
  std::set<int> v;
  FollowSet_each(s, [&v](int e) { v.insert(e); });
  return v;
}

TEST(FollowSetForms, RandomOperationsAsPlainSets) {
  std::mt19937 rng(7);
  auto below = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  for (int words : {1, 3, 8, 40}) {
    for (int denseWords : {16, 0}) {
      Grammar g;
      g.nTerminal = words * 64;
      Analysis_of(&g).sets.denseWords = denseWords;
      LookaheadSet_size(&g);
      std::vector<FollowSet*> sets;
      std::vector<std::set<int>> want;
      for (int k = 0; k < 12; k++) {
        sets.push_back(FollowSet_new(&g));
        want.emplace_back();
      }
      for (int step = 0; step < 2000; step++) {
        const int a = below(12), b = below(12);
        if (below(3) == 0) {
          // Terminals cluster in a few words, as follow sets' do.
          const int e = below(4) == 0 ? below(g.nTerminal) : 64 * below(std::min(words, 3)) + below(64);
          FollowSet_add(&g, sets[a], e);
          want[a].insert(e);
        } else if (a != b) {
          const size_t before = want[a].size();
          want[a].insert(want[b].begin(), want[b].end());
          ASSERT_EQ(FollowSet_union(&g, sets[a], sets[b]), want[a].size() != before)
              << words << " words, step " << step;
        }
        ASSERT_EQ(Contents(sets[a]), want[a]) << words << " words, step " << step;
        const int e = below(g.nTerminal);
        ASSERT_EQ(FollowSet_has(sets[a], e), want[a].count(e) == 1);
        if (below(200) == 0) {  // a set given back and made again
          FollowSet_free(&g, sets[a]);
          sets[a] = FollowSet_new(&g);
          want[a].clear();
        }
      }
    }
  }
}

}  // namespace
}  // namespace vesk::testing
