/*
 * Hosts the project windows as tabs and gives each page a colour index, kept in a map by the
 * page's address. The tab art asks for the colour while it draws, so the first drawing of a tab
 * may be what assigns it. A press on a close button only reaches the close handler; the page goes
 * in RemoveChild.
 */
#include "app/ui/CDocNotebook.h"

#include "app/ui/CChildFrame.h"
#include "app/ui/CDocTabArt.h"

#include <iterator>

namespace {

// Light colours, far apart, under which the tab's text stays readable.
constexpr std::uint32_t kTabColours[] = {0xE6B48C, 0x64B4F0, 0x96D296, 0xDCA0C8,
                                         0x8CE6F0, 0xA0A0E6, 0xD2D28C, 0x96BED2};

wxColour ColourOfRef(std::uint32_t ref)
{
    // Red is the lowest byte: 0xE6B48C gives red 0x8C, green 0xB4 and blue 0xE6.
    return wxColour(static_cast<unsigned char>(ref), static_cast<unsigned char>(ref >> 8),
                    static_cast<unsigned char>(ref >> 16));
}

} // namespace

CDocNotebook::CDocNotebook(wxWindow* parent)
    : wxAuiNotebook(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                    wxAUI_NB_TOP | wxAUI_NB_TAB_MOVE | wxAUI_NB_SCROLL_BUTTONS | wxAUI_NB_CLOSE_ON_ACTIVE_TAB |
                        wxAUI_NB_WINDOWLIST_BUTTON)
{
    SetArtProvider(new CDocTabArt([this](const wxWindow* page) {
        // A window that is no page gets an invalid colour, which makes the art draw the plain tab,
        // and takes no entry in the colour map.
        return GetPageIndex(const_cast<wxWindow*>(page)) == wxNOT_FOUND ? wxColour() : ColourOfRef(GetTabColour(page));
    }));
    Bind(wxEVT_AUINOTEBOOK_PAGE_CLOSE, [this](wxAuiNotebookEvent& event) {
        // Without the veto the notebook would delete the page itself as soon as this handler
        // returns.
        event.Veto();
        CChildFrame* child = GetChild(static_cast<size_t>(event.GetSelection()));
        if (child && m_onCloseRequest)
            m_onCloseRequest(*child);
    });
}

CChildFrame* CDocNotebook::GetChild(size_t index) const
{
    return index < GetPageCount() ? dynamic_cast<CChildFrame*>(GetPage(index)) : nullptr;
}

CChildFrame* CDocNotebook::GetActiveChild() const
{
    const int selection = GetSelection();
    return selection >= 0 ? GetChild(static_cast<size_t>(selection)) : nullptr;
}

CChildFrame* CDocNotebook::FindChild(const CDocumentBase* doc) const
{
    for (size_t i = 0; i < GetPageCount(); ++i)
        if (CChildFrame* child = GetChild(i); child && child->GetDocument() == doc)
            return child;
    return nullptr;
}

void CDocNotebook::RemoveChild(CChildFrame& child)
{
    // The key is an address, and a later window could be given the same one and inherit the
    // colour.
    m_tabColours.erase(&child);
    const int index = GetPageIndex(&child);
    if (index != wxNOT_FOUND)
        DeletePage(static_cast<size_t>(index));
}

std::uint32_t CDocNotebook::GetTabColour(const wxWindow* page) const
{
    constexpr int count = static_cast<int>(std::size(kTabColours));
    auto it = m_tabColours.find(page);
    if (it == m_tabColours.end()) {
        // Pages that went without RemoveChild no longer hold their colour.
        std::erase_if(m_tabColours, [this](const auto& entry) {
            return GetPageIndex(const_cast<wxWindow*>(entry.first)) == wxNOT_FOUND;
        });
        int colour = 0;
        std::vector<bool> taken(count, false);
        for (const auto& [other, index] : m_tabColours)
            taken[static_cast<size_t>(index)] = true;
        // Takes the lowest free index: with 0 and 2 in use the new page gets 1. With all eight in
        // use and eight pages in the map, 8 % 8 gives 0; a ninth entry makes the next one 1.
        while (colour < count && taken[static_cast<size_t>(colour)])
            ++colour;
        // All taken: the set starts over, by the number of pages.
        if (colour == count)
            colour = static_cast<int>(m_tabColours.size()) % count;
        it = m_tabColours.emplace(page, colour).first;
    }
    return kTabColours[it->second];
}
