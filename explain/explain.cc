// The explanation of each conflict: which items stand in it, the searches
// that classify it, the parser's own run on the example, and the text.
#include "explain/explain.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <unordered_map>
#include <set>

#include "core/text_out.h"
#include "explain/automaton.h"
#include "explain/search.h"
#include "explain/simulate.h"

namespace vesk {

namespace {

// One conflict as the final actions show it: the actions the parser keeps
// and drops on one token, as items of the state.
struct Pair {
  int state = 0;
  int token = 0;
  bool resolved = false;
  std::vector<int> keep, drop;  // item indices of the state
  bool keepShift = false, dropShift = false;
  bool asError = false;  // %nonassoc made the token an error here: neither action is kept
};

// The items of state q with t (or a class holding it) after the dot, in
// item order: looked up by symbol, so a state's many conflicts cost what
// their items do, not the state's size each.
std::vector<int> ShiftItems(const Automaton& a, int q, int t) {
  std::vector<int> out;
  const auto& after = a.states[q].after;
  auto add = [&](int sym) {
    for (auto at = std::lower_bound(after.begin(), after.end(), std::make_pair(sym, INT_MIN));
         at != after.end() && at->first == sym; ++at)
      out.push_back(at->second);
  };
  add(t);
  for (int c : a.classesOf[t]) add(c);
  std::sort(out.begin(), out.end());
  return out;
}

int ReduceItem(const Automaton& a, int q, const Rule* rp) {
  return Automaton_find(a, q, rp->iRule, rp->nrhs);
}

// The rule a state reduces by on a token after resolution: its explicit
// reduce, or the default it was folded into. Made once per state.
struct KeptReduces {
  std::unordered_map<int, const Rule*> onToken;  // the first REDUCE on each token
  const Rule* byDefault = nullptr;

