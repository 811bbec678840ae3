#include "explain/explain.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <sstream>

#include "analysis/analysis.h"
#include "explain/automaton.h"
#include "explain/simulate.h"
#include "explain/test_oracles.h"
#include "tests/fixture/grammar_fixture.h"
#include "tests/fixture/need_tool.h"

namespace vesk::testing {
namespace {

// What the generated parser did with some tokens: accepted, and the rules
// it reduced by (from its trace).
struct NodeRun {
  bool accepted = false;
  std::vector<int> reductions;
};

std::string runCommand(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  pclose(p);
  return out;
}

// Generates the parser of `text` with the built program and feeds it each
// token list in Node.
std::vector<NodeRun> RunGenerated(const std::string& text, const std::vector<std::vector<std::string>>& inputs) {
  std::string dir = MakeTempDir();
  WriteFile(dir + "/g.y", text);
  RunVesk({"-q", "g.y"}, dir);
  WriteFile(dir + "/feed.js", R"(
const P = require(process.argv[2]);
for (const line of require('fs').readFileSync(process.argv[3], 'utf8').split('\n')) {
  if (line === '') continue;
  const p = new P();  // each line: ">" and the token names
  const red = [];
  let accepted = false, errored = false;  // a parser that recovered from an error still says Accept
  p.trace((l) => {
    const m = /^Reduce by rule (\d+)/.exec(l);
    if (m) red.push(Number(m[1]));
    if (l === 'Accept') accepted = true;
    if (/^Syntax error/.test(l)) errored = true;
  }, '');
  let failed = false;
  try {
    for (const n of line.slice(1).split(' ').filter(Boolean)) p.parse(P[n]);
    p.parse(0);
  } catch (e) { failed = true; }
  console.log((accepted && !errored && !failed ? 'accept' : 'reject') + red.map((r) => ' ' + r).join(''));
}
)");
  std::string lines;
  for (const auto& in : inputs) {
    lines += ">";
    for (const auto& t : in) lines += t + " ";
    lines += "\n";
  }
  WriteFile(dir + "/inputs.txt", lines);
  std::istringstream out(runCommand("node " + dir + "/feed.js " + dir + "/g.js " + dir + "/inputs.txt"));
  std::vector<NodeRun> runs;
  for (std::string line; std::getline(out, line);) {
    std::istringstream words(line);
    std::string verdict;
    words >> verdict;
    NodeRun r;
    r.accepted = verdict == "accept";
    for (int rule; words >> rule;) r.reductions.push_back(rule);
    runs.push_back(r);
  }
  return runs;
}

std::vector<std::string> names(const Grammar* g, const std::vector<int>& tokens) {
  std::vector<std::string> out;
  for (int t : tokens) out.push_back(g->symbols[t]->name);
  return out;
}

int startSymbol(const Oracle& o) {
  for (const Rule* rp : o.rules)
    if (rp->lhsStart) return rp->lhs->index;
  return -1;
}

// The leaves of a reading before its dot.
std::vector<int> beforeDot(const DerivationTree& t) {
  std::vector<int> l = Oracle::leaves(t), out;
  for (int s : l) {
    if (s == DOT_LEAF) break;
    out.push_back(s);
  }
  return out;
}

std::set<std::pair<int, int>> stateCores(const Grammar* g, int state) {
  std::set<std::pair<int, int>> c;
  std::vector<Item> items;
  State_items(g->sorted[state], &items);
  for (const Item& it : items) c.insert({it.rp->iRule, it.dot});
  return c;
}

// A tree's rules in preorder, empty leaves marked: two derivations differ
// exactly when their shapes do.
std::string Shape(const DerivationTree& t, int node = -1) {
  const DerivationNode& n = t.nodes[node < 0 ? t.root : node];
  std::string s = std::to_string(n.sym) + (n.vanish ? "[]" : "") + ":" + std::to_string(n.rule) + "(";
  if (!n.vanish)
    for (int k : n.kids) s += Shape(t, k) + ",";
  return s + ")";
}

bool isReduce(const Oracle& o, int rule, int dot) { return dot == o.rules[rule]->nrhs; }

// The properties every explanation must have, checked against the oracles.
void CheckProperties(Grammar* g, const Oracle& o, const Explanation& e) {
  SCOPED_TRACE(e.text);
  ASSERT_NE(e.cls, UNEXPLORED);
  int t = e.token;
  int start = startSymbol(o);
  EXPECT_EQ(e.text.rfind(std::string(g->filename) + ":", 0), 0u) << "opens with the file name";
  auto holdsItem = [&](const std::set<Oracle::Item>& items, int rule, int dot) {
    return isReduce(o, rule, dot) ? Oracle::holds(items, rule, dot, t) : Oracle::holdsCore(items, rule, dot);
  };
  for (int c = 0; c < 2; c++) {
    const ExampleReading& r = e.readings[c];
    // 1. The prefix leads from state 0 to the conflict state.
    EXPECT_EQ(Oracle::cores(o.lr1(r.prefix)), stateCores(g, e.state)) << "reading " << c;
    // 3. Each reading is a derivation from the start symbol, its leaves
    //    before the dot the prefix.
    EXPECT_EQ(o.checkTree(r.tree), "") << "reading " << c;
    EXPECT_EQ(r.tree.nodes[r.tree.root].sym, start);
    if (e.fromParser) {  // trees down to the tokens
      EXPECT_EQ(beforeDot(r.tree), std::vector<int>(r.tokens.begin(), r.tokens.begin() + r.dotAt));
    } else {
      EXPECT_EQ(beforeDot(r.tree), r.prefix);
    }
    // 4. Its tokens are a sentence of the grammar.
    EXPECT_GE(o.countParses(start, r.tokens), 1) << "reading " << c;
  }
  std::set<Oracle::Item> items = o.lr1(e.readings[0].prefix);
  if (e.cls == LALR_MERGE) {
    // 2. Each context holds only its own item with the token.
    std::set<Oracle::Item> other = o.lr1(e.readings[1].prefix);
    EXPECT_TRUE(holdsItem(items, e.rule1, e.dot1));
    EXPECT_FALSE(holdsItem(items, e.rule2, e.dot2));
    EXPECT_TRUE(holdsItem(other, e.rule2, e.dot2));
    EXPECT_FALSE(holdsItem(other, e.rule1, e.dot1));
    return;
  }
  // 2. One LR(1) state holds both items with the token.
  EXPECT_EQ(e.readings[0].prefix, e.readings[1].prefix);
  EXPECT_TRUE(holdsItem(items, e.rule1, e.dot1));
  EXPECT_TRUE(holdsItem(items, e.rule2, e.dot2));
  if (e.cls != AMBIGUOUS) return;
  // 3. Two different derivations with one root and one frontier.
  EXPECT_EQ(o.checkTree(e.part1), "");
  EXPECT_EQ(o.checkTree(e.part2), "");
  EXPECT_EQ(e.part1.nodes[e.part1.root].sym, e.part2.nodes[e.part2.root].sym);
  // One frontier: leaf for leaf the same symbol, or two terminals (a class
  // and a member, say) that one token stands for.
  auto sameFrontier = [&](const DerivationTree& x, const DerivationTree& y) {
    std::vector<int> lx = Oracle::leaves(x), ly = Oracle::leaves(y);
    if (lx.size() != ly.size()) return false;
    for (size_t i = 0; i < lx.size(); i++)
      if (lx[i] != ly[i] && !(lx[i] != DOT_LEAF && ly[i] != DOT_LEAF && o.first.at(lx[i]).size() >= 1 &&
                              o.rulesOf.count(lx[i]) == 0 && o.rulesOf.count(ly[i]) == 0 &&
                              std::any_of(o.first.at(lx[i]).begin(), o.first.at(lx[i]).end(),
                                          [&](int tok) { return o.first.at(ly[i]).count(tok) > 0; })))
        return false;
    return true;
  };
  EXPECT_TRUE(sameFrontier(e.part1, e.part2));
  EXPECT_NE(Shape(e.part1), Shape(e.part2));
  EXPECT_TRUE(sameFrontier(e.readings[0].tree, e.readings[1].tree));
  EXPECT_EQ(e.readings[0].tokens, e.readings[1].tokens);
  // 4. The tokens have two parse trees.
  EXPECT_EQ(o.countParses(start, e.readings[0].tokens), 2);
}

struct Case {
  const char* name;
  const char* grammar;
  std::vector<ConflictClass> classes;  // of the conflicts in the order printed
  bool withResolved = false;
};

const Case kCases[] = {
    {"dangling else", R"(
prog ::= stmt.
stmt ::= IF expr THEN stmt.
stmt ::= IF expr THEN stmt ELSE stmt.
stmt ::= OTHER.
expr ::= ID.
)", {AMBIGUOUS}},
    // Two operators without precedence: each state conflicts on both.
    {"binary operators", R"(
s ::= e.
e ::= e PLUS e.
e ::= e TIMES e.
e ::= NUM.
)", {AMBIGUOUS, AMBIGUOUS, AMBIGUOUS, AMBIGUOUS}},
    {"two reduces of one token", R"(
s ::= a.
s ::= b.
a ::= X.
b ::= X.
)", {AMBIGUOUS}},
    {"identical rules", R"(
s ::= a.
a ::= X Y.
a ::= X Y.
)", {AMBIGUOUS}},
    // LR(1) but not LALR(1): after A E and after B E the same state reduces.
    {"merged states", R"(
s ::= A e C.
s ::= A f D.
s ::= B e D.
s ::= B f C.
e ::= E.
f ::= E.
)", {LALR_MERGE, LALR_MERGE}},
    // The token after B tells the two apart: LR(2), not ambiguous.
    {"two tokens of lookahead", R"(
s ::= a B C.
s ::= b B D.
a ::= X.
b ::= X.
)", {LOOKAHEAD}},
    {"token class and token", R"(
s ::= ID.
s ::= KW|ID NUM.
)", {TOKEN_OVERLAP}},
    // Two optional parts: one X may be either.
    {"optional parts", R"(
s ::= a b.
a ::= X.
a ::= .
b ::= X.
b ::= .
)", {AMBIGUOUS}},
    // %left settles e PLUS e . PLUS: shown as a resolved ambiguity.
    {"resolved by left associativity", R"(
%left PLUS.
s ::= e.
e ::= e PLUS e.
e ::= NUM.
)", {AMBIGUOUS}, true},
    // %nonassoc makes the token an error there: shown with -p as well.
    {"settled into an error by nonassoc", R"(
%nonassoc EQ.
s ::= e.
e ::= e EQ e.
e ::= NUM.
)", {AMBIGUOUS}, true},
    // A class unifies with its member: X then C is an a or a b.
    {"class holding the next token", R"(
s ::= a C.
s ::= b C|D.
a ::= X.
b ::= X.
)", {AMBIGUOUS}},
    {"declared class holding the next token", R"(
%token_class cd C|D.
s ::= a C.
s ::= b cd.
a ::= X.
b ::= X.
)", {AMBIGUOUS}},
    // Only a climb through the left-recursive item, twice into one item,
    // gives the shift's side its second D: D D D . D D.
    {"climb through left recursion", R"(
s ::= n1 n1.
n1 ::= D D.
n1 ::= n1 D.
)", {AMBIGUOUS}},
};

// Each case, with the tables compressed and the states sorted (the default),
// uncompressed (-c) and in construction order (-r).
TEST(Explain, EveryCaseClassifiedWithItsProperties) {
  for (const Case& c : kCases)
    for (auto [compress, resort] : {std::pair{true, true}, {false, true}, {true, false}}) {
      SCOPED_TRACE(std::string(c.name) + (compress ? "" : " -c") + (resort ? "" : " -r"));
      Grammar* g = AnalyseGrammar(c.grammar, compress, resort);
      Oracle o(g);
      ExplainOptions opt;
      opt.withResolved = c.withResolved;
      std::vector<Explanation> es = ExplainAll(g, opt);
      ASSERT_EQ(es.size(), c.classes.size());
      for (size_t i = 0; i < es.size(); i++) {
        EXPECT_EQ(es[i].cls, c.classes[i]) << es[i].text;
        CheckProperties(g, o, es[i]);
      }
    }
}

// With the unifying search given no steps, an ambiguity is still found
// where the parser accepts the dropped reading's tokens: the parser's own
// tree is the second one (note [the parser's witness]); where it rejects
// them, the headline claims nothing.
TEST(Explain, ParserTreeWitnessesAnAmbiguity) {
  int witnessed = 0;
  for (const Case& c : kCases) {
    if (std::find(c.classes.begin(), c.classes.end(), AMBIGUOUS) == c.classes.end()) continue;
    SCOPED_TRACE(c.name);
    Grammar* g = AnalyseGrammar(c.grammar);
    Oracle o(g);
    ExplainOptions opt;
    opt.withResolved = c.withResolved;
    opt.unify.outerSteps = 0;
    for (const Explanation& e : ExplainAll(g, opt)) {
      SCOPED_TRACE(e.text);
      if (e.asError) {
        EXPECT_EQ(e.cls, UNDECIDED);
        EXPECT_NE(e.text.find("no ambiguity found within the search's bounds"), std::string::npos);
        continue;
      }
      EXPECT_EQ(e.cls, AMBIGUOUS);
      EXPECT_TRUE(e.fromParser);
      CheckProperties(g, o, e);
      witnessed++;
    }
  }
  EXPECT_GT(witnessed, 8);
}

// 5. The generated parser does what the explanation says: it accepts the
// ambiguous tokens by the kept tree's reductions and rejects the lost ones.
TEST(Explain, GeneratedParserDoesWhatTheExplanationSays) {
  VESK_NEED_TOOL("node");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Grammar* g = AnalyseGrammar(c.grammar);
    ExplainOptions opt;
    opt.withResolved = c.withResolved;
    std::vector<Explanation> es = ExplainAll(g, opt);
    std::vector<std::vector<std::string>> inputs;
    for (const Explanation& e : es) {
      int which = e.cls == AMBIGUOUS ? 0 : 1;
      inputs.push_back(names(g, e.readings[which].tokens));
    }
    // Codeless unit rules: the parser may take their gotos directly.
    auto skippable = [&](std::vector<int> rules) {
      std::vector<int> out;
      for (int r : rules) {
        const Rule* rp = nullptr;
        for (rp = g->rule; rp && rp->iRule != r; rp = rp->next) {
        }
        if (!(rp->nrhs == 1 && rp->noCode)) out.push_back(r);
      }
      return out;
    };
    std::vector<NodeRun> runs = RunGenerated(c.grammar, inputs);
    ASSERT_EQ(runs.size(), es.size());
    for (size_t i = 0; i < es.size(); i++) {
      const Explanation& e = es[i];
      SCOPED_TRACE(e.text);
      if (e.asError) {
        EXPECT_FALSE(runs[i].accepted);
      } else if (e.cls == AMBIGUOUS) {
        EXPECT_TRUE(runs[i].accepted);
        if (e.parserFollows) {
          EXPECT_EQ(skippable(runs[i].reductions), skippable(e.readings[0].reductions));
        }
        EXPECT_NE(e.text.find("the parser builds the first tree"), std::string::npos);
      } else {
        EXPECT_TRUE(e.lostRejected);
        EXPECT_FALSE(runs[i].accepted);
      }
    }
  }
}

// Three optional parts: in the later states the two readings give the X to
// o1 or o2, while the parser gives it to o0: it accepts the tokens by a
// third tree, and the verdict says so.
TEST(Explain, ParserTreeOfItsOwnSaidSo) {
  VESK_NEED_TOOL("node");
  const char* grammar = "s ::= K o0 o1 o2 E.\no0 ::= X.\no0 ::= .\no1 ::= X.\no1 ::= .\no2 ::= X.\no2 ::= .\n";
  Grammar* g = AnalyseGrammar(grammar);
  std::vector<Explanation> es = ExplainAll(g, ExplainOptions{});
  std::vector<std::vector<std::string>> inputs;
  for (const Explanation& e : es) inputs.push_back(names(g, e.readings[0].tokens));
  std::vector<NodeRun> runs = RunGenerated(grammar, inputs);
  ASSERT_EQ(runs.size(), es.size());
  int own = 0;
  for (size_t i = 0; i < es.size(); i++) {
    const Explanation& e = es[i];
    SCOPED_TRACE(e.text);
    ASSERT_EQ(e.cls, AMBIGUOUS);
    EXPECT_TRUE(runs[i].accepted);
    bool ofItsOwn = e.text.find(": the parser accepts these tokens by a tree of its own.\n") != std::string::npos;
    bool first = e.text.find(": the parser builds the first tree.\n") != std::string::npos;
    EXPECT_NE(ofItsOwn, first);
    if (ofItsOwn) {
      own++;
      EXPECT_NE(runs[i].reductions, e.readings[0].reductions);
      EXPECT_NE(runs[i].reductions, e.readings[1].reductions);
    }
  }
  EXPECT_GE(own, 1);
}

// The text with the grammar file's name (a temporary path) shown as "test.y".
std::string Text(Grammar* g, const ExplainOptions& opt) {
  std::string text = ExplainText(g, opt), name = g->filename;
  for (size_t at; (at = text.find(name)) != std::string::npos;) text.replace(at, name.size(), "test.y");
  return text;
}

// The run's budget bounds the whole: past it a conflict gets its context
// only, past twice it no search, each counted in the summary; and each
// block is handed on as soon as it is made, the summary last.
TEST(Explain, RunBudgetBoundsTheWholeAndBlocksStream) {
  Grammar* g = AnalyseGrammar(kCases[1].grammar);  // four ambiguous conflicts
  Oracle o(g);
  std::vector<Explanation> full = ExplainAll(g, ExplainOptions{});
  ASSERT_EQ(full.size(), 4u);
  // Budget spent by the first: the next gets its context only, and the
  // parser's witness still shows it ambiguous.
  ExplainOptions opt;
  opt.runBudget = full[0].work;
  std::vector<Explanation> es = ExplainAll(g, opt);
  ASSERT_EQ(es.size(), 4u);
  EXPECT_FALSE(es[0].contextOnly || es[0].unsearched);
  EXPECT_TRUE(es[1].contextOnly);
  EXPECT_EQ(es[1].cls, AMBIGUOUS);
  CheckProperties(g, o, es[1]);
  for (int i : {2, 3}) EXPECT_TRUE(es[i].contextOnly || es[i].unsearched);
  // Spent a quarter over by the first: the others are not searched.
  opt.runBudget = std::max(1L, full[0].work / 2);
  es = ExplainAll(g, opt);
  for (int i : {1, 2, 3}) {
    EXPECT_TRUE(es[i].unsearched);
    EXPECT_EQ(es[i].cls, UNEXPLORED);
    EXPECT_NE(es[i].text.find("  search  not searched: the explanations had spent the run's budget of steps\n"),
              std::string::npos);
  }
  std::vector<std::string> written;
  ExplainTo(g, opt, [&](const std::string& block) { written.push_back(block); });
  ASSERT_EQ(written.size(), 5u);
  for (int i = 0; i < 4; i++) EXPECT_EQ(written[i], es[i].text);
  EXPECT_EQ(written[4],
            "4 conflicts: 1 ambiguous, 0 need more lookahead, 0 LALR merges, 3 unexplored (3 not searched); "
            "4 causes; the run's budget of steps spent\n");
}

// Operators without precedence: n * n shift/reduce conflicts, each its own
// cause (n states, each reducing one operator, conflicting on every one).
std::string Operators(int n) {
  std::string text = "s ::= e.\ne ::= NUM.\n";
  for (int i = 0; i < n; i++) text += "e ::= e OP" + std::to_string(i) + " e.\n";
  return text;
}

// The blocks of an explanation text (each opens in column 1, its other
// lines are indented) and whatever follows them, one entry per line.
std::vector<std::string> Blocks(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("  ", 0) == 0 && !out.empty())
      out.back() += line + "\n";
    else
      out.push_back(line + "\n");
  }
  return out;
}

