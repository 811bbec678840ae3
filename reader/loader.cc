// Reading the grammar file, the %ifdef pass and the reader's entry, Parse.
#include "reader/loader.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/support.h"
#include "core/char_class.h"
#include "reader/reader.h"
#include "reader/reader_state.h"
#include "reader/tokenizer.h"

namespace vesk {

namespace {

constexpr long kMaxGrammarBytes = 100000000;

// True when the text at `p` is `word` followed by a whitespace byte. The
// comparison stops at the text's NUL, so nothing past it is read.
bool IsDirective(const char* p, const char* word) {
  size_t n = strlen(word);
  return strncmp(p, word, n) == 0 && IsSpace(p[n]);
}

// Replaces every byte from `from` up to the next newline (or the end of the
// text) by a space.
void BlankLine(char* text, size_t from) {
  for (size_t j = from; text[j] && text[j] != '\n'; j++) text[j] = ' ';
}

}  // namespace

char* LoadGrammarFile(Grammar* g, size_t* length) {
  FILE* fp = fopen(g->filename, "rb");
  // A directory opens on some systems and reads as nothing (or as a size
  // beyond every limit): it is refused as the system refuses to read it.
  struct stat st;
  if (fp && fstat(fileno(fp), &st) == 0 && S_ISDIR(st.st_mode)) {
    fclose(fp);
    fp = nullptr;
    errno = EISDIR;
  }
  if (!fp) {
    const int reason = errno;
    Diag_error(g, 0, "Can't open this file for reading.");
    Diag_note(g, 0, "%s.", strerror(reason));
    return nullptr;
  }
  long size = -1;
  if (fseek(fp, 0, SEEK_END) == 0) size = ftell(fp);
  char* text = nullptr;
  if (size >= 0 && size <= kMaxGrammarBytes && fseek(fp, 0, SEEK_SET) == 0)
    text = static_cast<char*>(malloc(size + 1));
  if (!text) {
    Diag_error(g, 0, "Input file too large.");
    fclose(fp);
    return nullptr;
  }
  size_t got = fread(text, 1, size, fp);
  fclose(fp);
  if (got != static_cast<size_t>(size)) {
    Diag_error(g, 0, "Can't read in all %d bytes of this file.", static_cast<int>(size));
    free(text);
    return nullptr;
  }
  text[size] = 0;
  *length = static_cast<size_t>(size);
  return text;
}

// note [ifdef pass]
// No name is ever defined, so every %ifdef region is
// dropped and every %ifndef region kept; both kinds count as nesting inside a
// dropped region. The pass looks at raw bytes only: a directive is a "%" at
// the start of a line, wherever that line is (also inside code or comments).
// Dropped bytes and directive lines become spaces but newlines stay, so the
// tokenizer counts the same lines as the file has.
int Preprocess(char* text) {
  int depth = 0;
  size_t regionStart = 0;
  int regionLine = 1;
  int line = 1;
  for (size_t i = 0; text[i]; i++) {
    if (text[i] == '\n') line++;
    if (text[i] != '%' || (i > 0 && text[i - 1] != '\n')) continue;
    if (IsDirective(text + i, "%endif")) {
      if (depth > 0) {
        depth--;
        if (depth == 0) {
          for (size_t j = regionStart; j < i; j++)
            if (text[j] != '\n') text[j] = ' ';
        }
      }
      BlankLine(text, i);
    } else if (bool drop = IsDirective(text + i, "%ifdef");
               drop || IsDirective(text + i, "%ifndef")) {
      if (depth > 0) {
        depth++;
      } else if (drop) {
        depth = 1;
        regionStart = i;
        regionLine = line;
      }
      BlankLine(text, i);
    }
  }
  return depth > 0 ? regionLine : 0;
}

void BlankNulBytes(Grammar* g, char* text, size_t length) {
  int line = 1;
  int reported = 0;
  for (size_t i = 0; i < length; i++) {
    if (text[i] == '\n') line++;
    if (text[i] != 0) continue;
    text[i] = ' ';
    if (reported == line) continue;
    reported = line;
    Diag_error(g, line, "A NUL byte on this line: a grammar file is text.");
  }
}

void Parse(Grammar* g) {
  size_t length = 0;
  char* text = LoadGrammarFile(g, &length);
  if (!text) return;
  auto rs = std::make_unique<ReaderState>();
  rs->grammar = g;
  BlankNulBytes(g, text, length);
  if (text[0] != 0) {
    int open = Preprocess(text);
    if (open > 0) {
      // The rest of the file cannot be read as it was meant: nothing is.
      Diag_message(g, "unterminated %%ifdef starting on line %d\n", open);
      free(text);
      return;
    }
    int tokenErrors = Tokenize(text, g->filename, ReaderSink, rs.get());
    g->errorCnt += tokenErrors;
    if (tokenErrors == 0) ReaderEnd(rs.get());
  }
  free(text);
  g->rule = rs->firstRule;
}

}  // namespace vesk
