#pragma once

#include <QtGlobal>
#include <set>

// Counting within sets of row indexes, as used when rows are moved by drag and drop.
namespace IndexSets {

// How many indexes i of the set satisfy location <= i < location + length.
qsizetype countOfIndexesInRange(const std::set<qsizetype> &indexes, qsizetype location,
                                qsizetype length);

} // namespace IndexSets
