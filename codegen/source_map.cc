// Making the source map's text: the VLQ segments of each parser line and
// the grammar's name relative to the map.
#include "codegen/source_map.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "codegen/codegen.h"
#include "core/support.h"

namespace vesk {

namespace {

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// note [source map segments]
// A segment is a list of numbers, each the difference from the same field of
// the segment before it, written as base-64 variable-length quantities: five
// bits a digit, the lowest digit first, the sign in the lowest bit of the
// first. Every mapped line here has one segment at column 0 that names
// source 0, the grammar line and column 0, so only the line differs. Every
// other line has a segment of one number, its column 0, which maps it to
// nothing: without it a reader would take the last mapping before the line,
// and an exception in the template's own code would be reported at a
// grammar line.
void put_vlq(std::string* out, long value) {
  unsigned long v = value < 0 ? ((static_cast<unsigned long>(-value)) << 1) | 1
                              : static_cast<unsigned long>(value) << 1;
  do {
    unsigned digit = v & 31;
    v >>= 5;
    if (v) digit |= 32;
    out->push_back(kBase64[digit]);
  } while (v);
}

std::string base_name(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder of `path` as the system resolves it ("." for a bare name),
// with a trailing "/"; empty when it cannot be resolved.
std::string resolved_folder(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  char buf[PATH_MAX];
  if (!realpath(dir.c_str(), buf)) return "";
  std::string out = buf;
  if (out.back() != '/') out.push_back('/');
  return out;
}

// The grammar file named from the folder of the parser file `jsName`.
std::string source_from(const std::string& jsName, const std::string& grammar) {
  // The usual case: the parser file is named like the grammar file, so its
  // folder is a leading part of the grammar file's name.
  size_t slash = jsName.rfind('/');
  const std::string prefix = slash == std::string::npos ? "" : jsName.substr(0, slash + 1);
  if (grammar.compare(0, prefix.size(), prefix) == 0) return grammar.substr(prefix.size());
  // Option -o put it elsewhere: go up from its folder to the common part.
  std::string from = resolved_folder(jsName), to = resolved_folder(grammar);
  if (from.empty() || to.empty()) return grammar;
  size_t common = 0;
  for (size_t i = 0; i < from.size() && i < to.size() && from[i] == to[i]; i++)
    if (from[i] == '/') common = i + 1;
  std::string rel;
  for (size_t i = common; i < from.size(); i++)
    if (from[i] == '/') rel += "../";
  return rel + to.substr(common) + base_name(grammar);
}

}  // namespace

std::string url_path(const std::string& name) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : name) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
        strchr("-._~/", c)) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

std::string source_map_text(const std::vector<int>& origins, const std::string& file,
                            const std::string& source) {
  std::string mappings;
  long previous = 0;  // the grammar line (from 0) of the last segment
  for (size_t line = 1; line < origins.size(); line++) {
    if (line > 1) mappings.push_back(';');
    if (origins[line] <= 0) {
      mappings.push_back('A');
      continue;
    }
    mappings.append("AA");
    put_vlq(&mappings, origins[line] - 1 - previous);
    mappings.push_back('A');
    previous = origins[line] - 1;
  }
  return "{\"version\":3,\"file\":\"" + url_path(file) + "\",\"sources\":[\"" + url_path(source) +
         "\"],\"names\":[],\"mappings\":\"" + mappings + "\"}\n";
}

void WriteSourceMap(Grammar* g, const std::vector<int>& origins, const std::string& jsName) {
  // The grammar is named relative to the map, which lies beside the parser.
  std::string source = source_from(jsName, g->filename);
  std::string text = source_map_text(origins, base_name(jsName), source);
  FILE* fp = file_open(g, ".js.map", "wb");
  if (!fp) return;
  fwrite(text.data(), 1, text.size(), fp);
  file_close(g, fp);
}

}  // namespace vesk
