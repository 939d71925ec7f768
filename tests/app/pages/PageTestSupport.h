#pragma once
// What the page tests share: a project document with its worker on the
// test's clock (the document tests' fixture), a properties pane whose grid is
// the fake grid, and the events the pages posted.

#include "tests/app/document/DocTestSupport.h"

#include "Lumo_Basic/events/CCADEvent.h"
#include "Lumo_Dialog/api/CFakeGrid.h"
#include "Lumo_Dialog/api/GridDump.h"
#include "app/pages/PropertyPages.h"
#include "app/shell/CPropertiesPaneCore.h"

#include <memory>
#include <string>
#include <vector>

namespace pagetest {

// The pane window without a window: its grid is the fake grid.
class CFakePane : public IPaneHost {
  public:
    void AddRow(const SPaneRow& /*row*/) override {}
    IPropertyGrid* GetPropertyGrid() override { return &grid; }
    void Freeze() override { grid.Freeze(); }
    void Thaw() override { grid.Thaw(); }
    void ClearRows() override { grid.Clear(); }
    void CommitEdit() override {}
    void SetCaption(const std::string& text) override { caption = text; }
    void SetToolbar(int id) override { toolbar = id; }

    CFakeGrid grid;
    std::string caption;
    int toolbar = -1;
};

// One posted or sent event as the test compares it.
struct SSeenEvent {
    std::string what; // class name
    int objectKind = 0;
    int documentId = 0;
    int a = 0; // payload
    int b = 0;
    bool operator==(const SSeenEvent&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const SSeenEvent& e)
{
    return out << e.what << "(" << e.objectKind << ", doc " << e.documentId << ", " << e.a << ", " << e.b
               << ")";
}

class PageTest : public doctest::ProjectTest {
  protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        CPropertiesPaneCore::SServices services = CPropertiesPaneCore::DefaultServices();
        auto stamp = services.stampDocument;
        services.stampDocument = [this, stamp](std::int32_t id) {
            m_stamped.push_back(id);
            stamp(id);
        };
        services.updateAllDocViews = [this](int hint) { m_viewHints.push_back(hint); };
        m_pane = std::make_unique<CPropertiesPaneCore>(m_window, services);
        m_window.grid.SetRowChangedHandler([this](IGridRow& row) {
            m_hints.push_back(m_pane->OnPropertyChanged(
                {static_cast<std::uint32_t>(row.DataId()), RowValueText(row.Value()), &row}));
        });
        auto& events = CEventManager::GetInstance();
        m_handlers.push_back(
            events.AddScopedHandler<CFinishedPartChangedEvent>([this](CFinishedPartChangedEvent* e) {
                m_events.push_back({"FinishedPart", e->GetObjectKind(), e->GetDocumentId(), e->m_index, 0});
            }));
        m_handlers.push_back(events.AddScopedHandler<CPassPartChangedEvent>([this](CPassPartChangedEvent* e) {
            m_events.push_back(
                {"PassPart", e->GetObjectKind(), e->GetDocumentId(), e->m_productIndex, e->m_positionIndex});
        }));
        m_handlers.push_back(
            events.AddScopedHandler<CRawMaterialChangedEvent>([this](CRawMaterialChangedEvent* e) {
                m_events.push_back({"RawMaterial", e->GetObjectKind(), e->GetDocumentId(), 0, 0});
            }));
        m_handlers.push_back(events.AddScopedHandler<CSelectionEvent>([this](CSelectionEvent* e) {
            m_events.push_back({"Selection", static_cast<int>(e->m_ident.kind),
                                static_cast<int>(e->m_ident.documentId), e->m_ident.index1,
                                e->m_ident.index2});
        }));
    }
    void TearDown() override
    {
        std::unique_ptr<IPropertyPage> none;
        m_pane->SetSelectedObject(none);
        m_pane.reset();
        m_handlers.clear();
        ProjectTest::TearDown();
    }

    // Shows the page for the identity; false when none was made or shown.
    bool Show(const SSelectionIdent& ident)
    {
        std::unique_ptr<IPropertyPage> page = CreatePropertyPage(ident);
        return page && m_pane->SetSelectedObject(page);
    }
    static SSelectionIdent Ident(std::uint32_t kind, CCADDocEx& doc, int index1 = -1, int index2 = -1)
    {
        SSelectionIdent ident;
        ident.kind = kind;
        static int serial = 1000;
        ident.serial = ++serial;
        ident.documentId = static_cast<std::uint32_t>(doc.GetDocumentId());
        ident.index1 = index1;
        ident.index2 = index2;
        return ident;
    }

    CFakeGrid& Grid() { return m_window.grid; }
    IGridRow& Row(std::uint64_t id)
    {
        IGridRow* row = Grid().FindByData(id);
        if (!row)
            throw std::runtime_error("no row " + std::to_string(id));
        return *row;
    }
    // The user picks a choice of a list row (by its text, or by index for
    // icon lists): the grid reports the row once.
    void Choose(IGridRow& row, const RowValue& value)
    {
        row.SetValue(value);
        m_hints.push_back(
            m_pane->OnPropertyChanged({static_cast<std::uint32_t>(row.DataId()), RowValueText(value), &row}));
    }
    // The events posted since the last call.
    std::vector<SSeenEvent> TakeEvents()
    {
        CEventManager::GetInstance().DispatchPendingEvents();
        return std::exchange(m_events, {});
    }

    CFakePane m_window;
    std::unique_ptr<CPropertiesPaneCore> m_pane;
    std::vector<std::int32_t> m_stamped;
    std::vector<int> m_viewHints;
    // The hints the pane got back from the page, one per reported edit.
    std::vector<int> m_hints;
    std::vector<SSeenEvent> m_events;
    std::vector<SEventRegistration> m_handlers;
};

} // namespace pagetest
