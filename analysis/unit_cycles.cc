// The check for rules that derive a nonterminal from itself alone, which a
// parser can go round forever without reading.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/components.h"
#include "core/support.h"

namespace vesk {

// note [unit cycles]
// A rule A ::= x B y whose x and y derive the empty string lets A derive B
// without input; a cycle of such rules derives A from A alone (A =>+ A).
// A parser that reduces by each rule of a cycle, with the empty rules that
// make x and y, on one lookahead, goes round it forever; or it reduces
// only the empty rules of x, again and again, in a state that holds
// A ::= x . B y and predicts the same again (l ::= e l with e ::= .; or
// x ::= x . x), and pushes without end. Whether it does depends on the
// finished tables (precedence, defaults, gotos taken through unit rules):
// so first the cycles of the grammar (the edges A -> B of every rule,
// with x and y vanishing by rules some state reduces by; the strongly
// connected components by Tarjan's algorithm without recursion, as a
// chain of 20,000 unit rules must not overflow the stack); then, for each
// goto on a nonterminal of a component with a cycle, or on a nonterminal
// of one of the rules of its cycles (the run that pushes e of l ::= e l
// never takes a goto on l), and each token, the
// parser's own reductions from there, until they read input, pop below
// the goto's state, repeat a stack (a loop), or grow it past every
// derivation without input (a loop that pushes). A component is reported
// once, with one shortest cycle through its first rule, when some run
// loops. Without a report the parser cannot go round such a cycle: a run
// of reductions without end has a point past which some entry of its
// stack stays for good, and the run from the goto that pushed it is one
// of those tried. (A rule whose symbols after B do not vanish, as in
// l ::= e l X, derives l X, not l: no cycle here. Tables that settle its
// conflicts for the empty e push e without end as well; the generated
// parser stops that as an overflow.)

namespace {

struct Edge {
  int to;     // the nonterminal derived
  Rule* rule;
};

// Per nonterminal: whether it derives the empty string by rules the tables
// reduce by (a worklist: each rule counts its symbols not yet known empty).
std::vector<char> findVanishing(Grammar* g) {
  int n = g->nSymbol;
  std::vector<char> empty(n, 0);
  std::vector<std::vector<Rule*>> usedIn(n);
  std::vector<int> left(g->nRule, 0);
  std::vector<int> queue;
  for (Rule* rp = g->rule; rp; rp = rp->next) {
    if (!rp->canReduce) continue;
    bool possible = true;
    for (int i = 0; i < rp->nrhs; i++) possible &= rp->rhs[i]->type == NONTERMINAL && rp->rhs[i]->lambda;
    if (!possible) continue;
    left[rp->iRule] = rp->nrhs;
    for (int i = 0; i < rp->nrhs; i++) usedIn[rp->rhs[i]->index].push_back(rp);
    if (rp->nrhs == 0 && !empty[rp->lhs->index]) empty[rp->lhs->index] = 1, queue.push_back(rp->lhs->index);
  }
  for (size_t q = 0; q < queue.size(); q++)
    for (Rule* rp : usedIn[queue[q]])
      if (--left[rp->iRule] == 0 && !empty[rp->lhs->index])
        empty[rp->lhs->index] = 1, queue.push_back(rp->lhs->index);
  return empty;
}

// Whether every symbol of rp's right-hand side other than position `at`
// vanishes by rules the tables reduce by.
bool othersVanish(const Rule* rp, int at, const std::vector<char>& empty) {
  for (int i = 0; i < rp->nrhs; i++)
    if (i != at && !(rp->rhs[i]->type == NONTERMINAL && empty[rp->rhs[i]->index])) return false;
  return true;
}

// The parser in state p after its goto on `sym`, with lookahead t: true
// when its reductions go on without end (note [unit cycles]).
bool reducesForever(const Grammar* g, int p, int sym, int t, int height) {
  std::vector<int> stack{p};  // states; -1 for a shift-reduce's place
  std::set<std::vector<int>> seen;
  const Action* ap = FinalAction_on(g->sorted[p], sym);
  for (;;) {
    // ap: the action on the symbol just pushed (a goto) or on t.
    if (!ap) return false;
    const Rule* rp;
    if (ap->type == SHIFT && stack.size() > 0 && ap->sp->index >= g->nTerminal) {
      stack.push_back(ap->x.stp->statenum);
      if (int(stack.size()) > height || !seen.insert(stack).second) return true;
      ap = FinalAction_forToken(g, g->sorted[stack.back()], t);
      if (!ap || ap->type != REDUCE) return false;  // reads, fails or accepts
      rp = ap->x.rp;
    } else if (ap->type == SHIFTREDUCE && ap->sp->index >= g->nTerminal) {
      stack.push_back(-1);
      rp = ap->x.rp;
    } else {
      return false;
    }
    if (rp->nrhs >= int(stack.size())) return false;  // below p: another start covers it
    stack.resize(stack.size() - rp->nrhs);
    if (stack.back() < 0) return false;
    // The stack with the rule just reduced by, so that gotos that reduce
    // at once (shift-reduces) are caught going round as well.
    stack.push_back(-2 - rp->iRule);
    bool again = !seen.insert(stack).second;
    stack.pop_back();
    if (again) return true;
    ap = FinalAction_on(g->sorted[stack.back()], rp->lhs->index);
  }
}

}  // namespace

void FindUnitCycles(Grammar* g) {
  int n = g->nSymbol;
  std::vector<std::vector<Edge>> edges(n);
  std::vector<char> empty = findVanishing(g);
  bool any = false;
  // Every rule gives its edges, also one the tables never reduce by: a
  // parser in x ::= x . x may push the empty x without end and never
  // reduce by x ::= x x. The runs below judge.
  for (Rule* rp = g->rule; rp; rp = rp->next) {
    for (int i = 0; i < rp->nrhs; i++) {
      Symbol* sp = rp->rhs[i];
      if (sp->type != NONTERMINAL || !othersVanish(rp, i, empty)) continue;
      edges[rp->lhs->index].push_back({sp->index, rp});
      any = true;
    }
  }
  if (!any) return;

  // The components of the graph (every node gets one; a node no edge
  // leads round to is a component without a cycle).
  std::vector<int> start(n + 1, 0), to;
  for (int v = 0; v < n; v++) {
    for (const Edge& e : edges[v]) to.push_back(e.to);
    start[v + 1] = int(to.size());
  }
  std::vector<int> comp;
  const int nComp = StrongComponents(start, to, &comp);

  // The components that hold a cycle, and the tables' runs on their gotos.
  std::vector<char> cyclic(nComp, 0);
  for (int v = 0; v < n; v++)
    for (const Edge& e : edges[v])
      if (comp[e.to] == comp[v]) cyclic[comp[v]] = 1;
  // The components whose runs start at a goto on each nonterminal: its
  // own, and for a nonterminal of a rule of a cyclic component (the e of
  // l ::= e l), that component. A parser that reduces e ::= . again after
  // each e goes round without ever taking a goto on l, only on e.
  std::vector<std::vector<int>> startsOf(n);
  for (int v = 0; v < n; v++)
    if (cyclic[comp[v]]) startsOf[v].push_back(comp[v]);
  for (int v = 0; v < n; v++)
    for (const Edge& e : edges[v]) {
      if (comp[e.to] != comp[v]) continue;
      for (int i = 0; i < e.rule->nrhs; i++) {
        if (e.rule->rhs[i]->type != NONTERMINAL) continue;
        std::vector<int>& starts = startsOf[e.rule->rhs[i]->index];
        if (std::find(starts.begin(), starts.end(), comp[v]) == starts.end()) starts.push_back(comp[v]);
      }
    }
  std::vector<char> loops(nComp, 0);
  int height = 2;  // past this, a run without input only pushes empty rules
  for (Rule* rp = g->rule; rp; rp = rp->next) height += rp->nrhs + 1;
  for (int p = 0; p < g->nState; p++)
    for (const Action* ap = g->sorted[p]->ap; ap; ap = ap->next) {
      int sym = ap->sp->index;
      if (sym < g->nTerminal || sym >= n) continue;
      bool open = false;
      for (int c : startsOf[sym]) open |= !loops[c];
      if (!open || ap != FinalAction_on(g->sorted[p], sym)) continue;
      for (int t = 0; t < g->nTerminal; t++) {
        if (!reducesForever(g, p, sym, t, height)) continue;
        for (int c : startsOf[sym]) loops[c] = 1;
        break;
      }
    }

  // Each looping component: one shortest cycle from its first rule (in
  // rule order) back to that rule's left-hand side.
  std::vector<char> reported(nComp, 0);
  for (Rule* rp = g->rule; rp; rp = rp->next) {
    int from = rp->lhs->index;
    const Edge* first = nullptr;
    for (const Edge& e : edges[from])
      if (e.rule == rp && comp[e.to] == comp[from]) first = &e;
    if (!first || !loops[comp[from]] || reported[comp[from]]) continue;
    reported[comp[from]] = 1;
    std::vector<const Edge*> whence(n, nullptr);
    std::vector<int> queue{first->to};
    std::vector<char> seen(n, 0);
    seen[first->to] = 1;
    for (size_t q = 0; q < queue.size() && !seen[from]; q++)
      for (const Edge& e : edges[queue[q]])
        if (comp[e.to] == comp[from] && !seen[e.to]) {
          seen[e.to] = 1;
          whence[e.to] = &e;
          queue.push_back(e.to);
        }
    std::vector<const Rule*> cycle;
    for (int at = from; at != first->to; at = whence[at]->rule->lhs->index) cycle.push_back(whence[at]->rule);
    cycle.push_back(rp);
    std::reverse(cycle.begin(), cycle.end());
    std::string text;
    for (const Rule* c : cycle) {
      text += text.empty() ? "" : ", ";
      text += std::string(c->lhs->name) + " ::=";
      for (int i = 0; i < c->nrhs; i++) text += std::string(" ") + c->rhs[i]->name;
      text += " (line " + std::to_string(c->ruleLine) + ")";
    }
    // A parser that loops on some input is no parser: the run writes none.
    Diag_error(g, rp->ruleLine,
               "These rules derive %s from itself without input, so the parser can reduce by "
               "them forever: %s.",
               rp->lhs->name, text.c_str());
  }
}

}  // namespace vesk
