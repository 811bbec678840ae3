// The template search, the section-by-section copy of the template and
// the line directives and verbatim texts written between its sections.
#include "codegen/template.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "codegen/copied_text.h"
#include "core/char_class.h"
#include "core/support.h"
#include "core/text_out.h"

namespace vesk {

const char* const templatename = "veskpar.js";
const char* const esm_templatename = "veskpar-esm.js";

namespace {

char* copy_of(const std::string& s) {
  char* p = static_cast<char*>(malloc(s.size() + 1));
  if (p) memcpy(p, s.c_str(), s.size() + 1);
  return p;
}

// Writes one template line, putting `name` in place of each "Parse" that
// starts the line or follows a character other than a letter.
void write_template_line(const char* name, const char* line, size_t n, LineWriter* out) {
  size_t done = 0;
  if (name && n > 0) {
    size_t namelen = strlen(name);
    for (size_t i = 0; i + 5 <= n; i++) {
      if (memcmp(line + i, "Parse", 5) != 0) continue;
      if (i > 0 && IsAlpha(line[i - 1])) continue;
      lw_write(out, line + done, i - done);
      lw_write(out, name, namelen);
      done = i + 5;
      i += 4;
    }
  }
  lw_write(out, line + done, n - done);
}

}  // namespace

// note [template search]
// The first rule that applies decides: -T names the template (and a missing
// one is an error, with no fallback); else "<grammar less its extension>.lt"
// when readable; else ./veskpar.js when readable; else the file beside the
// program (pathsearch). When that last candidate cannot be opened, the
// program's own file is found with its symbolic links resolved, and the
// template is looked for beside it and in the installed data directory
// "<dir>/../share/vesk": so a program installed under a prefix, or run
// through a link in another directory, still finds its template. Only the -T
// name and the default name are ever named in messages: a failing open of
// any default candidate is reported under the default name. With -m the
// default name is "veskpar-esm.js", searched for in the same order.

char* pathsearch(const char* argv0, const char* name, int mode) {
  const char* slash = argv0 ? strrchr(argv0, '/') : nullptr;
  if (slash) return copy_of(std::string(argv0, slash - argv0) + "/" + name);

  const char* path = getenv("PATH");
  if (!path) path = ".:/bin:/usr/bin";
  // An empty entry between separators gives "/name"; one after a final ":" is
  // not tried, so an empty PATH gives no candidate at all.
  std::string candidate;
  bool any = false;
  while (*path) {
    const char* end = strchr(path, ':');
    if (!end) end = path + strlen(path);
    candidate = std::string(path, end - path) + "/" + name;
    any = true;
    if (access(candidate.c_str(), mode) == 0) break;
    path = *end ? end + 1 : end;
  }
  return any ? copy_of(candidate) : nullptr;
}

namespace {
// The program's own file with every symbolic link resolved: the invocation
// name when it holds a "/", else the first PATH entry that holds an
// executable of that name. Empty when it cannot be found.
std::string real_program(const char* argv0) {
  if (!argv0 || !*argv0) return "";
  // Without a "/" the program came through PATH: the same walk as the
  // template's, for the first executable of that name.
  std::string program = argv0;
  if (!strchr(argv0, '/')) {
    char* found = pathsearch(nullptr, argv0, X_OK);
    program = found && access(found, X_OK) == 0 ? found : "";
    free(found);
    if (program.empty()) return "";
  }
  char resolved[PATH_MAX];
  if (!realpath(program.c_str(), resolved)) return "";
  return resolved;
}

// Opens a template for reading. A directory opens too on some systems but
// reads as nothing, which would give a parser file without its driver, so
// only a regular file counts as opened.
FILE* open_template_file(const char* name) {
  FILE* in = fopen(name, "rb");
  struct stat st;
  if (in && (fstat(fileno(in), &st) != 0 || !S_ISREG(st.st_mode))) {
    fclose(in);
    in = nullptr;
  }
  return in;
}

// The template `name` beside the program's own file or in the installed data
// directory, or null; its file name goes to `opened`.
FILE* open_installed_template(const char* argv0, const char* name, std::string* opened) {
  std::string program = real_program(argv0);
  size_t slash = program.rfind('/');
  if (slash == std::string::npos) return nullptr;
  std::string dir = program.substr(0, slash);
  for (const std::string& candidate : {dir + "/" + name, dir + "/../share/vesk/" + name}) {
    if (access(candidate.c_str(), R_OK) != 0) continue;
    if (FILE* in = open_template_file(candidate.c_str())) {
      *opened = candidate;
      return in;
    }
  }
  return nullptr;
}
}  // namespace

namespace {
// The folder `dir` with every link resolved, or empty when it does not exist.
std::string resolved_folder(const std::string& dir) {
  char buf[PATH_MAX];
  return realpath(dir.empty() ? "/" : dir.c_str(), buf) ? std::string(buf) : std::string();
}
}  // namespace

FILE* tplt_open(Grammar* g, std::string* opened) {
  std::string unused;
  if (!opened) opened = &unused;
  if (g->opts.user_templatename) {
    const char* user_templatename = g->opts.user_templatename->c_str();
    *opened = user_templatename;
    if (access(user_templatename, R_OK) != 0) {
      Diag_message(g, "Can't find the parser driver template file \"%s\".\n", user_templatename);
      return nullptr;
    }
    FILE* in = open_template_file(user_templatename);
    if (!in) Diag_message(g, "Can't open the template file \"%s\".\n", user_templatename);
    return in;
  }

  // The grammar's own template is named like an output file.
  char* localName = file_makename(g, ".lt");
  const std::string local = localName;
  free(localName);

  const char* name = g->opts.esmodule ? esm_templatename : templatename;
  std::string chosen;
  bool besideProgram = false;
  if (access(local.c_str(), R_OK) == 0) {
    chosen = local;
  } else if (access(name, R_OK) == 0) {
    chosen = name;
  } else {
    besideProgram = true;
    char* found = pathsearch(g->argv0, name, F_OK);
    if (found) {
      chosen = found;
      free(found);
    }
  }
  FILE* in = chosen.empty() ? nullptr : open_template_file(chosen.c_str());
  if (in) *opened = chosen;
  if (!in && besideProgram) in = open_installed_template(g->argv0, name, opened);
  if (!in) {
    if (chosen.empty()) {
      Diag_message(g, "Can't find the parser driver template file \"%s\".\n", name);
    } else {
      Diag_message(g, "Can't open the template file \"%s\".\n", name);
    }
    // Where the search went, in its order, each folder once.
    std::vector<std::string> places = {"\"" + local + "\"", "the current folder"};
    std::vector<std::string> seen = {resolved_folder(".")};  // the folders named so far
    auto add_folder = [&](const std::string& dir) {
      const std::string at = resolved_folder(dir);
      for (const std::string& s : seen)
        if (!at.empty() && s == at) return;
      seen.push_back(at);
      places.push_back(dir);
    };
    if (const char* slash = strrchr(g->argv0, '/')) {
      add_folder(std::string(g->argv0, slash - g->argv0));
    } else {
      places.push_back("the folders of PATH");
    }
    std::string real = real_program(g->argv0);
    if (size_t slash = real.rfind('/'); slash != std::string::npos) {
      real.resize(slash);
      add_folder(real);
      places.push_back(real + "/../share/vesk");
    }
    std::string list;
    for (size_t i = 0; i < places.size(); i++)
      list.append(i == 0 ? "" : i + 1 == places.size() ? " and " : ", ").append(places[i]);
    Diag_note(g, -1, "looked for %s, then for \"%s\" in %s; name a template with -T.",
              places[0].c_str(), name, list.c_str() + places[0].size() + 2);
  }
  return in;
}

// Lines are read whole, whatever their length, so a long line is one line of
// the output and a "Parse" anywhere in it is replaced.
void tplt_xfer(const char* name, FILE* in, LineWriter* out) {
  tplt_xfer(name, in, out, nullptr);
}

// note [template conditions]
// A template line whose text, after blanks, is "//#if FACT" or "//#if !FACT"
// opens a region that keeps its lines when the fact holds (or, with "!",
// when it does not), "//#if A || !B" when any of its terms holds; "//#else"
// turns the innermost region round and "//#endif" closes it. Regions nest, and a line is copied only when every
// open region keeps it. The marker lines themselves are never copied, so a
// kept region reads as if the markers were not there. The generator names
// the facts (codegen/template_facts.cc): what the grammar declares (a
// %lexer block, the error symbol, ...) and what the run asks for (the small
// form). A template without markers is copied as before, line for line.
namespace {
bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The marker at `line` ("if", "else", "endif") and its argument; false for
// any other line. The markers of other preprocessors ("//#elif") count
// too, to be refused: copied as comments, they would lose their regions
// without a word. "//#region" and the like stay comments.
bool read_marker(const char* line, size_t n, std::string* word, std::string* arg) {
  size_t i = 0;
  while (i < n && is_blank(line[i])) i++;
  if (n - i < 3 || memcmp(line + i, "//#", 3) != 0) return false;
  i += 3;
  size_t end = n;
  while (end > i && (is_blank(line[end - 1]) || line[end - 1] == '\n' || line[end - 1] == '\r')) end--;
  size_t w = i;
  while (w < end && !is_blank(line[w])) w++;
  word->assign(line + i, w - i);
  while (w < end && is_blank(line[w])) w++;
  arg->assign(line + w, end - w);
  for (const char* known : {"if", "else", "endif", "elif", "elsif", "elseif", "ifdef", "ifndef"})
    if (*word == known) return true;
  return false;
}

void set_fault(TemplateCopy* copy, const std::string& what) {
  if (copy->fault.empty()) copy->fault = "line " + std::to_string(copy->line) + ": " + what;
}

// Handles one marker line.
void take_marker(TemplateCopy* copy, const std::string& word, const std::string& arg) {
  if (word != "if" && word != "else" && word != "endif") {
    set_fault(copy, "\"//#" + word + "\" is no marker: the markers are \"//#if\", \"//#else\" and \"//#endif\"");
    return;
  }
  if (word == "else" && arg.compare(0, 2, "if") == 0) {
    set_fault(copy, "\"//#else\" takes no condition: nest an \"//#if\" in it");
    return;
  }
  if (word == "if") {
    // Terms joined by "||": the region keeps its lines when any term holds.
    bool any = false;
    for (size_t at = 0; at <= arg.size();) {
      size_t bar = arg.find("||", at);
      if (bar == std::string::npos) bar = arg.size();
      size_t from = at, to = bar;
      while (from < to && is_blank(arg[from])) from++;
      while (to > from && is_blank(arg[to - 1])) to--;
      const bool negated = from < to && arg[from] == '!';
      const std::string fact = arg.substr(from + negated, to - from - negated);
      if (std::find(copy->tested.begin(), copy->tested.end(), fact) == copy->tested.end()) {
        copy->tested.push_back(fact);
      }
      const TemplateFact* found = nullptr;
      for (const TemplateFact& f : copy->facts)
        if (fact == f.name) found = &f;
      if (!found) {
        set_fault(copy, "unknown condition \"" + fact + "\"");
      } else if (found->holds != negated) {
        any = true;
      }
      at = bar + 2;
    }
    copy->keep.push_back(any);
    copy->opened.push_back(copy->line);
    return;
  }
  if (copy->keep.empty()) {
    set_fault(copy, "\"//#" + word + "\" without \"//#if\"");
    return;
  }
  if (word == "else") {
    copy->keep.back() = !copy->keep.back();
  } else {
    copy->keep.pop_back();
    copy->opened.pop_back();
  }
}
}  // namespace

void tplt_xfer(const char* name, FILE* in, LineWriter* out, TemplateCopy* copy) {
  char* line = nullptr;
  size_t cap = 0;
  ssize_t n;
  std::string word, arg;
  while ((n = getline(&line, &cap, in)) > 0) {
    if (copy) copy->line++;
    if (n >= 2 && line[0] == '%' && line[1] == '%') break;
    if (copy) {
      if (read_marker(line, static_cast<size_t>(n), &word, &arg)) {
        take_marker(copy, word, arg);
        continue;
      }
      if (std::find(copy->keep.begin(), copy->keep.end(), false) != copy->keep.end()) continue;
    }
    write_template_line(name, line, static_cast<size_t>(n), out);
  }
  free(line);
}

void tplt_finish(TemplateCopy* copy) {
  if (copy->keep.empty()) return;
  copy->line = copy->opened.back();
  set_fault(copy, "a \"//#if\" without its \"//#endif\"");
}

void tplt_linedir(LineWriter* out, int lineno, const char* filename) {
  std::string text;
  put_line_directive(&text, lineno, filename);
  lw_write(out, text.data(), text.size());
}

void tplt_print(LineWriter* out, Grammar* g, const char* text) {
  if (!text || !*text) return;
  write_declaration_text(out, g, text, 0, strlen(text));
  if (text[strlen(text) - 1] != '\n') lw_puts(out, "\n");
  if (!g->opts.nolinenosflag) tplt_linedir(out, out->lineno + 1, g->outputs.parserName.c_str());
}

}  // namespace vesk
