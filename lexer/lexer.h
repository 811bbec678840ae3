// The built-in lexer: the %lexer declaration's token rules, their patterns'
// DFA, the overlaps between tokens and the parse states' choices among them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "analysis/analysis.h"
#include "core/model.h"

namespace vesk {

/// A range of code points, both ends included.
struct CodeRange {
  uint32_t lo = 0;
  uint32_t hi = 0;
};
using CodeSet = std::vector<CodeRange>;  // sorted, disjoint, not adjacent

/// One rule of the %lexer block: a token's pattern (or a skipped one).
struct LexRule {
  Symbol* sym = nullptr;      // the terminal; null for a skipped pattern
  std::string source;         // the pattern, or a plain string's text
  std::string written;        // the pattern or string as written, quotes included
  bool literal = false;       // a plain string ('if')
  std::string code;           // the value code (a function body), or empty
  int codeLine = 0;
  int line = 0;               // the rule's line in the grammar
  int priority = 0;           // the declared priority, 0 without one
  bool declaredPriority = false;
  int mode = 0;               // index in Lexer.modes
};

/// One state of the DFA: its moves, sorted by range, and the rules that
/// accept there, best first (higher priority, then declared earlier).
struct DfaMove {
  CodeRange range;
  int to = 0;
};
struct DfaState {
  std::vector<DfaMove> moves;
  std::vector<int> accepts;
};

/// The DFA of all modes: state 0 is the dead state, start[m] the start of
/// mode m. nfaStates and subsetStates are the sizes before minimisation.
struct Dfa {
  std::vector<DfaState> states;
  std::vector<int> start;
  int nfaStates = 0;
  int subsetStates = 0;
};

/// Two rules that match one string (the shortest found), with the winner.
struct Overlap {
  int winner = 0;
  int loser = 0;
  std::u32string example;
  bool sameState = false;     // some parse state can take both
  bool warned = false;        // reported as a warning (no declared priority settles it)
};

/// The lexer of one run (g->lexer).
struct Lexer {
  std::vector<LexRule> rules;
  std::vector<std::string> modes;  // modes[0] is "INITIAL"
  std::string external;            // the external tokenizer's code, or empty
  int externalLine = 0;
  Dfa dfa;
  std::vector<Overlap> overlaps;
  // The DFA states whose accept list has more than one rule, and for each
  // parse state its context: contexts[c][k] is the rule taken at the k-th of
  // those states in context c. Context 0 takes each list's first rule.
  // The terminals each state (by its record) can take, as FindActions built
  // its actions, before any default reduce (LexerRows).
  std::unordered_map<const State*, std::vector<int>> rows;
  std::vector<int> ambiguous;
  std::vector<int> stateContext;
  std::vector<std::vector<int>> contexts;
};

/// Builds the DFA of the rules (note [lexer DFA]); a pattern that cannot
/// be read is reported at its rule's line and counted in g->errorCnt.
Dfa Dfa_build(Grammar* g, const std::vector<LexRule>& rules, int nModes);

/// Reads g->lexerText into g->lexer (null without %lexer): the rules, the
/// terminals they name, the DFA. Errors are reported and counted.
void ReadLexer(Grammar* g);

/// The terminals the built-in lexer can hand the parser, by index: 1 for
/// "$" and for each terminal a rule makes, for every one when an external
/// tokenizer may make any; empty without %lexer. A token only a rule's
/// grammar names (a %wildcard, a token the actions never get) is 0.
std::vector<char> LexerTokens(const Grammar* g);

/// What RunAnalysis is to tell the lexer: each state's full action row
/// (none without a lexer).
ActionRowSink LexerRows(Grammar* g);

/// After the analysis: the overlaps, the parse states' contexts and the
/// warnings for overlaps that no declared priority settles.
void FindLexerContexts(Grammar* g);

/// Appends the lexer's section to the report (gram.out).
void ReportLexer(Grammar* g, FILE* fp);
/// Explains each overlap (option -e).
void ExplainOverlaps(Grammar* g, FILE* fp);
/// Prints the %lexer declaration again (option -g).
void ReprintLexer(Grammar* g);

/// The rule's name in messages: its token, or "skip".
std::string LexRule_name(const Lexer* lx, int rule);
/// A code-point string as a JavaScript string literal's body.
std::string quote_codepoints(const std::u32string& s);
/// Why the winner of an overlap wins, as messages say it.
std::string Overlap_reason(const Lexer* lx, const Overlap& ov);

/// Drops the lexer of the last run.
void Lexer_reset();

}  // namespace vesk
