/*
 * Counts the members of a sorted set within a half-open range, as the distance between the lower
 * bounds of its two ends.
 */
#include "foundation/indexsets.h"

#include <iterator>
#include <limits>

namespace IndexSets {

qsizetype countOfIndexesInRange(const std::set<qsizetype> &indexes, qsizetype location,
                                qsizetype length)
{
    if (length <= 0)
        return 0;
    constexpr qsizetype max = std::numeric_limits<qsizetype>::max();
    // Comparing with max - length detects overflow without performing the addition.
    const qsizetype end = location > max - length ? max : location + length;
    return qsizetype(std::distance(indexes.lower_bound(location), indexes.lower_bound(end)));
}

} // namespace IndexSets
