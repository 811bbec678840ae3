// The grammar tokenizer: whitespace, comments, strings, code blocks,
// identifiers, the arrow, compound marks and one-byte punctuation.
#include "reader/tokenizer.h"

#include "core/support.h"
#include "core/tables.h"
#include "core/char_class.h"
#include "core/js_code.h"

namespace vesk {

namespace {

struct Scanner {
  char* cp;
  int line = 1;
  int errors = 0;
  const char* filename;
  TokenSink sink;
  void* ctx;

  // Interns the bytes [start, end) and hands them on with `tokenLine`. The
  // byte at `end` is NUL-ed only while the copy is made.
  void Emit(char* start, char* end, int tokenLine) {
    char saved = *end;
    *end = 0;
    const char* token = Strsafe(start);
    *end = saved;
    sink(ctx, token, tokenLine);
  }

  // Scans a code block whose "{" is at cp, reading its contents as
  // JavaScript (note [reading JavaScript] in core/js_code.cc); leaves cp on
  // the closing "}", or on the text's NUL when the block is unterminated.
  void ScanCodeBlock() {
    cp++;
    JsScan js;
    while (*cp) {
      JsPieceKind kind;
      char* next = const_cast<char*>(JsScan_next(&js, cp, &kind));
      if (kind == JS_CLOSE) return;
      for (; cp < next; cp++)
        if (*cp == '\n') line++;
    }
  }

  void Error(int atLine, const char* message) {
    ErrorMsg(filename, atLine, "%s", message);
    errors++;
  }

  void Run() {
    while (*cp) {
      char c = *cp;
      char* start = cp;
      int tokenLine = line;
      if (IsSpace(c)) {
        if (c == '\n') line++;
        cp++;
      } else if (c == '/' && cp[1] == '/') {
        cp += 2;
        while (*cp && *cp != '\n') cp++;
      } else if (c == '/' && cp[1] == '*') {
        // The star of the opening "/*" counts: "/*/" is a whole comment.
        cp += 2;
        while (*cp && !(*cp == '/' && cp[-1] == '*')) {
          if (*cp == '\n') line++;
          cp++;
        }
        if (!*cp) {
          // Dropping the rest silently would read a truncated grammar.
          Error(tokenLine,
                "Comment starting on this line is not terminated before the end of the file.");
          return;
        }
        cp++;
      } else if (c == '"') {
        cp++;
        while (*cp && *cp != '"') {
          if (*cp == '\n') line++;
          cp++;
        }
        if (!*cp) {
          Error(tokenLine,
                "String starting on this line is not terminated before the end of the file.");
          Emit(start, cp, tokenLine);
          return;
        }
        Emit(start, cp, tokenLine);
        cp++;
      } else if (c == '{') {
        ScanCodeBlock();
        if (!*cp) {
          // "C code" for the action code, as it stands (note [reader
          // messages] in rule_states.cc).
          Error(tokenLine,
                "C code starting on this line is not terminated before the end of the file.");
          NoteMsg(filename, tokenLine,
                  "the code is JavaScript from \"{\" to its matching \"}\"; braces inside its "
                  "strings and comments do not count.");
          Emit(start, cp, tokenLine);
          return;
        }
        Emit(start, cp, tokenLine);
        cp++;
      } else if (IsAlnum(c)) {
        while (IsIdentTail(*cp)) cp++;
        Emit(start, cp, tokenLine);
      } else if (c == ':' && cp[1] == ':' && cp[2] == '=') {
        cp += 3;
        Emit(start, cp, tokenLine);
      } else if ((c == '/' || c == '|') && IsAlpha(cp[1])) {
        cp += 2;
        while (IsIdentTail(*cp)) cp++;
        Emit(start, cp, tokenLine);
      } else {
        // One character: a byte of UTF-8 takes its continuation bytes along,
        // so that a message quoting the token shows the whole character.
        cp++;
        if (static_cast<unsigned char>(c) >= 0xC0)
          while ((static_cast<unsigned char>(*cp) & 0xC0) == 0x80) cp++;
        Emit(start, cp, tokenLine);
      }
    }
  }
};

}  // namespace

int Tokenize(char* text, const char* filename, TokenSink sink, void* ctx) {
  Scanner s{text, 1, 0, filename, sink, ctx};
  s.Run();
  return s.errors;
}

}  // namespace vesk
