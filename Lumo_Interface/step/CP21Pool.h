#pragma once
// The storage of one parse: the list elements and typed parameters of the
// parsed values, packed block after block, and each distinct text (entity
// names, strings, enumerations) once. A file's values are read together and
// released together, so one pool replaces a heap block per list and a string
// per name, which cost more memory than the file itself and most of the
// parse's time.
//
// Values placed here are never destroyed one by one: they own nothing, as
// the parser makes them.

#include "Lumo_Interface/step/CP21PoolRef.h"
#include "Lumo_Interface/step/SP21Value.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

class CP21Pool {
public:
    CP21Pool();
    CP21Pool(const CP21Pool&) = delete;
    CP21Pool& operator=(const CP21Pool&) = delete;
    ~CP21Pool();

    // Moves the values into the pool; they must own nothing (parsed values).
    // Inline while the block has room: the parser takes millions.
    std::span<SP21Value> TakeValues(std::span<SP21Value> values)
    {
        if (values.empty())
            return {};
        auto* at = static_cast<SP21Value*>(Take(values.size() * sizeof(SP21Value)));
        std::uninitialized_move(values.begin(), values.end(), at);
        return {at, values.size()};
    }
    // A typed value's block (SP21Value::STypedHead): the name, then the
    // parameters moved in; they must own nothing.
    void* TakeTyped(const std::string& name, std::span<SP21Value> parameters)
    {
        auto* head = static_cast<SP21Value::STypedHead*>(Take(SP21Value::TypedBytes(parameters.size())));
        head->name = &name;
        std::uninitialized_move(parameters.begin(), parameters.end(), head->Parameters());
        return head;
    }
    // The pooled copy of a text, the same object for equal texts.
    const std::string& Intern(std::string_view text)
    {
        // A file repeats a few texts over and over (entity names, '', .T.):
        // a small table of the texts met last answers most without hashing
        // the whole text.
        const std::size_t n = text.size();
        const std::size_t slot =
            n == 0 ? 0
                   : (n * 7 + static_cast<unsigned char>(text[0]) * 3 + static_cast<unsigned char>(text[n / 2]) * 5 +
                      static_cast<unsigned char>(text[n - 1])) &
                         (kRecentTexts - 1);
        const std::string* recent = m_recent[slot];
        if (!recent || !SameText(*recent, text)) {
            recent = &InternNew(text);
            m_recent[slot] = recent;
        }
        return *recent;
    }

    // Intern(""): most texts of a file are empty.
    const std::string& EmptyText()
    {
        if (!m_emptyText)
            m_emptyText = &InternNew({});
        return *m_emptyText;
    }

    // Bytes of the blocks taken so far, as far as they are mapped.
    std::size_t BytesHeld() const { return m_held; }

private:
    friend class CP21PoolRef;

    static constexpr std::size_t kRecentTexts = 512; // a power of two: the slot is a mask, not a division

    struct SBlockFree {
        void operator()(std::byte* block) const;
    };

    // Whether the texts are equal, compared in place: most are entity names
    // of ten to thirty bytes, which a call of the general comparison costs
    // more than comparing them.
    static bool SameText(const std::string& a, std::string_view b)
    {
        const std::size_t n = b.size();
        if (a.size() != n)
            return false;
        const char* const x = a.data();
        const char* const y = b.data();
        if (n < 8) {
            for (std::size_t i = 0; i < n; ++i)
                if (x[i] != y[i])
                    return false;
            return true;
        }
        // The first and the last eight bytes, then what lies between.
        std::uint64_t words[4];
        std::memcpy(&words[0], x, 8);
        std::memcpy(&words[1], y, 8);
        std::memcpy(&words[2], x + n - 8, 8);
        std::memcpy(&words[3], y + n - 8, 8);
        if (words[0] != words[1] || words[2] != words[3])
            return false;
        return n <= 16 || std::memcmp(x + 8, y + 8, n - 16) == 0;
    }

    // Bytes from the mapped room of the current block, else from Allocate.
    void* Take(std::size_t bytes)
    {
        bytes = (bytes + 7) & ~std::size_t{7};
        if (static_cast<std::size_t>(m_end - m_next) < bytes)
            return Allocate(bytes);
        void* at = m_next;
        m_next += bytes;
        return at;
    }
    void* Allocate(std::size_t bytes);
    const std::string& InternNew(std::string_view text);

    // Looks texts up by a view, without making a string first.
    struct STextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };

    std::vector<std::unique_ptr<std::byte, SBlockFree>> m_blocks;
    std::byte* m_next = nullptr;
    std::byte* m_end = nullptr;      // of the mapped part of the current block
    std::byte* m_blockEnd = nullptr; // of the current block
    std::size_t m_blockSizeNow = 0;
    std::size_t m_blockSize;
    std::size_t m_held = 0;
    std::unordered_set<std::string, STextHash, std::equal_to<>> m_texts;
    const std::string* m_recent[kRecentTexts] = {};
    const std::string* m_emptyText = nullptr;
    // References to the pool (CP21PoolRef).
    std::atomic<std::size_t> m_references{0};
};