// Past the first fullLimit conflicts one line each, past listLimit a count,
// both said in the summary and a note; what comes before the limit is the
// text of the unlimited run, block for block.
TEST(Explain, LimitsListThenCountWhatFollowsTheFullBlocks) {
  Grammar* g = AnalyseGrammar(Operators(6));  // 36 conflicts
  ExplainOptions all;
  all.fullLimit = all.listLimit = 0;
  std::vector<std::string> whole = Blocks(Text(g, all));
  ASSERT_EQ(whole.size(), 37u);  // the blocks and the summary
  EXPECT_EQ(whole[36], "36 conflicts: 36 ambiguous, 0 need more lookahead, 0 LALR merges; 36 causes\n");
  struct Limits {
    long full, list;
  } cases[] = {{5, 20}, {5, 5}, {5, 0}, {1, 36}, {35, 36}, {36, 40}};
  for (auto [full, list] : cases) {
    SCOPED_TRACE(std::to_string(full) + " / " + std::to_string(list));
    ExplainOptions opt;
    opt.fullLimit = full;
    opt.listLimit = list;
    std::vector<std::string> got = Blocks(Text(g, opt));
    long listed = (list == 0 ? 36 : std::min(list, 36L)) - full;
    long left = 36 - full;
    ASSERT_EQ(got.size(), size_t(full + listed + (left > 0 ? 2 : 1)));
    for (long i = 0; i < full; i++) EXPECT_EQ(got[i], whole[i]);
    // A listed conflict: its block's opening and the rules of its two item
    // lines (kept first; one number where one rule shifts and reduces).
    for (long i = full; i < full + listed; i++) {
      std::string opening = whole[i].substr(0, whole[i].find(": the grammar is ambiguous"));
      std::vector<std::string> rules;
      for (size_t at = 0; rules.size() < 2 && (at = whole[i].find("   rule ", at)) != std::string::npos; at++)
        rules.push_back(whole[i].substr(at + 8, whole[i].find(',', at) - at - 8));
      ASSERT_EQ(rules.size(), 2u);
      std::string named = rules[0] == rules[1] ? "rule " + rules[0] : "rules " + rules[0] + " and " + rules[1];
      EXPECT_EQ(got[i], opening + ": " + named + ", not explained\n");
    }
    if (left == 0) {
      EXPECT_EQ(got.back(), whole.back());
      continue;
    }
    EXPECT_EQ(got[full + listed], "36 conflicts: " + std::to_string(full) + " ambiguous, 0 need more lookahead, 0 LALR merges; " +
                                      std::to_string(full) + (full == 1 ? " cause; " : " causes; ") +
                                      std::to_string(left) + " not explained\n");
    std::string how = listed == left ? (left == 1 ? "it is listed on one line" : "each is listed on one line")
                                     : std::to_string(listed) + " of them listed on one line each";
    EXPECT_EQ(got.back(), "note: " + std::to_string(left) + (left == 1 ? " conflict" : " conflicts") +
                              " past the first " + std::to_string(full) + (left == 1 ? " is" : " are") +
                              " not explained (" + how + "); run vesk with --explain-all to explain every one.\n");
  }
}

