// Whole-program tests of the run's fixed steps: version, file arguments,
// exit statuses and the statistics format.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include <string>
#include <vector>

#include "core/ref.h"
#include "driver/driver.h"
#include "driver/options.h"
#include "tests/fixture/grammar_fixture.h"

namespace vesk {
namespace {

using testing::MakeTempDir;
using testing::ReadFile;
using testing::RunVesk;
using testing::WriteFile;

TEST(Run, VersionAndFileArguments) {
  const std::string one = "Exactly one filename argument is required.\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out, err;
  } cases[] = {
      {{"-x"}, 0, "Vesk version 1.0\n", ""},
      {{"-x", "a.y", "b.y"}, 0, "Vesk version 1.0\n", ""},
      {{"a.y", "-x"}, 0, "Vesk version 1.0\n", ""},
      {{}, 1, "", "Usage: vesk [options] grammar.y\nRun \"vesk --help\" for the options.\n"},
      {{"--version"}, 0, "Vesk version 1.0\n", ""},
      {{"-q", "--version", "a.y"}, 0, "Vesk version 1.0\n", ""},
      {{"a.y", "b.y"}, 1, "", one},
      {{"-s"}, 1, "", one},
  };
  std::string dir = MakeTempDir();
  for (const Case& c : cases) {
    auto r = RunVesk(c.args, dir);
    EXPECT_EQ(c.status, r.status);
    EXPECT_EQ(c.out, r.out);
    EXPECT_EQ(c.err, r.err);
  }
}

TEST(Run, HelpGoesToStandardOutput) {
  for (const char* help : {"-h", "--help", "-qh"}) {
    SCOPED_TRACE(help);
    auto r = RunVesk({help, "a.y"}, MakeTempDir());
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("", r.err);
    EXPECT_EQ(0u, r.out.find("Usage: vesk [options] grammar.y\n"));
    EXPECT_NE(std::string::npos, r.out.find("\n  -o<file>     Name the parser file"));
    EXPECT_NE(std::string::npos, r.out.find("\n  --version    Print the version number.\n"));
  }
}

TEST(Run, UndefinedOptionBesideVersionStillFails) {
  auto r = RunVesk({"-x", "-z"}, MakeTempDir());
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("", r.out);
  EXPECT_EQ(0u, r.err.find("Command line syntax error: undefined option.\n"));
}

TEST(Run, ErrorCountIsTheStatusCappedAt255) {
  // Each line holds two tokens that cannot begin anything: two errors.
  struct Case {
    int lines, status;
  } cases[] = {{1, 2}, {128, 255}, {200, 255}};
  for (const Case& c : cases) {
    std::string text;
    for (int i = 0; i < c.lines; i++) text += "9 .\n";
    std::string dir = MakeTempDir();
    WriteFile(dir + "/gram.y", text);
    auto r = RunVesk({"gram.y"}, dir);
    EXPECT_EQ(c.status, r.status) << c.lines << " lines";
  }
}

TEST(Run, FailedWriteOfAnOutputFileFailsTheRun) {
  // Each output file in turn is a link to /dev/full, where every write fails
  // as on a full disk; the other file is still written.
  for (const char* name : {"gram.js", "gram.out"}) {
    std::string dir = MakeTempDir();
    WriteFile(dir + "/gram.y", "s ::= A.\n");
    ASSERT_EQ(0, symlink("/dev/full", (dir + "/" + name).c_str()));
    auto r = RunVesk({"gram.y"}, dir);
    EXPECT_EQ(1, r.status) << name;
    EXPECT_EQ(std::string("Can't write file \"") + name + "\".\n", r.err);
    // The run failed: the other file is not left either.
    const char* other = name[5] == 'j' ? "/gram.out" : "/gram.js";
    EXPECT_NE(0, access((dir + other).c_str(), F_OK)) << other;
  }
}

TEST(Run, TheLexerSectionFollowsTheStatesInTheReport) {
  // The report of a grammar with a %lexer block is written in two parts;
  // the second must add to the first, not replace it, and a report that
  // cannot be made is reported once.
  const char* grammar = "s ::= A B.\n%lexer {\n  A 'a'\n  B 'b'\n}\n";
  std::string dir = MakeTempDir();
  WriteFile(dir + "/gram.y", grammar);
  auto r = RunVesk({"gram.y"}, dir);
  EXPECT_EQ(0, r.status) << r.err;
  const std::string report = ReadFile(dir + "/gram.out");
  const size_t state = report.find("State 0:\n");
  const size_t lexer = report.find("Lexer rules:\n");
  EXPECT_NE(std::string::npos, state) << report;
  EXPECT_NE(std::string::npos, lexer) << report;
  EXPECT_LT(state, lexer) << report;
  auto missing = RunVesk({"-o", "no/such/dir/p.js", "gram.y"}, dir);
  EXPECT_EQ(1, missing.status);
  EXPECT_EQ("Can't open file \"no/such/dir/p.out\".\nCan't open file \"no/such/dir/p.js\".\n", missing.err);
}

// The entries of directory `dir`, sorted.
std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Run, ARunWithErrorsLeavesTheOutputsAsTheyWere) {
  // Each grammar runs where a gram.js and a gram.out already stand. A run
  // that counts an error replaces neither and leaves nothing beside them; a
  // run with conflicts only, or with faults that still give a sound parser
  // (a rule never reduced, the start symbol on a right-hand side), writes
  // both, as a clean run does.
  struct Case {
    const char* why;
    const char* text;
    int status;
    bool written;
  } cases[] = {
      {"clean", "s ::= A.\n", 0, true},
      {"undefined nonterminal", "s ::= a B.\n", 1, false},
      {"%name that is no JavaScript name", "%name 9lives\ns ::= A.\n", 1, false},
      {"reserved %name", "%name function\ns ::= A.\n", 1, false},
      {"label never used", "s ::= A(X). { }\n", 1, false},
      {"shift/reduce conflict", "e ::= e P e.\ne ::= N.\n", 1, true},
      {"reduce/reduce conflict, a rule never reduced",
       "s ::= a.\ns ::= b.\na ::= A.\nb ::= A.\n", 1, true},
      {"start symbol on a right-hand side", "s ::= s A.\ns ::= B.\n", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::string dir = MakeTempDir();
    WriteFile(dir + "/gram.y", c.text);
    WriteFile(dir + "/gram.js", "old parser\n");
    WriteFile(dir + "/gram.out", "old report\n");
    auto r = RunVesk({"gram.y"}, dir);
    EXPECT_EQ(c.status, r.status) << r.err;
    EXPECT_EQ(std::vector<std::string>({"gram.js", "gram.out", "gram.y"}), Entries(dir));
    EXPECT_EQ(c.written, ReadFile(dir + "/gram.js") != "old parser\n");
    EXPECT_EQ(c.written, ReadFile(dir + "/gram.out") != "old report\n");
  }
}

TEST(Run, OptionONamesTheParserFileAndTheOthersGoBesideIt) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> files;  // every file the run leaves, sorted
    std::string mapSource;           // the grammar as the source map names it
  } cases[] = {
      {{"-o", "p.js", "sub/gram.y"}, {"p.js", "p.out", "sub/gram.y"}, ""},
      {{"-qMtoout/p.mjs", "sub/gram.y"},
       {"out/p.d.ts", "out/p.mjs", "out/p.mjs.map", "sub/gram.y"},
       "../sub/gram.y"},
      {{"-qM", "-o", "sub/deep/p.js", "sub/gram.y"},
       {"sub/deep/p.js", "sub/deep/p.js.map", "sub/gram.y"},
       "../gram.y"},
      {{"-qM", "-o", "p.js", "sub/gram.y"}, {"p.js", "p.js.map", "sub/gram.y"}, "sub/gram.y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    std::string dir = MakeTempDir();
    for (const char* sub : {"/sub", "/sub/deep", "/out"}) ASSERT_EQ(0, mkdir((dir + sub).c_str(), 0777));
    WriteFile(dir + "/sub/gram.y", "s ::= A.\n");
    auto r = RunVesk(c.args, dir);
    EXPECT_EQ(0, r.status) << r.err;
    std::vector<std::string> files;
    for (const char* sub : {"", "sub/", "sub/deep/", "out/"})
      for (const std::string& name : Entries(dir + "/" + sub))
        if (name != "sub" && name != "out" && name != "deep") files.push_back(sub + name);
    std::sort(files.begin(), files.end());
    EXPECT_EQ(c.files, files);
    if (c.mapSource.empty()) continue;
    const std::string map = c.files[c.files.size() - 2];
    const std::string js = map.substr(0, map.size() - 4);
    EXPECT_NE(std::string::npos, ReadFile(dir + "/" + map).find("\"sources\":[\"" + c.mapSource + "\"]"));
    const std::string link = "//# sourceMappingURL=" + map.substr(map.rfind('/') + 1) + "\n";
    EXPECT_NE(std::string::npos, ReadFile(dir + "/" + js).find(link));
  }
}

