#include "codegen/template.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "codegen/test_output.h"
#include "tests/fixture/grammar_fixture.h"

namespace vesk {
namespace {

using testing::MemoryOutput;

// A template read from a string.
struct TemplateText {
  FILE* fp;
  explicit TemplateText(const std::string& text) {
    // One byte more than the text leaves room for the terminating null. Mode "w+" starts the
    // stream empty and lets the text be written and then read, so reading ends after the text and
    // not at the buffer's size.
    fp = fmemopen(nullptr, text.size() + 1, "w+");
    fwrite(text.data(), 1, text.size(), fp);
    // The switch from writing to reading needs a reposition; this one also puts the reader at the
    // first byte.
    rewind(fp);
  }
  ~TemplateText() { fclose(fp); }
};

TEST(TemplateCopy, EachCallCopiesOneSectionAndConsumesItsSeparator) {
  // A separator is recognised by its first two characters, so "%% with words" ends the second
  // section and its words are dropped, while "% single percent" is ordinary text. The "%%" right
  // after it then closes a section with no lines.
  TemplateText t("one\n%%\ntwo\n% single percent\n%% with words\n%%\nlast\nno newline");
  MemoryOutput m;
  tplt_xfer(nullptr, t.fp, m.out());
  EXPECT_EQ("one\n", m.text());
  tplt_xfer(nullptr, t.fp, m.out());
  EXPECT_EQ("one\ntwo\n% single percent\n", m.text());
  tplt_xfer(nullptr, t.fp, m.out());  // an empty section
  tplt_xfer(nullptr, t.fp, m.out());
  EXPECT_EQ("one\ntwo\n% single percent\nlast\nno newline", m.text());
  EXPECT_EQ(5, m.out()->lineno);  // four line breaks written
  tplt_xfer(nullptr, t.fp, m.out());  // past the end: nothing
  EXPECT_EQ("one\ntwo\n% single percent\nlast\nno newline", m.text());
}

// The letter test looks at the template's own text, not at what was written: in "ParseParse" the
// second match follows the "e" of the first and stays, giving "CalcParse". An underscore or a
// digit before the word does not block the replacement. A null name turns replacement off.
TEST(TemplateCopy, ParserNameReplacesParseUnlessALetterPrecedesIt) {
  struct Case {
    const char* name;
    const char* line;
    const char* want;
  } cases[] = {
      {"Calc", "ParseAlloc(yyParse, Parse);\n", "CalcAlloc(yyParse, Calc);\n"},
      {"Calc", "_Parse 2Parse xParse XParse\n", "_Calc 2Calc xParse XParse\n"},
      {"Calc", "ParseParse Parse\n", "CalcParse Calc\n"},
      {"Calc", "Pars parse PARSE\n", "Pars parse PARSE\n"},
      {"Calc", "at the end: Parse", "at the end: Calc"},
      {nullptr, "Parse stays\n", "Parse stays\n"},
      {"A_b9", "new Parse()\n", "new A_b9()\n"},
  };
  for (const Case& c : cases) {
    TemplateText t(c.line);
    MemoryOutput m;
    tplt_xfer(c.name, t.fp, m.out());
    EXPECT_EQ(c.want, m.text()) << c.line;
  }
}

TEST(TemplateCopy, LongLinesAreCopiedWholeWithEveryParseReplaced) {
  std::string pad(1500, 'x');
  // The spaces around the padding matter, since an "x" directly before "Parse" would block the
  // replacement. The "%%" in the middle is no separator because it does not start the line.
  std::string line = "Parse " + pad + " Parse " + pad + " %% Parse\n";
  TemplateText t(line + "%%\n");
  MemoryOutput m;
  tplt_xfer("P", t.fp, m.out());
  EXPECT_EQ("P " + pad + " P " + pad + " %% P\n", m.text());
  EXPECT_EQ(2, m.out()->lineno);
}

// Copies a whole template (every section) under the facts a (true) and b
// (false); returns the text and sets *fault.
std::string CopyUnderFacts(const std::string& text, std::string* fault) {
  TemplateText t(text);
  MemoryOutput m;
  TemplateCopy copy;
  copy.facts = {{"a", true}, {"b", false}};
  for (int i = 0; i < 4; i++) tplt_xfer("P", t.fp, m.out(), &copy);
  tplt_finish(&copy);
  *fault = copy.fault;
  return m.text();
}

TEST(TemplateConditions, RegionsKeepTheirLinesWhenTheirConditionHolds) {
  struct Case {
    const char* text;
    const char* want;
  } cases[] = {
      {"1\n//#if a\n2\n//#endif\n3\n", "1\n2\n3\n"},
      {"1\n//#if b\n2\n//#endif\n3\n", "1\n3\n"},
      {"//#if !b\nx\n//#else\ny\n//#endif\n", "x\n"},
      {"//#if b\nx\n//#else\ny\n//#endif\n", "y\n"},
      {"  //#if b || !a  \nx\n  //#else\ny\n//#endif\n", "y\n"},
      {"//#if b||a\nx\n//#endif\n", "x\n"},
      // Nested: a line is kept only when every open region keeps it.
      {"//#if a\n1\n//#if b\n2\n//#else\n3\n//#endif\n4\n//#endif\n", "1\n3\n4\n"},
      {"//#if b\n1\n//#if a\n2\n//#endif\n//#else\n3\n//#endif\n", "3\n"},
      // A region may span separators; the sections are still consumed, and
      // "Parse" is still replaced in what is kept.
      {"Parse\n//#if b\nx\n%%\ny\n//#endif\n%%\nz Parse\n", "P\nz P\n"},
      // Only whole-line markers count: other comments are text.
      {"// #if b\n//#iffy\nx //#if b\n", "// #if b\n//#iffy\nx //#if b\n"},
  };
  for (const Case& c : cases) {
    std::string fault;
    EXPECT_EQ(c.want, CopyUnderFacts(c.text, &fault)) << c.text;
    EXPECT_EQ("", fault) << c.text;
  }
}

TEST(TemplateConditions, FaultsNameTheTemplateLine) {
  struct Case {
    const char* text;
    const char* fault;
  } cases[] = {
      {"x\n//#if c\ny\n//#endif\n", "line 2: unknown condition \"c\""},
      {"x\n//#if a || !nope\n//#endif\n", "line 2: unknown condition \"nope\""},
      {"//#endif\n", "line 1: \"//#endif\" without \"//#if\""},
      {"%%\n//#else\n", "line 2: \"//#else\" without \"//#if\""},
      {"x\n//#if a\n//#if b\n//#endif\n%%\ny\n", "line 2: a \"//#if\" without its \"//#endif\""},
  };
  for (const Case& c : cases) {
    std::string fault;
    CopyUnderFacts(c.text, &fault);
    EXPECT_EQ(c.fault, fault) << c.text;
  }
  // Without conditions (the three-argument copy) marker lines are text.
  TemplateText t("//#if c\nx\n//#endif\n");
  MemoryOutput m;
  tplt_xfer(nullptr, t.fp, m.out());
  EXPECT_EQ("//#if c\nx\n//#endif\n", m.text());
}

TEST(LineDirective, DoublesBackslashesInTheFileName) {
  MemoryOutput m;
  tplt_linedir(m.out(), 12, "a\\b.y");
  // In the C++ literals each backslash is itself doubled: the name holds one and the directive
  // two.
  EXPECT_EQ("// line 12 \"a\\\\b.y\"\n", m.text());
  EXPECT_EQ(2, m.out()->lineno);
}

// A line end in the file name would end the comment: it is escaped, and the
// directive stays one line.
TEST(LineDirective, EscapesLineEndsInTheFileName) {
  const struct {
    const char* name;
    const char* written;
  } cases[] = {
      {"a\nb.y", "a\\nb.y"},
      {"a\r\nb.y", "a\\r\\nb.y"},
      {"a\xE2\x80\xA8" "b\xE2\x80\xA9.y", "a\\u2028b\\u2029.y"},
      {"\\n\n", "\\\\n\\n"},
      {"\xE2\x80\xA7.y", "\xE2\x80\xA7.y"},
  };
  for (const auto& c : cases) {
    MemoryOutput m;
    tplt_linedir(m.out(), 3, c.name);
    EXPECT_EQ(std::string("// line 3 \"") + c.written + "\"\n", m.text()) << c.name;
    EXPECT_EQ(2, m.out()->lineno) << c.name;
  }
}

TEST(DeclarationText, EndsWithALineBreakAndADirectiveNamingTheNextLine) {
  Grammar g;
  g.outputs.parserName = "gram.js";
  struct Case {
    const char* text;
    int noLineNos;
    const char* want;
  } cases[] = {
      {nullptr, 0, ""},
      {"", 0, ""},
      {"x = 1;", 0, "x = 1;\n// line 3 \"gram.js\"\n"},
      {"a\nb\n", 0, "a\nb\n// line 4 \"gram.js\"\n"},
      {"a\nb", 1, "a\nb\n"},
  };
  for (const Case& c : cases) {
    g.opts.nolinenosflag = c.noLineNos;
    MemoryOutput m;
    tplt_print(m.out(), &g, c.text);
    EXPECT_EQ(c.want, m.text()) << (c.text ? c.text : "(none)");
  }
}

// Runs a test body in a fresh directory with PATH set, restoring both.
struct InTempDir : ::testing::Test {
  std::string dir = testing::MakeTempDir();
  std::string oldCwd;
  std::string oldPath;
  // Tells an unset PATH from an empty one, which the search treats differently, so that TearDown
  // can restore either.
  bool hadPath = false;
  Grammar g;

