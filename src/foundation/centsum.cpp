#include "foundation/centsum.h"

#include <cmath>
#include <limits>

namespace {

// 2^53 cents: every whole number of cents up to here is exact in a double.
constexpr double kLimit = 9007199254740992.0;

} // namespace

qint64 CentSum::cents(double amount)
{
    if (std::isnan(amount))
        return 0;
    // The rounding the printed texts use: the amount times 100, to the nearest whole number.
    const double rounded = std::round(amount * 100.0);
    if (rounded >= kLimit)
        return qint64(kLimit);
    if (rounded <= -kLimit)
        return -qint64(kLimit);
    return qint64(rounded);
}

void CentSum::addCents(qint64 cents)
{
    // Saturates instead of wrapping; no set of real amounts comes near.
    qint64 sum = 0;
    if (qAddOverflow(m_cents, cents, &sum))
        sum = cents > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    m_cents = sum;
}
