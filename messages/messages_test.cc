// The messages file through the program: the coverage check of every run
// that compiles one (each fault its own located message) and the update
// after a grammar change.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "messages/messages_file.h"
#include "tests/fixture/grammar_fixture.h"

namespace vesk {
namespace {

using testing::MakeTempDir;
using testing::ReadFile;
using testing::RunVesk;
using testing::WriteFile;

// Sums and products; the terminals in code order PLUS TIMES NUM LP RP. The
// parser finds errors in six states: at the start, after "(", after "+",
// after "*", after an expression at the top and after "( expression".
const char kSum[] =
    "%error_messages \"gram.messages\"\n"
    "%left PLUS.\n"
    "%left TIMES.\n"
    "total ::= expr.\n"
    "expr ::= expr PLUS expr.\n"
    "expr ::= expr TIMES expr.\n"
    "expr ::= NUM.\n"
    "expr ::= LP expr RP.\n";

// One entry for each of the six states; "NUM PLUS $" and "NUM TIMES $" share
// an entry, "LP NUM $" and "LP NUM NUM" reach one state.
const char kSumMessages[] =
    "# written by hand\n"
    "\n"
    "input: $\n"
    "input: LP $\n"
    "input: NUM PLUS $\n"
    "input: NUM TIMES $\n"
    "A number or '(' is missing.\n"
    "\n"
    "input: NUM NUM\n"
    "An operator is missing.\n"
    "\n"
    "input: LP NUM $\n"
    "input: LP NUM NUM\n"
    "An operator or ')' is missing.\n";

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

testing::RunResult run_with(const std::string& grammar, const std::string& messages,
                            const std::vector<std::string>& args = {"-q", "gram.y"}) {
  const std::string dir = MakeTempDir();
  WriteFile(dir + "/gram.y", grammar);
  if (!messages.empty()) WriteFile(dir + "/gram.messages", messages);
  return RunVesk(args, dir);
}

TEST(Messages, CompleteFileCompilesSilently) {
  auto r = run_with(kSum, kSumMessages);
  EXPECT_EQ(0, r.status) << r.err;
  EXPECT_EQ("", r.err);
}

// Each planted fault gives its own located error and nothing else (but the
// one note that points to the update).
TEST(Messages, CoverageCheckNamesEachFault) {
  const std::string all = kSumMessages;
  const std::string withoutTop = std::regex_replace(all, std::regex("input: NUM NUM\nAn operator is missing.\n"), "");
  struct Case {
    const char* what;
    std::string messages;
    std::string error;  // a line of standard error, as a regular expression
  } cases[] = {
      {"a state without a message", withoutTop,
       R"(gram\.y:1: State \d+ has no message in gram\.messages; its shortest input is "NUM NUM"\.)"},
      {"an input that is accepted", all + "\ninput: NUM PLUS NUM $\nNever.\n",
       R"(gram\.messages:16: The input "NUM PLUS NUM \$" is stale: the input no longer leads to a syntax error at its last token: it is accepted\.)"},
      {"an input that fails before its end", all + "\ninput: RP NUM\nNever.\n",
       R"(gram\.messages:16: The input "RP NUM" is stale: the input no longer leads to a syntax error at its last token: its token 1 \(RP\) meets one first\.)"},
      {"an input whose last token is taken", all + "\ninput: LP NUM RP\nNever.\n",
       R"(gram\.messages:16: The input "LP NUM RP" is stale: .*its last token is taken\.)"},
      {"a name that is no terminal", all + "\ninput: NUM MINUS\nNever.\n",
       R"(gram\.messages:16: The input "NUM MINUS" is stale: "MINUS" is not a terminal of the grammar\.)"},
      // 2 + 3 4: the reduce of 2 + 3 leads to the state of "NUM NUM".
      {"two messages for one state", all + "\ninput: NUM PLUS NUM NUM\nAnother.\n",
       R"(gram\.messages:16: The input "NUM PLUS NUM NUM" reaches state \d+, as the input "NUM NUM" on line 9 does, with another message\.)"},
      {"a message before any input", "A lone message.\n\n" + all,
       R"(gram\.messages:1: A message line comes before any "input:" line\.)"},
  };
  for (const Case& c : cases) {
    auto r = run_with(kSum, c.messages);
    EXPECT_EQ(1, r.status) << c.what;
    std::vector<std::string> errors;
    for (const std::string& l : lines_of(r.err))
      if (l.find(": note: ") == std::string::npos) errors.push_back(l);
    ASSERT_EQ(1u, errors.size()) << c.what << "\n" << r.err;
    EXPECT_TRUE(std::regex_match(errors[0], std::regex(c.error))) << c.what << "\n" << r.err;
  }
  auto missing = run_with(kSum, "");
  EXPECT_EQ(1, missing.status);
  EXPECT_NE(std::string::npos, missing.err.find("gram.y:1: Can't open the messages file \"gram.messages\"."))
      << missing.err;
}

// note: the grammars of the update test, and what the edit does to the
// states. Before: the starts "X", "Z" and "W" each lead to a state of their
// own, and so do "a", "b" and "W W". After: X and Z are both reduced to k
// at once, so "X $" and "Z $" reach the one state "s ::= k * Y"; W is gone;
// V is new.
const char kBefore[] =
    "%error_messages \"gram.messages\"\n"
    "s ::= a.\n"
    "s ::= b.\n"
    "s ::= W W.\n"
    "a ::= X Y.\n"
    "b ::= Z Y.\n";
const char kBeforeMessages[] =
    "input: $\nm-start\n\n"
    "input: X $\nm-missing-y\n\n"
    "input: Z $\nm-missing-y\n\n"
    "input: W $\nm-w\n\n"
    "input: X Y Y\nm-after-a\n\n"
    "input: Z Y Y\nm-after-b\n\n"
    "input: W W W\nm-after-ww\n";
const char kAfter[] =
    "%error_messages \"gram.messages\"\n"
    "s ::= k Y.\n"
    "s ::= V Q.\n"
    "k ::= X.\n"
    "k ::= Z.\n";

TEST(Messages, UpdateKeepsEveryMessageAndRekeys) {
  const std::string dir = MakeTempDir();
  WriteFile(dir + "/gram.y", kBefore);
  WriteFile(dir + "/gram.messages", kBeforeMessages);
  auto before = RunVesk({"-q", "gram.y"}, dir);
  ASSERT_EQ(0, before.status) << before.err;

  WriteFile(dir + "/gram.y", kAfter);
  auto check = RunVesk({"-q", "gram.y"}, dir);
  EXPECT_EQ(1, check.status);  // W is gone: the old file no longer fits
  auto update = RunVesk({"--update-errors", "gram.y"}, dir);
  ASSERT_EQ(0, update.status) << update.err;
  EXPECT_EQ("", update.out);
  const std::string text = ReadFile(dir + "/gram.messages");
  auto after = RunVesk({"-q", "gram.y"}, dir);
  EXPECT_EQ(0, after.status) << after.err << text;

  const std::vector<std::string> lines = lines_of(text);
  auto has = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
  // Kept and still in use; "X $" and "Z $" now share one entry.
  for (const char* l : {"m-start", "m-missing-y", "m-after-a"}) EXPECT_TRUE(has(l)) << l << "\n" << text;
  EXPECT_NE(std::string::npos, text.find("input: X $\ninput: Z $\n")) << text;
  // Kept, commented out: W is no terminal now, and "Z Y Y" reaches the state
  // of "X Y Y", whose message differs.
  for (const char* l : {"#~ m-w", "#~ m-after-b", "#~ m-after-ww", "#~ input: W $", "#~ input: Z Y Y"})
    EXPECT_TRUE(has(l)) << l << "\n" << text;
  EXPECT_TRUE(std::regex_search(text, std::regex("# stale entry \\(.*\"W\" is not a terminal")));
  EXPECT_TRUE(std::regex_search(text, std::regex("# stale entry \\(.*as the input \"X Y Y\" does, whose message differs")));
  // New states, with the placeholder.
  EXPECT_NE(std::string::npos, text.find("input: V $\n# state ")) << text;
  // Y comes first in code order, so "V Q Y" is the first of the shortest.
  EXPECT_NE(std::string::npos, text.find("input: V Q Y\n# state ")) << text;
  EXPECT_EQ(text.find("m-missing-y"), text.rfind("m-missing-y")) << "merged into one entry\n" << text;

  // A second update changes nothing.
  auto again = RunVesk({"--update-errors", "gram.y"}, dir);
  EXPECT_EQ(0, again.status);
  EXPECT_EQ(text, ReadFile(dir + "/gram.messages"));
}

TEST(Messages, ListingIsAFileThatCompiles) {
  const std::string dir = MakeTempDir();
  WriteFile(dir + "/gram.y", kSum);
  auto list = RunVesk({"--list-errors", "gram.y"}, dir);
  ASSERT_EQ(0, list.status) << list.err;
  int entries = 0;
  for (const std::string& l : lines_of(list.out)) entries += l.rfind("input: ", 0) == 0 ? 1 : 0;
  EXPECT_EQ(6, entries) << list.out;
  // The listing writes nothing else.
  EXPECT_EQ("", ReadFile(dir + "/gram.js"));
  WriteFile(dir + "/gram.messages", list.out);
  auto r = RunVesk({"-q", "gram.y"}, dir);
  EXPECT_EQ(0, r.status) << r.err;
  auto update = RunVesk({"--update-errors", "gram.y"}, dir);
  EXPECT_EQ(0, update.status);
  EXPECT_EQ(list.out, ReadFile(dir + "/gram.messages")) << "an update of a fitting file changes nothing";

  // Without the declaration there is no file to update.
  WriteFile(dir + "/plain.y", std::string(kSum).substr(strlen("%error_messages \"gram.messages\"\n")));
  auto plain = RunVesk({"--update-errors", "plain.y"}, dir);
  EXPECT_EQ(1, plain.status);
  EXPECT_NE(std::string::npos, plain.err.find("plain.y:0: The grammar names no messages file")) << plain.err;
}

// The file is written for the parser with default reductions; built
// with -c, the parser has none, and the check, the listing and the update
// key the inputs as that parser does, so one file serves both builds.
TEST(Messages, WithoutCompressionTheSameFileFits) {
  auto plain = run_with(kSum, kSumMessages);
  ASSERT_EQ(0, plain.status) << plain.err;
  auto c = run_with(kSum, kSumMessages, {"-c", "-q", "gram.y"});
  EXPECT_EQ(0, c.status) << c.err;
  EXPECT_EQ("", c.err);
  auto inputs = [](const std::string& text) {
    std::vector<std::string> out;
    for (const std::string& l : lines_of(text))
      if (l.rfind("input: ", 0) == 0) out.push_back(l);
    std::sort(out.begin(), out.end());
    return out;
  };
  const std::string dir = MakeTempDir();
  WriteFile(dir + "/gram.y", kSum);
  auto list = RunVesk({"--list-errors", "gram.y"}, dir);
  auto listC = RunVesk({"-c", "--list-errors", "gram.y"}, dir);
  ASSERT_EQ(0, listC.status) << listC.err;
  EXPECT_EQ(inputs(list.out), inputs(listC.out));
  // An update under -c changes nothing of a file that fits.
  WriteFile(dir + "/gram.messages", kSumMessages);
  auto update = RunVesk({"-c", "--update-errors", "gram.y"}, dir);
  EXPECT_EQ(0, update.status) << update.err;
  EXPECT_EQ(inputs(kSumMessages), inputs(ReadFile(dir + "/gram.messages")));
  EXPECT_EQ(std::string::npos, ReadFile(dir + "/gram.messages").find("# stale"));
}

// With the built-in lexer an input that needs a token no lexer rule makes
// (KW here, fed only by parse()) is marked; the others are not, and an
// update of the listing changes nothing.
TEST(Messages, InputsTheLexerCannotMakeAreMarked) {
  const std::string dir = MakeTempDir();
  WriteFile(dir + "/gram.y",
            "%error_messages \"gram.messages\"\n%lexer {\n  skip \"\\s+\"\n  ID \"[a-z]+\"\n}\n"
            "s ::= ID.\ns ::= KW ID.\n");
  auto list = RunVesk({"--list-errors", "gram.y"}, dir);
  ASSERT_EQ(0, list.status) << list.err;
  const std::vector<std::string> lines = lines_of(list.out);
  int inputs = 0;
  for (size_t i = 0; i + 1 < lines.size(); i++) {
    if (lines[i].rfind("input: ", 0) != 0) continue;
    inputs++;
    const bool kw = lines[i].find("KW") != std::string::npos;
    EXPECT_EQ(kw, lines[i + 1] == "# no lexer rule makes KW: this input cannot be typed as text") << list.out;
  }
  EXPECT_EQ(4, inputs) << list.out;  // $, ID ID, KW $, KW ID ID
  WriteFile(dir + "/gram.messages", list.out);
  auto r = RunVesk({"-q", "gram.y"}, dir);
  EXPECT_EQ(0, r.status) << r.err;
  auto update = RunVesk({"--update-errors", "gram.y"}, dir);
  EXPECT_EQ(0, update.status) << update.err;
  EXPECT_EQ(list.out, ReadFile(dir + "/gram.messages"));
}

// The messages file is read whole, so what never ends (a device, a pipe
// with no writer) and what would fill memory is refused before it is read,
// by the check of every run and by the update, which then writes nothing.
TEST(Messages, OnlyARegularFileOfBoundedSizeIsRead) {
  struct Case {
    const char* what;
    std::string name;  // the %error_messages text; "" for gram.messages made by `make`
    void (*make)(const std::string& path);
    const char* error;
  };
  const char* notRegular = R"(gram\.y:1: The messages file "[^"]*" is not a regular file\.)";
  const Case cases[] = {
      {"a device that never ends", "/dev/zero", nullptr, notRegular},
      {"a pipe with no writer", "", [](const std::string& p) { ASSERT_EQ(0, mkfifo(p.c_str(), 0600)); }, notRegular},
      {"a directory", "", [](const std::string& p) { ASSERT_EQ(0, mkdir(p.c_str(), 0700)); }, notRegular},
      {"a file one byte past the bound", "",
       [](const std::string& p) {
         WriteFile(p, "");
         ASSERT_EQ(0, truncate(p.c_str(), kMaxMessagesBytes + 1));  // sparse: no disk used
       },
       R"(gram\.y:1: The messages file "gram\.messages" is too large: it has more than 100000000 bytes\.)"},
  };
  for (const Case& c : cases) {
    for (const char* option : {"-q", "--update-errors"}) {
      const std::string dir = MakeTempDir();
      const std::string name = c.name.empty() ? "gram.messages" : c.name;
      WriteFile(dir + "/gram.y", "%error_messages \"" + name + "\"\n" + std::string(kSum).substr(strlen(
                                     "%error_messages \"gram.messages\"\n")));
      if (c.make) c.make(dir + "/gram.messages");
      struct stat before;
      ASSERT_EQ(0, stat(c.name.empty() ? (dir + "/gram.messages").c_str() : name.c_str(), &before));
      auto r = RunVesk({option, "gram.y"}, dir);
      EXPECT_EQ(1, r.status) << c.what << " " << option << "\n" << r.err;
      const std::vector<std::string> lines = lines_of(r.err);
      ASSERT_FALSE(lines.empty()) << c.what << " " << option;
      EXPECT_TRUE(std::regex_match(lines[0], std::regex(c.error))) << c.what << " " << option << "\n" << r.err;
      struct stat after;
      ASSERT_EQ(0, stat(c.name.empty() ? (dir + "/gram.messages").c_str() : name.c_str(), &after));
      EXPECT_EQ(before.st_mode, after.st_mode) << c.what << " " << option;
      EXPECT_EQ(before.st_size, after.st_size) << c.what << " " << option << ": nothing is written";
      EXPECT_EQ("", ReadFile(dir + "/gram.js")) << c.what << " " << option;
    }
  }
}

}  // namespace
}  // namespace vesk
