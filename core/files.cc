// Output file names formed from the parser file's name, and writing them
// under temporary names that become the real ones when the run succeeds.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/check.h"
#include "core/support.h"

// note [output files]
// A run that reports an error must leave every earlier output as it was: a
// working gram.js is not replaced by the half-made parser of a faulty
// grammar. So each output file is written under a temporary name in the
// folder of its real one (a rename within one folder is atomic and stays on
// one file system), and OutputFiles_finish at the end of the run renames
// them all, or removes them all when the run counted an error. Conflicts are
// not errors: a run with conflicts only keeps its files. An existing name
// that is a link is followed, so the file it names is replaced and the link
// stays; an existing name that is no regular file (a device, a pipe) is
// written in place, as nothing can stand in for it. A file opened to append
// ("ab") that this run already wrote goes on in the same temporary file.

namespace vesk {

namespace {
// Output files are written through buffers of 64 KB rather than stdio's
// 4 KB, so that the report and the parser file go out in a few large
// writes. Each buffer lives until its file is closed.
constexpr size_t kOutputBuffer = size_t(1) << 16;
std::vector<std::pair<FILE*, char*>> outputBuffers;

// The temporary files not yet renamed or removed, for a run that exhausted
// memory: it ends the process without reaching OutputFiles_finish.
std::vector<std::string> liveTemporaries;

// The name without the last extension of its file part.
std::string without_extension(const std::string& name) {
  const size_t slash = name.rfind('/');
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name;
  return name.substr(0, dot);
}

// The file the output `name` goes to: the file a link names, if it is one.
std::string output_target(const std::string& name) {
  struct stat st;
  if (lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return name;
  char resolved[PATH_MAX];
  if (!realpath(name.c_str(), resolved)) return name;  // a dangling link: replaced
  return resolved;
}

// Opens a new temporary file beside `target`, with the permissions a new
// file gets (the system applies the umask to 0666); fills `temp` with its
// name. Null when none can be made.
FILE* open_temporary(const std::string& target, std::string* temp) {
  static unsigned serial = 0;
  for (int attempt = 0; attempt < 100; attempt++) {
    std::string name = target + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(serial++);
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return nullptr;
    }
    FILE* fp = fdopen(fd, "wb");
    if (!fp) {
      close(fd);
      unlink(name.c_str());
      return nullptr;
    }
    *temp = name;
    liveTemporaries.push_back(name);
    return fp;
  }
  return nullptr;
}

// Closes an output file and frees its buffer; false when a write failed.
bool close_output(FILE* fp) {
  bool ok = ferror(fp) == 0;
  if (fclose(fp) != 0) ok = false;
  for (size_t i = 0; i < outputBuffers.size(); i++) {
    if (outputBuffers[i].first != fp) continue;
    free(outputBuffers[i].second);
    outputBuffers.erase(outputBuffers.begin() + i);
    break;
  }
  return ok;
}
}  // namespace

char* file_makename(Grammar* g, const char* suffix) {
  size_t n = strlen(g->filename);
  char* name = static_cast<char*>(malloc(n + strlen(suffix) + 5));
  if (!name) out_of_memory("Can't allocate space for a filename.\n");
  memcpy(name, g->filename, n + 1);
  // Only a dot in the file's own name starts its extension: cutting at a dot
  // of a directory ("my.dir/gram") would write the file into another folder,
  // under that folder's name.
  char* dot = strrchr(name, '.');
  char* slash = strrchr(name, '/');
  if (dot && (!slash || dot > slash)) *dot = 0;
  strcat(name, suffix);
  return name;
}

std::string OutputFiles_name(Grammar* g, const char* suffix) {
  std::string parser = g->outputs.parserName;
  if (parser.empty()) {
    char* name = file_makename(g, ".js");
    parser = name;
    free(name);
  }
  if (strcmp(suffix, ".js") == 0) return parser;
  if (strcmp(suffix, ".js.map") == 0) return parser + ".map";
  return without_extension(parser) + suffix;
}

FILE* file_open(Grammar* g, const char* suffix, const char* mode) {
  PendingOutput out;
  out.name = OutputFiles_name(g, suffix);
  out.target = output_target(out.name);
  g->outputs.lastName = out.name;
  struct stat st, grammar;
  const bool exists = stat(out.target.c_str(), &st) == 0;
  if (exists && stat(g->filename, &grammar) == 0 && st.st_dev == grammar.st_dev &&
      st.st_ino == grammar.st_ino) {
    // Writing it would replace the grammar by its own parser or report.
    Diag_message(g, "Can't open file \"%s\".\n", out.name.c_str());
    Diag_note(g, -1, "\"%s\" is the grammar file itself; name the parser file with -o.",
              out.name.c_str());
    return nullptr;
  }
  for (PendingOutput& other : g->outputs.pending) {
    if (other.target != out.target) continue;
    if (mode[0] == 'a' && !other.fp) {
      // More for a file this run wrote and closed: its temporary file again.
      FILE* fp = fopen(other.temp.empty() ? other.target.c_str() : other.temp.c_str(), mode);
      if (!fp) {
        Diag_message(g, "Can't open file \"%s\".\n", out.name.c_str());
        return nullptr;
      }
      other.fp = fp;
      return fp;
    }
    // Both would be renamed to one name, and the first would be lost.
    Diag_message(g, "Can't open file \"%s\".\n", out.name.c_str());
    Diag_note(g, -1, "another output of the run is named \"%s\" too; give -o another extension.",
              other.name.c_str());
    return nullptr;
  }
  // An append to a file that this run could not make: its failure has been
  // reported once already.
  if (mode[0] == 'a') return nullptr;
  const bool inPlace = exists && !S_ISREG(st.st_mode);
  FILE* fp = inPlace ? fopen(out.target.c_str(), mode) : open_temporary(out.target, &out.temp);
  if (!fp) {
    Diag_message(g, "Can't open file \"%s\".\n", out.name.c_str());
    return nullptr;
  }
  if (char* buf = static_cast<char*>(malloc(kOutputBuffer))) {
    setvbuf(fp, buf, _IOFBF, kOutputBuffer);
    outputBuffers.push_back({fp, buf});
  }
  out.fp = fp;
  if (g->outputs.parserName.empty() && strcmp(suffix, ".js") == 0) g->outputs.parserName = out.name;
  g->outputs.pending.push_back(std::move(out));
  return fp;
}

void file_close(Grammar* g, FILE* fp) {
  const bool failed = !close_output(fp);
  const char* name = nullptr;
  for (PendingOutput& out : g->outputs.pending) {
    if (out.fp != fp) continue;
    out.fp = nullptr;
    name = out.name.c_str();
  }
  CHECK(name);  // every file closed here came from file_open
  if (failed) {
    Diag_message(g, "Can't write file \"%s\".\n", name);
  }
}

void OutputFiles_abandon() {
  for (const std::string& temp : liveTemporaries) unlink(temp.c_str());
  liveTemporaries.clear();
}

int OutputFiles_finish(Grammar* g, bool keep) {
  const int before = g->errorCnt;
  for (PendingOutput& out : g->outputs.pending) {
    if (out.fp) {  // never closed: a run cut short
      close_output(out.fp);
      out.fp = nullptr;
    }
    if (out.temp.empty()) continue;
    if (!keep) {
      unlink(out.temp.c_str());
    } else if (rename(out.temp.c_str(), out.target.c_str()) != 0) {
      Diag_message(g, "Can't write file \"%s\".\n", out.name.c_str());
      unlink(out.temp.c_str());
    }
  }
  g->outputs.pending.clear();
  liveTemporaries.clear();
  return g->errorCnt - before;
}

}  // namespace vesk
