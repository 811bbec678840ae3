// libFuzzer target over the whole run: every input is a grammar file that the
// generator reads, analyses and writes a report and a parser for.
//
// Note [one child per input]
// The program's run ends the process (vesk_main), and so do the fatal
// conditions inside a run (an unterminated %ifdef, which any input can hold,
// and exhausted memory under the heap guard); a hang or a sanitizer report
// must end only the input's run, not the fuzzer. So each input runs in a
// process of its own, which starts from the same pristine state every time;
// the generator stays untouched and no state leaks from one input to the
// next.
//
// Forking the fuzzer process itself is slow once it holds its corpus and
// feature tables, and a leak check would scan all of them. So at start-up,
// before the fuzzer builds those, the target forks a small server process;
// for each input the fuzzer writes the grammar file and sends the server one
// byte, and the server forks a child that runs the generator. A page shared
// by all three processes carries the outcome:
//   - every exit() of the child goes through __wrap_exit (the target is linked
//     with -Wl,--wrap=exit), which runs a leak check, copies the child's
//     coverage counters into the shared page and marks the run finished;
//   - a sanitizer report ends the child through the death callback, which
//     marks it dead; a signal, an alarm (hang) or the heap guard ends it
//     without the finished mark.
// The fuzzer copies the counters back into its own, so libFuzzer sees the
// child's coverage, and on a finding prints the child's standard error and
// aborts, which makes libFuzzer save the input as a crash.
//
// Note [sampled leak checks]
// A leak check scans every global of the process, the sanitizers' and the
// fuzzer's tables included (about 10 MB), and costs more than a small run.
// So by default one input in four, chosen by a hash of its bytes, ends with
// one; VESK_FUZZ_LEAK_EVERY=1 checks every input, 0 none. A single input run
// by hand (a saved crash) is always checked.
//
// Note [options in the input]
// An input whose first line is "//!" followed by letters runs with those
// letters as options: b c g l p q r s (e.g. "//!cg"). The line is a comment to
// the grammar reader, so every input is still a plain grammar file.
#include <fcntl.h>
#include <sanitizer/allocator_interface.h>
#include <sanitizer/common_interface_defs.h>
#include <sanitizer/lsan_interface.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/ref.h"
#include "driver/driver.h"

extern "C" {
// Bounds of the inline 8-bit coverage counters of every instrumented object.
extern uint8_t __start___sancov_cntrs[] __attribute__((weak));
extern uint8_t __stop___sancov_cntrs[] __attribute__((weak));
// Bounds of the zero-initialised globals, from the linker.
extern char __bss_start[];
extern char _end[];
[[noreturn]] void __real_exit(int status);
[[noreturn]] void __wrap_exit(int status);

const char* __asan_default_options() {
  return "detect_leaks=1:allocator_may_return_null=0:handle_abort=0";
}
const char* __ubsan_default_options() {
  return "print_stacktrace=1:halt_on_error=1";
}
}

namespace {

// A child that takes longer than this is taken to hang.
constexpr unsigned kChildSeconds = 20;
// A child whose live heap grows beyond this is taken to run out of bounds.
constexpr size_t kChildHeapLimit = size_t(2) << 30;
constexpr int kDiedStatus = 86;

struct Shared {
  volatile int finished;  // the child reached exit()
  volatile int died;      // a sanitizer ended the child
  volatile int status;    // the exit status the run asked for
  volatile int overHeap;  // the heap guard ended the child
  volatile int waitStatus;  // the child's status as waitpid reported it
  volatile int forkFailed;  // the server could not fork
  volatile int leakCheck;   // the child is to run the leak check at exit
};

Shared* shared = nullptr;
uint8_t* sharedCounters = nullptr;
size_t nCounters = 0;
pid_t parentPid = 0;
bool inChild = false;
int requestFd = -1, replyFd = -1;  // the fuzzer's ends of the server's pipes
int leakEvery = 4;  // one input in this many ends with a leak check; 0: none
size_t liveHeap = 0;
std::string workDir, grammarPath, errPath, templatePath;

[[noreturn]] void child_death() {
  shared->died = 1;
  _exit(kDiedStatus);
}

[[noreturn]] void over_heap() {
  shared->overHeap = 1;
  static const char msg[] = "vesk_fuzz: the run's heap grew beyond the limit\n";
  if (write(2, msg, sizeof msg - 1) < 0) {}
  _exit(kDiedStatus);
}

void malloc_hook(const volatile void* p, size_t n) {
  (void)p;
  if (!inChild) return;
  liveHeap += n;
  if (liveHeap > kChildHeapLimit) over_heap();
}

void free_hook(const volatile void* p) {
  if (!inChild || !p) return;
  size_t n = __sanitizer_get_allocated_size(p);
  liveHeap = n > liveHeap ? 0 : liveHeap - n;
}

void remove_work_dir() {
  if (getpid() != parentPid || workDir.empty() || getenv("VESK_FUZZ_KEEP")) return;
  for (const char* f : {"g.y", "g.js", "g.out", "stderr"})
    unlink((workDir + "/" + f).c_str());
  rmdir(workDir.c_str());
}

bool write_all(int fd, const uint8_t* data, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += w;
    n -= size_t(w);
  }
  return true;
}

