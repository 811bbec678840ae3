#include "codegen/template.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/char_class.h"
#include "core/support.h"
#include "core/text_out.h"

namespace vesk {

const char* const templatename = "veskpar.js";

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
// program (pathsearch). Only the -T name and "veskpar.js" are ever named in
// messages: a failing open of any default candidate is reported under the
// default name.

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
}  // namespace

FILE* tplt_open(Grammar* g) {
  if (const char* user_templatename = g->templateName) {
    if (access(user_templatename, R_OK) != 0) {
      fprintf(stderr, "Can't find the parser driver template file \"%s\".\n", user_templatename);
      g->errorCnt++;
      return nullptr;
    }
    FILE* in = open_template_file(user_templatename);
    if (!in) {
      fprintf(stderr, "Can't open the template file \"%s\".\n", user_templatename);
      g->errorCnt++;
    }
    return in;
  }

  std::string local = g->filename;
  size_t dot = local.rfind('.');
  if (dot != std::string::npos) local.erase(dot);
  local += ".lt";

  std::string chosen;
  if (access(local.c_str(), R_OK) == 0) {
    chosen = local;
  } else if (access(templatename, R_OK) == 0) {
    chosen = templatename;
  } else {
    char* found = pathsearch(g->argv0, templatename, F_OK);
    if (!found) {
      fprintf(stderr, "Can't find the parser driver template file \"%s\".\n", templatename);
      g->errorCnt++;
      return nullptr;
    }
    chosen = found;
    free(found);
  }
  FILE* in = open_template_file(chosen.c_str());
  if (!in) {
    fprintf(stderr, "Can't open the template file \"%s\".\n", templatename);
    g->errorCnt++;
  }
  return in;
}

// Lines are read whole, whatever their length, so a long line is one line of
// the output and a "Parse" anywhere in it is replaced.
void tplt_xfer(const char* name, FILE* in, LineWriter* out) {
  char* line = nullptr;
  size_t cap = 0;
  ssize_t n;
  while ((n = getline(&line, &cap, in)) > 0) {
    if (n >= 2 && line[0] == '%' && line[1] == '%') break;
    write_template_line(name, line, static_cast<size_t>(n), out);
  }
  free(line);
}

void tplt_linedir(LineWriter* out, int lineno, const char* filename) {
  std::string text;
  put_line_directive(&text, lineno, filename);
  lw_write(out, text.data(), text.size());
}

void tplt_print(LineWriter* out, Grammar* g, const char* text) {
  if (!text || !*text) return;
  lw_puts(out, text);
  if (text[strlen(text) - 1] != '\n') lw_puts(out, "\n");
  if (!g->noLineNosFlag) tplt_linedir(out, out->lineno + 1, g->outname);
}

}  // namespace vesk
