// The grammar model shared by every stage: the run's Grammar record, symbols,
// rules, configurations, states, actions and propagation links, with their pools.
#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "core/ref.h"

namespace vesk {

enum SymbolType {
  TERMINAL = 0,     // the name begins with an upper-case letter
  NONTERMINAL = 1,  // any other name ("$" and "error" included)
  COMPOUND = 2,     // a terminal class standing for several terminals
};
/// A precedence's associativity; UNSET while no precedence names the symbol.
enum Assoc { LEFT = 0, RIGHT = 1, NONE = 2, UNSET = 3 };
/// The numeric values are a sort key for action lists (after the lookahead)
/// and select the action numbers of the tables (compute_action).
enum ActionType {
  SHIFT = 0,
  ACCEPT = 1,
  REDUCE = 2,
  ERROR = 3,        // a shift that a non-associative tie made an error
  SSCONFLICT = 4,   // a shift that conflicts with another shift
  SRCONFLICT = 5,   // a reduce that lost a shift/reduce conflict
  RRCONFLICT = 6,   // a reduce that lost a reduce/reduce conflict
  SH_RESOLVED = 7,  // a shift that precedence dropped
  RD_RESOLVED = 8,  // a reduce that precedence dropped
  NOT_USED = 9,     // a reduce that the state's default reduce replaced
  SHIFTREDUCE = 10, // a shift into a state that only reduces, done at once
};
/// The work mark of the shift and follow-set computations.
enum ConfigStatus { COMPLETE = 0, INCOMPLETE = 1 };

/// Marks a table offset that has not been assigned (a state without actions
/// of that kind); the smallest int plus one.
constexpr int NO_OFFSET = INT_MIN + 1;

/// A first set: a packed bit set of one length per run, read and written
/// only through analysis/lookahead_set.h, as the follow sets (FollowSet).
using Set = uint64_t*;

struct Rule;
struct State;
struct Config;
struct Action;
struct Plink;
struct Transition;
struct AnalysisContext;
struct FollowSet;
struct Lexer;

/// A terminal, a nonterminal or a terminal class. Named symbols come from
/// Symbol_new; a class written in a rule ("A|B") is an anonymous COMPOUND
/// that only its rule refers to, named after its first member.
struct Symbol {
  const char* name = nullptr;    // interned
  int index = 0;                 // position in Grammar.symbols once numbered; before, creation order
  SymbolType type = TERMINAL;
  Rule* rule = nullptr;          // rules with this left-hand side through nextLhs, newest first
  Symbol* fallback = nullptr;    // the token %fallback names for this one, or null
  int prec = -1;                 // precedence level; -1 when none
  Assoc assoc = UNSET;
  Set firstSet = nullptr;        // nonterminals only (FindFirstSets)
  int lambda = 0;                // derives the empty string
  int useCnt = 0;                // Symbol_new calls for the name; for "error", mentions in the grammar
  const char* destructor = nullptr;  // the %destructor code, or null
  int destLine = 0;              // its line in the grammar; -1 once written in another symbol's case
  const char* dataType = nullptr;    // the %type text, or null
  int dtNum = 0;                 // data-type number: equal value types share one (print_stack_union)
  int nSubsym = 0;               // COMPOUND only: number of members
  Symbol** subsym = nullptr;     // COMPOUND only: the members in written order
  const char* repairValue = nullptr;  // %repair_value: its value when a repair inserts it, or null
  int line = 0;                  // the grammar line that first names it; 0 for "$" and made-up ones
  int undefinedReported = 0;     // "has no rules" was reported: once per symbol
};

/// One production. Its rhs and rhsAlias arrays come with the record.
struct Rule {
  Symbol* lhs = nullptr;
  const char* lhsAlias = nullptr;  // the label after the left-hand side, or null
  int lhsStart = 0;              // lhs is the start symbol: never a state's default reduce
  int ruleLine = 0;              // line of the period that ends the rule
  int nrhs = 0;
  Symbol** rhs = nullptr;        // nrhs symbols; an anonymous COMPOUND where terminals were joined
  const char** rhsAlias = nullptr;  // nrhs labels, each null when none
  int line = 0;                  // line where the code begins (ruleLine for a rule without code)
  const char* code = nullptr;    // as read, null when none; translate_code puts its translation here
  const char* codePrefix = nullptr;  // written before the code (a destructor call), or null
  const char* codeSuffix = nullptr;  // written after it (destructor calls, the left-hand store)
  int noCode = 0;                // nothing to write for the rule: it goes under "default:"
  int codeEmitted = 0;           // its case has been written (emit_reduce_cases)
  Symbol* precSym = nullptr;     // gives the rule its precedence: a mark, else derived; null when none
  int index = 0;                 // 0-based position in the grammar file
  int iRule = 0;                 // number in the tables: rules with code first (NumberRules)
  int canReduce = 0;             // some state reduces by the rule (FindActions)
  int doesReduce = 0;            // a reduce by it is left in the final tables (PackTables)
  Rule* nextLhs = nullptr;       // next rule with the same left-hand side
  Rule* next = nullptr;          // next rule in Grammar.rule
  // The rule's text as put_rule_text shows it, made once by RuleText_build
  // (null before): text holds it without a cursor, textAt[i] is where the
  // cursor at position i (0..nrhs) goes, so textAt[nrhs] is its length.
  const char* text = nullptr;
  const int* textAt = nullptr;
};

// The records made in the greatest numbers refer to others through Refs
// (note [references] in ref.h): a configuration takes 28 bytes, a state 52,
// an action 16, a transition and a propagation link 8. A configuration does not record its
// state: every reader reaches it through its state's lists.

/// An LR(0) item of one state with its follow set and propagation links.
///
/// The union's member in use, stage by stage (an item at the start of its
/// rule has no backward links, so its field is null until FindFollowSets):
///
/// | stage                         | union member                          |
/// |-------------------------------|---------------------------------------|
/// | FindStates (buildshifts)      | bplp: links back to the items shifted from |
/// | FindLinks                     | bplp, emptied as it becomes fplp      |
/// | FindFollowSets                | order: the propagation order's chain  |
/// | after FindFollowSets          | bplp, null                            |
struct Config {
  Config() : bplp(nullptr) {}
  Ref<Rule> rp = nullptr;
  int dot : 31 = 0;              // 0 to rp->nrhs
  ConfigStatus status : 1 = COMPLETE;  // work mark of buildshifts and the follow walk
  Ref<FollowSet> fws = nullptr;  // null: not yet made (empty), or handed back
  Ref<Plink> fplp = nullptr;     // forward links: where this follow set flows
  union {
    Ref<Plink> bplp;     // backward links, until FindLinks turns them forward
    Ref<Config> order;   // in FindFollowSets: the next one to pass its set on
  };
  Ref<Config> next = nullptr;    // next of the state's list (State.cfp); also the free-list link
  Ref<Config> bp = nullptr;      // next of the state's basis list
};

/// One LR state.
struct State {
  Ref<Config> bp = nullptr;      // the basis, sorted, through Config.bp
  // The items, sorted, through Config.next: once the state is expanded, its
  // basis, one representative of each closure group and the complete items
  // at the start of their rules (note [closure groups] in analysis/states.cc;
  // State_items lists them all).
  Ref<Config> cfp = nullptr;
  int statenum = 0;              // equals the state's index in Grammar.sorted
  Ref<Action> ap = nullptr;      // the actions, through Action.next (from FindActions)
  // The successors found while the states are built, one per symbol after a
  // dot, in the order they were requested; FindActions makes them the SHIFT
  // actions and hands the arrays back (note [successors before actions] in
  // analysis/states.cc).
  Ref<Transition> shifts = nullptr;
  int nShifts = 0;
  int nTknAct = 0;               // actions with an action number on terminals (ResortStates)
  int nNtAct = 0;                // the same on nonterminals
  int iTknOfst = 0;              // offset of the terminal row in the packed table, or NO_OFFSET
  int iNtOfst = 0;               // offset of the nonterminal row, or NO_OFFSET
  Ref<Rule> pDfltReduce = nullptr;  // the rule of the default reduce, if any
  int iDfltReduce = 0;           // default action: the default rule's iRule, or nRule for an error
  int autoReduce = 0;            // the state does nothing but reduce by pDfltReduce
};

/// One entry of a state's action list.
struct Action {
  Ref<Symbol> sp = nullptr;      // the lookahead; "{default}" for the default reduce
  union Target {
    Ref<State> stp;  // SHIFT, SSCONFLICT, SH_RESOLVED, ERROR
    Ref<Rule> rp;    // REDUCE, SHIFTREDUCE, SRCONFLICT, RRCONFLICT, RD_RESOLVED, NOT_USED
    Target() : stp(nullptr) {}
  } x;
  Ref<Action> next = nullptr;    // also the free-list link
  ActionType type : 4 = SHIFT;
  // When CompressTables made this goto a copy of the action on another
  // symbol (through a unit rule), that symbol's index plus one, else 0
  // (Action_spOpt); the report names it. 28 bits hold any index: symbols
  // take over 64 bytes each, and the region holds 16 GiB.
  unsigned spOpt : 28 = 0;
};

/// One successor of a state: the symbol after the dot (a class stands for
/// each of its members) and the state it leads to.
struct Transition {
  Ref<Symbol> sp = nullptr;
  Ref<State> stp = nullptr;
};

/// One follow-set propagation link.
struct Plink {
  Ref<Config> cfp = nullptr;     // the configuration linked to
  Ref<Plink> next = nullptr;     // also the free-list link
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

/// One output file written under a temporary name in its own folder, which
/// takes the real name when the run ends without errors (OutputFiles_finish).
struct PendingOutput {
  std::string name;        // the real name, as messages give it
  std::string target;      // where it goes: the name, or the file a link names
  std::string temp;        // the temporary file; empty: written in place
  FILE* fp = nullptr;      // open until file_close
};

/// The output files of one run: the parser file's name, which the others
/// are named from, and the files written so far.
struct OutputFiles {
  std::string parserName;  // option -o, else the grammar file's name with ".js"; empty: the latter
  std::string lastName;    // the file opened last
  std::vector<PendingOutput> pending;
};

/// What one run's command line asks for (driver/options.cc fills it from
/// the option table): Booleans that are 0 until an option sets them, and
/// the names of -T and -o. The run's Grammar holds it, and every stage
/// reads its options there; each run has its own.
struct Options {
  int basisflag = 0;               // -b: only the basis configurations in the report
  int noCompress = 0;              // -c: the action table is not compressed
  int rpflag = 0;                  // -g: reprint the grammar instead of analysing it
  int nolinenosflag = 0;           // -l: no "// line" directives
  int showPrecedenceConflict = 0;  // -p: the report shows what precedence dropped
  int quiet = 0;                   // -q: no report file
  int noResort = 0;                // -r: states keep their construction order
  int statistics = 0;              // -s: statistics on standard output
  int version = 0;                 // -x, --version: only the version line
  std::optional<std::string> user_templatename;  // -T: the template file, when given
  int esmodule = 0;                // -m: the ES module template is the default
  int declarationsflag = 0;        // -t: TypeScript declarations (.d.ts) too
  int sourcemapflag = 0;           // -M: a source map (.js.map) too
  int explainflag = 0;             // -e: explain each conflict on standard error
  int help = 0;                    // -h, --help: the option listing on standard output
  std::string outputName;          // -o: the parser file's name; empty: from the grammar's
  int listErrors = 0;              // --list-errors: the error states as a messages file, on standard output
  int updateErrors = 0;            // --update-errors: the grammar's messages file re-keyed
  int smallflag = 0;               // --small: the small parser, without tracing, rule names or expected()
  int explainAll = 0;              // --explain-all: as -e, every conflict in full
};

/// One per run: the grammar as read, the automaton and the run's counts.
/// The declaration texts (name to defaultDest, tokenPrefix) are null until
/// their declaration is seen; a repeated one adds to the text.
struct Grammar {
  State** sorted = nullptr;      // the states by number (from FindStates; reordered by ResortStates)
  Rule* rule = nullptr;          // every rule through Rule.next, in iRule order once numbered
  Rule* startRule = nullptr;     // the grammar file's first rule; its lhs is the default start
  // nState counts every state built; nxState leaves out the auto-reducing
  // states that ResortStates moves to the end, which the parser never
  // enters: the report and the tables show only the first nxState states,
  // but action numbers are computed from nState.
  int nState = 0;
  int nxState = 0;
  int nRule = 0;
  int nSymbol = 0;               // terminals and nonterminals; the index of "{default}"
  int nTerminal = 0;             // terminals, "$" included: a symbol is one when its index is below
  Symbol** symbols = nullptr;    // every symbol in its final order (NumberSymbols)
  int errorCnt = 0;              // errors reported: the reader's count, then one per later error
  int designErrorCnt = 0;        // of those, the ones that leave the output files sound (Diag_designError)
  Symbol* errSym = nullptr;      // the symbol "error"
  Symbol* wildcard = nullptr;    // the %wildcard token, or null
  const char* name = nullptr;    // %name
  const char* extraArg = nullptr;    // %extra_argument
  const char* tokenType = nullptr;   // %token_type
  const char* defaultType = nullptr; // %default_type
  const char* startSymbol = nullptr; // %start_symbol
  const char* stackSize = nullptr;   // %stack_size
  const char* include = nullptr;     // %include
  const char* syntaxError = nullptr; // %syntax_error
  const char* messagesFile = nullptr;  // %error_messages: the messages file
  // The compiled messages file, for the parser file: the texts, and per
  // state the index of its text or -1; null without a messages file.
  const std::vector<std::string>* errorTexts = nullptr;
  const std::vector<int>* errorTextOf = nullptr;
  const char* stackOverflow = nullptr;  // %stack_overflow
  const char* parseFailure = nullptr;   // %parse_failure
  const char* parseAccept = nullptr;    // %parse_accept
  const char* extraCode = nullptr;   // %code
  const char* tokenDest = nullptr;   // %token_destructor
  const char* defaultDest = nullptr; // %default_destructor
  const char* filename = nullptr;    // the grammar file as named on the command line
  Options opts;                  // the command line's options
  OutputFiles outputs;           // the output files' names and those waiting for the run's end
  const char* tokenPrefix = nullptr; // %token_prefix
  const char* repair = nullptr;      // %repair: the parser repairs syntax errors; the default inserted value
  int nConflict = 0;             // parsing conflicts (FindActions)
  int nActionTab = 0;            // entries of the packed action table (PackTables)
  // The statistics' total table size: the bytes that the five packed tables
  // (yy_action to yy_default) take in the parser file; 0 without one.
  int tableSize = 0;
  int hasFallback = 0;           // some %fallback gave a token its fallback
  int defaultsChosen = 0;        // FindActions chose each state's default reduce
  const char* argv0 = nullptr;   // the program's name as invoked (for the template search)
  TextOrigin* textOrigins = nullptr;  // the reader's declaration values, newest first
  // The analysis's working records (analysis/context.h): made by
  // RunAnalysis, or by the first stage that needs them.
  AnalysisContext* analysis = nullptr;
  const char* lexerText = nullptr;   // the %lexer blocks as read, or null (lexer/)
  Lexer* lexer = nullptr;        // the built-in lexer read from them, or null
  int usesLocations = 0;             // some rule's code reads a location (@@X)
  int usesSymbolCodes = 0;           // some rule's code reads a symbol's code (@X)
};

// The region holds at most 16 GiB, and no more than the address space.
static_assert(uint64_t(sizeof(Symbol)) << 28 > std::min<uint64_t>(uint64_t(16) << 30, SIZE_MAX),
              "Action.spOpt holds every symbol index");

/// The symbol whose goto CompressTables copied into `ap` (Action.spOpt), or
/// null.
inline Symbol* Action_spOpt(const Grammar* g, const Action* ap) {
  return ap->spOpt ? g->symbols[ap->spOpt - 1] : nullptr;
}

/// The number the generated tables store for an action, or -1 for an action
/// that is not in them (a conflict's loser, one that precedence dropped, a
/// reduce the default replaced).
int compute_action(const Grammar* g, const Action* ap);

/// Reports exhausted memory, "Out of memory.  Aborting...", and ends the
/// run with status 1 (out_of_memory in core/support.h).
[[noreturn]] void memory_error();

/// Allocate zero-filled memory that lives until the next run starts
/// (Arena_reset); null when the region is exhausted.
void* arena_alloc(unsigned long bytes);
/// Gives the memory of everything ever taken from the arena back to the
/// system: every record of the model made so far is gone. A run starts with
/// it (PrepareGrammar), so that runs in one process do not add up.
void Arena_reset();
/// Runs `drop(p)` when the arena is next reset, before its memory goes: for
/// a record from the arena that holds memory of its own.
void arena_on_reset(void (*drop)(void*), void* p);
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

/// Memory for records of states that are read for the last time in state
/// order: chunk lists of consecutive states of about 60 KB each, each handed
/// back whole once the reader is past its states.
struct StateBlocks {
  struct Block {
    ChunkList memory;
    int endState = 0;  // the block holds records of the states before this one
  };
  std::vector<Block> blocks;
  size_t done = 0;  // blocks handed back so far
  size_t used = 0;  // bytes taken from the last block
};
/// Memory for a record of `state`; the states asked for never go down.
/// Null when none can be had.
void* StateBlocks_alloc(StateBlocks* sb, int state, unsigned long bytes);
/// Hands back the blocks that hold only states before `state`; returns the
/// first state whose records may still be held.
int StateBlocks_releaseBefore(StateBlocks* sb, int state);
/// Hands back every block; the store is empty again.
void StateBlocks_releaseAll(StateBlocks* sb);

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
/// Hands the memory of every record the pools ever made back to the system
/// and empties the free lists: a new run starts with empty pools.
void Pools_reset();

}  // namespace vesk