TEST(Run, AnOutputNeverReplacesTheGrammar) {
  struct Case {
    const char* grammar;
    std::vector<std::string> args;
    const char* file;  // the output that would be the grammar
  } cases[] = {{"gram.js", {"-q", "gram.js"}, "gram.js"},
               {"gram.y", {"-q", "-o", "gram.y", "gram.y"}, "gram.y"},
               {"gram.y", {"-o", "./gram.js", "gram.y"}, "./gram.out"}};
  // An output named like another of the run.
  {
    std::string dir = MakeTempDir();
    WriteFile(dir + "/gram.y", "s ::= A.\n");
    auto r = RunVesk({"-o", "p.out", "gram.y"}, dir);
    EXPECT_EQ(1, r.status);
    EXPECT_EQ("Can't open file \"p.out\".\nnote: another output of the run is named \"p.out\" too; "
              "give -o another extension.\n",
              r.err);
    EXPECT_EQ(std::vector<std::string>({"gram.y"}), Entries(dir));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string dir = MakeTempDir();
    const std::string text = "s ::= A.\n";
    WriteFile(dir + "/" + c.grammar, text);
    if (std::string(c.file) == "./gram.out") {
      ASSERT_EQ(0, symlink(c.grammar, (dir + "/gram.out").c_str()));
    }
    auto r = RunVesk(c.args, dir);
    EXPECT_EQ(1, r.status);
    EXPECT_EQ(std::string("Can't open file \"") + c.file + "\".\nnote: \"" + c.file +
                  "\" is the grammar file itself; name the parser file with -o.\n",
              r.err);
    EXPECT_EQ(text, ReadFile(dir + "/" + c.grammar));
  }
}

