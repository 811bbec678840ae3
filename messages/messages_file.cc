// Reads the messages file: entries of "input:" lines and message lines up
// to a blank line, comments, and the blocks an update commented out.
#include "messages/messages_file.h"

#include <cstring>

#include "core/tables.h"

namespace vesk {

namespace {

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

bool blank(const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; }

bool starts(const std::string& s, const char* head) { return s.compare(0, strlen(head), head) == 0; }

StoredInput read_input(const Grammar* g, const std::string& rest, int line) {
  StoredInput in;
  in.line = line;
  size_t at = 0;
  while (at < rest.size()) {
    size_t b = rest.find_first_not_of(" \t", at);
    if (b == std::string::npos) break;
    size_t e = rest.find_first_of(" \t", b);
    if (e == std::string::npos) e = rest.size();
    std::string name = rest.substr(b, e - b);
    if (!in.text.empty()) in.text += ' ';
    in.text += name;
    const Symbol* sp = Symbol_find(name.c_str());
    if (!sp || sp->index >= g->nTerminal || sp == g->errSym) {
      if (in.unknown.empty()) in.unknown = name;
    } else {
      in.tokens.push_back(sp->index);
    }
    at = e;
  }
  if (!in.unknown.empty()) in.tokens.clear();
  return in;
}

}  // namespace

std::vector<StoredEntry> ReadMessagesText(const Grammar* g, const std::string& text,
                                          std::vector<std::pair<int, std::string>>* faults) {
  std::vector<StoredEntry> out;
  const std::vector<std::string> lines = split_lines(text);
  StoredEntry cur;
  bool inEntry = false, seenEntry = false;
  bool openBlock = false;  // the last verbatim block takes the next kept line
  auto close = [&]() {
    if (inEntry) out.push_back(std::move(cur));
    cur = StoredEntry{};
    inEntry = false;
  };
  auto keep = [&](const std::string& line) {
    if (!openBlock || inEntry) {
      close();
      out.push_back(StoredEntry{});
      openBlock = true;
    }
    out.back().verbatim.push_back(line);
  };
  for (size_t i = 0; i < lines.size(); i++) {
    const std::string& line = lines[i];
    const int lineno = int(i) + 1;
    if (blank(line)) {
      close();
      if (openBlock && !seenEntry) {
        out.back().verbatim.push_back("");  // the leading comments stay one block
      } else {
        openBlock = false;
      }
      continue;
    }
    if (line[0] == '#') {
      const bool kept = starts(line, "#~") || starts(line, "# stale");
      if (inEntry && kept) {
        cur.keptInside.push_back(line);
      } else if (kept || (!seenEntry && !inEntry)) {
        keep(line);
      }
      continue;
    }
    if (starts(line, "input:")) {
      if (inEntry && !cur.message.empty()) close();
      if (!inEntry) {
        openBlock = false;
        cur.line = lineno;
        inEntry = seenEntry = true;
      }
      cur.inputs.push_back(read_input(g, line.substr(6), lineno));
      continue;
    }
    if (!inEntry) {
      faults->push_back({lineno, line});
      continue;
    }
    cur.message.push_back(line);
  }
  close();
  // The blank lines kept after the leading comments are written again by
  // the writer: drop them here.
  for (StoredEntry& e : out) {
    while (!e.verbatim.empty() && e.verbatim.back().empty()) e.verbatim.pop_back();
  }
  return out;
}

std::string InputText(const Grammar* g, const std::vector<int>& tokens) {
  std::string s;
  for (int t : tokens) {
    if (!s.empty()) s += ' ';
    s += g->symbols[t]->name;
  }
  return s;
}

std::string MessageText(const StoredEntry& e) {
  std::string s;
  for (size_t i = 0; i < e.message.size(); i++) {
    if (i > 0) s += '\n';
    s += e.message[i];
  }
  return s;
}

}  // namespace vesk
