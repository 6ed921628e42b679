#pragma once

#include "platform/record.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

// Copies many records for a long job without stalling the window: the snapshots are taken on
// the main thread a slice per turn of the event loop, then handed on in the records' order.
// Nothing is handed on once `context` is gone.
namespace SlicedSnapshot {

// Records per turn: a few milliseconds' worth even for entries with long texts.
inline constexpr qsizetype defaultSlice = 2000;

// `weight` tells how many records a list element stands for (a period: its entries); a turn
// takes elements until their weight reaches `slice`, at least one.
template<class T>
void take(const QList<std::shared_ptr<T>> &records, QObject *context,
          std::function<void(std::vector<RecordTreeSnapshot>)> then,
          qsizetype slice = defaultSlice,
          std::function<qsizetype(const T &)> weight = {})
{
    struct State
    {
        QList<std::shared_ptr<T>> records;
        std::vector<RecordTreeSnapshot> snapshots;
        qsizetype next = 0;
        std::function<void(std::vector<RecordTreeSnapshot>)> then;
        QPointer<QObject> context;
        qsizetype slice = defaultSlice;
        std::function<qsizetype(const T &)> weight;
    };
    auto state = std::make_shared<State>();
    state->records = records;
    state->snapshots.reserve(size_t(records.size()));
    state->then = std::move(then);
    state->context = context;
    state->slice = std::max<qsizetype>(1, slice);
    state->weight = std::move(weight);
    auto step = std::make_shared<std::function<void()>>();
    *step = [state, weakStep = std::weak_ptr<std::function<void()>>(step)] {
        if (!state->context)
            return;
        qsizetype taken = 0;
        while (state->next < state->records.size() && taken < state->slice) {
            const std::shared_ptr<T> &record = state->records.at(state->next++);
            taken += state->weight && record ? std::max<qsizetype>(1, state->weight(*record)) : 1;
            state->snapshots.emplace_back(record);
        }
        if (state->next < state->records.size()) {
            if (auto again = weakStep.lock())
                QTimer::singleShot(0, state->context, [again] { (*again)(); });
            return;
        }
        state->records.clear();
        state->then(std::move(state->snapshots));
    };
    // The first slice at once: a short list is copied before the caller returns.
    (*step)();
    // Each queued call holds the step; the last one lets it go.
}

} // namespace SlicedSnapshot