TEST(Run, AnOutputThatIsALinkReplacesTheFileItNames) {
  std::string dir = MakeTempDir();
  ASSERT_EQ(0, mkdir((dir + "/real").c_str(), 0777));
  WriteFile(dir + "/real/parser.js", "old parser\n");
  ASSERT_EQ(0, symlink("real/parser.js", (dir + "/gram.js").c_str()));
  WriteFile(dir + "/gram.y", "s ::= A.\n");
  auto r = RunVesk({"-q", "gram.y"}, dir);
  EXPECT_EQ(0, r.status) << r.err;
  struct stat st;
  ASSERT_EQ(0, lstat((dir + "/gram.js").c_str(), &st));
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_NE(std::string::npos, ReadFile(dir + "/real/parser.js").find("s ::= A"));
  EXPECT_EQ(std::vector<std::string>({"parser.js"}), Entries(dir + "/real"));
}

TEST(Run, StatisticsFormat) {
  Grammar g;
  g.nTerminal = 3;
  g.nSymbol = 7;
  g.nRule = 4;
  g.nxState = 3;
  g.nConflict = 12345;
  g.nActionTab = 7;
  g.tableSize = 98765;
  ::testing::internal::CaptureStdout();
  PrintStatistics(&g);
  EXPECT_EQ(
      "Parser statistics:\n"
      "  terminal symbols...................     3\n"
      "  non-terminal symbols...............     4\n"
      "  total symbols......................     7\n"
      "  rules..............................     4\n"
      "  states.............................     3\n"
      "  conflicts.......................... 12345\n"
      "  action table entries...............     7\n"
      "  total table size (bytes)........... 98765\n",
      ::testing::internal::GetCapturedStdout());
}

TEST(Run, TableSizeIsTheTablesTextInTheParserFile) {
  // The five packed tables, each from "this.yy_... = [" to its "];" line.
  for (const char* grammar : {"c99.y", "go.y"}) {
    SCOPED_TRACE(grammar);
    std::string dir = MakeTempDir();
    WriteFile(dir + "/gram.y", ReadFile(std::string(VESK_SOURCE_DIR) + "/tests/grammars/" + grammar));
    auto r = RunVesk({"-s", "-q", "gram.y"}, dir);
    std::string js = ReadFile(dir + "/gram.js");
    size_t bytes = 0;
    int tables = 0;
    for (const char* name : {"action", "lookahead", "shift_ofst", "reduce_ofst", "default"}) {
      const size_t start = js.find(std::string("\nthis.yy_") + name + " = [\n");
      const size_t end = js.find("\n];\n", start);
      if (start == std::string::npos || end == std::string::npos) continue;
      bytes += end + 4 - (start + 1);
      tables++;
    }
    EXPECT_EQ(5, tables);
    char line[64];
    snprintf(line, sizeof line, "  total table size (bytes)........... %5zu\n", bytes);
    EXPECT_NE(std::string::npos, r.out.find(line)) << r.out;
  }
}

