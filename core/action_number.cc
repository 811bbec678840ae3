// The action numbers of the generated tables: states, then shift-reduces,
// reduces, the error, the accept.
#include "core/check.h"
#include "core/model.h"

namespace vesk {

int compute_action(const Grammar* g, const Action* ap) {
  switch (ap->type) {
    case SHIFT:
      return ap->x.stp->statenum;
    case SHIFTREDUCE:
      return g->nState + ap->x.rp->iRule;
    case REDUCE:
      return g->nState + g->nRule + ap->x.rp->iRule;
    case ERROR:
      return g->nState + 2 * g->nRule;
    case ACCEPT:
      return g->nState + 2 * g->nRule + 1;
    case SSCONFLICT:
    case SRCONFLICT:
    case RRCONFLICT:
    case SH_RESOLVED:
    case RD_RESOLVED:
    case NOT_USED:
      return -1;
  }
  UNREACHABLE();
}

}  // namespace vesk
