// Tests of the core services: hash tables, the list sort, the
// formatters and output file names.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/check.h"
#include "core/ref.h"
#include "core/support.h"
#include "core/tables.h"
#include "core/text_out.h"

namespace vesk {
namespace {

class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Tables_reset();
    Pools_reset();
    Strsafe_init();
    Symbol_init();
    State_init();
  }
};

TEST_F(CoreTest, StringInterning) {
  char buf[] = "name";
  const char* a = Strsafe(buf);
  EXPECT_NE(a, buf);
  EXPECT_EQ(a, Strsafe("name"));
  EXPECT_EQ(nullptr, Strsafe(nullptr));
  EXPECT_EQ(a, Strsafe_find("name"));
  EXPECT_EQ(nullptr, Strsafe_find("other"));
  // Bytes from 0x80 up are kept apart from their ASCII halves.
  const char* high = Strsafe("\xff\xe9");
  EXPECT_EQ(high, Strsafe_find("\xff\xe9"));
  EXPECT_EQ(nullptr, Strsafe_find("\x7f\x69"));
}

TEST_F(CoreTest, SymbolsKeepCreationOrderAcrossGrowth) {
  // "abc" and "error" share bucket 102 of the 128-slot table.
  Symbol* abc = Symbol_new("abc");
  Symbol* err = Symbol_new("error");
  EXPECT_NE(abc, err);
  EXPECT_EQ(abc, Symbol_find("abc"));
  EXPECT_EQ(err, Symbol_find("error"));
  std::vector<std::string> names;
  for (int i = 0; i < 200; i++) names.push_back("s" + std::to_string(i * 7919));
  for (const std::string& n : names) Symbol_new(n.c_str());
  ASSERT_EQ(202, Symbol_count());
  Symbol** all = Symbol_arrayof();
  EXPECT_STREQ("abc", all[0]->name);
  EXPECT_STREQ("error", all[1]->name);
  for (int i = 0; i < 200; i++) EXPECT_EQ(names[i], all[i + 2]->name);
  for (const std::string& n : names) EXPECT_NE(nullptr, Symbol_find(n.c_str()));
}

TEST_F(CoreTest, SymbolNewCountsUsesAndTypes) {
  Symbol_new("x");
  Symbol_new("x");
  Symbol* x = Symbol_new("x");
  EXPECT_EQ(3, x->useCnt);
  struct Case {
    const char* name;
    SymbolType type;
  } cases[] = {{"ID", TERMINAL}, {"id", NONTERMINAL}, {"$", NONTERMINAL},
               {"{default}", NONTERMINAL}, {"", NONTERMINAL}};
  for (const Case& c : cases) {
    Symbol* sp = Symbol_new(c.name);
    EXPECT_EQ(c.type, sp->type) << c.name;
    EXPECT_EQ(-1, sp->prec);
    EXPECT_EQ(UNSET, sp->assoc);
  }
}

// Builds basis lists (linked through bp) of (rule index, dot) pairs.
struct BasisFixture {
  // Records the model refers to must live in the arena.
  Rule* rules = arena_new_array<Rule>(10);
  Config* configs = arena_new_array<Config>(20);
  int used = 0;
  BasisFixture() {
    for (int i = 0; i < 10; i++) rules[i].index = i;
  }
  Config* list(std::vector<std::pair<int, int>> items) {
    Ref<Config> head = nullptr;
    Ref<Config>* tail = &head;
    for (auto [r, d] : items) {
      Config* c = &configs[used++];
      c->rp = &rules[r];
      c->dot = d;
      c->bp = nullptr;
      *tail = c;
      tail = &c->bp;
    }
    return head;
  }
};

// The state table tells bases apart by every (rule, dot) pair and by their
// number: equal bases find one state, any other basis none.
TEST_F(CoreTest, StatesAreFoundByEqualBasesOnly) {
  BasisFixture f;
  Config* a = f.list({{2, 1}, {5, 0}});
  State* s = State_new();
  ASSERT_EQ(1, State_insert(s, a));
  EXPECT_EQ(s, State_find(f.list({{2, 1}, {5, 0}})));
  const std::vector<std::vector<std::pair<int, int>>> others = {
      {{2, 1}}, {{2, 1}, {5, 0}, {6, 0}}, {{2, 2}, {5, 0}}, {{3, 1}, {5, 0}}, {{2, 1}, {5, 1}}, {{5, 0}, {2, 1}}};
  for (const auto& items : others) EXPECT_EQ(nullptr, State_find(f.list(items))) << items.size();
}