TEST(Run, TokenClassWithoutMembersOnARightHandSide) {
  // Nothing is shifted on the class, yet the states after it are built and
  // one of them reduces the rule; the report and the parser print the class
  // by its own name.
  std::string dir = MakeTempDir();
  WriteFile(dir + "/gram.y", "%token_class c.\na ::= c X.\n");
  auto r = RunVesk({"gram.y"}, dir);
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("", r.err);
  EXPECT_NE(std::string::npos, testing::ReadFile(dir + "/gram.out").find("a ::= * c X\n"));
  EXPECT_NE(std::string::npos, testing::ReadFile(dir + "/gram.js").find("a ::= c X"));
}

// Runs like the program on `args` (options and one grammar file), but in
// this process, in directory `dir`; the status is returned, not exited with.
testing::RunResult RunInProcess(const std::vector<std::string>& args, const std::string& dir) {
  std::vector<std::string> storage = {VESK_BINARY};
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : storage) argv.push_back(a.data());
  argv.push_back(nullptr);
  char cwd[4096];
  EXPECT_NE(nullptr, getcwd(cwd, sizeof cwd));
  EXPECT_EQ(0, chdir(dir.c_str()));
  Options opts;
  std::vector<Option> table = option_table(&opts);
  OptInit(argv.data(), table.data(), stderr);
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  testing::RunResult r;
  r.status = RunGrammar(argv[0], argv[argindex(0)], opts);
  r.out = ::testing::internal::GetCapturedStdout();
  r.err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(0, chdir(cwd));
  return r;
}

TEST(Run, RunsInOneProcessGiveTheOutputsOfFreshProcesses) {
  // Two grammars that differ in everything a run keeps: precedence, a
  // conflict, destructors and labels against more than 64 terminals (two
  // words per set), a fallback, a wildcard, a token class and options that
  // change the tables and add output files. The first runs again after the
  // second.
  std::string first =
      "%name Calc\n%left PLUS MINUS.\n%left TIMES.\n"
      "%destructor e { drop($$); }\n"
      "p ::= e(A). { out(A); }\n"
      "e(A) ::= e(B) PLUS e(C). { A = B + C; }\n"
      "e(A) ::= e(B) MINUS e(C). { A = B - C; }\n"
      "e(A) ::= e(B) TIMES e(C). { A = B * C; }\n"
      "e ::= e EQ e.\n"
      "e(A) ::= NUM(N). { A = N; }\n";
  std::string second = "%fallback ID T1 T2.\n%wildcard ANY.\n%token_class word ID|T3.\n";
  for (int k = 0; k < 70; k++) second += "s ::= T" + std::to_string(k) + " x word.\n";
  second += "x ::= .\nx ::= Y x.\nx ::= ANY.\n";
  struct Case {
    std::string text;
    std::vector<std::string> args;
  } cases[] = {{first, {"-s", "gram.y"}},
               {second, {"-c", "-r", "-b", "-p", "-l", "-s", "-m", "-t", "-M", "gram.y"}},
               {first, {"-s", "gram.y"}}};
  std::vector<size_t> inUse;  // the model's memory after each run
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    std::string here = MakeTempDir(), fresh = MakeTempDir();
    WriteFile(here + "/gram.y", c.text);
    WriteFile(fresh + "/gram.y", c.text);
    testing::RunResult in = RunInProcess(c.args, here);
    inUse.push_back(region_in_use());
    testing::RunResult out = RunVesk(c.args, fresh);
    EXPECT_EQ(out.status, in.status);
    EXPECT_EQ(out.out, in.out);
    EXPECT_EQ(out.err, in.err);
    EXPECT_EQ(0u, in.out.find("Parser statistics:\n"));
    EXPECT_NE("", ReadFile(here + "/gram.out"));
    EXPECT_NE("", ReadFile(here + "/gram.js"));
    for (const char* file : {"/gram.out", "/gram.js", "/gram.d.ts", "/gram.js.map"})
      EXPECT_EQ(ReadFile(fresh + file), ReadFile(here + file)) << file;
  }
  // Each run starts by handing back what the one before it left, so many
  // runs need no more memory than one.
  EXPECT_EQ(inUse[0], inUse[2]);
  std::string dir = MakeTempDir();
  WriteFile(dir + "/gram.y", second);
  RunInProcess({"-q", "gram.y"}, dir);
  const size_t once = region_in_use();
  for (int i = 0; i < 40; i++) RunInProcess({"-q", "gram.y"}, dir);
  EXPECT_EQ(once, region_in_use());
}

}  // namespace
}  // namespace vesk
