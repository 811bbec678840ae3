// Reading the command line against the option table: flag clusters,
// switches, their faults with the caret echo, the listing, file arguments.
#include "driver/options.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/char_class.h"
#include "core/support.h"

// note [argument forms]
// An argument that begins with "-" or "+" is a cluster of flags: from the
// text after the sign, the first row whose label is a prefix of what is left
// is taken, then the next after it, so "-qs" is -q and -s. A row taking text
// (-T, -o) takes all the rest of the argument as its value ("-mTx.js" is -m
// and -T with "x.js"); -o with nothing after it takes the next argument
// whole ("-o out.js"). A label beginning with "-" is a long option
// ("--help"), matched only by the whole argument. Any other argument
// containing "=" is a switch: the text before the first "=" must be a label
// exactly, and the rest is the value. Everything else is a file argument,
// which is why a file name containing "=" cannot be given.
//
// note [option errors]
// Every fault is reported with the command line echoed and a
// caret under the offending character, and processing goes on so that all
// faults of one command line are shown at once; then the valid options are
// listed and the process ends with status 1.

namespace vesk {

// note [help texts]
// The help texts are part of the program's listing as users see it, odd
// spots included: the -p and -r texts end without a period, and -l names the
// directive "// line ..." as the parser file writes it.
std::vector<Option> option_table(Options* o) {
  return {
      {FLAG, "b", &o->basisflag, "Print only the basis in report."},
      {FLAG, "c", &o->noCompress, "Don't compress the action table."},
      {FLAG, "g", &o->rpflag, "Print grammar without actions."},
      {FLAG, "l", &o->nolinenosflag, "Do not print \"// line ...\" statements."},
      {FLAG, "p", &o->showPrecedenceConflict, "Show conflicts resolved by precedence rules"},
      {FLAG, "q", &o->quiet, "(Quiet) Don't print the report file."},
      {FLAG, "r", &o->noResort, "Do not sort or renumber states"},
      {FLAG, "s", &o->statistics, "Print parser stats to standard output."},
      {FLAG, "x", &o->version, "Print the version number."},
      {STRING_CALL, "T", std::function<void(char*)>([o](char* text) { handle_T_option(o, text); }),
       "Specify a template file."},
      {FLAG, "m", &o->esmodule, "Write an ES module (template veskpar-esm.js)."},
      {FLAG, "t", &o->declarationsflag, "Write TypeScript declarations (.d.ts)."},
      {FLAG, "M", &o->sourcemapflag, "Write a source map (.js.map)."},
      {FLAG, "e", &o->explainflag, "Explain each conflict with an example input."},
      {NEXT_STRING_CALL, "o",
       std::function<void(char*)>([o](char* text) { o->outputName = text; }),
       "Name the parser file; the other outputs go beside it."},
      {FLAG, "h", &o->help, "Print this help to standard output."},
      {FLAG, "-help", &o->help, "Print this help to standard output."},
      {FLAG, "-version", &o->version, "Print the version number."},
      {FLAG, "-list-errors", &o->listErrors, "List the error states as a messages file."},
      {FLAG, "-update-errors", &o->updateErrors, "Update the messages file for the grammar."},
      {FLAG, "-small", &o->smallflag, "Write a small parser: no tracing, rule names or expected()."},
      {FLAG, "-explain-all", &o->explainAll, "Explain every conflict, not only the first 100."},
      {FLAG, nullptr, nullptr, nullptr},
  };
}

namespace {

// What OptInit recorded, read by the other operations until the next
// OptInit: every OptInit records all three afresh.
struct Recorded {
  char** argv = nullptr;
  Option* op = nullptr;
  FILE* errstream = nullptr;
  std::vector<bool> taken;  // by index: an argument taken as an option's value
};
Recorded rec;

const char emsg[] = "Command line syntax error: ";

bool isFileArgument(int i) {
  const char* a = rec.argv[i];
  if (static_cast<size_t>(i) < rec.taken.size() && rec.taken[i]) return false;
  return a[0] != '-' && a[0] != '+' && strchr(a, '=') == nullptr;
}

// The row for the flag text at `p` (after the sign, at offset `at` of the
// argument): the first whose label is a prefix of it, a long label only
// when it is the whole argument; null when none is.
const Option* flagRow(const char* p, size_t at) {
  for (const Option* row = rec.op; row->label; row++) {
    const size_t n = strlen(row->label);
    if (strncmp(p, row->label, n) != 0) continue;
    if (row->label[0] == '-' && (at != 1 || p[n] != 0)) continue;
    return row;
  }
  return nullptr;
}

// The end of the longest prefix of s that is a decimal floating-point number
// (optional white space and sign, digits with an optional point, at least one
// digit, optional exponent); s itself when there is none.
const char* scanDecimal(const char* s) {
  const char* p = s;
  while (IsSpace(*p)) p++;
  if (*p == '+' || *p == '-') p++;
  bool digits = false;
  while (IsDigit(*p)) p++, digits = true;
  if (*p == '.') {
    p++;
    while (IsDigit(*p)) p++, digits = true;
  }
  if (!digits) return s;
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    if (*q == '+' || *q == '-') q++;
    if (IsDigit(*q)) {
      while (IsDigit(*q)) q++;
      p = q;
    }
  }
  return p;
}

// Handles argument i, which begins with "-" or "+": each flag of the
// cluster in turn (note [argument forms]). Returns the error count.
int handleFlag(int i, FILE* err) {
  char* a = rec.argv[i];
  const int v = a[0] == '-' ? 1 : 0;
  size_t at = 1;
  do {
    const Option* row = flagRow(a + at, at);
    if (!row) {
      fprintf(err, "%sundefined option.\n", emsg);
      errline(i, static_cast<int>(at), err);
      return 1;
    }
    const size_t next = at + strlen(row->label);
    switch (row->kind) {
      case FLAG:
        if (row->arg.intVar) *row->arg.intVar = v;
        break;
      case FLAG_CALL:
        if (row->arg.intCall) row->arg.intCall(v);
        break;
      case NEXT_STRING_CALL:
        if (a[next] == 0) {
          if (!rec.argv[i + 1]) {
            fprintf(err, "%smissing argument on switch.\n", emsg);
            errline(i, static_cast<int>(at), err);
            return 1;
          }
          rec.taken[i + 1] = true;
          if (row->arg.stringCall) row->arg.stringCall(rec.argv[i + 1]);
          return 0;
        }
        [[fallthrough]];
      case STRING_CALL:
        // The rest of the argument, right after the label.
        if (row->arg.stringCall) row->arg.stringCall(a + next);
        return 0;
      default:
        if (row->arg.isNull()) return 0;  // a row without a target ignores the rest
        fprintf(err, "%smissing argument on switch.\n", emsg);
        errline(i, static_cast<int>(at), err);
        return 1;
    }
    at = next;
  } while (a[at]);
  return 0;
}

// Handles argument i, a switch "label=value". Returns the error count.
int handleSwitch(int i, FILE* err) {
  char* a = rec.argv[i];
  char* value = strchr(a, '=') + 1;
  const size_t nameLen = static_cast<size_t>(value - 1 - a);
  const Option* row = rec.op;
  while (row->label &&
         !(strlen(row->label) == nameLen && strncmp(a, row->label, nameLen) == 0))
    row++;
  if (!row->label) {
    fprintf(err, "%sundefined option.\n", emsg);
    errline(i, 0, err);
    return 1;
  }
  switch (row->kind) {
    case FLAG:
    case FLAG_CALL:
      fprintf(err, "%soption requires an argument.\n", emsg);
      errline(i, 0, err);
      return 1;
    case INT_VALUE:
    case INT_CALL: {
      char* end = nullptr;
      long n = strtol(value, &end, 0);
      if (*end) {
        fprintf(err, "%sillegal character in integer argument.\n", emsg);
        errline(i, static_cast<int>(end - a), err);
        return 1;
      }
      // Out-of-range values keep the nearest int rather than wrapping.
      if (n > INT_MAX) n = INT_MAX;
      if (n < INT_MIN) n = INT_MIN;
      if (row->kind == INT_VALUE) {
        if (row->arg.intVar) *row->arg.intVar = static_cast<int>(n);
      } else if (row->arg.intCall) {
        row->arg.intCall(static_cast<int>(n));
      }
      return 0;
    }
    case REAL_VALUE:
    case REAL_CALL: {
      const char* end = scanDecimal(value);
      if (*end) {
        fprintf(err, "%sillegal character in floating-point argument.\n", emsg);
        errline(i, static_cast<int>(end - a), err);
        return 1;
      }
      const double d = strtod(value, nullptr);
      if (row->kind == REAL_VALUE) {
        if (row->arg.realVar) *row->arg.realVar = d;
      } else if (row->arg.realCall) {
        row->arg.realCall(d);
      }
      return 0;
    }
    case STRING_VALUE:
      if (row->arg.stringVar) *row->arg.stringVar = value;
      return 0;
    case STRING_CALL:
    case NEXT_STRING_CALL:
      if (row->arg.stringCall) row->arg.stringCall(value);
      return 0;
  }
  return 0;
}

}  // namespace

