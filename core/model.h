// The grammar model shared by every stage: the run's Grammar record, symbols,
// rules, configurations, states, actions and propagation links, with their pools.
#pragma once

#include <climits>
#include <new>
#include <string>

#include "core/ref.h"

namespace vesk {

enum SymbolType { TERMINAL = 0, NONTERMINAL = 1, COMPOUND = 2 };
enum Assoc { LEFT = 0, RIGHT = 1, NONE = 2, UNSET = 3 };
// The numeric values are a sort key for action lists and select action numbers.
enum ActionType {
  SHIFT = 0,
  ACCEPT = 1,
  REDUCE = 2,
  ERROR = 3,
  SSCONFLICT = 4,
  SRCONFLICT = 5,
  RRCONFLICT = 6,
  SH_RESOLVED = 7,
  RD_RESOLVED = 8,
  NOT_USED = 9,
  SHIFTREDUCE = 10,
};
enum ConfigStatus { COMPLETE = 0, INCOMPLETE = 1 };

/// Marks a table offset that has not been assigned.
constexpr int NO_OFFSET = INT_MIN + 1;

/// A terminal set: a byte set of support.h (one byte per terminal index,
/// `size` bytes long, see SetSize), or the analysis' packed bit set of first
/// and follow sets (analysis/lookahead_set.h).
using Set = char*;

struct Rule;
struct State;
struct Config;
struct Action;
struct Plink;

struct Symbol {
  const char* name = nullptr;
  int index = 0;
  SymbolType type = TERMINAL;
  Rule* rule = nullptr;          // rules with this left-hand side, newest first
  Symbol* fallback = nullptr;
  int prec = -1;
  Assoc assoc = UNSET;
  Set firstSet = nullptr;        // a packed bit set, nonterminals only
  int lambda = 0;
  int useCnt = 0;
  const char* destructor = nullptr;
  int destLine = 0;
  const char* dataType = nullptr;
  int dtNum = 0;
  int nSubsym = 0;               // COMPOUND only
  Symbol** subsym = nullptr;     // COMPOUND only, members in written order
};

struct Rule {
  Symbol* lhs = nullptr;
  const char* lhsAlias = nullptr;
  int lhsStart = 0;
  int ruleLine = 0;
  int nrhs = 0;
  Symbol** rhs = nullptr;        // nrhs entries, allocated with the record
  const char** rhsAlias = nullptr;
  int line = 0;
  const char* code = nullptr;
  const char* codePrefix = nullptr;
  const char* codeSuffix = nullptr;
  int noCode = 0;
  int codeEmitted = 0;
  Symbol* precSym = nullptr;
  int index = 0;
  int iRule = 0;
  int canReduce = 0;
  int doesReduce = 0;
  Rule* nextLhs = nullptr;
  Rule* next = nullptr;
};

// The records made in the greatest numbers refer to others through Refs
// (note [references] in ref.h): a configuration takes 32 bytes, a state 44,
// an action 20 and a propagation link 8. A configuration does not record its
// state: every reader reaches it through its state's lists.
struct Config {
  Config() : bplp(nullptr) {}
  Ref<Rule> rp = nullptr;
  int dot = 0;
  ConfigStatus status = COMPLETE;
  Ref<char> fws = nullptr;       // a Set; null: not yet made, or handed back
  Ref<Plink> fplp = nullptr;
  union {
    Ref<Plink> bplp;     // backward links, until FindLinks turns them forward
    Ref<Config> order;   // in FindFollowSets: the next one to pass its set on
  };
  Ref<Config> next = nullptr;
  Ref<Config> bp = nullptr;
};

struct State {
  Ref<Config> bp = nullptr;
  Ref<Config> cfp = nullptr;
  int statenum = 0;
  Ref<Action> ap = nullptr;
  int nTknAct = 0;
  int nNtAct = 0;
  int iTknOfst = 0;
  int iNtOfst = 0;
  Ref<Rule> pDfltReduce = nullptr;
  int iDfltReduce = 0;
  int autoReduce = 0;
};

struct Action {
  Ref<Symbol> sp = nullptr;
  ActionType type = SHIFT;
  union Target {
    Ref<State> stp;
    Ref<Rule> rp;
    Target() : stp(nullptr) {}
  } x;
  Ref<Symbol> spOpt = nullptr;
  Ref<Action> next = nullptr;
};

struct Plink {
  Ref<Config> cfp = nullptr;
  Ref<Plink> next = nullptr;
};

/// One value that the reader appended to a declaration text (%include, a
/// %destructor, ...): the text's slot, where the value begins in that text,
/// its length and the grammar line it starts on. The source map uses them.
struct TextOrigin {
  const char* const* slot = nullptr;
  size_t offset = 0;
  size_t length = 0;
  int line = 0;
  TextOrigin* next = nullptr;
};

struct Grammar {
  State** sorted = nullptr;
  Rule* rule = nullptr;
  Rule* startRule = nullptr;
  int nState = 0;
  int nxState = 0;
  int nRule = 0;
  int nSymbol = 0;
  int nTerminal = 0;
  Symbol** symbols = nullptr;
  int errorCnt = 0;
  Symbol* errSym = nullptr;
  Symbol* wildcard = nullptr;
  const char* name = nullptr;
  const char* extraArg = nullptr;
  const char* tokenType = nullptr;
  const char* defaultType = nullptr;
  const char* startSymbol = nullptr;
  const char* stackSize = nullptr;
  const char* include = nullptr;
  const char* syntaxError = nullptr;
  const char* stackOverflow = nullptr;
  const char* parseFailure = nullptr;
  const char* parseAccept = nullptr;
  const char* extraCode = nullptr;
  const char* tokenDest = nullptr;
  const char* defaultDest = nullptr;
  const char* filename = nullptr;
  char* outname = nullptr;
  const char* tokenPrefix = nullptr;
  int nConflict = 0;
  int nActionTab = 0;
  int tableSize = 0;
  int basisFlag = 0;
  int hasFallback = 0;
  int noLineNosFlag = 0;
  int esModule = 0;              // -m: the ES module template is the default
  int writeDeclarations = 0;     // -t: write the TypeScript declarations too
  int writeSourceMap = 0;        // -M: write a source map and link it
  int defaultsChosen = 0;        // FindActions chose each state's default reduce
  const char* argv0 = nullptr;
  TextOrigin* textOrigins = nullptr;  // newest first
};

/// Appends the rule as the report, the parser file and the reprint show it,
/// "lhs ::= a B|C", with " *" at position `cursor` (none when it is outside
/// 0..nrhs). A compound shows its members joined by "|", a token class
/// without members its own name. When `places` is not null it receives
/// nrhs + 1 offsets into *out: where a cursor at each position would go.
void put_rule_text(std::string* out, const Rule* rp, int cursor = -1, size_t* places = nullptr);

/// Report exhausted memory and end the process with status 1.
[[noreturn]] void memory_error();

/// Allocate zero-filled memory that lives until the process exits.
void* arena_alloc(unsigned long bytes);
/// Allocate a zero-filled record from the run's arena.
template <class T>
T* arena_new() {
  return new (arena_alloc(sizeof(T))) T();
}
/// A copy of `v` in the arena.
template <class T>
T* arena_copy(const T& v) {
  return new (arena_alloc(sizeof(T))) T(v);
}
/// `n` records side by side, each built with its defaults.
template <class T>
T* arena_new_array(int n) {
  T* p = static_cast<T*>(arena_alloc(sizeof(T) * n));
  for (int i = 0; i < n; i++) new (&p[i]) T();
  return p;
}

/// Memory carved from chunks of its own, for records that all die at one
/// moment: the whole list is handed back at once.
struct ChunkList {
  void* chunks = nullptr;  // newest first, linked through each chunk's head
  char* next = nullptr;
  unsigned long left = 0;
};
/// Memory from the list's chunks, not cleared (the callers fill every record
/// they take); null when none can be had.
void* ChunkList_alloc(ChunkList* cl, unsigned long bytes);
/// Hands every chunk of the list back to the system; the list is empty again.
void ChunkList_release(ChunkList* cl);

// Record pools: free lists refilled in blocks of 3, 100 and 100 records.
// A record taken from a pool keeps whatever its fields held before.
Config* newconfig();
void deleteconfig(Config* cfp);
Action* Action_new();
/// Returns one action to its pool.
void Action_delete(Action* ap);
Plink* Plink_new();
void Plink_delete(Plink* plp);
/// Hands the memory of every link ever made back to the system, for when no
/// link is read any more; the pool starts afresh.
void Plink_releaseAll();
/// The same for every configuration ever made.
void Config_releaseAll();
/// Forgets the free lists (for running several grammars in one process).
void Pools_reset();

/// Option variables set from the command line and read by the stages.
extern int showPrecedenceConflict;   // -p: show conflicts resolved by precedence
extern char* user_templatename;      // -T: template file name, or null

}  // namespace vesk
