// The lists keep their entries as parallel arrays; one entry leaves them all through here.
#pragma once

#include <cstddef>
#include <vector>

// Removes entry `index`; an index outside the array removes nothing.
template <class T>
void EraseAt(std::vector<T>& values, int index)
{
    if (index >= 0 && static_cast<size_t>(index) < values.size())
        values.erase(values.begin() + static_cast<std::ptrdiff_t>(index));
}