TEST_F(CoreTest, StateTableGrowsAndKeepsFilingOrder) {
  Rule* rules = arena_new_array<Rule>(200);
  Config* configs = arena_new_array<Config>(200);
  std::vector<State*> states;
  for (int i = 0; i < 200; i++) {
    rules[i].index = i;
    configs[i].rp = &rules[i];
    State* s = State_new();
    s->statenum = i;
    EXPECT_EQ(1, State_insert(s, &configs[i]));
    states.push_back(s);
  }
  EXPECT_EQ(0, State_insert(State_new(), &configs[7]));
  State** all = State_arrayof();
  for (int i = 0; i < 200; i++) {
    EXPECT_EQ(states[i], all[i]);
    EXPECT_EQ(states[i], State_find(&configs[i]));
  }
}

struct Item {
  int key;
  int other;
  Item* link;
};
int cmp_items(const Item* a, const Item* b) { return a->key - b->key; }

TEST_F(CoreTest, MergeSortThroughAnyLinkField) {
  EXPECT_EQ(nullptr, msort<Item>(nullptr, &Item::link, cmp_items));
  Item one{1, 0, nullptr};
  EXPECT_EQ(&one, msort(&one, &Item::link, cmp_items));
  std::vector<Item> items;
  for (int k : {5, 1, 4, 2, 3}) items.push_back(Item{k, k * 100, nullptr});
  for (size_t i = 0; i + 1 < items.size(); i++) items[i].link = &items[i + 1];
  Item* p = msort(&items[0], &Item::link, cmp_items);
  for (int k = 1; k <= 5; k++, p = p->link) {
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(k, p->key);
    EXPECT_EQ(k * 100, p->other);
  }
  EXPECT_EQ(nullptr, p);
  // A long list with repeated keys comes out sorted.
  std::vector<Item> many(1000);
  for (int i = 0; i < 1000; i++) many[i] = Item{(i * 37) % 10, i, i + 1 < 1000 ? &many[i + 1] : nullptr};
  Item* q = msort(&many[0], &Item::link, cmp_items);
  int n = 0;
  for (Item* r = q; r->link; r = r->link, n++) {
    EXPECT_LE(r->key, r->link->key);
  }
  EXPECT_EQ(999, n);
}

TEST(Region, RefsAndReusedRanges) {
  Config* c = arena_new<Config>();
  Rule* r = arena_new<Rule>();
  c->rp = r;
  EXPECT_EQ(r, static_cast<Rule*>(c->rp));
  c->rp = nullptr;
  EXPECT_EQ(nullptr, static_cast<Rule*>(c->rp));
  EXPECT_EQ(28u, sizeof(Config));
  EXPECT_EQ(16u, sizeof(Action));

  // A range given back is zero when it is taken again, and is reused: more
  // rounds than the reservation holds never run out of address space.
  const size_t bytes = 1 << 20;
  for (size_t round = 0; round < region_reserved / bytes + 10; round++) {
    char* p = static_cast<char*>(region_take(bytes));
    ASSERT_NE(nullptr, p) << round;
    ASSERT_EQ(0, p[0]);
    ASSERT_EQ(0, p[bytes - 1]);
    p[0] = p[bytes - 1] = 1;
    size_t used = region_in_use();
    region_give(p, bytes);
    ASSERT_EQ(used - bytes, region_in_use());
  }

#ifndef NDEBUG
  // A record outside the region cannot be referred to.
  Rule onStack;
  EXPECT_DEATH(c->rp = &onStack, "outside the memory region");
#endif
}

TEST(Region, LimitCallsItsHandler) {
  EXPECT_EXIT(
      {
        region_set_limit(region_in_use() + 4096, [] { _exit(3); });
        region_take(8192);
      },
      ::testing::ExitedWithCode(3), "");
}

