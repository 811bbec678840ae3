#include "codegen/source_map.h"

#include <cstdio>
#include <cstring>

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
  // The parser file is named like the grammar file, less its last extension,
  // so its directory is a leading part of the grammar file's name: the
  // grammar is named relative to the map by the rest.
  size_t slash = jsName.rfind('/');
  std::string source = g->filename;
  if (slash != std::string::npos) source = source.substr(slash + 1);
  std::string text = source_map_text(origins, base_name(jsName), source);
  FILE* fp = file_open(g, ".js.map", "wb");
  if (!fp) return;
  fwrite(text.data(), 1, text.size(), fp);
  file_close(g, fp);
}

}  // namespace vesk
