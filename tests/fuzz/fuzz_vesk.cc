// libFuzzer target over the whole run: every input is a grammar file that the
// generator reads, analyses and writes a report and a parser for.
//
// note [runs in the fuzzer's process]
// The program returns its status (vesk_main), and every run starts from a
// clean state (PrepareGrammar), so each input runs in the fuzzer's own
// process as a call, and libFuzzer sees the run's coverage, memory faults,
// leaks and hangs as they happen: a sanitizer report, a leak, a run longer
// than -timeout or memory beyond -rss_limit_mb is a finding of libFuzzer's
// own. Hangs and crashes end only a worker, since run.sh fuzzes in
// libFuzzer's fork mode, each worker a process of its own. Beyond what
// libFuzzer finds, this target makes a finding of an exit status out of
// range, of status 0 without a parser file, and of the model's memory region
// growing beyond its limit; a finding prints "==== vesk_fuzz: finding" with
// the run's standard error and aborts, so that libFuzzer saves the input.
//
// note [options in the input]
// An input whose first line is "//!" followed by letters runs with those
// letters as options: b c e g l M p q r s t (e.g. "//!cg"), and u for
// --update-errors. The line is a comment to the grammar reader, so every
// input is still a plain grammar file. With -e the explanations are
// bounded in work (notes [how many are explained] and [what a step costs]
// in explain/explain.cc and explain/search.cc): the hardest benchmark
// grammars take 24 to 36 s in this build, under the 60 s of run.sh.
//
// note [a messages file in the input]
// The messages file that %error_messages names is a second file, which no
// grammar text can give: an input may carry one after a line "//!messages".
// The text before that line is the grammar, the text after it the file
// g.messages beside it (%error_messages "g.messages" names it). The file is
// removed before each run, so that no input reads what another one left.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/ref.h"
#include "driver/driver.h"

extern "C" {
const char* __asan_default_options() { return "allocator_may_return_null=0:handle_abort=1"; }
const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
}

namespace {

// The model's records are not on the heap but in the run's memory region,
// which has a guard of its own.
constexpr size_t kRegionLimit = size_t(2) << 30;

std::string workDir, grammarPath, parserPath, messagesPath, errPath, templatePath;
int savedErr = -1;  // the fuzzer's standard error while a run writes to errPath

std::string read_file(const std::string& path) {
  std::string text;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return text;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  fclose(f);
  return text;
}

[[noreturn]] void finding(const char* what) {
  fflush(nullptr);
  if (savedErr >= 0) dup2(savedErr, 2);
  fprintf(stderr, "==== vesk_fuzz: finding: %s; the run's standard error:\n%s", what,
          read_file(errPath).c_str());
  fprintf(stderr, "==== end of the run's standard error\n");
  abort();
}

void write_file(const std::string& path, const std::string& text) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f || fwrite(text.data(), 1, text.size(), f) != text.size() || fclose(f) != 0) {
    perror("vesk_fuzz: writing the input's files");
    abort();
  }
}

[[noreturn]] void over_region() { finding("the model's memory region grew beyond its limit"); }

// The options selected by the input (note [options in the input]).
std::vector<std::string> input_options(const std::string& text) {
  std::vector<std::string> opts;
  if (text.compare(0, 3, "//!") != 0) return opts;
  for (size_t i = 3; i < text.size() && text[i] != '\n'; i++) {
    if (text[i] == 0 || !strchr("bceglMpqrstu", text[i])) continue;
    std::string o = text[i] == 'u' ? std::string("--update-errors") : std::string("-") + text[i];
    bool seen = false;
    for (auto& x : opts) seen |= x == o;
    if (!seen) opts.push_back(o);
  }
  return opts;
}

