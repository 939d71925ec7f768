/*
 * Shows a project's path and a few counts as a heading and a list. The constructor builds the
 * controls, subscribes to change events and fills them once; each event with the project's id then
 * runs ShowDocument, which rebuilds everything from the document. After ForgetDocument the same
 * call only empties the display.
 */
#include "app/ui/CViewPlaceholder.h"

#include "app/document/CCADDocEx.h"

#include "Lumo_Basic/events/CCADEvent.h"
#include "Lumo_Basic/lookup/DocumentLookup.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "geometry/core/CGroupArray.h"

#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

CViewPlaceholder::CViewPlaceholder(wxWindow* parent, CDocumentBase& doc) : wxPanel(parent), m_doc(&doc)
{
    SetBackgroundColour(wxColour(250, 250, 252));
    // The heading keeps the width the sizer gives it, and a long path is cut at its start so that
    // the file name stays readable.
    m_heading = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                 wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_START);
    m_heading->SetFont(m_heading->GetFont().Bold().Larger());
    m_lines = new wxListBox(this, wxID_ANY);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_heading, 0, wxEXPAND | wxALL, FromDIP(8));
    sizer->Add(m_lines, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(8));
    SetSizer(sizer);
    auto* project = dynamic_cast<CCADDocEx*>(&doc);
    const int32_t id = project ? project->GetDocumentId() : 0;
    // The id is captured by value, so the filter never touches the document, even after
    // ForgetDocument. Id 0 stands for a document that is not a CCADDocEx; it follows no events.
    m_changeHandler = CEventManager::GetInstance().AddScopedHandler<CCADEvent>([this, id](CCADEvent* e) {
        if (id != 0 && e->GetDocumentId() == id)
            ShowDocument();
    });
    ShowDocument();
}

void CViewPlaceholder::ShowDocument()
{
    m_lines->Clear();
    if (!m_doc) {
        m_heading->SetLabelText(wxString());
        return;
    }
    // A document without a path is named by its title.
    const std::string where = m_doc->GetPathName().empty() ? m_doc->GetTitle() : m_doc->GetPathName();
    m_heading->SetLabelText(wxString::FromUTF8(where));
    auto* project = dynamic_cast<CCADDocEx*>(m_doc);
    if (!project)
        return;
    // Read under the plan lock: the worker may be rebuilding the plan.
    CPlanLockGuard lock(*project);
    // The lock guard lives to the end of the function, because the pointers fetched here are read
    // while the lines are built. A missing geometry or mass distribution counts as 0.
    const CGroupArray* geometry = project->GetGeometry();
    m_lines->Append(wxString::Format("CAD geometry: %d entities", geometry ? geometry->GetSize() : 0));
    const CMassenverteilung* massDis = project->GetMassDistribution();
    m_lines->Append(wxString::Format("Mass distribution: %d curves", massDis ? massDis->GetCurveCount() : 0));
    CLookupPlan* plan = project->GetLookupPlan();
    m_lines->Append(plan ? wxString::Format("Calibration plan: %d rolled products", plan->GetProductCount())
                         : wxString("Calibration plan: none"));
    m_lines->Append(wxString::FromUTF8(std::string("Next save: ") + (project->GetSaveAsText() ? "text" : "binary") +
                                       " form"));
}

wxString CViewPlaceholder::GetHeading() const
{
    return m_heading->GetLabelText();
}

wxArrayString CViewPlaceholder::GetLines() const
{
    return m_lines->GetStrings();
}
