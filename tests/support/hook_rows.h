// A hook record checked entry by entry. The records are filled when the
// program loads, without a set-up call, so an entry left out or filled with
// the wrong function shows only when a run first reaches it. A test lists one
// row per entry: the entry and the owner's function it stands for. The
// record's size shows an entry that has no row.
#pragma once
#include <gtest/gtest.h>

#include <cstddef>

using AnyFunction = void (*)();

struct HookRow {
    const char* name;
    AnyFunction entry, real;
};

template <typename F>
AnyFunction as_any(F* function) {
    return reinterpret_cast<AnyFunction>(function);
}

template <typename Record, size_t count>
void expect_hook_rows(const HookRow (&rows)[count]) {
    EXPECT_EQ(count * sizeof(AnyFunction), sizeof(Record)) << "a hook entry has no row here";
    for (const HookRow& row : rows) {
        EXPECT_NE(row.entry, nullptr) << row.name;
        EXPECT_EQ(row.entry, row.real) << row.name;
    }
}
