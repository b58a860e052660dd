// Interning of names for one analysis call: each distinct text gets a dense
// id. Open addressing with a cheap hash over the UTF-16 units; the views must
// outlive the table (they point into the cells).
#pragma once

#include <QStringView>

#include <cstdint>
#include <vector>

namespace raspedit {

class NameTable
{
public:
    explicit NameTable(size_t expected = 64)
    {
        size_t cap = 16;
        while (cap < expected * 2)
            cap <<= 1;
        m_slots.assign(cap, -1);
    }

    // Id of n, adding it when new; `added` tells which.
    int intern(QStringView n, bool *added = nullptr)
    {
        if ((m_names.size() + 1) * 2 > m_slots.size())
            grow();
        const size_t mask = m_slots.size() - 1;
        const std::uint32_t h = hash(n);
        for (size_t s = h & mask;; s = (s + 1) & mask) {
            const int id = m_slots[s];
            if (id < 0) {
                m_slots[s] = int(m_names.size());
                m_names.push_back(n);
                m_hashes.push_back(h);
                if (added)
                    *added = true;
                return m_slots[s];
            }
            if (m_hashes[size_t(id)] == h && m_names[size_t(id)] == n) {
                if (added)
                    *added = false;
                return id;
            }
        }
    }
    int size() const { return int(m_names.size()); }
    QStringView name(int id) const { return m_names[size_t(id)]; }

private:
    static std::uint32_t hash(QStringView n)
    {
        std::uint32_t h = 2166136261u;
        for (QChar c : n)
            h = (h ^ c.unicode()) * 16777619u;
        return h ^ (h >> 15);
    }
    void grow()
    {
        std::vector<int> table(m_slots.size() * 2, -1);
        const size_t mask = table.size() - 1;
        for (size_t id = 0; id < m_names.size(); ++id) {
            size_t s = m_hashes[id] & mask;
            while (table[s] >= 0)
                s = (s + 1) & mask;
            table[s] = int(id);
        }
        m_slots.swap(table);
    }

    std::vector<int> m_slots;
    std::vector<QStringView> m_names;
    std::vector<std::uint32_t> m_hashes;
};

} // namespace raspedit
