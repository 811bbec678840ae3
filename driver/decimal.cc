// The decimal-to-double conversion of note [exact decimals].
#include "driver/decimal.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/char_class.h"

namespace vesk {

// note [exact decimals]
// The number is D x 10^E for an integer D of its significant digits. As a
// fraction N / Q of big integers (N = D x 10^E, Q = 1, or N = D and
// Q = 10^-E), scaled by a power of two until 2^52 <= N / Q < 2^53 (or the
// scale reaches the subnormals' 2^-1074), its integer part is the
// significand and the remainder rounds it, half to even: the result is the
// correctly rounded double, which is what strtod returns. The C library's
// conversion reads hexadecimal and long-double forms too and pulls in
// long-double arithmetic, the larger part of the WebAssembly module's C
// library; this one is a few hundred bytes. Values beyond 10^310 are
// infinite and below 10^-324 zero whatever their digits, which bounds the
// big integers to a few thousand bits.

namespace {

using Big = std::vector<uint32_t>;  // little-endian base 2^32, no high zero words

void trim(Big* a) {
  while (!a->empty() && a->back() == 0) a->pop_back();
}

void mul_add(Big* a, uint32_t m, uint32_t add) {
  uint64_t carry = add;
  for (uint32_t& w : *a) {
    uint64_t v = static_cast<uint64_t>(w) * m + carry;
    w = static_cast<uint32_t>(v);
    carry = v >> 32;
  }
  if (carry) a->push_back(static_cast<uint32_t>(carry));
}

void shift_left(Big* a, int bits) {
  if (a->empty() || bits == 0) return;
  const int words = bits / 32, rest = bits % 32;
  Big out(a->size() + words + 1, 0);
  for (size_t i = 0; i < a->size(); i++) {
    const uint64_t v = static_cast<uint64_t>((*a)[i]) << rest;
    out[i + words] |= static_cast<uint32_t>(v);
    out[i + words + 1] |= static_cast<uint32_t>(v >> 32);
  }
  trim(&out);
  *a = out;
}

int compare(const Big& a, const Big& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (size_t i = a.size(); i-- > 0;)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return 0;
}

// a -= b, where a >= b.
void subtract(Big* a, const Big& b) {
  int64_t borrow = 0;
  for (size_t i = 0; i < a->size(); i++) {
    int64_t v = static_cast<int64_t>((*a)[i]) - borrow - (i < b.size() ? b[i] : 0);
    borrow = v < 0;
    (*a)[i] = static_cast<uint32_t>(v + (borrow << 32));
  }
  trim(a);
}

int bit_length(const Big& a) {
  if (a.empty()) return 0;
  int n = 32 * static_cast<int>(a.size() - 1);
  for (uint32_t top = a.back(); top; top >>= 1) n++;
  return n;
}

}  // namespace

double ParseDecimal(const char* s) {
  while (IsSpace(*s)) s++;
  const bool negative = *s == '-';
  if (*s == '+' || *s == '-') s++;
  std::vector<char> digits;  // significant digits, no leading zeros
  long exponent = 0;         // of the last digit
  bool point = false;
  for (;; s++) {
    if (*s == '.' && !point) {
      point = true;
    } else if (IsDigit(*s)) {
      if (!digits.empty() || *s != '0') digits.push_back(static_cast<char>(*s - '0'));
      if (point) exponent--;
    } else {
      break;
    }
  }
  if (*s == 'e' || *s == 'E') {
    s++;
    const bool down = *s == '-';
    if (*s == '+' || *s == '-') s++;
    long e = 0;
    for (; IsDigit(*s); s++)
      if (e < 100000) e = e * 10 + (*s - '0');
    exponent += down ? -e : e;
  }
  while (!digits.empty() && digits.back() == 0) digits.pop_back(), exponent++;
  const double zero = negative ? -0.0 : 0.0;
  if (digits.empty()) return zero;
  const long magnitude = static_cast<long>(digits.size()) + exponent;  // value < 10^magnitude
  if (magnitude > 310) return negative ? -HUGE_VAL : HUGE_VAL;
  if (magnitude <= -324) return zero;

  Big num, den{1};
  for (char d : digits) mul_add(&num, 10, static_cast<uint32_t>(d));
  for (long i = 0; i < (exponent < 0 ? -exponent : exponent); i++) mul_add(exponent < 0 ? &den : &num, 10, 0);
  // Scale so that 2^52 <= num / den < 2^53: the value is then that
  // quotient times 2^scale. The bit lengths put the quotient between 2^51
  // and 2^53 at first.
  int scale = bit_length(num) - bit_length(den) - 52;
  if (scale > 0) shift_left(&den, scale);
  if (scale < 0) shift_left(&num, -scale);
  Big low = den;  // den x 2^52
  shift_left(&low, 52);
  if (compare(num, low) < 0) shift_left(&num, 1), scale--;
  if (scale < -1074) {  // a subnormal: fewer significant bits
    shift_left(&den, -1074 - scale);
    scale = -1074;
  }
  // The quotient, bit by bit, and the remainder left in num.
  uint64_t q = 0;
  for (int bit = 53; bit >= 0; bit--) {
    Big part = den;
    shift_left(&part, bit);
    if (compare(num, part) >= 0) {
      subtract(&num, part);
      q |= uint64_t{1} << bit;
    }
  }
  shift_left(&num, 1);  // twice the remainder, against den
  const int half = compare(num, den);
  if (half > 0 || (half == 0 && (q & 1))) q++;
  const double v = std::ldexp(static_cast<double>(q), scale);
  return negative ? -v : v;
}

}  // namespace vesk