// The listed line of one conflict, exactly: a reduce/reduce conflict past
// a limit of one, with -p so that a settled conflict comes after it.
TEST(Explain, ListedLineNamesThePlaceAndBothRules) {
  Grammar* g = AnalyseGrammar(R"(
%left PLUS.
s ::= e.
s ::= a.
e ::= e PLUS e.
e ::= X.
a ::= X.
)");
  ExplainOptions opt;
  opt.withResolved = true;
  opt.fullLimit = 1;
  std::vector<std::string> got = Blocks(Text(g, opt));
  ASSERT_EQ(got.size(), 4u);
  // The conflict left to the parser first: X then the end, an e or an a
  // (rule 3, line 6, is kept over rule 4, line 7).
  EXPECT_EQ(got[0].substr(0, got[0].find('\n')).find(" (reduce/reduce): the grammar is ambiguous"),
            got[0].find(" (reduce/reduce)"));
  // e PLUS e . PLUS: %left keeps the reduce by rule 2 over the shift of
  // the same rule.
  EXPECT_EQ(got[1].substr(got[1].find(": rule")), ": rule 2, not explained\n");
  EXPECT_EQ(got[1].rfind("test.y:5: precedence settled the conflict in state ", 0), 0u);
  EXPECT_EQ(got[2], "1 conflict: 1 ambiguous, 0 need more lookahead, 0 LALR merges; 1 cause; 1 settled by precedence; "
                    "1 not explained\n");
  EXPECT_EQ(got[3], "note: 1 conflict past the first 1 is not explained (it is listed on one line); run vesk with "
                    "--explain-all to explain every one.\n");
}

