// Tests of the declaration states: every declaration message, the text slots
// with their line directives, precedences, fallbacks, wildcard and classes.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/tables.h"
#include "reader/reader.h"
#include "tests/fixture/grammar_fixture.h"

namespace vesk {
namespace {

using testing::Messages;

// The line directive put before a declaration text taken from `line`.
std::string Directive(int line, const std::string& file) {
  // The name goes in as given, with nothing escaped, so a caller whose file name holds backslashes
  // must pass them already doubled.
  return "// line " + std::to_string(line) + " \"" + file + "\"\n";
}

// `messages` is the complete expected output with "F" in place of the file name, so a message too
// many fails a row just as a missing one does.
struct MessageCase {
  const char* grammar;
  const char* messages;
};

TEST(DeclStates, EveryMessageWithItsLine) {
  // Several rows depend on where a state goes after an error. PrecSymbolToken, FallbackToken and
  // WildcardToken report a bad token and stay in their list, so "%fallback X B c." gives one
  // message for B and another for c. ClassMemberToken goes to RS_RESYNC at its first bad member
  // instead, and so do the states that expect a single symbol name.
  const MessageCase cases[] = {
      {"%9\n%%\n",
       "F:1: Illegal declaration keyword: \"9\".\n"
       "F:2: Illegal declaration keyword: \"%\".\n"},
      // Keywords are case-sensitive; an indented %ifdef is no directive.
      {"%Name X\n% foo\n  %ifdef X\n",
       "F:1: Unknown declaration keyword: \"%Name\".\n"
       "F:2: Unknown declaration keyword: \"%foo\".\n"
       "F:3: Unknown declaration keyword: \"%ifdef\".\n"},
      {"%name .\n%include ::=\n%stack_size -5",
       "F:1: Illegal argument to %name: .\n"
       "F:1: note: %name takes a word or a number, a \"string\" or a {text in braces}.\n"
       "F:2: Illegal argument to %include: ::=\n"
       "F:2: note: %include takes a word or a number, a \"string\" or a {text in braces}.\n"
       "F:3: Illegal argument to %stack_size: -\n"
       "F:3: note: %stack_size takes a word or a number, a \"string\" or a {text in braces}.\n"},
      {"%left A B.\n%right B c.",
       "F:2: Symbol \"B\" has already be given a precedence.\n"
       "F:2: Can't assign a precedence to \"c\".\n"},
      {"%destructor { x }\n%destructor 9 {}",
       "F:1: Symbol name missing after %destructor keyword\n"
       "F:2: Symbol name missing after %destructor keyword\n"},
      {"%type x {int}\n%type x {long}\n%type . {}",
       "F:2: Symbol %type \"x\" already defined\n"
       "F:3: Symbol name missing after %type keyword\n"},
      // The second type is skipped alone: the rule after it keeps its code.
      {"%type x {int}\n%type x {long}\nx ::= B. { c }\n",
       "F:2: Symbol %type \"x\" already defined\n"},
      // A message quotes a UTF-8 character whole.
      {"%name \xc3\x9cn\xc3\xaf\n", "F:1: Illegal argument to %name: \xc3\x9c\n"
       "F:1: note: %name takes a word or a number, a \"string\" or a {text in braces}.\n"},
      {"%fallback ID A B.\n%fallback X B c.",
       "F:2: More than one fallback assigned to token B\n"
       "F:2: %fallback argument \"c\" should be a token\n"},
      {"%wildcard ANY ANY x.",
       "F:1: Extra wildcard to token: ANY\n"
       "F:1: %wildcard argument \"x\" should be a token\n"},
      {"%token_class a X.\n%token_class a Y.\n%token_class B C.\n%token_class c D e.",
       "F:2: Symbol \"a\" already used\n"
       "F:3: %token_class must be followed by an identifier: B\n"
       "F:4: %token_class argument \"e\" should be a token\n"},
      {"%repair_value NUM {0}\n%repair_value NUM {1}\n%repair_value num {2}",
       "F:2: Token NUM already has a %repair_value\n"
       "F:3: %repair_value argument \"num\" should be a token\n"},
      // Without its ".", a list takes in what follows.
      {"%left PLUS\nexpr ::= A.",
       "F:2: Can't assign a precedence to \"expr\".\n"
       "F:2: Can't assign a precedence to \"::=\".\n"},
  };
  for (const MessageCase& c : cases) {
    Grammar* g;
    std::string got = Messages(c.grammar, &g);
    EXPECT_EQ(got, c.messages) << "grammar: " << c.grammar;
    // Each line is an error, but for the notes, which are not counted.
    int lines = 0;
    std::istringstream in(got);
    // The comparison adds 1 for an error line and 0 for a note. The "%name ." row prints six
    // lines, three of them notes, so errorCnt must be 3.
    for (std::string line; std::getline(in, line);) lines += line.find(": note: ") == std::string::npos;
    EXPECT_EQ(g->errorCnt, lines) << "grammar: " << c.grammar;
  }
}

// The member pointer lets one loop read whichever slot a keyword fills. `directive` has to agree
// with lineDirective in that keyword's row of kKeywords.
struct SlotCase {
  const char* keyword;
  const char* Grammar::*slot;
  bool directive;
};

TEST(DeclStates, TextSlotsAppendWithOrWithoutDirectives) {
  const SlotCase cases[] = {
      {"name", &Grammar::name, false},
      {"include", &Grammar::include, true},
      {"code", &Grammar::extraCode, true},
      {"token_destructor", &Grammar::tokenDest, true},
      {"default_destructor", &Grammar::defaultDest, true},
      {"token_prefix", &Grammar::tokenPrefix, false},
      {"syntax_error", &Grammar::syntaxError, true},
      {"parse_accept", &Grammar::parseAccept, true},
      {"parse_failure", &Grammar::parseFailure, true},
      {"stack_overflow", &Grammar::stackOverflow, true},
      {"extra_argument", &Grammar::extraArg, false},
      {"token_type", &Grammar::tokenType, false},
      {"default_type", &Grammar::defaultType, false},
      {"start_symbol", &Grammar::startSymbol, false},
  };
  for (const SlotCase& c : cases) {
    std::string kw = c.keyword;
    // A code block loses its braces, a string its quotes; a name or number
    // is taken as written.
    Grammar* g;
    ASSERT_EQ(Messages("%" + kw + " {v 1}\n%" + kw + "\n\"v2\"\n% " + kw + " 3x_\na ::= B.", &g),
              "")
        << kw;
    std::string f = g->filename;
    // A directive carries the line of the argument token, hence 3 and not 2 for the second value.
    // The newlines after "v 1" and "v2" come from AppendDeclValue, which adds one when the earlier
    // text does not end in one. Without directives nothing separates the values, and they run
    // together.
    std::string want = c.directive ? Directive(1, f) + "v 1\n" + Directive(3, f) + "v2\n" +
                                         Directive(4, f) + "3x_"
                                   : "v 1v23x_";
    // This must stop the test on null, because the next line builds a std::string from the
    // pointer.
    ASSERT_NE(g->*c.slot, nullptr) << kw;
    EXPECT_EQ(std::string(g->*c.slot), want) << kw;
  }
}

// Two stack limits cannot be joined into one: "0" then "0" would make
// "00", which the parser file's strict mode refuses, and "100" then "200"
// a limit of 100200. The second is an error that points at the first.
TEST(DeclStates, SecondStackSizeIsRefused) {
  Grammar* g;
  EXPECT_EQ(Messages("%stack_size 0\n%name P\n%stack_size {0}\na ::= B.", &g),
            "F:3: %stack_size is declared more than once.\n"
            "F:1: note: the first %stack_size is here.\n");
  // KeywordToken clears declTarget for the refused declaration, so AppendDeclValue returns before
  // it touches the slot and the first value stays.
  EXPECT_STREQ(g->stackSize, "0");
  // The next declaration is read as usual.
  EXPECT_EQ(Messages("%stack_size 10\n%stack_size 20\n%stack_size 30\n%name Q\na ::= B.", &g),
            "F:2: %stack_size is declared more than once.\n"
            "F:1: note: the first %stack_size is here.\n"
            "F:3: %stack_size is declared more than once.\n"
            "F:1: note: the first %stack_size is here.\n");
  // A dropped value still takes ArgToken back to RS_TOP, which is why %name is read normally after
  // two refusals.
  EXPECT_STREQ(g->name, "Q");
}

TEST(DeclStates, DirectiveStartsOnANewLineOnlyWhenNeeded) {
  Grammar* g;
  ASSERT_EQ(Messages("%include {a\n}\n%include {b}\n%include {}\na ::= B.", &g), "");
  std::string f = g->filename;
  EXPECT_EQ(std::string(g->include),
            Directive(1, f) + "a\n" + Directive(3, f) + "b\n" + Directive(4, f));
}

TEST(DeclStates, DirectiveDoublesBackslashesOfTheFileName) {
  ::testing::internal::CaptureStderr();
  Grammar* g = testing::ReadGrammar("%code {x}\na ::= B.", "a\\b.y");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  // This literal is a, two backslashes, b.y: the form the directive must show for a file whose
  // name has just one.
  std::string f = testing::LastGrammarDir() + "/a\\\\b.y";
  EXPECT_EQ(std::string(g->extraCode), Directive(1, f) + "x");
}

TEST(DeclStates, DestructorTextsAndLines) {
  Grammar* g;
  ASSERT_EQ(Messages("\n%destructor x { free(a); }\n%destructor x {b}\n"
                     "%destructor Y {\n}\n%destructor Y {c}\na ::= x Y.",
                     &g),
            "");
  Symbol* x = Symbol_find("x");
  Symbol* y = Symbol_find("Y");
  std::string f = g->filename;
  // The first text is bare because destLine is still 0 when it is appended. The second finds
  // destLine set and gets a directive, on a new line since " free(a); " does not end in one.
  EXPECT_EQ(std::string(x->destructor), " free(a); \n" + Directive(3, f) + "b");
  EXPECT_EQ(x->destLine, 2);
  EXPECT_EQ(std::string(y->destructor), "\n" + Directive(6, f) + "c");
  EXPECT_EQ(y->destLine, 4);
}

TEST(DeclStates, NoDirectivesWithOptionL) {
  testing::ReadGrammar("");  // fresh tables
  std::string path = testing::LastGrammarDir() + "/l.y";
  testing::WriteFile(path, "%include {a}\n%include {b}\n%destructor x {c}\n%destructor x {d}\n"
                           "a ::= x.");
  // The grammar is set up by hand because nolinenosflag must be in place before Parse:
  // AppendDeclValue consults it for each value as it is read.
  Grammar g;
  g.filename = Strsafe(path.c_str());
  g.opts.nolinenosflag = 1;
  Symbol_new("$");
  g.errSym = Symbol_new("error");
  Parse(&g);
  EXPECT_EQ(g.errorCnt, 0);
  EXPECT_STREQ(g.include, "ab");
  EXPECT_STREQ(Symbol_find("x")->destructor, "cd");
  // destLine is recorded even when directives are turned off.
  EXPECT_EQ(Symbol_find("x")->destLine, 3);
}

TEST(DeclStates, TypesAndUnterminatedStringValue) {
  Grammar* g;
  // x is already known from the rule when its %type is read, while y is first created by
  // TypeSymbolToken, so both of its paths are taken.
  ASSERT_EQ(Messages("a ::= x.\n%type x {int}\n%type y {long}", &g), "");
  EXPECT_STREQ(Symbol_find("x")->dataType, "int");
  EXPECT_STREQ(Symbol_find("y")->dataType, "long");
  // %type looks an existing symbol up without counting a use.
  EXPECT_EQ(Symbol_find("x")->useCnt, 1);

  EXPECT_EQ(Messages("a ::= B.\n%name \"abc\ndef", &g),
            "F:2: String starting on this line is not terminated before the end of the file.\n");
  // The unterminated string is reported, yet its text up to the end of the file still becomes the
  // value, without the opening quote that ArgToken skips.
  EXPECT_STREQ(g->name, "abc\ndef");
}

TEST(DeclStates, PrecedenceLevelsAndAssociativity) {
  Grammar* g;
  // Each precedence keyword raises precCounter as soon as it is read, so the empty %nonassoc uses
  // up level 3 and D gets 4. E is in no list and keeps -1 and UNSET.
  ASSERT_EQ(Messages("%left A B.\n%right C.\n%nonassoc.\n%nonassoc D.\na ::= A B C D E.", &g),
            "");
  struct {
    const char* name;
    int prec;
    Assoc assoc;
  } want[] = {{"A", 1, LEFT}, {"B", 1, LEFT}, {"C", 2, RIGHT}, {"D", 4, NONE}, {"E", -1, UNSET}};
  for (const auto& w : want) {
    Symbol* s = Symbol_find(w.name);
    EXPECT_EQ(s->prec, w.prec) << w.name;
    EXPECT_EQ(s->assoc, w.assoc) << w.name;
  }
}

TEST(DeclStates, FallbacksAndWildcard) {
  Grammar* g;
  ASSERT_EQ(Messages("a ::= B.", &g), "");
  EXPECT_EQ(g->hasFallback, 0);
  EXPECT_EQ(g->wildcard, nullptr);

  // The first token of a list becomes the target and gets no fallback itself. KeywordToken resets
  // the target at each %fallback, so X starts a list of its own and does not fall back to ID.
  ASSERT_EQ(Messages("%fallback ID A B ID.\n%fallback X.\n%wildcard ANY.\na ::= B.", &g), "");
  Symbol* id = Symbol_find("ID");
  EXPECT_EQ(Symbol_find("A")->fallback, id);
  EXPECT_EQ(Symbol_find("B")->fallback, id);
  EXPECT_EQ(id->fallback, id);  // named again later, it falls back to itself
  EXPECT_EQ(Symbol_find("X")->fallback, nullptr);
  EXPECT_EQ(g->hasFallback, 1);
  EXPECT_EQ(g->wildcard, Symbol_find("ANY"));
}

TEST(DeclStates, TokenClasses) {
  Grammar* g;
  // "|FLOAT" and "/HEX" reach ClassMemberToken as single tokens, and it drops their first
  // character to get the name.
  ASSERT_EQ(Messages("%token_class num INT|FLOAT/HEX OCT.\n%token_class none.\na ::= num B.", &g),
            "");
  Symbol* num = Symbol_find("num");
  EXPECT_EQ(num->type, COMPOUND);
  // A wrong count has to end the test here, as the loop below indexes four members.
  ASSERT_EQ(num->nSubsym, 4);
  const char* members[] = {"INT", "FLOAT", "HEX", "OCT"};
  for (int i = 0; i < 4; i++) EXPECT_STREQ(num->subsym[i]->name, members[i]);
  EXPECT_EQ(Symbol_find("none")->nSubsym, 0);
  // Classes stand after "{default}" and are not counted as symbols.
  Symbol* dflt = Symbol_find("{default}");
  EXPECT_EQ(dflt->index, g->nSymbol);
  EXPECT_GT(num->index, dflt->index);
  // num comes before none, so classes are numbered in the order they were declared and not by the
  // alphabet.
  EXPECT_GT(Symbol_find("none")->index, num->index);
}

}  // namespace
}  // namespace vesk