// Faults planted on request, to check that each kind of finding is caught
// (VESK_FUZZ_SELFTEST=1 and an input that begins with "#fault"). The
// volatile pointers keep the compiler from seeing through the faults.
void planted_fault(const std::string& text) {
  static char* volatile lost;
  if (text.compare(0, 12, "#fault-leak\n") == 0) {
    lost = static_cast<char*>(malloc(64));
    lost = nullptr;
  } else if (text.compare(0, 12, "#fault-segv\n") == 0) {
    *static_cast<volatile int*>(nullptr) = 1;
  } else if (text.compare(0, 16, "#fault-overflow\n") == 0) {
    lost = static_cast<char*>(malloc(8));
    lost[8] = 1;
  } else if (text.compare(0, 12, "#fault-hang\n") == 0) {
    for (;;) pause();
  } else if (text.compare(0, 12, "#fault-heap\n") == 0) {
    for (;;) lost = static_cast<char*>(malloc(1 << 20));
  } else if (text.compare(0, 14, "#fault-region\n") == 0) {
    for (;;) lost = static_cast<char*>(vesk::region_take(1 << 20));
  } else if (text.compare(0, 13, "#fault-abort\n") == 0) {
    abort();
  }
}

// Runs the program on the grammar file with standard output thrown away and
// standard error kept in errPath; returns the status.
int run_program(const std::vector<std::string>& args) {
  fflush(nullptr);
  int savedOut = dup(1);
  savedErr = dup(2);
  int devnull = open("/dev/null", O_WRONLY);
  int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (savedOut < 0 || savedErr < 0 || devnull < 0 || err < 0) {
    perror("vesk_fuzz: redirecting the streams");
    abort();
  }
  dup2(devnull, 1);
  dup2(err, 2);
  close(devnull);
  close(err);
  std::vector<std::string> storage = args;
  std::vector<char*> argv;
  for (auto& a : storage) argv.push_back(a.data());
  argv.push_back(nullptr);
  int status = vesk::vesk_main(int(args.size()), argv.data());
  fflush(nullptr);
  dup2(savedOut, 1);
  dup2(savedErr, 2);
  close(savedOut);
  close(savedErr);
  savedErr = -1;
  return status;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The grammar and the output files go to a directory of their own, in
  // memory when the machine has /dev/shm.
  const char* base = getenv("VESK_FUZZ_WORK");
  if (!base || !*base) base = getenv("TMPDIR");
  struct stat shm;
  if ((!base || !*base) && stat("/dev/shm", &shm) == 0 && S_ISDIR(shm.st_mode)) base = "/dev/shm";
  if (!base || !*base) base = "/tmp";
  mkdir(base, 0755);
  std::string tmpl = std::string(base) + "/vesk-fuzz-XXXXXX";
  if (!mkdtemp(tmpl.data())) {
    perror("vesk_fuzz: mkdtemp");
    exit(2);
  }
  workDir = tmpl;
  grammarPath = workDir + "/g.y";
  parserPath = workDir + "/g.js";
  messagesPath = workDir + "/g.messages";
  errPath = workDir + "/stderr";
  const char* t = getenv("VESK_FUZZ_TEMPLATE");
  templatePath = t && *t ? t : VESK_TEMPLATE;
  vesk::region_set_limit(kRegionLimit, over_region);
  atexit([] {
    if (getenv("VESK_FUZZ_KEEP")) return;
    for (const char* f : {"g.y", "g.js", "g.out", "g.js.map", "g.d.ts", "g.messages", "stderr"})
      unlink((workDir + "/" + f).c_str());
    rmdir(workDir.c_str());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // The grammar, and the messages file after its marker (note [a messages
  // file in the input]).
  static const std::string marker = "\n//!messages\n";
  const size_t cut = text.find(marker);
  unlink(messagesPath.c_str());
  if (cut != std::string::npos) write_file(messagesPath, text.substr(cut + marker.size()));
  write_file(grammarPath, cut == std::string::npos ? text : text.substr(0, cut + 1));
  unlink(parserPath.c_str());
  if (getenv("VESK_FUZZ_SELFTEST")) planted_fault(text);

  std::vector<std::string> args = {"vesk"};
  bool noParser = false;  // -g and --update-errors write none
  for (auto& o : input_options(text)) {
    args.push_back(o);
    noParser |= o == "-g" || o == "--update-errors";
  }
  args.push_back("-T" + templatePath);
  args.push_back(grammarPath);
  const int status = run_program(args);

  char why[100];
  if (status < 0 || status > 255) {
    snprintf(why, sizeof why, "exit status %d out of range", status);
    finding(why);
  }
  // A clean run must have written the parser (with -g or --update-errors
  // none is due), and a failed one none (a run with conflicts only keeps its
  // files).
  if (status == 0 && !noParser && access(parserPath.c_str(), R_OK) != 0)
    finding("status 0 without a parser file");
  return 0;
}