  KeptReduces(const State* stp, int nSymbol) {
    for (const Action* ap = stp->ap; ap; ap = ap->next)
      if (ap->type == REDUCE) {
        if (ap->sp->index == nSymbol && !byDefault) byDefault = ap->x.rp;
        onToken.emplace(ap->sp->index, ap->x.rp);
      }
    if (!byDefault) byDefault = stp->pDfltReduce;
  }
  const Rule* on(int t) const {
    auto at = onToken.find(t);
    return at != onToken.end() ? at->second : byDefault;
  }
};

std::vector<int> PairGroup(const Pair& p) {
  std::vector<int> key{p.resolved, p.asError, p.state, int(p.keep.size())};
  key.insert(key.end(), p.keep.begin(), p.keep.end());
  key.insert(key.end(), p.drop.begin(), p.drop.end());
  return key;
}

// The conflicts of state q as pairs of items, those left to the parser or
// (`settled`) those precedence settled, in the order of their actions.
std::vector<Pair> StatePairs(Grammar* g, const Automaton& a, int q, bool settled) {
  std::vector<Pair> pairs;
  const State* stp = g->sorted[q];
  std::optional<KeptReduces> keptIn;  // made at the state's first conflict
  auto keptOn = [&](int t) {
    if (!keptIn) keptIn.emplace(stp, g->nSymbol);
    return keptIn->on(t);
  };
  for (const Action* ap = stp->ap; ap; ap = ap->next) {
    ActionType ty = ap->type;
    bool resolved = ty == SH_RESOLVED || ty == RD_RESOLVED || ty == ERROR;
    if (resolved != settled || !(resolved || ty == SRCONFLICT || ty == RRCONFLICT || ty == SSCONFLICT)) continue;
    Pair p;
    p.state = q;
    p.token = ap->sp->index;
    p.resolved = resolved;
    std::vector<int> shifts = ShiftItems(a, q, p.token);
    if (ty == ERROR) {
      // A %nonassoc tie: the shift became an error and the reduce on the
      // same token stays beside it, shadowed; the parser takes neither.
      // (With compression the reduce may stand as the state's default.)
      const Rule* red = keptOn(p.token);
      if (!red) continue;
      p.keep = shifts;
      p.keepShift = true;
      p.drop = {ReduceItem(a, q, red)};
      p.asError = true;
    } else if (ty == SSCONFLICT) {
      // The dropped shift leads to its own target; the kept one elsewhere.
      int target = ap->x.stp->statenum;
      for (int i : shifts) {
        Rule* rp = a.rules[a.states[q].items[i].rule];
        int to = Automaton_goto(a, q, rp->rhs[a.states[q].items[i].dot]->index);
        (to == target ? p.drop : p.keep).push_back(i);
      }
      p.keepShift = p.dropShift = true;
    } else if (ty == SRCONFLICT || (ty == RD_RESOLVED && !shifts.empty())) {
      p.keep = shifts;
      p.keepShift = true;
      p.drop = {ReduceItem(a, q, ap->x.rp)};
    } else if (ty == SH_RESOLVED) {
      const Rule* keptRule = keptOn(p.token);
      if (!keptRule) continue;
      p.keep = {ReduceItem(a, q, keptRule)};
      p.drop = shifts;
      p.dropShift = true;
    } else {  // RRCONFLICT, or a reduce dropped for another reduce
      const Rule* keptRule = keptOn(p.token);
      if (!keptRule || keptRule == ap->x.rp) continue;
      p.keep = {ReduceItem(a, q, keptRule)};
      p.drop = {ReduceItem(a, q, ap->x.rp)};
    }
    auto bad = [](int i) { return i < 0; };
    if (p.keep.empty() || p.drop.empty() || std::any_of(p.keep.begin(), p.keep.end(), bad) ||
        std::any_of(p.drop.begin(), p.drop.end(), bad))
      continue;
    pairs.push_back(p);
  }
  return pairs;
}

// Hands on every conflict as a pair: those left to the parser state by
// state, then (withResolved) those precedence settled. The conflicts of one
// cause (one state, the same items) come side by side, in the order of
// their first: each is searched knowing the first's finding (note
// [explaining in a stream]). A cause never spans two states, so one
// state's pairs are all that is held at a time.
void ForEachPair(Grammar* g, const Automaton& a, bool withResolved, const std::function<void(const Pair&)>& take) {
  for (bool settled : {false, true}) {
    if (settled && !withResolved) break;
    for (int q = 0; q < g->nState; q++) {
      std::vector<Pair> pairs = StatePairs(g, a, q, settled);
      std::map<std::vector<int>, size_t> groupOf;
      std::vector<std::vector<size_t>> groups;
      for (size_t i = 0; i < pairs.size(); i++) {
        auto [at, added] = groupOf.emplace(PairGroup(pairs[i]), groups.size());
        if (added) groups.emplace_back();
        groups[at->second].push_back(i);
      }
      for (const auto& group : groups)
        for (size_t i : group) take(pairs[i]);
    }
  }
}

ExampleReading MakeReading(const Automaton& a, const std::vector<int>& prefix, const std::vector<ChainFrame>& chain, int t) {
  ExampleReading r;
  r.prefix = prefix;
  Tree_addChain(a, &r.tree, -1, chain);
  r.tokens = Tree_tokens(a, r.tree, t > 0 ? t : -1, &r.dotAt, &r.reductions, nullptr, &r.cut);
  return r;
}

// Rules whose reduction the parser may skip: a goto through a unit rule
// without code is taken directly.
std::vector<int> WithoutSkippable(const Automaton& a, const std::vector<int>& rules) {
  std::vector<int> out;
  for (int r : rules)
    if (!(a.rules[r]->nrhs == 1 && a.rules[r]->noCode)) out.push_back(r);
  return out;
}

// note [the parser's witness]
// When the parser accepts the tokens of the dropped reading, it parses them
// by a tree of its own, and that tree is not the dropped reading's: at the
// dot it takes the kept action, where the dropped reading's parse takes the
// other. So the tokens have two trees, and the grammar is ambiguous. Both
// trees are rebuilt down to the tokens and compared, so that the verdict
// rests on the two trees themselves.
void WitnessFromParser(const Automaton& a, const SimResult& sim, Explanation* e) {
  const ExampleReading& lost = e->readings[1];
  std::vector<int> reductions, consumedAt;
  int dotAt = 0;
  std::vector<int> tokens = Tree_tokens(a, lost.tree, e->token > 0 ? e->token : -1, &dotAt, &reductions,
                                        &consumedAt);
  bool ok1, ok2;
  DerivationTree kept = Tree_fromParse(a, tokens, sim.reductions, sim.consumedAt, dotAt, &ok1);
  DerivationTree dropped = Tree_fromParse(a, tokens, reductions, consumedAt, dotAt, &ok2);
  if (!ok1 || !ok2 || Tree_same(kept, kept.root, dropped, dropped.root)) return;
  e->cls = AMBIGUOUS;
  e->fromParser = true;
  e->parserFollows = true;
  int n1, n2;
  Tree_part(kept, dropped, &n1, &n2);
  e->part1 = kept, e->part1.root = n1;
  e->part2 = dropped, e->part2.root = n2;
  ExampleReading r0 = lost;
  r0.tree = kept;
  r0.reductions = sim.reductions;
  e->readings[0] = r0;
  e->readings[1].tree = dropped;
  e->readings[1].reductions = reductions;
}

// The items and kind of the conflict, before any search.
void DescribePair(const Automaton& a, const Pair& p, Explanation* e) {
  e->state = p.state;
  e->token = p.token;
  e->resolved = p.resolved;
  e->asError = p.asError;
  e->shiftShift = p.keepShift && p.dropShift;
  e->shiftReduce = p.keepShift != p.dropShift;
  const XItem& k0 = a.states[p.state].items[p.keep[0]];
  const XItem& d0 = a.states[p.state].items[p.drop[0]];
  e->rule1 = k0.rule, e->dot1 = k0.dot, e->rule2 = d0.rule, e->dot2 = d0.dot;
}

void SetItems(const Automaton& a, const SearchStart& s, Explanation* e) {
  const XItem& x1 = a.states[s.state].items[s.item1];
  const XItem& x2 = a.states[s.state].items[s.item2];
  e->rule1 = x1.rule, e->dot1 = x1.dot, e->rule2 = x2.rule, e->dot2 = x2.dot;
}

// Phase A over every pair of items: the shortest shared context, or each
// item's own (an LALR merge). Returns the pair of the shared context
// (item1 < 0: none). Each search may spend `budget`, and the searches of
// all pairs `total` together, so that a conflict among hundreds of items
// costs no more than a few full searches.
SearchStart FindContexts(const Automaton& a, const Pair& p, int budget, long total, Explanation* e) {
  ItemContext best;
  SearchStart bestStart;
  bestStart.item1 = -1;
  bool exhausted = false;
  long left = total;
  for (int ik : p.keep)
    for (int id : p.drop) {
      if (left <= 0) {
        exhausted = true;
        break;
      }
      SearchStart s{p.state, p.token, ik, id, !p.keepShift, !p.dropShift};
      ItemContext cx = FindJointContext(a, s, int(std::min<long>(budget, left)));
      left -= cx.work;
      e->steps += cx.steps;
      e->work += cx.work;
      exhausted |= cx.exhausted;
      if (cx.found && (!best.found || cx.prefix.size() < best.prefix.size())) best = cx, bestStart = s;
    }
  if (best.found) {
    SetItems(a, bestStart, e);
    e->cls = e->shiftShift ? TOKEN_OVERLAP : LOOKAHEAD;
    e->readings[0] = MakeReading(a, best.prefix, best.chain1, p.token);
    e->readings[1] = MakeReading(a, best.prefix, best.chain2, p.token);
    return bestStart;
  }
  e->cls = exhausted ? UNEXPLORED : LALR_MERGE;
  for (int c = 0; c < 2; c++) {
    int item = c == 0 ? p.keep[0] : p.drop[0];
    bool need = c == 0 ? !p.keepShift : !p.dropShift;
    SearchStart s{p.state, p.token, item, 0, need, false};
    ItemContext own = FindOwnContext(a, s, budget);
    e->steps += own.steps;
    e->work += own.work;
    if (own.found) e->readings[c] = MakeReading(a, own.prefix, own.chain1, p.token);
  }
  return bestStart;
}

// The two trees of a found ambiguity, whole, and whether the parser
// builds the first.
void TakeAmbiguity(Grammar* g, const Automaton& a, const SearchStart& s, const Ambiguity& amb, Explanation* e) {
  e->cls = AMBIGUOUS;
  SetItems(a, s, e);
  e->part1 = amb.tree1;
  e->part2 = amb.tree2;
  DerivationTree whole[2] = {Tree_graft(amb.outer, amb.hole, amb.tree1), Tree_graft(amb.outer, amb.hole, amb.tree2)};
  for (int c = 0; c < 2; c++) {
    ExampleReading& r = e->readings[c];
    r = ExampleReading{};
    r.prefix = amb.prefix;
    r.tree = whole[c];
    r.tokens = Tree_tokens(a, r.tree, s.token > 0 ? s.token : -1, &r.dotAt, &r.reductions, nullptr, &r.cut);
  }
  if (e->readings[0].cut) return;  // no tokens to run the parser on
  SimResult sim = Simulate(g, e->readings[0].tokens);
  std::vector<int> ran = WithoutSkippable(a, sim.reductions);
  std::vector<int> kept = WithoutSkippable(a, e->readings[0].reductions);
  std::vector<int> other = WithoutSkippable(a, e->readings[1].reductions);
  e->parserFollows =
      sim.accepted && (sim.reductions == e->readings[0].reductions || (ran == kept && kept != other));
  e->parserAccepts = sim.accepted;
}

// Phase B: the unifying search, the pair of phase A first, then the
// others, under one budget for the conflict: each pair may spend an equal
// part of what the pairs before it left.
void FindAmbiguities(Grammar* g, const Automaton& a, const Pair& p, const SearchStart& best,
                     const UnifyBudget& budget, Explanation* e) {
  std::vector<SearchStart> starts{best};
  for (int ik : p.keep)
    for (int id : p.drop)
      if (ik != best.item1 || id != best.item2) starts.push_back({p.state, p.token, ik, id, !p.keepShift, !p.dropShift});
  UnifyBudget left = budget;
  left.context = 4 * budget.context;  // each start may spend budget.context, all of them this
  for (size_t k = 0; k < starts.size(); k++) {
    if (left.outerSteps <= 0 || left.total <= 0 || left.context <= 0) {
      e->budgetHit = e->pruned = true;
      return;
    }
    int share = int(starts.size() - k);
    UnifyBudget mine = left;
    mine.outerSteps = left.outerSteps / share;
    mine.total = left.total / share;
    mine.context = std::min(budget.context, left.context);
    Ambiguity amb = FindAmbiguity(a, starts[k], mine);
    e->steps += amb.steps;
    e->work += amb.work;
    e->budgetHit |= amb.exhausted;
    e->pruned |= amb.pruned;
    left.outerSteps -= amb.outerSteps;
    left.total -= amb.unifySteps;
    left.context -= amb.contextSteps;
    if (amb.found) return TakeAmbiguity(g, a, starts[k], amb, e);
  }
}

// How far a conflict is explained: in full; phase A only (the run's budget
// is spent); or not at all (a quarter more is spent).
enum Depth { FULL, CONTEXT_ONLY, UNSEARCHED };

// The parser's run on the dropped reading's tokens: what it rejects, or
// its own tree as the second of an ambiguity.
void RunParser(Grammar* g, const Automaton& a, Explanation* e) {
  if (e->cls == AMBIGUOUS || e->readings[1].tree.nodes.empty() || e->readings[1].cut) return;
  SimResult sim = Simulate(g, e->readings[1].tokens);
  e->lostRejected = !sim.accepted;
  if (sim.accepted && e->cls != TOKEN_OVERLAP) WitnessFromParser(a, sim, e);
}

// `quick`: an earlier conflict of the same cause was ambiguous, and this
// one's block will only refer to it, so the parser's own tree is tried
// before the unifying search.
void ExplainPair(Grammar* g, const Automaton& a, const Pair& p, const ExplainOptions& opt, Depth depth, bool quick,
                 Explanation* e) {
  DescribePair(a, p, e);
  if (depth == UNSEARCHED) {
    e->unsearched = true;
    e->cls = UNEXPLORED;
    return;
  }
  e->contextOnly = depth == CONTEXT_ONLY;
  SearchStart best = FindContexts(a, p, e->contextOnly ? opt.lateContextBudget : opt.contextBudget,
                                  2L * opt.contextBudget, e);
  bool searchable = best.item1 >= 0 && !e->shiftShift && !e->contextOnly;
  if (searchable && quick) {
    RunParser(g, a, e);
    if (e->cls == AMBIGUOUS) return;
  }
  if (searchable) FindAmbiguities(g, a, p, best, opt.unify, e);
  // What the search did not prove it does not claim.
  if (e->cls == LOOKAHEAD && (e->pruned || e->contextOnly)) e->cls = UNDECIDED;
  RunParser(g, a, e);
}

// ---- text ----

// Display columns of UTF-8 text.
size_t Columns(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

void Pad(std::string* s, size_t width) {
  size_t c = Columns(*s);
  if (c < width) s->append(width - c, ' ');
}

std::string SymbolsText(const Automaton& a, const std::vector<int>& syms) {
  std::string s;
  for (int x : syms) {
    if (!s.empty()) s += " ";
    s += Automaton_name(a, x);
  }
  return s;
}

// The tokens with the dot; the error symbol, which is no input token, is
// left out (ErrorNote says so).
std::string TokensText(const Automaton& a, const ExampleReading& r) {
  if (r.cut) return "more than " + std::to_string(Tree_sentenceLimit) + " tokens, not shown";
  std::string s;
  for (size_t i = 0; i <= r.tokens.size(); i++) {
    if (int(i) == r.dotAt) s += s.empty() ? "\u2022" : " \u2022";
    if (i == r.tokens.size()) break;
    if (a.symbols[r.tokens[i]] == a.g->errSym) continue;
    s += " " + Automaton_name(a, r.tokens[i]);
  }
  if (!s.empty() && s[0] == ' ') s.erase(0, 1);
  return s;
}

// Where a sentence holds the error symbol, what the tokens line left out.
std::string ErrorNote(const Automaton& a, const ExampleReading& r) {
  for (int t : r.tokens)
    if (a.symbols[t] == a.g->errSym)
      return "  note    the tokens leave out \"error\", which stands for input discarded after a syntax error\n";
  return "";
}

std::string ItemText(const Automaton& a, int rule, int dot) {
  std::string s;
  put_rule_text(&s, a.rules[rule], dot);
  return s;
}

// A state as the report names it, marked when the report leaves it out.
std::string StateName(Grammar* g, int q) {
  return "state " + std::to_string(q) + (q >= g->nxState ? " (not in the report)" : "");
}

// Where a state the report leaves out is entered: a state that holds a
// shift-reduce into it, or else (its goto taken through a unit rule) the
// state whose successor it is.
std::string EnteredBy(Grammar* g, const Automaton& a, int q) {
  for (auto [pred, sym] : a.states[q].preds) {
    for (const Action* ap = g->sorted[pred]->ap; ap; ap = ap->next)
      if (ap->type == SHIFTREDUCE && (a.canon[ap->sp->index] == sym || Automaton_matches(a, sym, ap->sp->index)))
        return "state " + std::to_string(pred) + " enters it with \"" + Automaton_name(a, ap->sp->index) +
               " shift-reduce " + std::to_string(ap->x.rp->iRule) + "\"";
  }
  if (a.states[q].preds.empty()) return "";
  auto [pred, sym] = a.states[q].preds[0];
  return "state " + std::to_string(pred) + " enters it on " + Automaton_name(a, sym);
}

std::string PrecFacts(const Automaton& a, const Explanation& e) {
  auto rulePrec = [&](int r) {
    const Symbol* ps = a.rules[r]->precSym;
    if (!ps || ps->prec < 0) return "rule " + std::to_string(r) + " has no precedence";
    return "rule " + std::to_string(r) + " has precedence " + std::to_string(ps->prec) + " (from " +
           ps->name + ")";
  };
  const char* assoc[] = {"left", "right", "nonassoc", ""};
  std::string s;
  if (e.shiftReduce) {
    const Symbol* t = a.symbols[e.token];
    if (t->prec < 0)
      s = std::string(t->name) + " has no precedence";
    else
      s = std::string(t->name) + " has precedence " + std::to_string(t->prec) + " (" + assoc[t->assoc] + ")";
    int r = a.rules[e.rule1]->nrhs == e.dot1 ? e.rule1 : e.rule2;
    s += "; " + rulePrec(r);
  } else if (!e.shiftShift) {
    s = rulePrec(e.rule1) + "; " + rulePrec(e.rule2);
  }
  return s;
}

// A binary operator rule: x ::= x OP x.
bool IsOperatorRule(const Rule* rp) {
  return rp->nrhs == 3 && rp->rhs[0] == rp->lhs && rp->rhs[2] == rp->lhs && rp->rhs[1]->type != NONTERMINAL;
}

// The usual mend of a shift/reduce ambiguity where it is mechanical: an
// operator rule against itself or another, or the dangling else. "" for
// none.
std::string MendNote(const Automaton& a, const Explanation& e) {
  if (e.resolved || !e.shiftReduce) return "";
  bool firstShifts = e.dot1 < a.rules[e.rule1]->nrhs;
  int shiftRule = firstShifts ? e.rule1 : e.rule2, shiftDot = firstShifts ? e.dot1 : e.dot2;
  int reduceRule = firstShifts ? e.rule2 : e.rule1;
  const Rule* sp = a.rules[shiftRule];
  const Rule* rp = a.rules[reduceRule];
  std::string token = Automaton_name(a, e.token);
  if (IsOperatorRule(rp) && IsOperatorRule(sp) && sp->rhs[1]->index == e.token) {
    std::string op = Automaton_name(a, rp->rhs[1]->index);
    if (shiftRule == reduceRule)
      return "  note    the usual mend: \"%left " + token + ".\" or \"%right " + token + ".\" says how " + token +
             " groups\n";
    return "  note    the usual mend: a line \"%left\" or \"%right\" for each of " + op + " and " + token +
           ", the one that binds tighter later\n";
  }
  // The dangling else: the short rule ends in a nonterminal (the inner
  // statement), the long one is the short one, the token and more.
  if (rp->lhs == sp->lhs && rp->nrhs > 0 && rp->rhs[rp->nrhs - 1]->type == NONTERMINAL && shiftDot == rp->nrhs &&
      sp->nrhs > rp->nrhs + 1) {
    for (int i = 0; i < rp->nrhs; i++)
      if (rp->rhs[i] != sp->rhs[i]) return "";
    return "  note    the usual mend: rule " + std::to_string(reduceRule) + " ends with \"[LOW]\", and \"%nonassoc LOW.\"" +
           " comes before \"%nonassoc " + token + ".\"\n";
  }
  return "";
}

bool IdenticalRules(const Automaton& a, int r1, int r2) {
  const Rule* x = a.rules[r1];
  const Rule* y = a.rules[r2];
  if (x->lhs != y->lhs || x->nrhs != y->nrhs) return false;
  for (int i = 0; i < x->nrhs; i++)
    if (x->rhs[i] != y->rhs[i]) return false;
  return true;
}

// Lines are at most this wide (note [wrapping]).
constexpr size_t WRAP = 100;

// Two tree lines, with their dots in one column where that fits.
void TreeLines(const Automaton& a, const std::string& l1, const DerivationTree& t1, const std::string& l2,
               const DerivationTree& t2, std::string* out) {
  std::string s1 = Tree_text(a, t1), s2 = Tree_text(a, t2);
  const std::string dot = "\u2022";
  size_t c1 = Columns(s1.substr(0, s1.find(dot))), c2 = Columns(s2.substr(0, s2.find(dot)));
  size_t w = std::max(c1, c2);
  // The dots stand in one column only where both lines still fit in the
  // width; else each starts at the margin (the dot shows the place).
  if (2 + l1.size() + w - c1 + Columns(s1) > WRAP || 2 + l2.size() + w - c2 + Columns(s2) > WRAP) w = c1 = c2 = 0;
  *out += "  " + l1 + std::string(w - c1, ' ') + s1 + "\n";
  *out += "  " + l2 + std::string(w - c2, ' ') + s2 + "\n";
}

std::string ActionWord(const Automaton& a, int rule, int dot) {
  return dot < a.rules[rule]->nrhs ? "shift   " : "reduce  ";
}

// note [wrapping]
// A line longer than 100 columns is broken at blanks, which in a tree fall
// between sibling subtrees and elsewhere between symbols or words; the
// continuation lines start in column 10, under the text after the label.
// The opening line (which editors read), the item lines and the notes
// (which quote the report) stay whole.

std::string WrapLine(const std::string& line) {
  if (Columns(line) <= WRAP || line.size() < 10) return line;
  size_t start = line.find_first_not_of(' ', 10);
  if (start == std::string::npos) return line;
  std::string out = line.substr(0, start);
  size_t col = Columns(out);
  bool first = true;
  for (size_t at = start; at <= line.size();) {
    size_t end = line.find(' ', at);
    if (end == std::string::npos) end = line.size();
    std::string word = line.substr(at, end - at);
    size_t wl = Columns(word);
    if (!first && col + 1 + wl > WRAP) {
      out += "\n" + std::string(10, ' ');
      col = 10;
    } else if (!first) {
      out += " ";
      col++;
    }
    out += word;
    col += wl;
    first = false;
    at = end + 1;
  }
  return out;
}

std::string WrapBlock(const std::string& block) {
  std::string out;
  size_t n = 0;
  for (size_t at = 0; at < block.size(); n++) {
    size_t end = block.find('\n', at);
    std::string line = block.substr(at, end - at);
    bool whole = n == 0 || line.find(" ::= ") != std::string::npos || line.rfind("  note ", 0) == 0;
    out += (whole ? line : WrapLine(line)) + "\n";
    at = end + 1;
  }
  return out;
}

// One cause: the same state, the same two items' rules and the same finding.
std::vector<int> CauseOf(const Automaton& a, const Explanation& e) {
  return {e.resolved, e.state, e.rule1, a.rules[e.rule1]->nrhs == e.dot1, e.rule2, e.cls};
}

// A block's opening up to its finding: where (the line of the reduced
// rule, which editors jump to), the state, the token and the kind.
std::string Opening(Grammar* g, const Automaton& a, const Explanation& e) {
  int lineRule = a.rules[e.rule2]->nrhs == e.dot2 ? e.rule2 : e.rule1;
  const char* kind = e.shiftShift ? "shift/shift" : e.shiftReduce ? "shift/reduce" : "reduce/reduce";
  return std::string(g->filename) + ":" + std::to_string(a.rules[lineRule]->ruleLine) + ": " +
         (e.resolved ? "precedence settled the conflict in " : "conflict in ") + StateName(g, e.state) + " on " +
         Automaton_name(a, e.token) + " (" + kind + ")";
}

// The one line of a conflict past the ones explained in full: the opening
// and the two rules, the kept one first.
std::string ListedLine(Grammar* g, const Automaton& a, const Explanation& e) {
  std::string rules = e.rule1 == e.rule2 ? "rule " + std::to_string(e.rule1)
                                         : "rules " + std::to_string(e.rule1) + " and " + std::to_string(e.rule2);
  return Opening(g, a, e) + ": " + rules + ", not explained\n";
}

// `first`: the explanation of an earlier conflict with the same cause, whose
// block this one refers to instead of repeating it.
void FormatBlock(Grammar* g, const Automaton& a, Explanation* e, const Explanation* first) {
  std::string& o = e->text;
  static const char* classText[] = {
      "the grammar is ambiguous", "one token of lookahead is not enough",
      "two contexts meet in one LALR(1) state", "a token class overlaps a token",
      "the context search ran out of steps", "no ambiguity found within the search's bounds"};
  o += Opening(g, a, *e) + ": " + classText[e->cls] + "\n";
  std::string keeps = e->shiftReduce
                          ? (e->dot1 < a.rules[e->rule1]->nrhs ? "the shift"
                                                               : "the reduce by rule " + std::to_string(e->rule1))
                          : e->shiftShift ? "the first shift"
                                          : "the reduce by rule " + std::to_string(e->rule1);
  std::string who = e->resolved ? "Precedence keeps " : "Vesk keeps ";
  std::string verdict =
      e->asError
          ? "  Precedence keeps neither (%nonassoc): " + Automaton_name(a, e->token) +
                " is a syntax error here.\n"
          :
      e->cls == AMBIGUOUS
          ? "  " + who + keeps +
                (e->parserFollows  ? ": the parser builds the first tree.\n"
                 : e->parserAccepts ? ": the parser accepts these tokens by a tree of its own.\n"
                                    : ".\n")
          : "  " + who + keeps + (e->lostRejected ? ": the parser rejects " + TokensText(a, e->readings[1]) : ".") +
                "\n" + (e->lostRejected ? ErrorNote(a, e->readings[1]) : "");
  if (first) {
    o += "  cause   the same as the conflict on " + Automaton_name(a, first->token) + " above\n";
    if (e->cls == AMBIGUOUS) o += "  tokens  " + TokensText(a, e->readings[0]) + "\n" + ErrorNote(a, e->readings[0]);
    o += verdict;
    return;
  }

  std::string i1 = ItemText(a, e->rule1, e->dot1), i2 = ItemText(a, e->rule2, e->dot2);
  size_t w = std::max(Columns(i1), Columns(i2)) + 3;
  Pad(&i1, w);
  Pad(&i2, w);
  o += "  " + ActionWord(a, e->rule1, e->dot1) + i1 + "rule " + std::to_string(e->rule1) + ", line " +
       std::to_string(a.rules[e->rule1]->ruleLine) + "\n";
  o += "  " + ActionWord(a, e->rule2, e->dot2) + i2 + "rule " + std::to_string(e->rule2) + ", line " +
       std::to_string(a.rules[e->rule2]->ruleLine) + "\n";
  if (e->state >= g->nxState) {
    std::string by = EnteredBy(g, a, e->state);
    o += "  note    the report leaves state " + std::to_string(e->state) + " out, as it only reduces" +
         (by.empty() ? "" : "; " + by) + "\n";
  }
  if (e->unsearched) {
    o += "  search  not searched: the explanations had spent the run's budget of steps\n";
    return;
  }
  std::string w1 = ActionWord(a, e->rule1, e->dot1), w2 = ActionWord(a, e->rule2, e->dot2);

  if (e->cls == AMBIGUOUS) {
    o += "  input   " + Tree_frontierText(a, e->part1) + "\n";
    TreeLines(a, w1, e->part1, w2, e->part2, &o);
    o += "  tokens  " + TokensText(a, e->readings[0]) + "\n";
    o += ErrorNote(a, e->readings[0]);
    if (e->rule1 != e->rule2 && !e->shiftReduce && !e->shiftShift && IdenticalRules(a, e->rule1, e->rule2))
      o += "  note    rules " + std::to_string(e->rule1) + " and " + std::to_string(e->rule2) + " are identical\n";
    std::string facts = PrecFacts(a, *e);
    if (!facts.empty()) o += "  prec    " + facts + "\n";
    o += MendNote(a, *e);
    o += verdict;
    return;
  }
  if (e->cls == LOOKAHEAD || e->cls == UNDECIDED || e->cls == TOKEN_OVERLAP) {
    o += "  prefix  " + SymbolsText(a, e->readings[0].prefix) + (e->readings[0].prefix.empty() ? "" : " ") +
         "\u2022\n";
    TreeLines(a, w1, e->readings[0].tree, w2, e->readings[1].tree, &o);
    if (e->cls == LOOKAHEAD)
      o += "  search  no input with two trees found; the search ended with every case tried\n";
    if (e->cls == UNDECIDED)
      o += e->contextOnly ? "  search  no search for two trees: the explanations had spent the run's budget of steps\n"
                          : std::string("  search  no input with two trees found; ") +
                                (e->budgetHit ? "the search stopped at its budget of steps"
                                              : "the search stopped at its bounds on the length of forms") +
                                "\n";
    std::string facts = PrecFacts(a, *e);
    if (!facts.empty()) o += "  prec    " + facts + "\n";
  } else {
    for (int c = 0; c < 2; c++) {
      const ExampleReading& r = e->readings[c];
      int rule = c == 0 ? e->rule1 : e->rule2;
      if (r.tree.nodes.empty()) continue;
      std::string label = "rule " + std::to_string(rule);
      Pad(&label, 8);
      o += "  " + label + SymbolsText(a, r.prefix) + (r.prefix.empty() ? "" : " ") + "\u2022 " +
           Automaton_name(a, e->token) + "   (only rule " + std::to_string(rule) + " has " +
           Automaton_name(a, e->token) + " after this prefix)\n";
    }
    if (e->cls == LALR_MERGE)
      o += "  note    both prefixes reach state " + std::to_string(e->state) +
           "; a canonical LR(1) parser has no conflict here\n";
    std::string facts = PrecFacts(a, *e);
    if (!facts.empty()) o += "  prec    " + facts + "\n";
  }
  o += verdict;
}

// What the summary line counts, gathered as the blocks are written.
struct Tally {
  int n = 0, amb = 0, look = 0, merge = 0, overlap = 0, open = 0, undecided = 0, settled = 0, asErrors = 0;
  int contextOnly = 0, unsearched = 0;
  long listed = 0, counted = 0;  // past the conflicts explained in full
  // The causes of the conflicts counted: one never spans two states, and a
  // state's conflicts come together, so one state's causes are kept.
  long causes = 0;
  int causesIn = -1;  // the state of causesHere
  std::set<std::vector<int>> causesHere;

  void add(const Automaton& a, const Explanation& e) {
    listed += e.listedOnly;
    counted += e.countedOnly;
    if (e.resolved) {
      settled++;
      asErrors += e.asError;
      return;
    }
    n++;
    if (e.listedOnly || e.countedOnly) return;
    amb += e.cls == AMBIGUOUS;
    look += e.cls == LOOKAHEAD;
    merge += e.cls == LALR_MERGE;
    overlap += e.cls == TOKEN_OVERLAP;
    open += e.cls == UNEXPLORED;
    undecided += e.cls == UNDECIDED;
    contextOnly += e.contextOnly;
    unsearched += e.unsearched;
    if (e.state != causesIn) causesIn = e.state, causesHere.clear();
    causes += causesHere.insert(CauseOf(a, e)).second;
  }

  std::string text() const {
    std::string s = std::to_string(n) + (n == 1 ? " conflict: " : " conflicts: ") + std::to_string(amb) +
                    " ambiguous, " + std::to_string(look) + (look == 1 ? " needs" : " need") +
                    " more lookahead, " +
                    (undecided ? std::to_string(undecided) + " undecided within the search's bounds, " : "") +
                    std::to_string(merge) + (merge == 1 ? " LALR merge" : " LALR merges");
    if (overlap) s += ", " + std::to_string(overlap) + (overlap == 1 ? " token overlap" : " token overlaps");
    if (open) s += ", " + std::to_string(open) + " unexplored";
    if (unsearched) s += " (" + std::to_string(unsearched) + " not searched)";
    s += "; " + std::to_string(causes) + (causes == 1 ? " cause" : " causes");
    if (settled) s += "; " + std::to_string(settled) + " settled by precedence";
    if (asErrors) s += " (" + std::to_string(asErrors) + " into a syntax error)";
    if (contextOnly)
      s += "; " + std::to_string(contextOnly) + " explained from their context only";
    if (contextOnly || unsearched) s += "; the run's budget of steps spent";
    if (listed + counted) s += "; " + std::to_string(listed + counted) + " not explained";
    return s + "\n";
  }

  // What was left out and how to see it (note [how many are explained]).
  std::string note(long fullLimit) const {
    if (!(listed + counted)) return "";
    long left = listed + counted;
    return "note: " + std::to_string(left) + (left == 1 ? " conflict" : " conflicts") + " past the first " +
           std::to_string(fullLimit) + (left == 1 ? " is" : " are") + " not explained (" +
           (counted ? std::to_string(listed) + " of them listed on one line each"
                    : std::string(left == 1 ? "it is" : "each is") + " listed on one line") +
           "); run vesk with --explain-all to explain every one.\n";
  }
};

}  // namespace

namespace {
// The text with "*" for the dot and ".." for a chain of single-child nodes.
std::string AsciiText(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); i++) {
    if (text.compare(i, 3, "\u2022") == 0) {
      out += '*';
      i += 2;
    } else if (text[i] == '~') {
      out += "..";
    } else {
      out += text[i];
    }
  }
  return out;
}

// note [explaining in a stream]
// Each conflict's block is written as soon as it is made, and only what
// the summary and later blocks need stays: the counts, and per cause of
// the current state the token of its first conflict, so memory does not
// grow with the number of conflicts. The conflicts of one cause (one state, the same items) come
// together, and after an ambiguous one the others try the parser's own
// tree before the unifying search. With -p the conflicts left to the
// parser come first, then those precedence settled, so that the budget
// goes to the ones that need a mend. The run's budget
// (ExplainOptions.runBudget, in steps, the same on every machine) bounds
// the whole: once it is spent, the conflicts left get their context and
// class (phase A, lateContextBudget each) but no unifying search; once a
// quarter more is spent, only their headline and items. The summary says
// how many of each.
//
// note [how many are explained]
// A grammar can have a million conflicts, and no one reads a million
// blocks: -e explains the first ExplainOptions.fullLimit (100) in full,
// gives each of the next ones up to the listLimit-th (1,000) one line with
// its place and its two rules, which costs no search, and past that only
// counts them. The summary counts them as "not explained", and a note
// after it says how many there are and that --explain-all (both limits 0)
// explains every one, under the run's budget alone. So the text and the
// work of -e are bounded whatever the number of conflicts, and a grammar
// with at most fullLimit conflicts reads as it did before the limits.
void ExplainEach(Grammar* g, const Automaton& a, const ExplainOptions& opt,
                 const std::function<void(Explanation&)>& sink) {
  // cause -> the token of its first conflict, for the conflicts of one
  // state (a cause never spans two), so that memory does not grow with them
  std::map<std::vector<int>, int> firstOfCause;
  std::pair<bool, int> causesOf{false, -1};  // (settled, state) of firstOfCause
  long spent = 0;
  std::vector<int> group;  // of the conflicts before
  bool groupAmbiguous = false;
  long seen = 0;  // conflicts handed on
  ForEachPair(g, a, opt.withResolved, [&](const Pair& p) {
    Explanation e;
    seen++;
    // Past the first fullLimit conflicts one line each, past listLimit a
    // count (note [how many are explained]).
    if (opt.fullLimit > 0 && seen > opt.fullLimit) {
      DescribePair(a, p, &e);
      if (opt.listLimit > 0 && seen > opt.listLimit) {
        e.countedOnly = true;
      } else {
        e.listedOnly = true;
        e.text = ListedLine(g, a, e);
        if (opt.ascii) e.text = AsciiText(e.text);
      }
      sink(e);
      return;
    }
    std::vector<int> mine = PairGroup(p);
    if (mine != group) group = mine, groupAmbiguous = false;
    if (causesOf != std::pair{p.resolved, p.state}) causesOf = {p.resolved, p.state}, firstOfCause.clear();
    ExplainPair(g, a, p, opt,
                spent < opt.runBudget ? FULL : spent < opt.runBudget + opt.runBudget / 4 ? CONTEXT_ONLY : UNSEARCHED,
                groupAmbiguous, &e);
    groupAmbiguous |= e.cls == AMBIGUOUS;
    spent += e.work;
    auto [at, isFirst] = firstOfCause.emplace(CauseOf(a, e), e.token);
    Explanation first;
    first.token = at->second;
    FormatBlock(g, a, &e, isFirst || e.unsearched ? nullptr : &first);
    if (opt.ascii) e.text = AsciiText(e.text);
    e.text = WrapBlock(e.text);  // note [wrapping]
    sink(e);
  });
}
}  // namespace

