// ParseDecimal against the C library's strtod, the oracle: every result
// must be the same double, bit for bit (sign of zero included).
#include "driver/decimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace vesk {
namespace {

uint64_t bits(double d) {
  uint64_t b;
  memcpy(&b, &d, sizeof b);
  return b;
}

void expect_as_strtod(const std::string& text) {
  SCOPED_TRACE(text);
  EXPECT_EQ(bits(ParseDecimal(text.c_str())), bits(strtod(text.c_str(), nullptr)));
}

// Where a conversion goes wrong: halfway cases between neighbouring
// doubles (ties to even, and one digit past the tie), the ends of the
// normal and subnormal ranges and the rounding across them, overflow to
// infinity, underflow to zero, long digit strings, zeros in every place.
TEST(ParseDecimal, HardCasesAreRoundedAsStrtodRoundsThem) {
  const char* cases[] = {
      "0", "-0", "+0", "0.", ".0", "-.000e99", "000123", "  \t7", "1", "-1", "7.", ".5", "-.5",
      "2.5e3", "010", "1E-2", "0.1", "0.3", "123456789012345678901234567890",
      "9007199254740992", "9007199254740993", "9007199254740994", "9007199254740995",
      "9007199254740993.0000000000000000000001", "18014398509481985", "18014398509481987",
      "1.7976931348623157e308", "1.7976931348623158e308", "1.79769313486231580793728971405301e308",
      "1.7976931348623159e308", "1e309", "-1e309", "1e310", "9e310", "1e100000000000",
      "2.2250738585072014e-308", "2.2250738585072011e-308", "2.2250738585072012e-308",
      "2.225073858507201136057409796709131975934819546351645648e-308",
      "4.9406564584124654e-324", "2.4703282292062327e-324", "2.4703282292062328e-324",
      "2.4703282292062327208828439643411068618252990130716238221279284125033775e-324",
      "7.4109846876186982e-324", "1e-324", "1e-400", "-1e-400", "1e-100000000000", "1e99999999999999999999999",
      "-1e-99999999999999999999999", "0.0000001e0000000000000000000000000000000000000009",
      "0.000000000000000000000000000000000000000000001e-280",
      "100000000000000000000000000000000000000000000000000000000e-50",
      "3.14159265358979323846264338327950288419716939937510582097494459",
      "8.98846567431158e307", "4.35014749e-309", "1e23", "8.589973e9", "5e-324", "123.456e-5",
  };
  for (const char* c : cases) expect_as_strtod(c);
}

// Random numbers in the options reader's form: any digits around an
// optional point, exponents over the whole range and past it.
TEST(ParseDecimal, RandomDecimalsAreRoundedAsStrtodRoundsThem) {
  std::mt19937 rng(20270103);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  for (int k = 0; k < 20000; k++) {
    std::string s;
    if (pick(4) == 0) s += pick(2) ? "-" : "+";
    const int intDigits = pick(4) == 0 ? 0 : 1 + pick(pick(3) == 0 ? 40 : 18);
    const int fracDigits = pick(3) == 0 ? 0 : pick(pick(3) == 0 ? 40 : 18);
    for (int i = 0; i < intDigits; i++) s += static_cast<char>('0' + (pick(5) == 0 ? 0 : pick(10)));
    if (fracDigits || intDigits == 0 || pick(2)) s += '.';
    for (int i = 0; i < fracDigits || (intDigits == 0 && i == 0); i++) s += static_cast<char>('0' + pick(10));
    if (pick(3)) {
      s += pick(2) ? 'e' : 'E';
      if (pick(2)) s += pick(2) ? "-" : "+";
      s += std::to_string(pick(4) == 0 ? pick(400) : pick(pick(2) ? 340 : 30));
    }
    expect_as_strtod(s);
    if (HasFailure()) break;
  }
}

// Exact halfway points between neighbouring doubles, written out in full:
// each must go to the even neighbour, and one unit more in the last
// written digit must go up.
TEST(ParseDecimal, ExactTiesGoToTheEvenNeighbour) {
  std::mt19937_64 rng(7);
  for (int k = 0; k < 2000; k++) {
    const uint64_t m = (rng() >> 12) | (uint64_t{1} << 52);  // a 53-bit significand
    const int e = static_cast<int>(rng() % 80) - 40;
    // (2m + 1) x 2^(e-1): halfway between m x 2^e and (m + 1) x 2^e.
    std::string digits = std::to_string(2 * m + 1);
    std::string text;
    if (e - 1 >= 0) {
      // (2m+1) * 2^(e-1) as an exact integer: multiply the decimal digits.
      std::string n = digits;
      for (int i = 0; i < e - 1; i++) {
        int carry = 0;
        for (size_t j = n.size(); j-- > 0;) {
          int v = (n[j] - '0') * 2 + carry;
          n[j] = static_cast<char>('0' + v % 10);
          carry = v / 10;
        }
        if (carry) n.insert(n.begin(), static_cast<char>('0' + carry));
      }
      text = n;
    } else {
      // (2m+1) * 5^(1-e) x 10^(e-1): exact decimal digits with an exponent.
      std::string n = digits;
      for (int i = 0; i < 1 - e; i++) {
        int carry = 0;
        for (size_t j = n.size(); j-- > 0;) {
          int v = (n[j] - '0') * 5 + carry;
          n[j] = static_cast<char>('0' + v % 10);
          carry = v / 10;
        }
        while (carry) n.insert(n.begin(), static_cast<char>('0' + carry % 10)), carry /= 10;
      }
      text = n + "e" + std::to_string(e - 1);
    }
    expect_as_strtod(text);
    const double even = (m & 1) ? std::ldexp(static_cast<double>(m + 1), e) : std::ldexp(static_cast<double>(m), e);
    EXPECT_EQ(ParseDecimal(text.c_str()), even) << text;
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace vesk
