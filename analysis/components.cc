// Tarjan's strongly connected components, with explicit stacks so that long
// chains do not exhaust the program's own.
#include "analysis/components.h"

#include <algorithm>
#include <utility>

namespace vesk {

int StrongComponents(const std::vector<int>& start, const std::vector<int>& to, std::vector<int>* comp) {
  const int n = int(start.size()) - 1;
  std::vector<int> order(n, -1);  // visit number
  std::vector<int> low(n, 0);
  std::vector<int> open;          // visited, not yet in a finished component
  std::vector<std::pair<int, int>> walk;  // (node, next edge)
  comp->assign(n, -1);
  int visits = 0, nComp = 0;
  for (int root = 0; root < n; root++) {
    if (order[root] >= 0) continue;
    order[root] = low[root] = visits++;
    open.push_back(root);
    walk.push_back({root, start[root]});
    while (!walk.empty()) {
      const int v = walk.back().first;
      if (walk.back().second < start[v + 1]) {
        const int w = to[walk.back().second++];
        if (order[w] < 0) {
          order[w] = low[w] = visits++;
          open.push_back(w);
          walk.push_back({w, start[w]});
        } else if ((*comp)[w] < 0) {
          low[v] = std::min(low[v], order[w]);
        }
        continue;
      }
      walk.pop_back();
      if (!walk.empty()) low[walk.back().first] = std::min(low[walk.back().first], low[v]);
      if (low[v] != order[v]) continue;
      // v roots a component: its members are on `open` from v up.
      for (int w = -1; w != v;) {
        w = open.back();
        open.pop_back();
        (*comp)[w] = nComp;
      }
      nComp++;
    }
  }
  return nComp;
}

}  // namespace vesk
