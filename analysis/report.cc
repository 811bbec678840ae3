// The report file: every state with its configurations and actions, and the
// symbols with their first sets.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <queue>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/lookahead_set.h"
#include "analysis/states.h"
#include "core/support.h"
#include "core/text_out.h"

namespace vesk {

namespace {
// The words of the action lines, padded to the number's column.
constexpr std::string_view kShiftWord = "shift        ";
constexpr std::string_view kReduceWord = "reduce       ";
constexpr std::string_view kConflictNote = " ** Parsing conflict **";
constexpr std::string_view kDroppedNote = " -- dropped by precedence";

// What an action's line shows after its symbol: the action's word, its
// number (none when < 0), then the rule reduced by or a note.
struct ActionLine {
  std::string_view word;
  int number = -1;
  const Rule* rule = nullptr;
  std::string_view note;
};

ActionLine shown(std::string_view word, int number = -1, const Rule* rule = nullptr,
                 std::string_view note = {}) {
  return ActionLine{word, number, rule, note};
}

}  // namespace

// The symbol right-justified to `indent`, a space, the word, the number
// left-justified to 7 columns, then the rule and the note. The report has a
// line for every action, so the head is laid out at once.
int PrintAction(std::string* out, const Grammar* g, const Action* ap, int indent,
                bool showPrecedence) {
  ActionLine line;
  switch (ap->type) {
    case SHIFT:
      line = shown(kShiftWord, ap->x.stp->statenum);
      break;
    case ACCEPT:
      line = shown("accept");
      break;
    case REDUCE:
      line = shown(kReduceWord, ap->x.rp->iRule, ap->x.rp);
      break;
    case SHIFTREDUCE:
      line = shown("shift-reduce ", ap->x.rp->iRule, ap->x.rp);
      break;
    case ERROR:
      line = shown("error");
      break;
    case SSCONFLICT:
      line = shown(kShiftWord, ap->x.stp->statenum, nullptr, kConflictNote);
      break;
    case SRCONFLICT:
    case RRCONFLICT:
      line = shown(kReduceWord, ap->x.rp->iRule, nullptr, kConflictNote);
      break;
    case SH_RESOLVED:
      if (!showPrecedence) return 0;
      line = shown(kShiftWord, ap->x.stp->statenum, nullptr, kDroppedNote);
      break;
    case RD_RESOLVED:
      if (!showPrecedence) return 0;
      line = shown("reduce ", ap->x.rp->iRule, nullptr, kDroppedNote);
      break;
    case NOT_USED:
    default:
      return 0;
  }
  const char* name = ap->sp->name;
  const std::string_view symbol = name;
  // A rule whose text is made already goes into the same room.
  const size_t ruleSize = line.rule && line.rule->text ? line.rule->textAt[line.rule->nrhs] : 0;
  char* p = text_room(out, std::max(symbol.size(), field_width(indent)) + 1 + line.word.size() +
                               kIntDigits + ruleSize + line.note.size());
  p = place_text(p, symbol, indent);
  p = place_text(p + 1, line.word);
  if (line.number >= 0) p = place_int(p, line.number, -7);
  if (ruleSize) p = place_text(p, std::string_view(line.rule->text, ruleSize));
  p = place_text(p, line.note);
  text_close(out, p);
  if (line.rule && !ruleSize) put_rule_text(out, line.rule);
  if (Symbol* opt = Action_spOpt(g, ap))
    out->append("  /* because ").append(name).append("==").append(opt->name).append(" */");
  return 1;
}

// note [report layout]
// Each state of the tables lists its items (complete ones with their rule
// number), a blank line, its actions and another blank line. Only the first
// nxState states are shown: the auto-reducing states dropped from the end of
// the state order are never entered by the parser. The symbol list closes the
// file, each nonterminal with its first set.
namespace {
// One item's line: the rule number of a complete item, the rule with its dot.
void put_item_line(std::string* text, const Rule* rp, int dot) {
  if (dot == rp->nrhs) {
    std::string num = "(";
    put_int(&num, rp->iRule);
    num.push_back(')');
    text->append("    ");
    put_text(text, num, 5);
    text->push_back(' ');
  } else {
    text->append("          ");
  }
  put_rule_text(text, rp, dot);
  text->push_back('\n');
}

// An item's place in a state's list: rule position in the file, then dot.
int64_t item_key(const Rule* rp, int dot) { return int64_t(rp->index) << 32 | dot; }

// note [closure blocks]
// A state lists its items in order, and most of them are the items at the
// start of the rules of its closure groups (note [closure groups] in
// states.cc), the same lines in every state that has the group. So each
// nonterminal's lines are made once, in rule order, and a state's list is a
// merge of sorted runs: its basis items, and each group's lines. A group's
// lines go out as one copy up to the next key of another run; as a
// nonterminal's rules usually stand together in the file, that is most
// often the whole group. No state's items are sorted one by one.
struct GroupLines {
  std::vector<int64_t> keys;  // of each line, ascending
  std::vector<size_t> at;     // where each line starts in text; one more at the end
  std::string text;
  bool made = false;
};

const GroupLines& group_lines(std::vector<GroupLines>* all, const Symbol* lhs) {
  GroupLines& gl = (*all)[lhs->index];
  if (gl.made) return gl;
  std::vector<const Rule*> rules;
  for (const Rule* rp = lhs->rule; rp; rp = rp->nextLhs) rules.push_back(rp);
  std::sort(rules.begin(), rules.end(), [](const Rule* a, const Rule* b) { return a->index < b->index; });
  for (const Rule* rp : rules) {
    gl.keys.push_back(item_key(rp, 0));
    gl.at.push_back(gl.text.size());
    put_item_line(&gl.text, rp, 0);
  }
  gl.at.push_back(gl.text.size());
  gl.made = true;
  return gl;
}

// Appends the lines of every item of stp in list order.
void put_state_items(std::string* text, const State* stp, std::vector<GroupLines>* all) {
  // A run: the basis items (no group) or one group's lines, from `pos`.
  struct Run {
    int64_t key;
    const GroupLines* group;
    size_t pos;
  };
  auto later = [](const Run& a, const Run& b) { return a.key > b.key; };
  std::priority_queue<Run, std::vector<Run>, decltype(later)> runs(later);
  std::vector<const Config*> basis;
  for (const Config* cfp = stp->cfp; cfp; cfp = cfp->next) {
    if (cfp->dot != 0) {
      basis.push_back(cfp);
    } else if (Config_isRepresentative(cfp)) {
      const GroupLines& gl = group_lines(all, cfp->rp->lhs);
      runs.push({gl.keys[0], &gl, 0});
    }
  }
  if (!basis.empty()) runs.push({item_key(basis[0]->rp, basis[0]->dot), nullptr, 0});
  while (!runs.empty()) {
    Run r = runs.top();
    runs.pop();
    const int64_t limit = runs.empty() ? INT64_MAX : runs.top().key;
    size_t end = r.pos + 1;
    if (r.group) {
      const GroupLines& gl = *r.group;
      while (end < gl.keys.size() && gl.keys[end] < limit) end++;
      text->append(gl.text, gl.at[r.pos], gl.at[end] - gl.at[r.pos]);
      if (end < gl.keys.size()) runs.push({gl.keys[end], r.group, end});
    } else {
      put_item_line(text, basis[r.pos]->rp, basis[r.pos]->dot);
      while (end < basis.size() && item_key(basis[end]->rp, basis[end]->dot) < limit) {
        put_item_line(text, basis[end]->rp, basis[end]->dot);
        end++;
      }
      if (end < basis.size()) runs.push({item_key(basis[end]->rp, basis[end]->dot), nullptr, end});
    }
  }
}
}  // namespace

void ReportOutput(Grammar* g) {
  FILE* fp = file_open(g, ".out", "wb");
  if (!fp) return;
  // Every rule is shown once for each of its items in every state.
  RuleText_build(g);
  // Each state is made whole in `text` and written at once.
  std::string text;
  std::vector<GroupLines> groups(g->nSymbol);
  auto flush = [&] {
    fwrite(text.data(), 1, text.size(), fp);
    text.clear();
  };
  for (int i = 0; i < g->nxState; i++) {
    State* stp = g->sorted[i];
    text.append("State ");
    put_int(&text, stp->statenum);
    text.append(":\n");
    if (g->opts.basisflag) {
      for (Config* cfp = stp->bp; cfp; cfp = cfp->bp) put_item_line(&text, cfp->rp, cfp->dot);
    } else {
      put_state_items(&text, stp, &groups);
    }
    text.push_back('\n');
    for (Action* ap = stp->ap; ap; ap = ap->next) {
      if (PrintAction(&text, g, ap, 30, g->opts.showPrecedenceConflict)) text.push_back('\n');
    }
    text.push_back('\n');
    flush();
  }
  text.append("----------------------------------------------------\n");
  text.append("Symbols:\n");
  for (int i = 0; i < g->nSymbol; i++) {
    Symbol* sp = g->symbols[i];
    text.append("  ");
    put_int(&text, i, 3);
    text.append(": ").append(sp->name);
    if (sp->type == NONTERMINAL) {
      text.push_back(':');
      if (sp->lambda) text.append(" <lambda>");
      if (sp->firstSet) {
        for (int j = 0; j < g->nTerminal; j++) {
          if (LookaheadSet_has(sp->firstSet, j)) text.append(" ").append(g->symbols[j]->name);
        }
      }
    }
    text.push_back('\n');
    if (text.size() > 1 << 16) flush();
  }
  flush();
  file_close(g, fp);
}

}  // namespace vesk
