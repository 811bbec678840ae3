// Byte classes of the grammar text, of the code and names the parser file
// holds, and of option values: plain ASCII only, whatever the locale. Bytes
// from 128 to 255 belong to no class.
#pragma once

namespace vesk {

inline bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
inline bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
inline bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
inline bool IsAlpha(char c) { return IsUpper(c) || IsLower(c); }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsXDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
inline bool IsAlnum(char c) { return IsAlpha(c) || IsDigit(c); }
/// A byte that continues an identifier: letter, digit or "_".
inline bool IsIdentTail(char c) { return IsAlnum(c) || c == '_'; }

}  // namespace vesk
