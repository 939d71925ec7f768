#pragma once
// Routes a command the way the user expects it to land: the active view
// first, then its document, then the main frame, then the application. Each
// target offers a table of handlers by command id (single ids or ranges);
// within a table the first matching entry wins, so fixed ids placed before a
// range keep their own handler.

#include <array>
#include <functional>
#include <optional>
#include <vector>

enum class ECommandTarget { View, Document, Frame, App };

class CCommandTable {
public:
    using Handler = std::function<void(int id)>;

    // Handles the ids first..last (inclusive).
    void Add(int first, int last, Handler handler);
    void Add(int id, Handler handler) { Add(id, id, std::move(handler)); }
    // The handler of the first entry that covers the id; null when none does.
    const Handler* Find(int id) const;
    bool Handles(int id) const { return Find(id) != nullptr; }

private:
    struct SEntry {
        int first;
        int last;
        Handler handler;
    };
    std::vector<SEntry> m_entries;
};

class CCommandRouter {
public:
    // The table of a target; null while it has none (no active view, no
    // document). Tables are not owned.
    void SetTarget(ECommandTarget target, const CCommandTable* table);
    const CCommandTable* GetTarget(ECommandTarget target) const;

    // The target whose table takes the id, in routing order; none when no
    // table does.
    std::optional<ECommandTarget> FindTarget(int id) const;
    // Runs the command's handler; returns the target that handled it.
    std::optional<ECommandTarget> Route(int id) const;

private:
    std::array<const CCommandTable*, 4> m_tables{};
};
