#pragma once

#include <QString>

// The outcome of an operation that can fail: its value, or the text of what went wrong (German
// where a user reads it in an alert). One shape for every reader and writer of the program.
template<typename T> struct Result
{
    T value{};
    QString error; // empty on success

    bool ok() const { return error.isEmpty(); }
    static Result success(T value) { return Result{std::move(value), QString()}; }
    static Result failure(const QString &error) { return Result{T{}, error}; }
};

template<> struct Result<void>
{
    QString error; // empty on success

    bool ok() const { return error.isEmpty(); }
    static Result success() { return Result{}; }
    static Result failure(const QString &error) { return Result{error}; }
};
