// Whole-program tests of the run's fixed steps: version, file arguments,
// exit statuses and the statistics format.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "driver/driver.h"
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
      {{}, 1, "", one},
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
    for (int i = 0; i < c.lines; i++) text += "X .\n";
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
    const char* other = name[5] == 'j' ? "/gram.out" : "/gram.js";
    EXPECT_NE("", ReadFile(dir + other)) << other;
  }
}

TEST(Run, StatisticsFormat) {
  Grammar g;
  g.nTerminal = 3;
  g.nSymbol = 7;
  g.nRule = 4;
  g.nxState = 3;
  g.nConflict = 12345;
  g.nActionTab = 7;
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
      "  total table size (bytes)...........     0\n",
      ::testing::internal::GetCapturedStdout());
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

}  // namespace
}  // namespace vesk
