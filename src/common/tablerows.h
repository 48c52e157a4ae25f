#pragma once
// The tables kept one row per number (the models by LidarType, the window's side pages by id):
// a range over their rows, and the build-time check that each row stands at its number, so a
// row left out or put out of place does not build.

#include <cstddef>

template <typename Row> struct TableRows {
    const Row *first;
    const Row *last;
    const Row *begin() const { return first; }
    const Row *end() const { return last; }
};

// True when row i of `rows` names i in its field `number`.
template <typename Row, typename Number, size_t N>
constexpr bool rows_at_their_numbers(const Row (&rows)[N], Number Row::*number)
{
    for (size_t i = 0; i < N; ++i)
        if (size_t(rows[i].*number) != i)
            return false;
    return true;
}