// The program: -e stops explaining at 100 and --explain-all does not; the
// blocks before the limit are the same in both.
TEST(Explain, OptionExplainsTheFirstHundredAndExplainAllEvery) {
  std::string dir = MakeTempDir();
  WriteFile(dir + "/g.y", Operators(11));  // 121 conflicts
  RunResult some = RunVesk({"-q", "-e", "g.y"}, dir);
  RunResult every = RunVesk({"-q", "--explain-all", "g.y"}, dir);
  EXPECT_EQ(some.status, 1);
  EXPECT_EQ(every.status, 1);
  std::vector<std::string> a = Blocks(some.err), b = Blocks(every.err);
  ASSERT_EQ(a.size(), 100u + 21 + 3);  // the summary, the note, the count
  ASSERT_EQ(b.size(), 121u + 2);
  for (int i = 0; i < 100; i++) EXPECT_EQ(a[i], b[i]);
  EXPECT_EQ(a[121], "121 conflicts: 100 ambiguous, 0 need more lookahead, 0 LALR merges; 100 causes; 21 not explained\n");
  EXPECT_EQ(a[122], "note: 21 conflicts past the first 100 are not explained (each is listed on one line); run vesk "
                    "with --explain-all to explain every one.\n");
  EXPECT_EQ(a[123], "121 parsing conflicts.\n");
  EXPECT_EQ(b[121], "121 conflicts: 121 ambiguous, 0 need more lookahead, 0 LALR merges; 121 causes\n");
  EXPECT_EQ(b[122], "121 parsing conflicts.\n");
}