TEST(TextOut, RuleTextMarksTheCursorAndJoinsCompoundMembers) {
  Symbol a{.name = "a", .type = NONTERMINAL};
  Symbol b{.name = "B"}, c{.name = "C"}, d{.name = "d", .type = NONTERMINAL};
  Symbol* members[] = {&b, &c};
  Symbol bc{.name = "B", .type = COMPOUND, .nSubsym = 2, .subsym = members};
  Symbol* rhs[] = {&bc, &d};
  Rule r{.lhs = &a, .nrhs = 2, .rhs = rhs};
  auto text = [](const Rule* rp, int cursor) {
    std::string s;
    put_rule_text(&s, rp, cursor);
    return s;
  };
  const char* want[] = {"a ::= * B|C d", "a ::= B|C * d", "a ::= B|C d *"};
  for (int cursor = 0; cursor <= 2; cursor++) EXPECT_EQ(want[cursor], text(&r, cursor));
  EXPECT_EQ("a ::= B|C d", text(&r, -1));
  EXPECT_EQ("a ::= B|C d", text(&r, 3));
  Rule empty{.lhs = &a};
  EXPECT_EQ("a ::= *", text(&empty, 0));
}

// The report shows every rule at each cursor position many times over, from
// a text made once per rule (RuleText_build). On many random rules, with and
// without it, the text is the one put together plainly from the names.
TEST(TextOut, RuleTextMadeOnceIsTheTextOfItsSymbols) {
  std::mt19937 rng(18);
  auto below = [&](int n) { return static_cast<int>(rng() % n); };
  std::vector<std::string> names;
  for (int i = 0; i < 60; i++) {
    std::string name(1 + below(i % 7 == 0 ? 40 : 8), 'a');
    for (char& c : name) c = "abXY_z019"[below(9)];
    names.push_back(name);
  }
  std::vector<Symbol> symbols(names.size());
  for (size_t i = 0; i < names.size(); i++) symbols[i].name = names[i].c_str();
  // Classes of one to three members, and one without members (its own name).
  std::vector<Symbol*> members;
  for (int i = 0; i < 40; i++) members.push_back(&symbols[below(20)]);
  std::vector<Symbol> classes(10);
  for (int i = 0; i < 10; i++) {
    classes[i] = Symbol{.name = symbols[i].name, .type = COMPOUND, .nSubsym = i % 4,
                        .subsym = members.data() + 4 * i};
  }
  auto pick = [&]() -> Symbol* {
    return below(5) == 0 ? &classes[below(10)] : &symbols[below(symbols.size())];
  };

  std::vector<Rule> rules(300);
  std::vector<std::vector<Symbol*>> rhs(rules.size());
  for (size_t i = 0; i < rules.size(); i++) {
    rhs[i].resize(below(10));
    for (Symbol*& sp : rhs[i]) sp = pick();
    rules[i].lhs = &symbols[below(symbols.size())];
    rules[i].nrhs = static_cast<int>(rhs[i].size());
    rules[i].rhs = rhs[i].data();
    if (i + 1 < rules.size()) rules[i].next = &rules[i + 1];
  }

  auto plain = [](const Rule& r, int cursor) {
    std::string s = std::string(r.lhs->name) + " ::=";
    for (int i = 0; i < r.nrhs; i++) {
      if (i == cursor) s += " *";
      s += " ";
      const Symbol* sp = r.rhs[i];
      if (sp->type != COMPOUND || sp->nSubsym == 0) {
        s += sp->name;
        continue;
      }
      for (int j = 0; j < sp->nSubsym; j++) s += (j ? "|" : "") + std::string(sp->subsym[j]->name);
    }
    if (cursor == r.nrhs) s += " *";
    return s;
  };
  auto check = [&](const char* when) {
    for (const Rule& r : rules) {
      for (int cursor = -1; cursor <= r.nrhs + 1; cursor++) {
        std::string got = "before ";
        put_rule_text(&got, &r, cursor);
        ASSERT_EQ("before " + plain(r, cursor), got) << when << ", cursor " << cursor;
      }
    }
  };
  check("made from the names");
  Grammar g;
  g.rule = &rules[0];
  RuleText_build(&g);
  ASSERT_NE(nullptr, rules[0].text);
  check("copied from the text made once");
}

