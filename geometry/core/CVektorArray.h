/*
 * A growable list of vectors kept in a std::vector and able to go through an object archive, with
 * bounds-checked access by index and direct access through the iterators and Vectors().
 */
#pragma once
// List of direction vectors, stored like the point list.

#include "geometry/core/CVertex.h"
#include "platform/RuntimeClass.h"

#include <cstddef>
#include <initializer_list>
#include <vector>

class CObjectArchive;

class CVektorArray : public CObject {
    KS_DECLARE_DYNCREATE(CVektorArray)

public:
    CVektorArray() = default;
    CVektorArray(const CVektorArray&) = default;
    CVektorArray(CVektorArray&&) noexcept = default;
    CVektorArray& operator=(const CVektorArray&) = default;
    CVektorArray& operator=(CVektorArray&&) noexcept = default;
    ~CVektorArray() override = default;

    // Object-archive form; loading throws CObjectArchiveException on damaged
    // data and never allocates more than the data left can fill.
    virtual void Serialize(CObjectArchive& ar);

    // Explicit, so that a plain number is not silently converted into a list of that many vectors.
    explicit CVektorArray(std::size_t n) : m_vectors(n) {}
    CVektorArray(std::initializer_list<CVektor> v) : m_vectors(v) {}

    int GetSize() const { return static_cast<int>(m_vectors.size()); }
    std::size_t size() const { return m_vectors.size(); }
    bool IsEmpty() const { return m_vectors.empty(); }
    // Guarded: an index outside the list throws std::out_of_range.
    CVektor& operator[](int i) { return m_vectors.at(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(i))); }
    // A negative index is caught too: -1 converts to the largest std::size_t value, which at()
    // rejects.
    const CVektor& operator[](int i) const
    {
        return m_vectors.at(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(i)));
    }
    int Add(const CVektor& v)
    {
        m_vectors.push_back(v);
        // The index of the vector just added, 0 for the first one.
        return GetSize() - 1;
    }
    // Shrinking drops vectors from the end. Growing may move the storage, which invalidates
    // references and iterators taken earlier, as Add can.
    void SetSize(std::size_t n) { m_vectors.resize(n); }
    void RemoveAll() { m_vectors.clear(); }
    std::vector<CVektor>& Vectors() { return m_vectors; }
    const std::vector<CVektor>& Vectors() const { return m_vectors; }
    auto begin() { return m_vectors.begin(); }
    auto end() { return m_vectors.end(); }
    auto begin() const { return m_vectors.begin(); }
    auto end() const { return m_vectors.end(); }

private:
    // Elements are held by value, so a copied list has its own vectors.
    std::vector<CVektor> m_vectors;
};
