// exp, log and pow from + - * / alone, for the look's tables. IEEE rounds
// those operations the same on every platform, libm's exp and pow need not:
// built this way, a look is the same picture bit for bit natively and in the
// browser. Accurate to about 1e-15, far finer than the tables' 13 bits.
#pragma once

#include <cmath>

namespace host::look::exact {

inline constexpr double kLn2 = 0.69314718055994530942;

// e^x for x in about [-700, 700].
inline double Exp(double x) {
  // e^x = 2^k e^r with |r| <= ln 2 / 2; frexp and ldexp are exact.
  const double k = std::floor(x / kLn2 + 0.5);
  const double r = x - k * kLn2;
  double term = 1.0, sum = 1.0;
  for (int n = 1; n <= 18; ++n) {
    term = term * r / n;
    sum += term;
  }
  return std::ldexp(sum, static_cast<int>(k));
}

// ln x for x > 0.
inline double Log(double x) {
  int e = 0;
  const double m = std::frexp(x, &e);  // x = m 2^e, m in [0.5, 1)
  // ln m = 2 atanh z with |z| <= 1/3: the series gains a digit a term.
  const double z = (m - 1.0) / (m + 1.0);
  const double z2 = z * z;
  double power = z, sum = 0.0;
  for (int n = 1; n <= 41; n += 2) {
    sum += power / n;
    power *= z2;
  }
  return e * kLn2 + 2.0 * sum;
}

// x^y for x >= 0.
inline double Pow(double x, double y) { return x <= 0.0 ? 0.0 : Exp(y * Log(x)); }

}  // namespace host::look::exact
