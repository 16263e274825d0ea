// What was made from files, kept by each file's real path for a while in which many names may lead to one file
// (a set whose plates all name one picture): each file is read once while the cache is open, and nothing is kept
// once it closes.
#pragma once

#include <map>
#include <utility>

#include <wx/string.h>

#include "platform/Paths.h"

template <class Value>
class PathCache
{
public:
    // Opens the cache; openings nest, and the last close forgets every value.
    void Open() { ++m_openings; }
    void Close()
    {
        if (m_openings > 0 && --m_openings == 0)
            m_values.clear();
    }
    bool IsOpen() const { return m_openings > 0; }

    // The value made from the file at `path`: made by `make` the first time the file is asked for while the
    // cache is open (a failure included), and every time while it is closed.
    template <class Make>
    Value Get(const wxString& path, Make make)
    {
        if (!IsOpen())
            return make();
        const wxString key = ComparablePath(path);
        const auto found = m_values.find(key);
        if (found != m_values.end())
            return found->second;
        return m_values.emplace(key, make()).first->second;
    }

    // The value kept for the file at `path`, null when none is (or the cache is closed).
    const Value* Find(const wxString& path) const
    {
        const auto found = m_values.find(ComparablePath(path));
        return found == m_values.end() ? nullptr : &found->second;
    }
    // Keeps a value made elsewhere for the file at `path`, while the cache is open.
    void Keep(const wxString& path, Value value)
    {
        if (IsOpen())
            m_values[ComparablePath(path)] = std::move(value);
    }

    size_t Size() const { return m_values.size(); }

private:
    int m_openings = 0;
    std::map<wxString, Value> m_values;
};