// The report's and the parser file's writers pad as printf's %*s and %*d
// do; printf itself is the reference.
TEST(TextOut, PadsAsPrintfDoes) {
  // Each count of digits, and the edges where a number gains one.
  const long numbers[] = {0,       7,        -7,      9,          10,          99,
                          100,     -99,      -100,    999,        1000,        9999,
                          10000,   99999,    100000,  1234567,    -2147483648L, 999999999999999999L,
                          1000000000000000000L, -1000000000000000000L, LONG_MIN, LONG_MIN + 1,
                          LONG_MAX};
  const char* texts[] = {"", "a", "shift", "a-name-longer-than-the-width"};
  // Widths up to 40 either way are padded in place, wider ones apart.
  for (int width : {0, 1, 4, 7, 13, 30, 40, 41, 60, -1, -4, -7, -13, -40, -41, -60}) {
    for (long v : numbers) {
      char want[128];
      snprintf(want, sizeof want, "%*ld", width, v);
      std::string got = "x";
      put_int(&got, v, width);
      EXPECT_EQ(std::string("x") + want, got) << v << " width " << width;
    }
    for (const char* t : texts) {
      char want[128];
      snprintf(want, sizeof want, "%*s", width, t);
      std::string got;
      put_text(&got, t, width);
      EXPECT_EQ(want, got) << '"' << t << "\" width " << width;
    }
  }
}

// The outputs are named from the parser file, which is named from the
// grammar file unless -o names it.
TEST(OutputFiles, Names) {
  struct Case {
    const char* file;
    const char* parser;  // option -o, or "" for none
    const char* suffix;
    const char* expect;
  } cases[] = {{"gram.y", "", ".js", "gram.js"},
               {"gram.y", "", ".out", "gram.out"},
               {"gram.y", "", ".js.map", "gram.js.map"},
               {"gram", "", ".js", "gram.js"},
               // A dot in a directory is no extension: the file stays in
               // its folder.
               {"my.dir/gram", "", ".js", "my.dir/gram.js"},
               {"my.dir/gram.y", "", ".out", "my.dir/gram.out"},
               {"../up.v2/gram", "", ".js", "../up.v2/gram.js"},
               {"a.b.y", "", ".js", "a.b.js"},
               // -o: the others beside it, named from it.
               {"gram.y", "out/p.mjs", ".js", "out/p.mjs"},
               {"gram.y", "out/p.mjs", ".js.map", "out/p.mjs.map"},
               {"gram.y", "out/p.mjs", ".d.ts", "out/p.d.ts"},
               {"gram.y", "a.b/parser", ".out", "a.b/parser.out"},
               {"gram.y", "a.b/parser", ".js", "a.b/parser"}};
  for (const Case& c : cases) {
    Grammar g;
    g.filename = c.file;
    g.outputs.parserName = c.parser;
    EXPECT_EQ(c.expect, OutputFiles_name(&g, c.suffix)) << c.file << " " << c.parser << " " << c.suffix;
  }
}

// Output files live under temporary names until the run's end: kept, they
// take their names; abandoned (memory ran out), nothing is left.
TEST(OutputFiles, WrittenUnderTemporaryNamesUntilTheEnd) {
  for (int keep : {1, 0, -1}) {
    SCOPED_TRACE(keep);
    char dir[] = "/tmp/vesk-outputs-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dir));
    const std::string grammar = std::string(dir) + "/gram.y";
    Grammar g;
    g.filename = grammar.c_str();
    FILE* fp = file_open(&g, ".js", "wb");
    ASSERT_NE(nullptr, fp);
    fputs("parser\n", fp);
    file_close(&g, fp);
    ASSERT_NE(nullptr, fp = file_open(&g, ".out", "wb"));  // left open
    EXPECT_NE(0, access((std::string(dir) + "/gram.js").c_str(), F_OK));
    if (keep >= 0) {
      EXPECT_EQ(0, OutputFiles_finish(&g, keep));
    } else {
      OutputFiles_abandon();
      file_close(&g, fp);
    }
    EXPECT_EQ(keep == 1 ? 0 : -1, access((std::string(dir) + "/gram.js").c_str(), F_OK));
    if (keep == 1) {  // the permissions of any new file
      const mode_t mask = umask(0);
      umask(mask);
      struct stat st;
      ASSERT_EQ(0, stat((std::string(dir) + "/gram.js").c_str(), &st));
      EXPECT_EQ(0666 & ~mask, st.st_mode & 0777);
    }
    EXPECT_EQ(keep == 1 ? 0 : -1, access((std::string(dir) + "/gram.out").c_str(), F_OK));
    unlink((std::string(dir) + "/gram.js").c_str());
    unlink((std::string(dir) + "/gram.out").c_str());
    EXPECT_EQ(0, rmdir(dir));  // nothing else was left
  }
}

