// The packer of the parser's action table: each state's row of
// (lookahead, action) pairs is placed into one shared array without overlap.
#pragma once

namespace vesk {

struct acttab_index;

struct acttab_pair {
  int lookahead = -1;
  int action = -1;
};

/// The packed table and the row being collected. A slot holding (-1, -1) is
/// empty; every slot at `nAction` or above is empty.
struct acttab {
  int nAction = 0;            // one more than the highest slot ever written
  int nActionAlloc = 0;       // slots allocated in aAction
  acttab_pair* aAction = nullptr;
  acttab_pair* aLookahead = nullptr;  // the open row, in the order added
  int mnLookahead = 0;        // smallest lookahead of the open row
  int mnAction = 0;           // action of the first pair with mnLookahead
  int mxLookahead = 0;        // largest lookahead of the open row
  int nLookahead = 0;
  int nLookaheadAlloc = 0;
  acttab_index* index = nullptr;  // lookup structures that speed up placing
};

/// A new, empty packer.
acttab* acttab_alloc();
/// Releases the packer and both arrays.
void acttab_free(acttab* p);
/// Makes room for 25 more pairs in the open row.
void acttab_growrow(acttab* p);
/// Adds one pair to the open row (inline: it runs once for every pair of
/// every row).
void acttab_action(acttab* p, int lookahead, int action);
/// Places the open row (which must not be empty), empties it, and returns
/// its offset: the slot of its smallest lookahead minus that lookahead.
int acttab_insert(acttab* p);

}  // namespace vesk
