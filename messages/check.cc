// The messages file against the error states: the listing, the coverage
// check that compiles it for the parser, and the update after a grammar
// change.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

#include "core/check.h"
#include "core/support.h"
#include "core/tables.h"
#include "messages/messages.h"
#include "messages/messages_file.h"

namespace vesk {

namespace {

const char kHeader[] =
    "# Syntax error messages: one entry for each state where the parser finds\n"
    "# errors. An entry is one or more \"input:\" lines, each an input whose last\n"
    "# token meets the error ($ is the end of the input), then its message, on\n"
    "# the lines up to the next blank line. In a message {token} stands for the\n"
    "# offending token and {expected} for the tokens that could have come\n"
    "# instead. Lines starting with # are comments: vesk --update-errors rewrites\n"
    "# those inside entries and keeps every message.\n";

const char kPlaceholder[] = "unexpected {token}, expected {expected}";

// Why an input does not meet its error at its last token.
std::string stale_reason(const Grammar* g, const StoredInput& in, const InputVerdict& v) {
  if (!in.unknown.empty()) return "\"" + in.unknown + "\" is not a terminal of the grammar";
  if (in.tokens.empty()) return "it has no tokens";
  std::string r = "the input no longer leads to a syntax error at its last token: ";
  if (v.accepted) return r + "it is accepted";
  if (v.overflowed) return r + "the parser's stack overflows";
  if (v.errorAt >= 0) {
    return r + "its token " + std::to_string(v.errorAt + 1) + " (" + g->symbols[in.tokens[v.errorAt]]->name +
           ") meets one first";
  }
  return r + "its last token is taken";
}

InputVerdict verdict_of(const Grammar* g, const ActionIndex& ix, const StoredInput& in) {
  if (!in.unknown.empty() || in.tokens.empty()) return {};
  return RunInput(g, ix, in.tokens);
}

// The line of the %error_messages declaration in the grammar, or 0.
int declaration_line(const Grammar* g) {
  for (const TextOrigin* o = g->textOrigins; o; o = o->next)
    if (o->slot == &g->messagesFile) return o->line;
  return 0;
}

// Reads the messages file at `path`; reports why it cannot be read, at the
// %error_messages declaration, and returns false then. A file that does not
// exist is an error only when `mustExist`; it reads as empty otherwise.
bool read_messages(Grammar* g, const std::string& path, std::string* text, bool mustExist) {
  const int line = declaration_line(g);
  const MessagesRead r = ReadMessagesFile(path, text);
  switch (r) {
    case MessagesRead::Ok:
      return true;
    case MessagesRead::Missing:
      if (!mustExist) return true;
      Diag_error(g, line, "Can't open the messages file \"%s\".", path.c_str());
      Diag_note(g, line, "vesk --update-errors %s writes it with an entry for each error state.", g->filename);
      return false;
    case MessagesRead::Failed: {
      const int reason = errno;
      Diag_error(g, line, "Can't open the messages file \"%s\".", path.c_str());
      Diag_note(g, line, "%s.", strerror(reason));
      return false;
    }
    case MessagesRead::NotRegular:
      Diag_error(g, line, "The messages file \"%s\" is not a regular file.", path.c_str());
      Diag_note(g, line,
                "%%error_messages names a file of messages; a directory, a device or a pipe is never read.");
      return false;
    case MessagesRead::TooLarge:
      Diag_error(g, line, "The messages file \"%s\" is too large: it has more than %ld bytes.", path.c_str(),
                 kMaxMessagesBytes);
      return false;
  }
  UNREACHABLE();
}

// "# state N", its items and what it expects.
void put_state_comment(std::string* out, const Grammar* g, int state, const std::vector<int>& expected) {
  out->append("# state ").append(std::to_string(state)).append("\n");
  for (const std::string& item : StateItems(g, state)) out->append("#   ").append(item).append("\n");
  out->append("# expected:");
  for (int t : expected) out->append(" ").append(g->symbols[t]->name);
  out->append("\n");
}

// One entry of the written file.
struct OutEntry {
  std::vector<std::string> inputs;
  std::vector<std::pair<int, std::vector<int>>> states;  // (state, expected), in the inputs' order
  std::vector<std::string> kept;                          // lines commented out, with their reasons
  std::vector<std::string> message;
  std::vector<std::string> verbatim;
};

void add_state(OutEntry* e, int state, const std::vector<int>& expected) {
  for (const auto& s : e->states)
    if (s.first == state) return;
  e->states.push_back({state, expected});
}

// "# no lexer rule makes ANY: ..." after an input that names a terminal the
// built-in lexer cannot make (`typed`, from the search; empty without
// %lexer), which can then be fed only as tokens given to parse().
void put_untyped_comment(std::string* out, const std::vector<char>& typed, const std::string& input) {
  if (typed.empty()) return;
  std::string names;
  size_t at = 0;
  while (at < input.size()) {
    size_t end = input.find(' ', at);
    if (end == std::string::npos) end = input.size();
    const std::string name = input.substr(at, end - at);
    const Symbol* sp = Symbol_find(name.c_str());
    if (sp && size_t(sp->index) < typed.size() && !typed[sp->index] && names.find(" " + name + ",") == std::string::npos)
      names += " " + name + ",";
    at = end + 1;
  }
  if (names.empty()) return;
  names.pop_back();
  out->append("# no lexer rule makes").append(names).append(": this input cannot be typed as text\n");
}

std::string write_entries(const Grammar* g, const ErrorStates& found, const std::vector<OutEntry>& entries) {
  std::string out;
  if (entries.empty() || entries[0].verbatim.empty()) out.append(kHeader);
  for (size_t i = 0; i < entries.size(); i++) {
    const OutEntry& e = entries[i];
    if (!out.empty()) out.append("\n");
    if (!e.verbatim.empty()) {
      for (const std::string& l : e.verbatim) out.append(l).append("\n");
      continue;
    }
    for (const std::string& in : e.inputs) {
      out.append("input: ").append(in).append("\n");
      put_untyped_comment(&out, found.typed, in);
    }
    for (const std::string& l : e.kept) out.append(l).append("\n");
    for (const auto& s : e.states) put_state_comment(&out, g, s.first, s.second);
    for (const std::string& l : e.message) out.append(l).append("\n");
  }
  return out;
}

OutEntry new_entry(const Grammar* g, const ErrorState& s) {
  OutEntry e;
  e.inputs.push_back(InputText(g, s.input));
  e.states.push_back({s.state, s.expected});
  e.message.push_back(kPlaceholder);
  return e;
}

}  // namespace

std::string MessagesPath(const Grammar* g) {
  std::string file = g->messagesFile ? g->messagesFile : "";
  if (file.empty() || file[0] == '/') return file;
  std::string grammar = g->filename ? g->filename : "";
  size_t slash = grammar.rfind('/');
  return slash == std::string::npos ? file : grammar.substr(0, slash + 1) + file;
}

std::string ListErrorStates(const Grammar* g, const ErrorStates& found) {
  std::vector<OutEntry> entries;
  for (const ErrorState& s : found.states) entries.push_back(new_entry(g, s));
  return write_entries(g, found, entries);
}

// note [messages update]
// The update reads the entries in file order and runs each stored input
// again. An input that still meets its error at its last token keys its
// entry to the state it now reaches. When an earlier entry holds that state
// already, the input joins that entry if the messages are the same (two
// states became one) and is commented out with the reason if they differ;
// so is an input that no longer meets its error there. An entry left with
// no input is commented out whole, its message with it, so that nothing the
// user wrote is lost; the blocks commented out earlier are kept as they
// are. Each error state that no entry reaches gets a new entry with the
// placeholder message, after the others, in the order of the listing.
std::string UpdateMessages(const Grammar* g, const ErrorStates& found, const std::string& text) {
  std::vector<std::pair<int, std::string>> faults;
  std::vector<StoredEntry> stored = ReadMessagesText(g, text, &faults);
  const ActionIndex ix = IndexActions(g);
  std::vector<OutEntry> out;
  std::map<int, size_t> owner;  // state -> index in out
  for (const StoredEntry& se : stored) {
    if (!se.verbatim.empty()) {
      OutEntry e;
      e.verbatim = se.verbatim;
      out.push_back(e);
      continue;
    }
    OutEntry e;
    e.message = se.message;
    e.kept = se.keptInside;
    const std::string message = MessageText(se);
    std::vector<std::string> reasons;
    std::vector<std::pair<int, std::vector<int>>> mine;
    for (const StoredInput& in : se.inputs) {
      InputVerdict v = verdict_of(g, ix, in);
      std::string reason;
      if (!v.errorAtEnd) {
        reason = stale_reason(g, in, v);
      } else if (owner.count(v.state) && owner[v.state] != out.size()) {
        OutEntry& first = out[owner[v.state]];
        std::string firstMessage;
        for (size_t i = 0; i < first.message.size(); i++) firstMessage += (i ? "\n" : "") + first.message[i];
        if (firstMessage == message) {
          first.inputs.push_back(in.text);
          continue;
        }
        reason = "it reaches state " + std::to_string(v.state) + ", as the input \"" + first.inputs[0] +
                 "\" does, whose message differs";
      }
      if (!reason.empty()) {
        reasons.push_back(reason);
        e.kept.push_back("# stale input (" + reason + "):");
        e.kept.push_back("#~ input: " + in.text);
        continue;
      }
      owner[v.state] = out.size();
      e.inputs.push_back(in.text);
      add_state(&e, v.state, v.expected);
    }
    if (!e.inputs.empty()) {
      out.push_back(e);
      continue;
    }
    if (reasons.empty()) continue;  // every input joined an earlier entry with the same message
    OutEntry dead;
    dead.verbatim.push_back("# stale entry (" + reasons[0] + "):");
    for (const StoredInput& in : se.inputs) dead.verbatim.push_back("#~ input: " + in.text);
    for (const std::string& l : se.keptInside) dead.verbatim.push_back(l);
    for (const std::string& l : se.message) dead.verbatim.push_back("#~ " + l);
    out.push_back(dead);
  }
  for (const auto& f : faults) {
    OutEntry e;
    e.verbatim.push_back("# stale line " + std::to_string(f.first) + " (a message line before any input):");
    e.verbatim.push_back("#~ " + f.second);
    out.push_back(e);
  }
  for (const ErrorState& s : found.states) {
    if (!owner.count(s.state)) out.push_back(new_entry(g, s));
  }
  return write_entries(g, found, out);
}

CompiledMessages CompileMessages(Grammar* g, const ErrorStates& found) {
  CompiledMessages c;
  const std::string path = MessagesPath(g);
  const int declLine = declaration_line(g);
  std::string text;
  if (!read_messages(g, path, &text, true)) return c;
  const char* file = path.c_str();
  std::vector<std::pair<int, std::string>> faults;
  std::vector<StoredEntry> stored = ReadMessagesText(g, text, &faults);
  const ActionIndex ix = IndexActions(g);
  for (const auto& f : faults) {
    Diag_errorIn(g, file, f.first, "A message line comes before any \"input:\" line.");
  }
  struct Owner {
    const StoredEntry* entry;
    const StoredInput* input;
    int text;
  };
  std::map<int, Owner> owner;
  bool stale = false;
  for (const StoredEntry& se : stored) {
    if (!se.verbatim.empty()) continue;
    if (se.message.empty()) {
      Diag_errorIn(g, file, se.line, "The entry of the input \"%s\" has no message.", se.inputs[0].text.c_str());
      continue;
    }
    const std::string message = MessageText(se);
    int index = -1;
    for (size_t i = 0; i < c.texts.size(); i++)
      if (c.texts[i] == message) index = int(i);
    for (const StoredInput& in : se.inputs) {
      InputVerdict v = verdict_of(g, ix, in);
      if (!v.errorAtEnd) {
        Diag_errorIn(g, file, in.line, "The input \"%s\" is stale: %s.", in.text.c_str(), stale_reason(g, in, v).c_str());
        stale = true;
        continue;
      }
      auto it = owner.find(v.state);
      if (it != owner.end()) {
        if (MessageText(*it->second.entry) != message) {
          Diag_errorIn(g, file, in.line, "The input \"%s\" reaches state %d, as the input \"%s\" on line %d does, with another message.",
                   in.text.c_str(), v.state, it->second.input->text.c_str(), it->second.input->line);
        }
        continue;
      }
      if (index < 0) {
        index = int(c.texts.size());
        c.texts.push_back(message);
      }
      owner[v.state] = {&se, &in, index};
    }
  }
  bool missing = false;
  for (const ErrorState& s : found.states) {
    if (owner.count(s.state)) continue;
    Diag_error(g, declLine, "State %d has no message in %s; its shortest input is \"%s\".", s.state, file,
             InputText(g, s.input).c_str());
    missing = true;
  }
  if (missing || stale) {
    Diag_note(g, declLine,
             "vesk --update-errors %s comments out the stale inputs and adds an entry for each state without one.",
             g->filename);
  }
  c.ofState.assign(g->nxState, -1);
  for (const auto& o : owner) c.ofState[o.first] = o.second.text;
  return c;
}

void UpdateMessagesFile(Grammar* g, const ErrorStates& found) {
  if (!g->messagesFile) {
    Diag_error(g, 0, "The grammar names no messages file: declare one with %%error_messages \"file\".");
    return;
  }
  const std::string path = MessagesPath(g);
  std::string text;
  if (!read_messages(g, path, &text, false)) return;  // a file not yet written starts empty
  const std::string updated = UpdateMessages(g, found, text);
  FILE* fp = fopen(path.c_str(), "wb");
  bool ok = fp && fwrite(updated.data(), 1, updated.size(), fp) == updated.size();
  if (fp && fclose(fp) != 0) ok = false;
  if (!ok) {
    Diag_error(g, declaration_line(g), "Can't write the messages file \"%s\".", path.c_str());
  }
}

}  // namespace vesk