// A file appended to after this run wrote it goes on in its temporary file,
// so the run's end keeps both parts.
TEST(OutputFiles, AppendingGoesOnInTheRunsOwnFile) {
  char dir[] = "/tmp/vesk-outputs-XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(dir));
  const std::string grammar = std::string(dir) + "/gram.y", report = std::string(dir) + "/gram.out";
  Grammar g;
  g.filename = grammar.c_str();
  for (const char* part : {"report\n", "lexer\n"}) {
    FILE* fp = file_open(&g, ".out", part[0] == 'r' ? "wb" : "ab");
    ASSERT_NE(nullptr, fp);
    fputs(part, fp);
    file_close(&g, fp);
  }
  EXPECT_EQ(0, OutputFiles_finish(&g, true));
  FILE* f = fopen(report.c_str(), "rb");
  ASSERT_NE(nullptr, f);
  char buf[64] = {};
  EXPECT_EQ(13u, fread(buf, 1, sizeof buf, f));
  fclose(f);
  EXPECT_STREQ("report\nlexer\n", buf);
  unlink(report.c_str());
  EXPECT_EQ(0, rmdir(dir));
}

TEST(DiagnosticsDeathTest, AFailedCheckIsAnInternalError) {
  EXPECT_DEATH(CHECK(1 + 1 == 3), "^vesk: internal error: .*core_test.cc:[0-9]+: 1 \\+ 1 == 3\n");
  EXPECT_DEATH(UNREACHABLE(), "internal error: .*: a place never reached was reached");
}

TEST(Diagnostics, ErrorsAreCountedWhereTheyArePrintedNotesAreNot) {
  Grammar g;
  g.filename = "gram.y";
  ::testing::internal::CaptureStderr();
  Diag_error(&g, 3, "An %s.", "error");
  Diag_note(&g, 3, "how to mend it.");
  Diag_designError(&g, 4, "A sound one.");
  Diag_message(&g, "Unlocated %d.\n", 7);
  Diag_note(&g, -1, "a note on it.");
  EXPECT_EQ("gram.y:3: An error.\ngram.y:3: note: how to mend it.\ngram.y:4: A sound one.\n"
            "Unlocated 7.\nnote: a note on it.\n",
            ::testing::internal::GetCapturedStderr());
  EXPECT_EQ(3, g.errorCnt);
  EXPECT_EQ(1, g.designErrorCnt);
}

TEST(Diagnostics, LocatedMessage) {
  ::testing::internal::CaptureStderr();
  ErrorMsg("gram.y", 12, "Plain %s message.", "formatted");
  ErrorMsg("gram.y", 0, "No conversion here.");
  EXPECT_EQ("gram.y:12: Plain formatted message.\ngram.y:0: No conversion here.\n",
            ::testing::internal::GetCapturedStderr());
}

}  // namespace
// Records read in state order go back a block of states at a time; a
// state's records never straddle two blocks.
TEST(StateBlocks, BlocksEndAtStatesAndGoBackInOrder) {
  StateBlocks sb;
  const size_t before = region_in_use();
  ASSERT_NE(nullptr, StateBlocks_alloc(&sb, 0, 40 << 10));
  ASSERT_NE(nullptr, StateBlocks_alloc(&sb, 1, 40 << 10));  // over 60 KB: a new block
  ASSERT_NE(nullptr, StateBlocks_alloc(&sb, 2, 40 << 10));  // another
  ASSERT_NE(nullptr, StateBlocks_alloc(&sb, 2, 40 << 10));  // the same state: the same block
  ASSERT_NE(nullptr, StateBlocks_alloc(&sb, 5, 1 << 10));
  ASSERT_EQ(4u, sb.blocks.size());
  const size_t all = region_in_use();
  EXPECT_EQ(0, StateBlocks_releaseBefore(&sb, 0));
  EXPECT_EQ(1, StateBlocks_releaseBefore(&sb, 1));
  EXPECT_LT(region_in_use(), all);
  EXPECT_EQ(2, StateBlocks_releaseBefore(&sb, 2));
  EXPECT_EQ(3, StateBlocks_releaseBefore(&sb, 4));
  EXPECT_EQ(3, StateBlocks_releaseBefore(&sb, 5));  // state 5 is still held
  StateBlocks_releaseAll(&sb);
  EXPECT_EQ(before, region_in_use());
}

}  // namespace vesk
