/*
 * Feeds whole command lines to the option parser and compares its fault count, its message text
 * and the variables it sets with exact expected strings. Two tables are used: the program's own,
 * acting on one global Options object, and a small one that reaches every option kind through
 * globals and logging functions. Most tests go through runOptInit, which clears those globals,
 * builds an argv, captures the messages in a temporary file and turns the resulting state into a
 * summary string. The file-argument tests query what the last OptInit recorded, so each must call
 * OptInit before OptNArgs or argindex.
 */
#include "driver/options.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace vesk {
namespace {

// The listing of the program's table: every help text starts in column 15.
const char kProgramListing[] =
    "  -b           Print only the basis in report.\n"
    "  -c           Don't compress the action table.\n"
    "  -g           Print grammar without actions.\n"
    "  -l           Do not print \"// line ...\" statements.\n"
    "  -p           Show conflicts resolved by precedence rules\n"
    "  -q           (Quiet) Don't print the report file.\n"
    "  -r           Do not sort or renumber states\n"
    "  -s           Print parser stats to standard output.\n"
    "  -x           Print the version number.\n"
    "  -T<string>   Specify a template file.\n"
    "  -m           Write an ES module (template veskpar-esm.js).\n"
    "  -t           Write TypeScript declarations (.d.ts).\n"
    "  -M           Write a source map (.js.map).\n"
    "  -e           Explain each conflict with an example input.\n"
    "  -o<file>     Name the parser file; the other outputs go beside it.\n"
    "  -h           Print this help to standard output.\n"
    "  --help       Print this help to standard output.\n"
    "  --version    Print the version number.\n"