// Shortest strings that double at each of 40 rules (2^40 tokens), or empty
// ones whose reductions do: the sentence is cut at its bound, neither shown
// nor run, and the block says only what the trees prove.
TEST(Explain, SentencesPastTheirBoundAreCutNotBuilt) {
  for (const char* last : {"X", ""}) {
    SCOPED_TRACE(last);
    std::string text = "s ::= e.\ne ::= e P e.\ne ::= Y a0.\n";
    for (int i = 0; i < 40; i++) text += "a" + std::to_string(i) + " ::= a" + std::to_string(i + 1) + " a" +
                                         std::to_string(i + 1) + ".\n";
    text += std::string("a40 ::= ") + last + ".\n";
    Grammar* g = AnalyseGrammar(text);
    std::vector<Explanation> es = ExplainAll(g, ExplainOptions{});
    ASSERT_EQ(es.size(), 1u);
    EXPECT_EQ(es[0].cls, AMBIGUOUS);
    EXPECT_TRUE(es[0].readings[0].cut);
    EXPECT_LE(long(es[0].readings[0].tokens.size()), Tree_sentenceLimit);
    EXPECT_LE(long(es[0].readings[0].reductions.size()), Tree_reductionLimit);
    EXPECT_NE(es[0].text.find("\n  tokens  more than 1000 tokens, not shown\n"), std::string::npos);
    EXPECT_EQ(es[0].text.substr(es[0].text.rfind("\n  ", es[0].text.size() - 2)), "\n  Vesk keeps the shift.\n");
  }
}