void dump_child_stderr() {
  FILE* f = fopen(errPath.c_str(), "rb");
  if (!f) return;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) fwrite(buf, 1, n, stderr);
  fclose(f);
}

// The options selected by the input (note [options in the input]).
std::vector<std::string> input_options(const std::string& text) {
  std::vector<std::string> opts;
  if (text.compare(0, 3, "//!") != 0) return opts;
  for (size_t i = 3; i < text.size() && text[i] != '\n'; i++) {
    if (text[i] == 0 || !strchr("bcglpqrs", text[i])) continue;
    std::string o = std::string("-") + text[i];
    bool seen = false;
    for (auto& x : opts) seen |= x == o;
    if (!seen) opts.push_back(o);
  }
  return opts;
}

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

// The child: runs the generator on the grammar file; never returns.
[[noreturn]] void run_child() {
  inChild = true;
  liveHeap = 0;
  // The model's records are not on the heap but in the run's memory region,
  // which has a guard of its own.
  vesk::region_set_limit(kChildHeapLimit, over_heap);
  // Each run starts with zero counters, so the ones it hands back are its own.
  if (nCounters) memset(__start___sancov_cntrs, 0, nCounters);
  std::vector<std::string> args = {"vesk"};
  for (auto& o : input_options(read_file(grammarPath))) args.push_back(o);
  args.push_back("-T" + templatePath);
  args.push_back(grammarPath);
  int devnull = open("/dev/null", O_WRONLY);
  int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (devnull < 0 || err < 0 || chdir(workDir.c_str()) != 0) _exit(kDiedStatus);
  dup2(devnull, 1);
  dup2(err, 2);
  close(devnull);
  close(err);
  alarm(kChildSeconds);
  if (getenv("VESK_FUZZ_SELFTEST")) planted_fault(read_file(grammarPath));
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  vesk::vesk_main(int(args.size()), argv.data());
}

// Makes every page of the zero-initialised globals present, so that the
// children inherit them mapped: the leak check scans all globals (the
// fuzzer's tables take megabytes), and would otherwise fault in every page
// of them in every child.
__attribute__((no_sanitize("address"))) void prefault_globals() {
  long page = sysconf(_SC_PAGESIZE);
  for (char* p = __bss_start; p < _end; p += page) {
    volatile char* v = p;
    *v = *v;
  }
}

// The server: one child per request byte, until the fuzzer goes away.
[[noreturn]] void serve(int requests, int replies) {
  // Default dispositions, so that a fault ends a child with its signal
  // instead of running the fuzzer's crash handling in the child; and the
  // server leaves an interrupted fuzzer to end it through the pipe.
  for (int sig : {SIGABRT, SIGILL, SIGFPE, SIGBUS, SIGALRM, SIGTERM, SIGXFSZ,
                  SIGUSR1, SIGUSR2})
    signal(sig, SIG_DFL);
  signal(SIGINT, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
  __sanitizer_set_death_callback(child_death);
  prefault_globals();
  __sanitizer_install_malloc_and_free_hooks(malloc_hook, free_hook);
  for (;;) {
    char c;
    ssize_t r = read(requests, &c, 1);
    if (r < 0 && errno == EINTR) continue;
    if (r != 1) _exit(0);
    pid_t pid = fork();
    if (pid == 0) {
      close(requests);
      close(replies);
      run_child();
    }
    if (pid < 0) {
      shared->forkFailed = 1;
    } else {
      int wst = 0;
      while (waitpid(pid, &wst, 0) < 0 && errno == EINTR) {}
      shared->waitStatus = wst;
    }
    if (write(replies, &c, 1) != 1) _exit(0);
  }
}

const char* signal_name(int sig) {
  switch (sig) {
    case SIGALRM: return "SIGALRM (the run hangs)";
    case SIGSEGV: return "SIGSEGV";
    case SIGABRT: return "SIGABRT";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGKILL: return "SIGKILL";
    default: return "a signal";
  }
}

// Whether this input's run ends with a leak check (note [sampled leak
// checks]): decided by a hash of the input, so a saved input reproduces.
int leak_check_due(const uint8_t* data, size_t size) {
  if (leakEvery <= 1) return leakEvery == 1;
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < size; i++) h = (h ^ data[i]) * 16777619u;
  return h % unsigned(leakEvery) == 0;
}

[[noreturn]] void fail_setup(const char* what) {
  perror(what);
  __real_exit(2);
}

}  // namespace

