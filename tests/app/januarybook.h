#pragma once

#include "model/client.h"
#include "model/item.h"
#include "model/recordkeys.h"
#include "model/thelist.h"
#include "model/year.h"

// Replaces the client's books by one year 2026 holding an empty period "Januar"; returns it.
inline ThelistPtr makeJanuary2026(Client &client)
{
    auto period = std::make_shared<Thelist>();
    period->setValue(ThelistKey::title, Value::text(QStringLiteral("Januar")));
    period->setItems(makeList<Item>());
    auto year = std::make_shared<Year>();
    year->setValue(YearKey::dateValue, Value::text(QStringLiteral("2026")));
    year->setThelists(makeList<Thelist>({period}));
    client.setTheYears(makeList<Year>({year}));
    return period;
}