// One conflict among forty shift items: the joint context searches of its
// forty pairs share twice one search's budget, so the conflict costs no
// more than a few searches, whatever the number of items.
TEST(Explain, ContextSearchesOfOneConflictShareItsBudget) {
  std::string text = "s ::= X a T.\na ::= .\n";
  for (int i = 0; i < 40; i++) text += "s ::= X T D" + std::to_string(i) + ".\n";
  Grammar* g = AnalyseGrammar(text);
  ExplainOptions opt;
  opt.unify = UnifyBudget{0, 0, 0, 0};  // phase A alone
  std::vector<Explanation> open = ExplainAll(g, opt);
  ASSERT_EQ(open.size(), 1u);
  long one = open[0].work / 40;  // what one pair's search costs
  ASSERT_GT(one, 0);
  opt.contextBudget = int(3 * one);
  std::vector<Explanation> shared = ExplainAll(g, opt);
  ASSERT_EQ(shared.size(), 1u);
  EXPECT_EQ(shared[0].cls, open[0].cls);  // the first pair's context still found
  EXPECT_LE(shared[0].work, 2 * opt.contextBudget + 3 * one);
}

// The fewest tokens of a prefix whose canonical LR(1) item set `holds`:
// Dijkstra over the item sets built from the grammar alone, each symbol
// weighing its shortest string (an exhaustive search, for small grammars);
// -1 when no prefix does.
long ShortestContextByOracle(const Oracle& o, const std::function<bool(const std::set<Oracle::Item>&)>& holds) {
  std::set<std::pair<long, std::set<Oracle::Item>>> open{{0, o.lr1({})}};
  std::set<std::set<Oracle::Item>> done;
  while (!open.empty()) {
    auto [cost, items] = *open.begin();
    open.erase(open.begin());
    if (!done.insert(items).second) continue;
    if (holds(items)) return cost;
    std::set<int> next;
    for (auto [r, d, la] : items)
      if (d < o.rules[r]->nrhs) next.insert(o.rules[r]->rhs[d]->index);
    for (int x : next) {
      if (o.minLen.at(x) >= (1L << 40)) continue;
      std::set<Oracle::Item> moved;
      for (auto [r, d, la] : items)
        if (d < o.rules[r]->nrhs && o.rules[r]->rhs[d]->index == x) moved.insert({r, d + 1, la});
      moved = o.closure(moved);
      if (!done.count(moved)) open.insert({cost + o.minLen.at(x), moved});
    }
  }
  return -1;
}

// Contexts are the shortest in tokens: every shared prefix (and each
// item's own one, for an LALR merge) is as short as the exhaustive search
// of the canonical LR(1) item sets finds. The first grammar reaches its
// conflict after "p A" (two symbols, six tokens) or after "q q A" (three
// symbols, three tokens): the shorter in symbols is the longer in tokens.
TEST(Explain, ContextsAreTheShortestInTokens) {
  std::vector<std::string> grammars = {R"(
s ::= p A x.
s ::= q q A x.
p ::= B B B B B.
q ::= C.
x ::= a D F.
x ::= b D G.
a ::= X.
b ::= X.
)"};
  for (const Case& c : kCases) grammars.push_back(c.grammar);
  std::string gen = std::string(VESK_SOURCE_DIR) + "/tests/diff/random_grammar.js";
  bool withNode = !runCommand("node -e 0 && echo ok").empty();
  for (int seed = 1; withNode && seed <= 24; seed++) grammars.push_back(runCommand("node " + gen + " " + std::to_string(seed)));
  int checked = 0;
  for (const std::string& text : grammars) {
    SCOPED_TRACE(text);
    if (text.find("error") != std::string::npos) continue;  // weighed apart by the searches
    Grammar* g = AnalyseGrammar(text);
    if (!g->sorted || g->nConflict > 40) continue;
    Oracle o(g);
    for (const Explanation& e : ExplainAll(g, ExplainOptions{})) {
      SCOPED_TRACE(e.text);
      // In the conflict's own state (its LR(0) core), with the token.
      std::set<std::pair<int, int>> core = stateCores(g, e.state);
      auto holdsItem = [&](const std::set<Oracle::Item>& items, int rule, int dot) {
        if (Oracle::cores(items) != core) return false;
        return isReduce(o, rule, dot) ? Oracle::holds(items, rule, dot, e.token) : Oracle::holdsCore(items, rule, dot);
      };
      if (e.cls == LOOKAHEAD || e.cls == UNDECIDED || e.cls == TOKEN_OVERLAP) {
        long want = ShortestContextByOracle(o, [&](const std::set<Oracle::Item>& items) {
          return holdsItem(items, e.rule1, e.dot1) && holdsItem(items, e.rule2, e.dot2);
        });
        EXPECT_EQ(e.readings[0].dotAt, want);
        checked++;
      } else if (e.cls == LALR_MERGE) {
        for (int r = 0; r < 2; r++) {
          int rule = r == 0 ? e.rule1 : e.rule2, dot = r == 0 ? e.dot1 : e.dot2;
          long want = ShortestContextByOracle(o, [&](const std::set<Oracle::Item>& items) {
            return holdsItem(items, rule, dot);
          });
          EXPECT_EQ(e.readings[r].dotAt, want) << "reading " << r;
        }
        checked++;
      }
    }
  }
  EXPECT_GT(checked, 3);
  Grammar* g = AnalyseGrammar(grammars[0]);
  std::vector<Explanation> es = ExplainAll(g, ExplainOptions{});
  ASSERT_EQ(es.size(), 1u);
  EXPECT_EQ(names(g, std::vector<int>(es[0].readings[0].tokens.begin(),
                                      es[0].readings[0].tokens.begin() + es[0].readings[0].dotAt)),
            (std::vector<std::string>{"C", "C", "A", "X"}));
}

