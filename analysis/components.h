// Strongly connected components of a directed graph: the first sets' walk
// over nonterminals and the unit cycles' over the rules that vanish.
#pragma once

#include <vector>

namespace vesk {

/// The strongly connected components of the graph of nodes 0 to
/// start.size() - 2 whose edges from v lead to to[start[v]] ..
/// to[start[v + 1] - 1]. (*comp)[v] becomes the number of v's component;
/// components are numbered in the order Tarjan's walk finishes them, so
/// every component comes after each one it reaches. Returns their number.
/// Takes time in proportion to the nodes and edges (its stack is its own).
int StrongComponents(const std::vector<int>& start, const std::vector<int>& to, std::vector<int>* comp);

}  // namespace vesk
