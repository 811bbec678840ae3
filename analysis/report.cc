// The report file: every state with its configurations and actions, and the
// symbols with their first sets.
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
// The symbol right-justified to `indent`, a space, the action's word (given
// already padded to its column) and its number left-justified to 7 columns
// (number < 0: the word alone).
void action_head(std::string* out, const char* name, int indent, std::string_view word,
                 int number) {
  put_text(out, name, indent);
  out->push_back(' ');
  out->append(word);
  if (number >= 0) put_int(out, number, -7);
}

// The words of the action lines, padded to the number's column.
constexpr std::string_view kShiftWord = "shift        ";
constexpr std::string_view kReduceWord = "reduce       ";

}  // namespace

int PrintAction(std::string* out, const Grammar* g, const Action* ap, int indent,
                bool showPrecedence) {
  const char* name = ap->sp->name;
  switch (ap->type) {
    case SHIFT:
      action_head(out, name, indent, kShiftWord, ap->x.stp->statenum);
      break;
    case ACCEPT:
      action_head(out, name, indent, "accept", -1);
      break;
    case REDUCE:
      action_head(out, name, indent, kReduceWord, ap->x.rp->iRule);
      put_rule_text(out, ap->x.rp);
      break;
    case SHIFTREDUCE:
      action_head(out, name, indent, "shift-reduce ", ap->x.rp->iRule);
      put_rule_text(out, ap->x.rp);
      break;
    case ERROR:
      action_head(out, name, indent, "error", -1);
      break;
    case SSCONFLICT:
      action_head(out, name, indent, kShiftWord, ap->x.stp->statenum);
      out->append(" ** Parsing conflict **");
      break;
    case SRCONFLICT:
    case RRCONFLICT:
      action_head(out, name, indent, kReduceWord, ap->x.rp->iRule);
      out->append(" ** Parsing conflict **");
      break;
    case SH_RESOLVED:
      if (!showPrecedence) return 0;
      action_head(out, name, indent, kShiftWord, ap->x.stp->statenum);
      out->append(" -- dropped by precedence");
      break;
    case RD_RESOLVED:
      if (!showPrecedence) return 0;
      action_head(out, name, indent, "reduce ", ap->x.rp->iRule);
      out->append(" -- dropped by precedence");
      break;
    case NOT_USED:
    default:
      return 0;
  }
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
void ReportOutput(Grammar* g) {
  FILE* fp = file_open(g, ".out", "wb");
  if (!fp) return;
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
    items.clear();
    if (g->basisFlag) {
      for (Config* cfp = stp->bp; cfp; cfp = cfp->bp) items.push_back({cfp->rp, cfp->dot});
    } else {
      State_items(stp, &items);
    }
    for (const Item& item : items) {
      if (item.dot == item.rp->nrhs) {
        std::string num = "(";
        put_int(&num, item.rp->iRule);
        num.push_back(')');
        text.append("    ");
        put_text(&text, num, 5);
        text.push_back(' ');
      } else {
        text.append("          ");
      }
      put_rule_text(&text, item.rp, item.dot);
      text.push_back('\n');
    }
    text.push_back('\n');
    for (Action* ap = stp->ap; ap; ap = ap->next) {
      if (PrintAction(&text, g, ap, 30, g->showPrecedenceConflict)) text.push_back('\n');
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
