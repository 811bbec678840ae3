// The report file: every state with its configurations and actions, and the
// symbols with their first sets.
#include <algorithm>
#include <cstdio>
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

// Appends the lines of every item of stp in list order.
void put_state_items(std::string* text, const State* stp, std::vector<Item>* items) {
  State_items(stp, items);
  for (const Item& it : *items) put_item_line(text, it.rp, it.dot);
}
}  // namespace

void ReportOutput(Grammar* g) {
  FILE* fp = file_open(g, ".out", "wb");
  if (!fp) return;
  // Every rule is shown once for each of its items in every state.
  RuleText_build(g);
  // Each state is made whole in `text` and written at once.
  std::string text;
  std::vector<Item> items;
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
      put_state_items(&text, stp, &items);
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