    "  --list-errors  List the error states as a messages file.\n"
    "  --update-errors  Update the messages file for the grammar.\n"
    "  --small      Write a small parser: no tracing, rule names or expected().\n"
    "  --explain-all  Explain every conflict, not only the first 100.\n";

// The quoted name is argv[0] as given, so it must match the "vesk" that runOptInit puts first.
const char kHeading[] = "Valid command line options for \"vesk\" are:\n";

// A private table using every kind, including rows whose target is null.
int ival = 0;
double rval = 0;
char* sval = nullptr;
// Every callback appends here, so the string shows the order and number of calls as well as their
// values: "-ff" gives f(1)f(1).
std::string calls;

void onFlag(int v) { calls += "f(" + std::to_string(v) + ")"; }
void onInt(int v) { calls += "count(" + std::to_string(v) + ")"; }
// Formats with %g because std::to_string writes six decimals: 1E-2 has to appear as ratio(0.01),
// not ratio(0.010000).
void onReal(double v) {
  char buf[64];
  snprintf(buf, sizeof buf, "ratio(%g)", v);
  calls += buf;
}
void onString(char* s) { calls += std::string("out(") + s + ")"; }

// The order of the rows is part of what is tested, because a flag argument takes the first label
// that is a prefix of its text. "n" stands before "name", so "-name=x" selects the integer row,
// while the switch "name=x" needs the whole label and reaches the string row. The "quiet" and
// "skip" rows have no target and must be accepted without effect. Adding or renaming a row also
// changes kValueListing.
Option valueTable[] = {
    {INT_VALUE, "n", &ival, "An integer."},
    {REAL_VALUE, "r", &rval, "A real number."},
    {STRING_VALUE, "name", &sval, "A name."},
    {FLAG_CALL, "f", onFlag, "A flag passed to a function."},
    {INT_CALL, "count", onInt, "An integer passed to a function."},
    {REAL_CALL, "ratio", onReal, "A real number passed to a function."},
    {STRING_CALL, "out", onString, "A text passed to a function."},
    {FLAG, "quiet", nullptr, "Accepted and ignored."},
    {INT_VALUE, "skip", nullptr, "Accepted and ignored."},
    {FLAG, nullptr, nullptr, nullptr},
};

// The widest entry is "count<integer>" plus one, 15, so help starts in column 20.
const char kValueListing[] =
    "  -n<integer>       An integer.\n"
    "  -r<real>          A real number.\n"
    "  -name<string>     A name.\n"
    "  -f                A flag passed to a function.\n"
    "  -count<integer>   An integer passed to a function.\n"
    "  -ratio<real>      A real number passed to a function.\n"
    "  -out<string>      A text passed to a function.\n"
    "  -quiet            Accepted and ignored.\n"
    "  -skip<integer>    Accepted and ignored.\n";

// The program's table, acting on `programOptions`.
Options programOptions;
// The rows hold pointers to members of programOptions, and the -T and -o callbacks capture its
// address, so that object has to stay the same one for the whole run.
std::vector<Option> programTable = option_table(&programOptions);
// Points into programTable's storage, so the vector must not grow or be reassigned after this.
Option* const options = programTable.data();

// Letters come out in the order of the array below, not of the command line: "-M -t" gives
// "set=tM". A flag at 0 is left out, so one switched off with "+" looks the same as one that was
// not given. The fields behind --small, --list-errors and --update-errors are not part of the
// summary.
std::string programSummary() {
  const Options& o = programOptions;
  // 'A' stands for --explain-all, which has no one-letter form. --help and --version share their
  // variables with -h and -x and so show as those letters.
  const std::pair<char, int> flags[] = {
      {'b', o.basisflag}, {'c', o.noCompress}, {'g', o.rpflag},
      {'l', o.nolinenosflag}, {'p', o.showPrecedenceConflict}, {'q', o.quiet},
      {'r', o.noResort}, {'s', o.statistics}, {'x', o.version},
      {'m', o.esmodule}, {'t', o.declarationsflag}, {'M', o.sourcemapflag},
      {'e', o.explainflag}, {'h', o.help}, {'A', o.explainAll}};
  std::string s = "set=";
  for (auto& [c, v] : flags)
    if (v) s += c;
  s += " T=";
  // The brackets keep an empty name apart from none: "-T" alone gives T=[], no -T at all gives
  // T=null.
  s += o.user_templatename ? "[" + *o.user_templatename + "]" : "null";
  // Printed only when set, so the cases without -o need not mention it.
  if (!o.outputName.empty()) s += " o=[" + o.outputName + "]";
  return s;
}

// %g keeps the numbers short: 2.5e3 shows as 2500 and -.5 as -0.5. A null sval is printed as the
// word null, since it cannot be appended to a string.
std::string valueSummary() {
  char buf[64];
  snprintf(buf, sizeof buf, "n=%d r=%g", ival, rval);
  return std::string(buf) + " name=" + (sval ? sval : "null") + " calls=" + calls;
}

void resetOptionState() {
  // Assigns into the existing object instead of making a new one, which keeps the pointers in
  // programTable valid.
  programOptions = Options();
  ival = 0;
  rval = 0;
  sval = nullptr;
  calls.clear();
}

std::string readAll(FILE* f) {
  std::string text;
  // A stream open for update must be repositioned between writing and reading, and the text starts
  // at offset 0. Each call therefore returns everything written so far, not just what is new.
  rewind(f);
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  return text;
}

// The initial -1 is no possible fault count, so an Outcome returned early because no temporary
// file could be opened fails the comparison of faults.
struct Outcome {
  int faults = -1;   // what OptInit returned
  std::string text;  // the message stream
  std::string set;   // the summary of what the options set
};

// Runs OptInit on "vesk" followed by args, its messages going to a file of
// their own.
Outcome runOptInit(Option* table, const std::vector<std::string>& args,
                   std::string (*summary)()) {
  // Needed here as well as in the fixture, because one test runs many command lines and each must
  // start from unset variables.
  resetOptionState();
  // OptInit keeps the argv pointer, and OptNArgs and argindex read through it after this function
  // has returned. Both vectors are static for that reason; the next call overwrites them.
  static std::vector<std::string> storage;  // the recorded command line outlives the call
  storage = {"vesk"};
  storage.insert(storage.end(), args.begin(), args.end());
  static std::vector<char*> argv;
  argv.clear();
  // The pointers go into the strings' own buffers, so storage must be complete before this loop
  // and stay unchanged afterwards.
  for (auto& s : storage) argv.push_back(s.data());
  // The parser finds the end of the command line by this null, not by a count.
  argv.push_back(nullptr);
  FILE* f = tmpfile();
  Outcome out;
  if (!f) return out;
  // f is also recorded as the default stream of OptPrint, and it is closed below. A test that
  // wants OptPrint() needs its own stream and its own OptInit call.
  out.faults = OptInit(argv.data(), table, f);
  out.text = readAll(f);
  // Taken before returning, while sval still points into the current storage.
  out.set = summary();
  fclose(f);
  return out;
}

// The faults a message text reports: one "Command line syntax error" each.
int faultsIn(const std::string& messages) {
  int n = 0;
  // Searches for the part of the prefix common to all faults, so a text with two echoes, as for
  // "-z -b x=1 in.y", counts as 2.
  for (size_t at = messages.find("syntax error"); at != std::string::npos;
       at = messages.find("syntax error", at + 1))
    n++;
  return n;
}

std::string joined(const std::vector<std::string>& args) {
  std::string s;
  for (auto& a : args) s += " '" + a + "'";
  return s;
}

// The aliases of this class give each group of tests its own suite name with the same setup. Only
// the option variables are reset; the command line recorded by OptInit stays until the next
// OptInit.
class OptTest : public ::testing::Test {
 protected:
  void SetUp() override { resetOptionState(); }
  void TearDown() override { resetOptionState(); }
};

struct GoodCase {
  std::vector<std::string> args;
  const char* summary;
};

struct BadCase {
  std::vector<std::string> args;
  const char* messages;  // everything before the heading and the listing
};

using OptProgramTable = OptTest;

// An empty message text also proves that no listing was printed, since the listing goes to the
// same stream.
TEST_F(OptProgramTable, ValidCommandLinesSetTheVariables) {
  const GoodCase cases[] = {
      {{}, "set= T=null"},
      // Each letter of a cluster is a flag; a T takes the rest as its text.
      {{"-bq"}, "set=bq T=null"},
      {{"-mtM"}, "set=mtM T=null"},
      {{"-qs", "+q"}, "set=s T=null"},
      {{"-mTx.js"}, "set=m T=[x.js]"},
      {{"-qTb"}, "set=q T=[b]"},
      {{"-q", "+q"}, "set= T=null"},
      {{"+q", "-q"}, "set=q T=null"},
      {{"-b", "-c", "-g", "-l", "-p", "-q", "-r", "-s", "-x"}, "set=bcglpqrsx T=null"},
      {{"-b", "-c", "+b"}, "set=c T=null"},
      // The letters of -m, -t and -M are told apart by case, also from -T.
      {{"-M", "-t"}, "set=tM T=null"},
      {{"-m", "-Tx.js"}, "set=m T=[x.js]"},
      {{"-t", "-m", "+t"}, "set=m T=null"},
      {{"in.y", "-s", "other.y"}, "set=s T=null"},
      {{"-Tname"}, "set= T=[name]"},
      {{"+Tname"}, "set= T=[name]"},
      {{"T=name"}, "set= T=[name]"},
      {{"-T"}, "set= T=[]"},
      {{"T="}, "set= T=[]"},
      {{"-Tone.js", "T=two.js"}, "set= T=[two.js]"},
      {{"-Tdir/a=b.js"}, "set= T=[dir/a=b.js]"},  // the flag form wins over "="
      // -o takes the rest, or else the next argument, which is then no
      // file argument.
      {{"-oout/p.js", "g.y"}, "set= T=null o=[out/p.js]"},
      {{"-o", "p.js", "g.y"}, "set= T=null o=[p.js]"},
      {{"-qo", "p.js"}, "set=q T=null o=[p.js]"},
      {{"-o", "-q"}, "set= T=null o=[-q]"},
      {{"o=p.js"}, "set= T=null o=[p.js]"},
      {{"-h"}, "set=h T=null"},
      {{"--help"}, "set=h T=null"},
      {{"--version"}, "set=x T=null"},
      {{"--explain-all"}, "set=A T=null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(joined(c.args));
    Outcome o = runOptInit(options, c.args, programSummary);
    EXPECT_EQ(o.faults, 0);
    EXPECT_EQ(o.text, "");
    EXPECT_EQ(o.set, c.summary);
  }
}

TEST_F(OptProgramTable, TheValueOfOIsNoFileArgument) {
  // argv is vesk, -o, p.js, g.y: p.js is marked as taken by -o, which leaves g.y as the one file
  // argument, at position 3.
  EXPECT_EQ(0, runOptInit(options, {"-o", "p.js", "g.y"}, programSummary).faults);
  EXPECT_EQ(1, OptNArgs());
  EXPECT_EQ(3, argindex(0));
  EXPECT_EQ(0, runOptInit(options, {"-op.js", "g.y"}, programSummary).faults);
  // With the value attached, g.y is at position 2. The mark set on position 2 by the run before
  // must be gone, or this would give -1.
  EXPECT_EQ(2, argindex(0));
}

// The expected column is the length of everything echoed before the faulty argument, spaces
// included, plus the offset within it. For "-q grammar.y -z" that is 5 + 3 + 10 + 1 = 19, still
// below the limit of 20. One more letter gives 20, and the line becomes 13 spaces and "here --^",
// whose caret again falls in column 20.
TEST_F(OptProgramTable, FaultsAreEchoedWithACaretThenTheListingFollowsOnce) {
  const BadCase cases[] = {
      {{"-z"},
       "Command line syntax error: undefined option.\n"
       "vesk -z\n"
       "      ^-- here\n"},
      // An unknown letter of a cluster, the caret under it.
      {{"-qZ"},
       "Command line syntax error: undefined option.\n"
       "vesk -qZ\n"
       "       ^-- here\n"},
      {{"-mtMz", "g.y"},
       "Command line syntax error: undefined option.\n"
       "vesk -mtMz g.y\n"
       "         ^-- here\n"},
      // A long option is matched whole only, and only as the whole argument.
      {{"--helpq"},
       "Command line syntax error: undefined option.\n"
       "vesk --helpq\n"
       "      ^-- here\n"},
      {{"-q-help"},
       "Command line syntax error: undefined option.\n"
       "vesk -q-help\n"
       "       ^-- here\n"},
      {{"-o"},
       "Command line syntax error: missing argument on switch.\n"
       "vesk -o\n"
       "      ^-- here\n"},
      {{"x=1"},
       "Command line syntax error: option requires an argument.\n"
       "vesk x=1\n"
       "     ^-- here\n"},
      {{"bq=1"},  // a switch needs the whole label, not a prefix
       "Command line syntax error: undefined option.\n"
       "vesk bq=1\n"
       "     ^-- here\n"},
      {{"--"},
       "Command line syntax error: undefined option.\n"
       "vesk --\n"
       "      ^-- here\n"},
      {{"-"},
       "Command line syntax error: undefined option.\n"
       "vesk -\n"
       "      ^-- here\n"},
      {{"a=b.y"},  // a file name containing "=" is taken for a switch
       "Command line syntax error: undefined option.\n"
       "vesk a=b.y\n"
       "     ^-- here\n"},
      // Column 19: the caret still leads.
      {{"-q", "grammar.y", "-z"},
       "Command line syntax error: undefined option.\n"
       "vesk -q grammar.y -z\n"
       "                   ^-- here\n"},
      // Column 20: the words come first and the caret ends in the column.
      {{"-q", "grammar1.y", "-z"},
       "Command line syntax error: undefined option.\n"
       "vesk -q grammar1.y -z\n"
       "             here --^\n"},
      // Every fault is reported with its own echo; the whole line is echoed.
      {{"-z", "-b", "x=1", "in.y"},
       "Command line syntax error: undefined option.\n"
       "vesk -z -b x=1 in.y\n"
       "      ^-- here\n"
       "Command line syntax error: option requires an argument.\n"
       "vesk -z -b x=1 in.y\n"
       "           ^-- here\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(joined(c.args));
    Outcome o = runOptInit(options, c.args, programSummary);
    EXPECT_EQ(o.faults, faultsIn(c.messages));
    // Heading and listing are appended once whatever the number of faults, so a listing repeated
    // after each fault would fail the two-fault case.
    EXPECT_EQ(o.text, std::string(c.messages) + kHeading + kProgramListing);
  }
}

TEST_F(OptProgramTable, ListingAndSilenceOnSuccess) {
  char prog[] = "vesk";
  char* argv[] = {prog, nullptr};
  FILE* f = tmpfile();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(OptInit(argv, options, f), 0);
  EXPECT_EQ(readAll(f), "");
  // Without an argument the listing goes to the stream given to OptInit, here f. Nothing was
  // written before it, so the second readAll returns the listing alone.
  OptPrint();
  EXPECT_EQ(readAll(f), kProgramListing);
  fclose(f);
}

using OptValueKinds = OptTest;

// Integers are read with base 0, so a leading 0 means octal and 0x hexadecimal: 017 is 15 and 0x1F
// is 31. Values outside int stop at its limits instead of wrapping. In "-fout.js" the cluster goes
// on after f, and "out" then takes the remaining ".js" as its text.
TEST_F(OptValueKinds, ValuesAreReadAndStoredOrPassed) {
  const GoodCase cases[] = {
      {{"n=0x1F"}, "n=31 r=0 name=null calls="},
      {{"n=0X1f"}, "n=31 r=0 name=null calls="},
      {{"n=017"}, "n=15 r=0 name=null calls="},
      {{"n=-12"}, "n=-12 r=0 name=null calls="},
      {{"n=0"}, "n=0 r=0 name=null calls="},
      {{"n=99999999999"}, "n=2147483647 r=0 name=null calls="},
      {{"n=-99999999999"}, "n=-2147483648 r=0 name=null calls="},
      {{"count=010", "count=0x10", "count=10"}, "n=0 r=0 name=null calls=count(8)count(16)count(10)"},
      {{"r=2.5e3"}, "n=0 r=2500 name=null calls="},
      {{"r=-.5"}, "n=0 r=-0.5 name=null calls="},
      {{"r=7."}, "n=0 r=7 name=null calls="},
      {{"r=010"}, "n=0 r=10 name=null calls="},  // decimal, not octal
      {{"ratio=1E-2"}, "n=0 r=0 name=null calls=ratio(0.01)"},
      {{"name=a=b"}, "n=0 r=0 name=a=b calls="},
      {{"out=x.js", "-outy.js", "+out"}, "n=0 r=0 name=null calls=out(x.js)out(y.js)out()"},
      {{"-f", "+f", "-ff"}, "n=0 r=0 name=null calls=f(1)f(0)f(1)f(1)"},
      {{"-fout.js"}, "n=0 r=0 name=null calls=f(1)out(.js)"},
      {{"-quiet", "skip=5", "n=3"}, "n=3 r=0 name=null calls="},
      {{"-skip", "+skip"}, "n=0 r=0 name=null calls="},  // no target: ignored
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(joined(c.args));
    Outcome o = runOptInit(valueTable, c.args, valueSummary);
    EXPECT_EQ(o.faults, 0);
    EXPECT_EQ(o.text, "");
    EXPECT_EQ(o.set, c.summary);
  }
}

// The caret marks where reading stopped, not where the value begins. "0x" without a digit is read
// as 0, so the x is marked at column 8. In "1e" the exponent has no digits, so the number ends
// after the 1 and the e is marked. "-r" is a flag form of a row that needs a value, hence the
// missing argument.
TEST_F(OptValueKinds, MalformedValuesPointAtTheFirstUnreadCharacter) {
  const BadCase cases[] = {
      {{"n=12abc"},
       "Command line syntax error: illegal character in integer argument.\n"
       "vesk n=12abc\n"
       "         ^-- here\n"},
      {{"n=0x"},
       "Command line syntax error: illegal character in integer argument.\n"
       "vesk n=0x\n"
       "        ^-- here\n"},
      {{"count=abc"},
       "Command line syntax error: illegal character in integer argument.\n"
       "vesk count=abc\n"
       "           ^-- here\n"},
      {{"r=1.5x"},
       "Command line syntax error: illegal character in floating-point argument.\n"
       "vesk r=1.5x\n"
       "          ^-- here\n"},
      {{"r=0x10"},
       "Command line syntax error: illegal character in floating-point argument.\n"
       "vesk r=0x10\n"
       "        ^-- here\n"},
      {{"ratio=1e"},
       "Command line syntax error: illegal character in floating-point argument.\n"
       "vesk ratio=1e\n"
       "            ^-- here\n"},
      {{"input-grammar.y", "n=12x"},
       "Command line syntax error: illegal character in integer argument.\n"
       "vesk input-grammar.y n=12x\n"
       "                  here --^\n"},
      {{"f=1"},
       "Command line syntax error: option requires an argument.\n"
       "vesk f=1\n"
       "     ^-- here\n"},
      {{"-r"},
       "Command line syntax error: missing argument on switch.\n"
       "vesk -r\n"
       "      ^-- here\n"},
      {{"-name=x"},  // "n" is the first label prefixing "name=x"
       "Command line syntax error: missing argument on switch.\n"
       "vesk -name=x\n"
       "      ^-- here\n"},
      {{"nam=x"},
       "Command line syntax error: undefined option.\n"
       "vesk nam=x\n"
       "     ^-- here\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(joined(c.args));
    Outcome o = runOptInit(valueTable, c.args, valueSummary);
    // Each case here holds exactly one fault, so the count is written out instead of being derived
    // from the text.
    EXPECT_EQ(o.faults, 1);
    EXPECT_EQ(o.text, std::string(c.messages) + kHeading + kValueListing);
  }
}

using OptFileArguments = OptTest;

// OptInit returns before looking at any option, so the sign or the "=" alone decides what is
// skipped. Of positions 1 to 7 only in.y at 2 and two.y at 6 remain; the lone "-" counts as an
// option. Asking for a third file gives -1.
TEST_F(OptFileArguments, CountedAndFoundSkippingOptionsAndSwitches) {
  // Without a table OptInit only records the command line.
  std::vector<std::string> storage = {"vesk", "-q", "in.y", "a=b.y", "+s", "T=x", "two.y", "-"};
  // This argv is local, so the queries have to be made before the test ends.
  std::vector<char*> argv;
  for (auto& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  EXPECT_EQ(OptInit(argv.data(), nullptr, stderr), 0);
  EXPECT_EQ(OptNArgs(), 2);
  EXPECT_EQ(argindex(0), 2);
  EXPECT_EQ(argindex(1), 6);
  EXPECT_EQ(argindex(2), -1);
}

// Covers both forms of absence: an argv whose first entry is null, and a null argv. OptInit
// returns 0 for each before it touches the table, and the queries must check the same two
// conditions before reading any argument.
TEST_F(OptFileArguments, NoneWithoutACommandLine) {
  char* empty[] = {nullptr};
  EXPECT_EQ(OptInit(empty, options, stderr), 0);
  EXPECT_EQ(OptNArgs(), 0);
  EXPECT_EQ(argindex(0), -1);
  EXPECT_EQ(OptInit(nullptr, options, stderr), 0);
  EXPECT_EQ(OptNArgs(), 0);
  EXPECT_EQ(argindex(0), -1);
}

using OptTemplateName = OptTest;

TEST_F(OptTemplateName, KeepsAPrivateCopy) {
  char text[] = "first.js";
  handle_T_option(&programOptions, text);
  // Changing the buffer after the call shows that the options hold the text itself and not a
  // pointer to the caller's characters.
  text[0] = 'X';
  EXPECT_EQ("first.js", programOptions.user_templatename.value_or("(none)"));
}

}  // namespace
}  // namespace vesk
