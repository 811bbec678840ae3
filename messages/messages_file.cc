// Reads the messages file: entries of "input:" lines and message lines up
// to a blank line, comments, and the blocks an update commented out.
#include "messages/messages_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

// note [reading the messages file]
// The file that %error_messages names is read whole, so it must be a
// regular file of bounded size: a device such as /dev/zero never ends, a
// pipe with no writer blocks the open, and a huge file would fill memory.
// The name is looked at before it is opened, and the open does not wait
// (O_NONBLOCK), so a pipe put in the file's place between the two looks is
// refused by the second look (fstat) instead of blocking the run; the read
// stops one byte past the bound, so a file that grows meanwhile is refused
// too rather than read without end.
MessagesRead ReadMessagesFile(const std::string& path, std::string* text) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return errno == ENOENT ? MessagesRead::Missing : MessagesRead::Failed;
  if (!S_ISREG(st.st_mode)) return MessagesRead::NotRegular;
  if (st.st_size > kMaxMessagesBytes) return MessagesRead::TooLarge;
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? MessagesRead::Missing : MessagesRead::Failed;
  MessagesRead result = MessagesRead::Ok;
  if (fstat(fd, &st) != 0) {
    result = MessagesRead::Failed;
  } else if (!S_ISREG(st.st_mode)) {
    result = MessagesRead::NotRegular;
  } else {
    text->clear();
    char buf[65536];
    for (;;) {
      const ssize_t n = read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        result = MessagesRead::Failed;
        break;
      }
      if (n == 0) break;
      text->append(buf, size_t(n));
      if (text->size() > size_t(kMaxMessagesBytes)) {
        result = MessagesRead::TooLarge;
        break;
      }
    }
  }
  const int reason = errno;
  close(fd);
  errno = reason;
  if (result != MessagesRead::Ok) text->clear();
  return result;
}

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
