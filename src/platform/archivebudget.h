#pragma once

#include <QtGlobal>

namespace KeyedArchive {

// How many elements (dictionary entries, list elements) one read may visit: `perByte` times the
// archive's size plus `base`. Every stored container is decoded once however often it is named,
// so a valid archive stays far below; an archive past it is refused as damaged. Tests lower it.
struct DecodeBudget
{
    quint64 perByte = 16;
    quint64 base = 1'000'000;
};

DecodeBudget decodeBudget();
void setDecodeBudget(const DecodeBudget &budget);

} // namespace KeyedArchive