std::vector<Explanation> ExplainAll(Grammar* g, const ExplainOptions& opt) {
  std::vector<Explanation> out;
  ExplainEach(g, Automaton_build(g), opt, [&](Explanation& e) { out.push_back(std::move(e)); });
  return out;
}

void ExplainTo(Grammar* g, const ExplainOptions& opt, const std::function<void(const std::string&)>& write) {
  Automaton a = Automaton_build(g);
  Tally tally;
  bool any = false;
  ExplainEach(g, a, opt, [&](Explanation& e) {
    tally.add(a, e);
    if (!e.text.empty()) write(e.text);
    any = true;
  });
  if (!any) return;
  write(tally.text());
  std::string note = tally.note(opt.fullLimit);
  if (!note.empty()) write(note);
}

std::string ExplainText(Grammar* g, const ExplainOptions& opt) {
  std::string text;
  ExplainTo(g, opt, [&](const std::string& block) { text += block; });
  return text;
}

bool Explain_wantsAscii(const char* asciiVar, const char* lcAll, const char* lcCtype, const char* lang) {
  if (asciiVar && *asciiVar && strcmp(asciiVar, "0") != 0) return true;
  const char* locale = lcAll && *lcAll ? lcAll : lcCtype && *lcCtype ? lcCtype : lang;
  if (!locale || !strchr(locale, '.')) return false;
  std::string charset = strchr(locale, '.') + 1;
  charset = charset.substr(0, charset.find('@'));
  for (char& c : charset) c = char(tolower((unsigned char)c));
  return charset != "utf-8" && charset != "utf8";
}

void ExplainConflicts(Grammar* g, FILE* out) {
  ExplainOptions opt;
  opt.withResolved = g->opts.showPrecedenceConflict;
  if (g->opts.explainAll) opt.fullLimit = opt.listLimit = 0;  // --explain-all
  opt.ascii = Explain_wantsAscii(getenv("VESK_ASCII"), getenv("LC_ALL"), getenv("LC_CTYPE"), getenv("LANG"));
  ExplainTo(g, opt, [&](const std::string& block) {
    fwrite(block.data(), 1, block.size(), out);
    fflush(out);
  });
}

}  // namespace vesk
