// Writes the repair constants: the %repair switch and the function that
// gives an inserted token its value (%repair_value, else %repair's default).
#include "codegen/repair_values.h"

#include <string>

#include "core/char_class.h"
#include "core/text_out.h"

namespace vesk {

namespace {

// An expression text without the blanks around it; empty for none.
std::string trimmed(const char* text) {
  if (!text) return "";
  std::string s(text);
  size_t b = 0;
  while (b < s.size() && IsSpace(s[b])) b++;
  size_t e = s.size();
  while (e > b && IsSpace(s[e - 1])) e--;
  return s.substr(b, e - b);
}

}  // namespace

// note [repair values]
// The template calls this.yyRepairValue of the constants with the parser as
// `this` and the inserted token's code, so the expressions may use the
// parser (this.yyextra) and the %include names. Each declared token gets a
// case; the default is %repair's own argument, undefined when it is empty.
void write_repair_constants(LineWriter* out, Grammar* g) {
  if (g->repair) lw_puts(out, "this.YYREPAIR = 1;\n");
  const std::string fallback = trimmed(g->repair);
  bool any = !fallback.empty();
  for (int i = 1; i < g->nTerminal && !any; i++) any = !trimmed(g->symbols[i]->repairValue).empty();
  if (!any) return;
  std::string text = "this.yyRepairValue = function (yymajor) {\n  switch (yymajor) {\n";
  for (int i = 1; i < g->nTerminal; i++) {
    const std::string value = trimmed(g->symbols[i]->repairValue);
    if (value.empty()) continue;
    text.append("    case ");
    put_int(&text, i);
    text.append(": /* ").append(g->symbols[i]->name).append(" */ return (").append(value).append(");\n");
  }
  text.append("    default: return ").append(fallback.empty() ? "undefined" : "(" + fallback + ")");
  text.append(";\n  }\n};\n");
  lw_write(out, text.data(), text.size());
}

}  // namespace vesk
