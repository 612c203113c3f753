#include "tesmar/measure/round_to.h"

#include <cmath>
#include <cstdlib>

namespace tesmar {

double RoundTo(double x, int decimals) {
    // Exact powers of ten by squaring; the scaled value itself stays a double, the precision
    // the protocol's figures have always been computed in.
    long double p = 1;
    long double base = 10;
    for (int e = std::abs(decimals); e != 0; e /= 2) {
        if (e % 2 != 0) {
            p *= base;
        }
        base *= base;
    }
    if (decimals < 0) {
        p = 1 / p;
    }
    const double scale = static_cast<double>(p);
    const double s = x * scale;
    const double r = s > 0 ? std::floor(s + 0.5) : std::ceil(s - 0.5);
    return r / scale;
}

}  // namespace tesmar