// The usual mend, where it is mechanical: an operator rule against itself
// or another, the dangling else; none once precedence settled it.
TEST(Explain, MendNoteWhereMechanical) {
  struct MendCase {
    const Case* c;
    std::vector<std::string> notes;  // per conflict, "" for none
  } cases[] = {
      {&kCases[0], {"  note    the usual mend: rule 1 ends with \"[LOW]\", and \"%nonassoc LOW.\" comes before "
                    "\"%nonassoc ELSE.\"\n"}},
      // State 4 reduces e TIMES e, state 5 e PLUS e; each on PLUS, then TIMES.
      {&kCases[1],
       {"  note    the usual mend: a line \"%left\" or \"%right\" for each of TIMES and PLUS, the one that binds "
        "tighter later\n",
        "  note    the usual mend: \"%left TIMES.\" or \"%right TIMES.\" says how TIMES groups\n",
        "  note    the usual mend: \"%left PLUS.\" or \"%right PLUS.\" says how PLUS groups\n",
        "  note    the usual mend: a line \"%left\" or \"%right\" for each of PLUS and TIMES, the one that binds "
        "tighter later\n"}},
      {&kCases[2], {""}},  // reduce/reduce
      {&kCases[8], {""}},  // settled by %left
  };
  for (const MendCase& m : cases) {
    SCOPED_TRACE(m.c->name);
    Grammar* g = AnalyseGrammar(m.c->grammar);
    ExplainOptions opt;
    opt.withResolved = m.c->withResolved;
    std::vector<Explanation> es = ExplainAll(g, opt);
    ASSERT_EQ(es.size(), m.notes.size());
    for (size_t i = 0; i < es.size(); i++) {
      size_t at = es[i].text.find("  note    the usual mend");
      std::string note = at == std::string::npos ? "" : es[i].text.substr(at, es[i].text.find('\n', at) + 1 - at);
      EXPECT_EQ(note, m.notes[i]) << es[i].text;
    }
  }
}

// ASCII where the terminal cannot show the dot: asked for, or a locale
// with another character set; a locale without one keeps UTF-8.
TEST(Explain, AsciiWhereAskedOrTheLocaleIsNotUtf8) {
  struct {
    const char *ascii, *lcAll, *lcCtype, *lang;
    bool want;
  } cases[] = {
      {nullptr, nullptr, nullptr, nullptr, false},          {"1", nullptr, nullptr, "en_US.UTF-8", true},
      {"0", nullptr, nullptr, nullptr, false},              {"", nullptr, nullptr, "C", false},
      {nullptr, nullptr, nullptr, "en_US.ISO-8859-1", true}, {nullptr, nullptr, nullptr, "de_DE.utf8@euro", false},
      {nullptr, "C.UTF-8", nullptr, "en_US.ISO-8859-1", false}, {nullptr, "", "fr_FR.ISO-8859-15", nullptr, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Explain_wantsAscii(c.ascii, c.lcAll, c.lcCtype, c.lang), c.want)
        << (c.ascii ? c.ascii : "-") << " " << (c.lcAll ? c.lcAll : "-") << " " << (c.lcCtype ? c.lcCtype : "-")
        << " " << (c.lang ? c.lang : "-");
  // The ANSI C block: its chain and its dots in ASCII, no other change.
  Grammar* g = AnalyseGrammar(ReadFile(std::string(VESK_SOURCE_DIR) + "/tests/grammars/c99.y"));
  ExplainOptions opt;
  std::string utf8 = ExplainText(g, opt);
  opt.ascii = true;
  std::string ascii = ExplainText(g, opt);
  EXPECT_EQ(ascii.find("\u2022"), std::string::npos);
  EXPECT_EQ(ascii.find('~'), std::string::npos);
  EXPECT_NE(ascii.find("statement..selection_statement[IF"), std::string::npos) << ascii;
  auto count = [](const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
  };
  EXPECT_EQ(count(ascii, "*"), count(utf8, "*") + count(utf8, "\u2022"));
}

// A parser that reduces forever without input (a cycle of shift-reduce
// gotos) ends the simulation at its budget, rejected, instead of hanging.
TEST(Explain, SimulationEndsOnAParserThatLoops) {
  ::testing::internal::CaptureStderr();
  Grammar* g = AnalyseGrammar("%left Z.\ns ::= n2 Z.\nn2 ::= n2. [Z]\nn2 ::= X.\n");
  ::testing::internal::GetCapturedStderr();
  int x = -1, z = -1;
  for (int i = 0; i < g->nTerminal; i++) {
    if (std::string(g->symbols[i]->name) == "X") x = i;
    if (std::string(g->symbols[i]->name) == "Z") z = i;
  }
  SimResult r = Simulate(g, {x, z});
  EXPECT_FALSE(r.accepted);
  EXPECT_LT(r.reductions.size(), 5000u);
  EXPECT_GT(r.reductions.size(), 100u);  // it did go round
}

// 6. The same text on every run.
TEST(Explain, SameTextEveryRun) {
  std::string first;
  for (int run = 0; run < 2; run++) {
    Grammar* g = AnalyseGrammar(kCases[4].grammar);
    std::string text = Text(g, ExplainOptions{});
    if (run == 0) first = text;
    EXPECT_EQ(text, first);
  }
}

// Random grammars of the differential test: every conflict explained, every
// property holding. (Those with dozens of conflicts are left to the
// benchmark: the search spends its whole budget on many of them.)
TEST(Explain, RandomGrammarsExplainedWithTheirProperties) {
  VESK_NEED_TOOL("node");
  std::string gen = std::string(VESK_SOURCE_DIR) + "/tests/diff/random_grammar.js";
  int explained = 0;
  for (int seed = 1; seed <= 24; seed++) {
    std::string text = runCommand("node " + gen + " " + std::to_string(seed));
    ASSERT_FALSE(text.empty());
    SCOPED_TRACE("seed " + std::to_string(seed) + "\n" + text);
    Grammar* g = AnalyseGrammar(text);
    if (!g->sorted || g->nConflict > 40) continue;  // a reader error, or too many
    Oracle o(g);
    std::vector<Explanation> es = ExplainAll(g, ExplainOptions{});
    EXPECT_EQ(int(es.size()), g->nConflict);
    for (const Explanation& e : es) {
      CheckProperties(g, o, e);
      // A state the report leaves out is named through one that enters it.
      size_t note = e.text.find("the report leaves state");
      if (note != std::string::npos) {
        EXPECT_NE(e.text.substr(note, e.text.find('\n', note) - note).find("; state "), std::string::npos);
      }
    }
    explained += int(es.size());
  }
  EXPECT_GT(explained, 0);
}

}  // namespace
}  // namespace vesk::testing