int OptInit(char** a, Option* table, FILE* err) {
  rec = Recorded{a, table, err, {}};
  if (!rec.argv || !rec.argv[0]) return 0;
  int argc = 0;
  while (rec.argv[argc]) argc++;
  rec.taken.assign(argc, false);
  if (!rec.op) return 0;
  int errcnt = 0;
  for (int i = 1; rec.argv[i]; i++) {
    if (rec.taken[i]) continue;
    if (rec.argv[i][0] == '-' || rec.argv[i][0] == '+') {
      errcnt += handleFlag(i, err);
    } else if (strchr(rec.argv[i], '=')) {
      errcnt += handleSwitch(i, err);
    }
  }
  if (errcnt > 0) {
    fprintf(err, "Valid command line options for \"%s\" are:\n", rec.argv[0]);
    OptPrint();
  }
  return errcnt;
}

int OptNArgs() {
  if (!rec.argv || !rec.argv[0]) return 0;
  int cnt = 0;
  for (int i = 1; rec.argv[i]; i++)
    if (isFileArgument(i)) cnt++;
  return cnt;
}

int argindex(int n) {
  if (!rec.argv || !rec.argv[0]) return -1;
  for (int i = 1; rec.argv[i]; i++) {
    if (!isFileArgument(i)) continue;
    if (n == 0) return i;
    n--;
  }
  return -1;
}

