#pragma once
// A node of the project explorer: owns its child entries, shows one row of
// the explorer tree while it is shown in a pane, and knows how to select its
// object. Entries never keep pointers into the model: each operation looks
// its object up again by the ids of its identity and does nothing when the
// object is gone. They follow the model only through the event bus.

#include "Lumo_Basic/events/CEventManager.h"
#include "Lumo_Basic/host/SSelectionIdent.h"
#include "app/explorer/SExplorerMenu.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CExplorerPaneCore;

class CProjectExplorerEntry {
public:
    // Takes the identity; the text is the caption's when there is one.
    explicit CProjectExplorerEntry(const SSelectionIdent& ident);
    virtual ~CProjectExplorerEntry();
    CProjectExplorerEntry(const CProjectExplorerEntry&) = delete;
    CProjectExplorerEntry& operator=(const CProjectExplorerEntry&) = delete;

    // ---- what the row shows -------------------------------------------------
    // Pictures drawn at the right end of the row, the last one rightmost.
    virtual std::vector<std::int32_t> GetStateImages() const { return {}; }
    // A colour (0x00BBGGRR) faded in over the row's right half; kNoColor for none.
    static constexpr std::uint32_t kNoColor = 0xFFFFFF;
    virtual std::uint32_t GetItemColor() const { return kNoColor; }
    // Whether the entry's object is selected in the model.
    virtual bool IsMarked() const { return false; }

    // ---- what the user does ---------------------------------------------------
    // Brings a view of the document to the mode that shows the object.
    virtual void Activate() {}
    virtual void OnDoubleClick() {}
    // A plain click on the row is about to select the entry's object (its
    // selection event follows): what else was selected may go here.
    virtual void OnPlainClick() {}
    // Shows the object's page; false when none was shown.
    virtual bool OnSelect(int reserved);
    // The entries from the anchor (this) to the clicked one, in tree order;
    // false when the range is not handled here.
    virtual bool OnMultiSelect(const std::vector<CProjectExplorerEntry*>& range);
    virtual bool LoadContextMenu(SExplorerMenu& menu);
    virtual void OnCommand(std::uint32_t id);
    // Disables the command unless overridden.
    virtual void OnUpdateCommandUI(SExplorerCommandUI& ui);
    // Creates the children from the model.
    virtual void BuildChildren() {}
    virtual void UpdateText() {}
    virtual void UpdateImage() {}

    // ---- renaming in place --------------------------------------------------------
    // Whether the row's text is the name of an object that may be renamed
    // in the tree (and the object is there).
    virtual bool CanRename() const { return false; }
    // Gives the object the name (trimmed and checked by the pane) and
    // announces it as the object's page would; false when the object is gone.
    virtual bool ApplyName(const std::string& name)
    {
        (void)name;
        return false;
    }

    // ---- the tree ------------------------------------------------------------------
    const std::string& GetText() const { return m_text; }
    std::int32_t GetImage() const { return m_image; }
    const SSelectionIdent& GetIdent() const { return m_ident; }
    CProjectExplorerEntry* GetParent() const { return m_parent; }
    CExplorerPaneCore* GetPane() const { return m_pane; }
    bool IsShown() const { return m_pane != nullptr; }
    const std::vector<std::unique_ptr<CProjectExplorerEntry>>& GetChildren() const { return m_children; }
    int GetChildCount() const { return static_cast<int>(m_children.size()); }
    CProjectExplorerEntry* GetChild(int index) const;
    int IndexOf(const CProjectExplorerEntry* child) const;
    bool IsExpanded() const { return m_expanded; }
    void SetExpanded(bool expanded) { m_expanded = expanded; }

    void SetText(const std::string& text);
    void SetImage(std::int32_t id);
    // Takes ownership; returns the new child's index.
    int AddChild(std::unique_ptr<CProjectExplorerEntry> entry);
    // Index 0 to the child count; an index outside does nothing and returns -1.
    int InsertChildAt(int index, std::unique_ptr<CProjectExplorerEntry> entry);
    // Nothing for an index outside the list.
    void RemoveChildAt(int index);
    void RemoveAllChildren();
    // Removes and destroys this entry; nothing when it is not shown. The
    // caller must not touch the entry afterwards.
    void RemoveFromParent();
    // This entry when its identity (as a pattern) matches, else the first
    // match below it, depth-first.
    CProjectExplorerEntry* FindEntry(const SSelectionIdent& ident);
    // Whether the properties pane shows a page with this entry's serial.
    bool IsShownInProperties() const;

    // Called by the pane: the entry and its subtree are now shown there (or,
    // with null, no longer).
    void AttachTo(CExplorerPaneCore* pane);

protected:
    // Registers a handler for events of class E, removed with the entry.
    template <CADEventClass E, class F>
    void Follow(F&& handler)
    {
        m_registrations.push_back(
            CEventManager::GetInstance().AddScopedHandler<E>(std::forward<F>(handler)));
    }
    // Tells the tree to repaint (without erase); nothing while not shown.
    void InvalidateTree() const;
    SSelectionIdent& MutableIdent() { return m_ident; }

private:
    std::unique_ptr<CProjectExplorerEntry> TakeChildAt(int index);

    CExplorerPaneCore* m_pane = nullptr;
    CProjectExplorerEntry* m_parent = nullptr;
    std::vector<std::unique_ptr<CProjectExplorerEntry>> m_children;
    std::string m_text;
    std::int32_t m_image = 0;
    SSelectionIdent m_ident;
    bool m_expanded = false;
    std::vector<SEventRegistration> m_registrations;
};