namespace vesk::testing {
namespace {

// The ANSI C grammar's one conflict: the dangling else of its if statement,
// inside the shortest function definition the grammar has.
TEST(Explain, AnsiCGrammarText) {
  Grammar* g = AnalyseGrammar(ReadFile(std::string(VESK_SOURCE_DIR) + "/tests/grammars/c99.y"));
  EXPECT_EQ(Text(g, ExplainOptions{}),
            "test.y:220: conflict in state 167 on ELSE (shift/reduce): the grammar is ambiguous\n"
            "  shift   selection_statement ::= IF C_LPAREN expression C_RPAREN statement * ELSE statement"
            "   rule 217, line 221\n"
            "  reduce  selection_statement ::= IF C_LPAREN expression C_RPAREN statement *"
            "                  rule 216, line 220\n"
            "  input   IF C_LPAREN expression C_RPAREN IF C_LPAREN expression C_RPAREN statement \u2022 ELSE "
            "statement\n"
            // Lines over 100 columns go on in column 10.
            "  shift   selection_statement[IF C_LPAREN expression C_RPAREN statement~selection_statement[IF\n"
            "          C_LPAREN expression C_RPAREN statement \u2022 ELSE statement]]\n"
            "  reduce  selection_statement[IF C_LPAREN expression C_RPAREN statement~selection_statement[IF\n"
            "          C_LPAREN expression C_RPAREN statement \u2022] ELSE statement]\n"
            "  tokens  TYPEDEF IDENTIFIER C_LBRACE IF C_LPAREN IDENTIFIER C_RPAREN IF C_LPAREN IDENTIFIER\n"
            "          C_RPAREN C_SEMI \u2022 ELSE C_SEMI C_RBRACE\n"
            "  prec    ELSE has no precedence; rule 216 has no precedence\n"
            "  note    the usual mend: rule 216 ends with \"[LOW]\", and \"%nonassoc LOW.\" comes before "
            "\"%nonassoc ELSE.\"\n"
            "  Vesk keeps the shift: the parser builds the first tree.\n"
            "1 conflict: 1 ambiguous, 0 need more lookahead, 0 LALR merges; 1 cause\n");
}

// With -e only standard error changes: the parser and the report are the
// files the run without it writes.
TEST(Explain, OptionLeavesTheOutputFilesAlone) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string plain = MakeTempDir(), explained = MakeTempDir();
    WriteFile(plain + "/g.y", c.grammar);
    WriteFile(explained + "/g.y", c.grammar);
    RunResult a = RunVesk({"-p", "g.y"}, plain);
    RunResult b = RunVesk({"-e", "-p", "g.y"}, explained);
    EXPECT_EQ(ReadFile(plain + "/g.js"), ReadFile(explained + "/g.js"));
    EXPECT_EQ(ReadFile(plain + "/g.out"), ReadFile(explained + "/g.out"));
    EXPECT_EQ(a.status, b.status);
    EXPECT_EQ(a.out, b.out);
    // Standard error gains the blocks, before the count line if there is one,
    // and loses the note after it that points at -e.
    const std::string note = "note: run vesk with -e to explain each conflict with an example input.\n";
    if (a.err.find(" parsing conflicts.\n") != std::string::npos) {
      ASSERT_GE(a.err.size(), note.size());
      EXPECT_EQ(note, a.err.substr(a.err.size() - note.size()));
      a.err.resize(a.err.size() - note.size());
    }
    size_t count = a.err.rfind(" parsing conflicts.\n");
    size_t cut = count == std::string::npos ? a.err.size() : a.err.rfind('\n', count) + 1;
    std::string head = a.err.substr(0, cut), tail = a.err.substr(cut);
    EXPECT_GT(b.err.size(), a.err.size());
    EXPECT_EQ(b.err.substr(0, head.size()), head);
    EXPECT_EQ(b.err.substr(b.err.size() - tail.size()), tail);
    EXPECT_NE(b.err.find("conflict in state", head.size()), std::string::npos);
  }
}

}  // namespace
}  // namespace vesk::testing
