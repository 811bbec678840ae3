// A plain LR parser over the final (resolved and compressed) actions, to
// check what the generated parser does with an example input.
#pragma once

#include <vector>

#include "core/model.h"

namespace vesk {

struct SimResult {
  bool accepted = false;
  int consumed = 0;             // tokens shifted before the end or the error
  std::vector<int> reductions;  // iRule of each reduction, in order
  std::vector<int> consumedAt;  // per reduction: the tokens shifted before it
};

/// Runs `tokens` (terminal indices, without the end of input) through the
/// final actions of `g`'s states, as the generated parser reads them.
SimResult Simulate(const Grammar* g, const std::vector<int>& tokens);

}  // namespace vesk