void OptPrint(FILE* out) {
  if (!rec.op) return;
  if (!out) out = rec.errstream;
  int width = 0;
  for (const Option* row = rec.op; row->label; row++) {
    int len = static_cast<int>(strlen(row->label));
    if (row->label[0] == '-') continue;  // a long option's row is laid out on its own
    switch (row->kind) {
      case FLAG:
      case FLAG_CALL: len += 1; break;
      case INT_VALUE:
      case INT_CALL: len += 10; break;
      case REAL_VALUE:
      case REAL_CALL: len += 7; break;
      case STRING_VALUE:
      case STRING_CALL: len += 9; break;
      case NEXT_STRING_CALL: len += 7; break;
    }
    if (len > width) width = len;
  }
  for (const Option* row = rec.op; row->label; row++) {
    const int len = static_cast<int>(strlen(row->label));
    switch (row->kind) {
      case FLAG:
      case FLAG_CALL:
        fprintf(out, "  -%-*s  %s\n", width, row->label, row->help);
        break;
      case INT_VALUE:
      case INT_CALL:
        fprintf(out, "  -%s<integer>%*s  %s\n", row->label, width - len - 9, "",
                row->help);
        break;
      case REAL_VALUE:
      case REAL_CALL:
        fprintf(out, "  -%s<real>%*s  %s\n", row->label, width - len - 6, "",
                row->help);
        break;
      case STRING_VALUE:
      case STRING_CALL:
        fprintf(out, "  -%s<string>%*s  %s\n", row->label, width - len - 8, "",
                row->help);
        break;
      case NEXT_STRING_CALL:
        fprintf(out, "  -%s<file>%*s  %s\n", row->label, width - len - 6, "", row->help);
        break;
    }
  }
}

void errline(int n, int k, FILE* err) {
  if (!rec.argv || !rec.argv[0]) return;
  fprintf(err, "%s", rec.argv[0]);
  int column = static_cast<int>(strlen(rec.argv[0])) + 1;
  int i = 1;
  for (; i < n && rec.argv[i]; i++) {
    fprintf(err, " %s", rec.argv[i]);
    column += static_cast<int>(strlen(rec.argv[i])) + 1;
  }
  column += k;
  for (; rec.argv[i]; i++) fprintf(err, " %s", rec.argv[i]);
  if (column < 20) {
    fprintf(err, "\n%*s^-- here\n", column, "");
  } else {
    fprintf(err, "\n%*shere --^\n", column - 7, "");
  }
}

void handle_T_option(Options* o, char* text) { o->user_templatename = text; }

}  // namespace vesk
