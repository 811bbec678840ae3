// Decimal numbers read exactly: the text of a real-valued option as the
// nearest double, without the C library's general conversion.
#pragma once

namespace vesk {

/// The double nearest the decimal number `s` (ties to the even one), as
/// strtod gives it: `s` is optional white space, an optional sign, digits
/// with an optional point (at least one digit) and an optional exponent,
/// and nothing after (the options reader checks that form first). Too
/// large a value is infinity; too small a one is zero or a subnormal.
double ParseDecimal(const char* s);

}  // namespace vesk