extern "C" void __wrap_exit(int status) {
  if (!inChild) __real_exit(status);
  fflush(nullptr);
  shared->status = status;
  // Memory the run lost is a finding; a leak report ends the child through
  // the death callback.
  if (shared->leakCheck) __lsan_do_leak_check();
  if (nCounters) memcpy(sharedCounters, __start___sancov_cntrs, nCounters);
  shared->finished = 1;
  _exit(status);
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  parentPid = getpid();
  uint8_t* first = __start___sancov_cntrs;
  uint8_t* last = __stop___sancov_cntrs;
  if (first && last > first) nCounters = size_t(last - first);
  size_t bytes = sizeof(Shared) + nCounters;
  void* m = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                 MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) fail_setup("vesk_fuzz: mmap");
  shared = static_cast<Shared*>(m);
  sharedCounters = reinterpret_cast<uint8_t*>(shared + 1);

  // The grammar and the output files go to a directory of their own, in
  // memory when the machine has /dev/shm.
  const char* base = getenv("VESK_FUZZ_WORK");
  if (!base || !*base) base = getenv("TMPDIR");
  struct stat shm;
  if ((!base || !*base) && stat("/dev/shm", &shm) == 0 && S_ISDIR(shm.st_mode))
    base = "/dev/shm";
  if (!base || !*base) base = "/tmp";
  mkdir(base, 0755);
  std::string tmpl = std::string(base) + "/vesk-fuzz-XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back(0);
  if (!mkdtemp(buf.data())) fail_setup("vesk_fuzz: mkdtemp");
  workDir = buf.data();
  grammarPath = workDir + "/g.y";
  errPath = workDir + "/stderr";
  const char* t = getenv("VESK_FUZZ_TEMPLATE");
  templatePath = t && *t ? t : VESK_TEMPLATE;
  if (const char* e = getenv("VESK_FUZZ_LEAK_EVERY")) {
    leakEvery = atoi(e);
  } else {
    // Inputs named one by one (not a corpus directory) are all checked.
    for (int i = 1; i < *argc; i++) {
      struct stat st;
      if ((*argv)[i][0] != '-' && stat((*argv)[i], &st) == 0 && S_ISREG(st.st_mode))
        leakEvery = 1;
    }
  }

  // The server (note [one child per input]); the fuzzer's ends of the pipes
  // are closed on exec, so that processes the fuzzer spawns do not keep the
  // server alive.
  int req[2], rep[2];
  if (pipe2(req, O_CLOEXEC) != 0 || pipe2(rep, O_CLOEXEC) != 0)
    fail_setup("vesk_fuzz: pipe");
  pid_t pid = fork();
  if (pid < 0) fail_setup("vesk_fuzz: fork");
  if (pid == 0) {
    close(req[1]);
    close(rep[0]);
    serve(req[0], rep[1]);
  }
  close(req[0]);
  close(rep[1]);
  requestFd = req[1];
  replyFd = rep[0];
  atexit(remove_work_dir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int fd = open(grammarPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || !write_all(fd, data, size)) {
    perror("vesk_fuzz: writing the grammar");
    abort();
  }
  close(fd);
  std::string parser = workDir + "/g.js";
  unlink(parser.c_str());
  shared->finished = 0;
  shared->died = 0;
  shared->overHeap = 0;
  shared->forkFailed = 0;
  shared->status = -1;
  shared->waitStatus = 0;
  shared->leakCheck = leak_check_due(data, size);

  char c = 1;
  while (write(requestFd, &c, 1) != 1) {
    if (errno != EINTR) {
      perror("vesk_fuzz: the server is gone");
      abort();
    }
  }
  for (;;) {
    ssize_t r = read(replyFd, &c, 1);
    if (r == 1) break;
    if (r < 0 && errno == EINTR) continue;
    fprintf(stderr, "vesk_fuzz: the server is gone\n");
    abort();
  }
  if (nCounters) memcpy(__start___sancov_cntrs, sharedCounters, nCounters);

  int wst = shared->waitStatus;
  const char* finding = nullptr;
  char why[200];
  if (shared->forkFailed) {
    fprintf(stderr, "vesk_fuzz: the server could not fork\n");
    abort();
  }
  if (shared->died) {
    finding = "a sanitizer report";
  } else if (shared->overHeap) {
    finding = "the heap guard";
  } else if (WIFSIGNALED(wst)) {
    snprintf(why, sizeof why, "%s", signal_name(WTERMSIG(wst)));
    finding = why;
  } else if (!shared->finished) {
    snprintf(why, sizeof why, "an exit that bypassed exit() (status %d)",
             WIFEXITED(wst) ? WEXITSTATUS(wst) : -1);
    finding = why;
  } else if (shared->status < 0 || shared->status > 255) {
    snprintf(why, sizeof why, "exit status %d out of range", shared->status);
    finding = why;
  } else if (shared->status == 0 && access(parser.c_str(), R_OK) != 0) {
    // A clean run must have written the parser (with -g none is due).
    bool reprint = false;
    std::string text(reinterpret_cast<const char*>(data), size);
    for (auto& o : input_options(text)) reprint |= o == "-g";
    if (!reprint) finding = "status 0 without a parser file";
  }
  if (finding) {
    fprintf(stderr, "==== vesk_fuzz: finding: %s; the run's standard error:\n", finding);
    dump_child_stderr();
    fprintf(stderr, "==== end of the run's standard error\n");
    abort();
  }
  return 0;
}