  void SetUp() override {
    char buf[4096];
    oldCwd = getcwd(buf, sizeof buf) ? buf : "/";
    if (const char* p = getenv("PATH")) {
      hadPath = true;
      oldPath = p;
    }
    ASSERT_EQ(0, chdir(dir.c_str()));
    g.filename = "gram.y";
    // Without a "/" the program counts as started through PATH; tests of the other case set their
    // own name.
    g.argv0 = "vesk";
  }
  void TearDown() override {
    if (chdir(oldCwd.c_str()) != 0) ADD_FAILURE() << "cannot return to " << oldCwd;
    if (hadPath) setenv("PATH", oldPath.c_str(), 1); else unsetenv("PATH");
  }
  // A failed assertion here returns from this helper only; the calling test goes on.
  void MakeDir(const std::string& d) { ASSERT_EQ(0, mkdir(d.c_str(), 0755)); }
  void Put(const std::string& path, const std::string& text) { testing::WriteFile(path, text); }

  // The first line of the template that tplt_open picks, and its messages.
  // The name it gives for the file (which later messages name) must be
  // that of the file it opened: both begin with the same line.
  std::string Open(std::string* err) {
    ::testing::internal::CaptureStderr();
    std::string opened;
    FILE* fp = tplt_open(&g, &opened);
    *err = ::testing::internal::GetCapturedStderr();
    if (!fp) return "(none)";
    const std::string s = FirstLine(fp);
    fclose(fp);
    FILE* named = fopen(opened.c_str(), "rb");
    EXPECT_NE(nullptr, named) << "tplt_open named \"" << opened << "\"";
    if (named) {
      EXPECT_EQ(s, FirstLine(named)) << opened;
      fclose(named);
    }
    return s;
  }
  static std::string FirstLine(FILE* fp) {
    char line[256] = "";
    if (!fgets(line, sizeof line, fp)) line[0] = 0;
    std::string s = line;
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }
};

using PathSearch = InTempDir;

TEST_F(PathSearch, InvocationWithASlashLooksOnlyBesideTheProgram) {
  char* p = pathsearch("./tools/gen", "veskpar.js", F_OK);
  EXPECT_STREQ("./tools/veskpar.js", p);  // no access check on this path
  free(p);
  p = pathsearch("/opt/x/bin/vesk", "veskpar.js", F_OK);
  EXPECT_STREQ("/opt/x/bin/veskpar.js", p);
  free(p);
}

// Directory "a" is never made, so its candidate fails and the walk goes on. With "a:b:c" it stops
// at b although c has the file too; with "/x:/y" nothing matches and the last candidate formed
// comes back unchecked.
TEST_F(PathSearch, BareNameWalksPathToTheFirstHitOrTheLastCandidate) {
  MakeDir("b");
  MakeDir("c");
  Put("b/veskpar.js", "");
  Put("c/veskpar.js", "");
  struct Case {
    const char* path;
    const char* want;
  } cases[] = {
      {"a:b:c", "b/veskpar.js"},
      {"/x:/y", "/y/veskpar.js"},
      {"a::x", "x/veskpar.js"},   // the empty entry gives "/veskpar.js"
      {"a:x:", "x/veskpar.js"},   // nothing after the final ":" is tried
      {"c", "c/veskpar.js"},
      {":", "/veskpar.js"},
  };
  for (const Case& c : cases) {
    setenv("PATH", c.path, 1);
    char* p = pathsearch("vesk", "veskpar.js", F_OK);
    EXPECT_STREQ(c.want, p) << c.path;
    free(p);
  }
}

TEST_F(PathSearch, UnsetPathSearchesTheDefaultListAndEmptyPathGivesNothing) {
  unsetenv("PATH");
  char* p = pathsearch("vesk", "no-such-template.js", F_OK);
  // The built-in list is ".:/bin:/usr/bin", so a name found nowhere ends at its last entry.
  EXPECT_STREQ("/usr/bin/no-such-template.js", p);
  free(p);
  Put("here.js", "");
  p = pathsearch("vesk", "here.js", F_OK);
  EXPECT_STREQ("./here.js", p);
  free(p);
  setenv("PATH", "", 1);
  EXPECT_EQ(nullptr, pathsearch("vesk", "here.js", F_OK));
}

using TemplateSearch = InTempDir;

// The note after a template that was not found: the places searched after
// the grammar's own template, in their order.
std::string Looked(const std::string& places, const char* name = "veskpar.js") {
  return std::string("note: looked for \"gram.lt\", then for \"") + name + "\" in the current folder" +
         places + "; name a template with -T.\n";
}

TEST_F(TemplateSearch, OptionTNamesTheTemplateAndAMissingOneIsAnError) {
  Put("mine.js", "mine\n");
  Put("veskpar.js", "default\n");
  std::string err;
  g.opts.user_templatename = "mine.js";
  EXPECT_EQ("mine", Open(&err));
  EXPECT_EQ("", err);
  EXPECT_EQ(0, g.errorCnt);

  g.opts.user_templatename = "missing.js";
  EXPECT_EQ("(none)", Open(&err));
  EXPECT_EQ("Can't find the parser driver template file \"missing.js\".\n", err);
  EXPECT_EQ(1, g.errorCnt);

  g.opts.user_templatename = "";  // -T alone
  EXPECT_EQ("(none)", Open(&err));
  EXPECT_EQ("Can't find the parser driver template file \"\".\n", err);
  EXPECT_EQ(2, g.errorCnt);

  // A directory is readable but holds no template.
  MakeDir("tdir");
  g.opts.user_templatename = "tdir";
  EXPECT_EQ("(none)", Open(&err));
  EXPECT_EQ("Can't open the template file \"tdir\".\n", err);
  EXPECT_EQ(3, g.errorCnt);
  g.opts.user_templatename.reset();
  MakeDir("gram.lt");  // the grammar's own candidate is a directory
  EXPECT_EQ("(none)", Open(&err));
  EXPECT_EQ("Can't open the template file \"veskpar.js\".\n" + Looked(" and the folders of PATH"), err);
  EXPECT_EQ(4, g.errorCnt);
}

TEST_F(TemplateSearch, GrammarTemplateComesBeforeTheDefaultOne) {
  Put("veskpar.js", "default\n");
  Put("gram.lt", "grammar's own\n");
  std::string err;
  EXPECT_EQ("grammar's own", Open(&err));
  g.filename = "gram";  // no extension: gram.lt all the same
  EXPECT_EQ("grammar's own", Open(&err));
  g.filename = "my.dir/gram";  // a dot in a directory is no extension
  MakeDir("my.dir");
  // This is the file that would be picked if the dot in "my.dir" were taken for the start of an
  // extension.
  Put("my.lt", "beside the directory\n");
  Put("my.dir/gram.lt", "in the directory\n");
  EXPECT_EQ("in the directory", Open(&err));
  g.filename = "other.y";
  EXPECT_EQ("default", Open(&err));
  EXPECT_EQ("", err);
  EXPECT_EQ(0, g.errorCnt);
}

TEST_F(TemplateSearch, ProgramWithASlashLooksOnlyInItsOwnDirectory) {
  MakeDir("tools");
  MakeDir("onpath");
  Put("onpath/veskpar.js", "on path\n");
  setenv("PATH", (dir + "/onpath").c_str(), 1);
  g.argv0 = "./tools/gen";
  std::string err;
  EXPECT_EQ("(none)", Open(&err));
  EXPECT_EQ("Can't open the template file \"veskpar.js\".\n" + Looked(" and ./tools"), err);
  EXPECT_EQ(1, g.errorCnt);

  Put("tools/veskpar.js", "beside\n");
  EXPECT_EQ("beside", Open(&err));
  EXPECT_EQ(1, g.errorCnt);
}

TEST_F(TemplateSearch, ProgramByBareNameSearchesPath) {
  MakeDir("bin2");
  setenv("PATH", "/x:/y", 1);
  std::string err;
  EXPECT_EQ("(none)", Open(&err));
  EXPECT_EQ("Can't open the template file \"veskpar.js\".\n" + Looked(" and the folders of PATH"), err);

  setenv("PATH", ("/x:" + dir + "/bin2").c_str(), 1);
  Put("bin2/veskpar.js", "on path\n");
  EXPECT_EQ("on path", Open(&err));
  EXPECT_EQ("", err);

  setenv("PATH", "", 1);
  EXPECT_EQ("(none)", Open(&err));
  EXPECT_EQ("Can't find the parser driver template file \"veskpar.js\".\n" +
                Looked(" and the folders of PATH"),
            err);
  EXPECT_EQ(2, g.errorCnt);
}

TEST_F(TemplateSearch, CurrentDirectoryTemplateComesBeforeTheProgramsOwn) {
  MakeDir("tools");
  Put("tools/veskpar.js", "beside\n");
  Put("veskpar.js", "here\n");
  g.argv0 = "./tools/gen";
  std::string err;
  EXPECT_EQ("here", Open(&err));
}

// -m looks for the ES module template in the same places; when the place
// beside the program fails, the program's resolved file counts, and so does
// the installed data directory "../share/vesk" next to it.
TEST_F(TemplateSearch, EsModuleTemplateAndThePlacesOfAnInstalledProgram) {
  Put("veskpar.js", "cjs\n");
  Put("veskpar-esm.js", "esm\n");
  std::string err;
  g.opts.esmodule = 1;
  EXPECT_EQ("esm", Open(&err));
  g.opts.esmodule = 0;
  EXPECT_EQ("cjs", Open(&err));

  ASSERT_EQ(0, unlink("veskpar.js"));
  ASSERT_EQ(0, unlink("veskpar-esm.js"));
  for (const char* d : {"pfx", "pfx/bin", "pfx/share", "pfx/share/vesk", "links"}) MakeDir(d);
  Put("pfx/bin/vesk", "");
  ASSERT_EQ(0, symlink((dir + "/pfx/bin/vesk").c_str(), "links/vesk"));
  g.argv0 = "./links/vesk";
  g.opts.esmodule = 1;
  EXPECT_EQ("(none)", Open(&err));
  // The link's folder, then the real program's and its data folder.
  EXPECT_EQ("Can't open the template file \"veskpar-esm.js\".\n" +
                Looked(", ./links, " + dir + "/pfx/bin and " + dir + "/pfx/bin/../share/vesk",
                       "veskpar-esm.js"),
            err);
  Put("pfx/share/vesk/veskpar-esm.js", "installed esm\n");
  EXPECT_EQ("installed esm", Open(&err));
  Put("pfx/bin/veskpar-esm.js", "beside the real program\n");
  EXPECT_EQ("beside the real program", Open(&err));
  // A program found on PATH by its bare name is resolved the same way.
  ASSERT_EQ(0, chmod("pfx/bin/vesk", 0755));
  setenv("PATH", (dir + "/links").c_str(), 1);
  g.argv0 = "vesk";
  EXPECT_EQ("beside the real program", Open(&err));
  EXPECT_EQ(1, g.errorCnt);
}

}  // namespace
}  // namespace vesk
