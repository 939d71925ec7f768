/*
 * Lists a document's spine points with a corner radius each and carries out the toolbar commands
 * on them. Row edits work on copies of points and radii, which go back together through SetSpine.
 * A row id holds the point's index above the lowest 16 bits and the kind of row within them, so a
 * row or a remembered selection leads back to its point. Appending, inserting, deleting, clearing
 * or importing points updates the curve and rebuilds the rows, since indices may shift.
 */
#include "app/pages/CSelectedSpineLine.h"

#include "app/pages/PageTexts.h"
#include "app/pages/SpineLineDigitizing.h"

#include "app/document/CCADDocEx.h"
#include "app/document/ImportMessages.h"

#include "Lumo_Basic/host/FilePrompt.h"
#include "Lumo_Basic/lookup/DocumentLookup.h"
#include "Lumo_Basic/profiles/ProfileLists.h"
#include "Lumo_Basic/util/FileType.h"
#include "Lumo_Dialog/api/RowFactories.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CVertexArray.h"

#include <algorithm>
#include <cfloat>

namespace {

// The CAD formats the spine-line import reads, as the CAD import offers them.
constexpr char kCadFilter[] =
    "All Supported Formats|*.edx;*.igs;*.vda;*.stl;*.stp;*.step|Euklid Files (*.edx)|*.edx|IGES Files "
    "(*.igs)|*.igs|VDAFS Files (*.vda)|*.vda|Stereolithographie Files (*.stl)|*.stl|STEP Files (*.step, "
    "*.stp)|*.step;*.stp||";
constexpr int kImportAborted = 8;
// The view modes whose pages place points by clicks while digitising.
constexpr int kCadPageMode = 1;

double DefaultRadius()
{
    return GetMassDisProfiles().GetCurrent().cornerRadius;
}

// The spine's radii, one per point (missing ones the profile's default).
std::vector<double> RadiiPerPoint(const CMassenverteilung& md, int count)
{
    std::vector<double> radii = md.GetCornerRadii();
    // Cuts surplus radii as well as filling gaps, so a valid point index is valid here too: three
    // points with the stored radii {5} give 5 and twice the default.
    radii.resize(static_cast<size_t>(count), DefaultRadius());
    return radii;
}

// A copy, empty when there is no spine, so callers can change it and test its size without a null
// check.
CVertexArray Points(const CMassenverteilung& md)
{
    return md.GetSpinePoints() ? *md.GetSpinePoints() : CVertexArray();
}

} // namespace

CSelectedSpineLine::CSelectedSpineLine(const SSelectionIdent& ident) : CSelectedObject(ident)
{
}

// Null when no such document is found, it is of another kind or it has no mass distribution; the
// callers then do nothing.
CMassenverteilung* CSelectedSpineLine::FindMassDistribution() const
{
    auto* doc = dynamic_cast<CCADDocEx*>(FindDocumentById(static_cast<int32_t>(GetIdent().documentId)));
    return doc ? doc->GetMassDistribution() : nullptr;
}

void CSelectedSpineLine::Fill(IPropertyGrid& grid)
{
    const CMassenverteilung* md = FindMassDistribution();
    if (!md)
        return;
    const CVertexArray points = Points(*md);
    const int count = std::min(points.GetSize(), kMaxRows);
    const std::vector<double> radii = RadiiPerPoint(*md, points.GetSize());
    for (int i = 0; i < count; ++i) {
        RowDesc desc;
        desc.kind = RowKind::Group;
        std::string caption = PageText(31068);
        const size_t at = caption.find("%d");
        if (at != std::string::npos)
            caption.replace(at, 2, std::to_string(i + 1));
        desc.caption = caption;
        desc.value = std::string();
        // Example for the third point: index 2 gives 2 * 65536 + 166 = 131238 for the group row.
        // ApplyRow and OnCommand get the index back with >> 16.
        desc.dataId = ItemRow(i, RowPointGroup);
        IGridRow* group = grid.AddRow(nullptr, desc);
        const CVertex& p = points[i];
        CreateVertexProperty(grid, SGridPoint{p.x, p.y, p.z}, ItemRow(i, RowPoint), group);
        CreateNumberWithUnitProperty(grid, 31080, 31067, radii[static_cast<size_t>(i)], 31839,
                                     ItemRow(i, RowRadius), -DBL_MAX, DBL_MAX, 0, group);
    }
}

bool CSelectedSpineLine::ImportSpineLine()
{
    auto* doc = dynamic_cast<CCADDocEx*>(FindDocumentById(static_cast<int32_t>(GetIdent().documentId)));
    if (!doc)
        return false;
    SFilePromptRequest request;
    request.filter = kCadFilter;
    request.title = "Import CAD-Geometry";
    SFilePromptResult result;
    if (!PromptFileName(request, result) || result.paths.empty()) {
        ReportCADFileError(kImportAborted, "NN");
        return false;
    }
    const std::string& path = result.paths.front();
    // The type by the extension, else by the filter entry (those after
    // "All Supported Formats" are the types 1 to 5).
    int type = static_cast<int>(FileTypeFromExtension(GetFileExtension(path)));
    // Entry 1 stands for all formats and says nothing about the type, so type stays 0 then; entry
    // 3, IGES, gives type 2.
    if (type == 0 && result.filterIndex > 1)
        type = result.filterIndex - 1;
    return doc->ImportSpineLine(path, type);
}

void CSelectedSpineLine::Rebuild()
{
    if (IPropertyGrid* grid = GetGrid()) {
        grid->Freeze();
        grid->Clear();
        // The remembered id belongs to a row that is gone. Kept, it would let the next delete or
        // insert hit whatever point has moved to that index.
        m_selectedRow = 0;
        Fill(*grid);
        grid->Thaw();
    }
}

int CSelectedSpineLine::ApplyRow(IGridRow& row)
{
    CMassenverteilung* md = FindMassDistribution();
    if (!md)
        return 0;
    CVertexArray points = Points(*md);
    const int index = static_cast<int>(row.DataId() >> 16);
    // A row of a point that has gone meanwhile changes nothing.
    if (index < 0 || index >= points.GetSize())
        return 0;
    std::vector<double> radii = RadiiPerPoint(*md, points.GetSize());
    switch (row.DataId() & 0xFFFF) {
    case RowPoint: {
        const RowValue value = row.Value();
        if (!std::holds_alternative<SGridPoint>(value))
            return 0;
        const SGridPoint& p = std::get<SGridPoint>(value);
        points[index] = CVertex(p.x, p.y, p.z);
        break;
    }
    case RowRadius:
        radii[static_cast<size_t>(index)] = RowValueAsDouble(row.Value());
        break;
    default:
        return 0;
    }
    // Points and radii go back as lists of equal length, so editing one row also hands over the
    // default radius for points that had none.
    md->SetSpine(points, std::move(radii));
    return 4;
}

int CSelectedSpineLine::OnCommand(int id)
{
    CMassenverteilung* md = FindMassDistribution();
    if (!md)
        return 0;
    CVertexArray points = Points(*md);
    std::vector<double> radii = RadiiPerPoint(*md, points.GetSize());
    // Index of the point whose row is selected, whichever of its rows that is, or -1 with no
    // selection.
    const int selected = m_selectedRow ? static_cast<int>(m_selectedRow >> 16) : -1;
    switch (id) {
    case CmdDigitize:
        // The view reads the spine when the user ends digitising; the page
        // changes nothing now.
        if (CLookupView* view = GetActiveCADView())
            StartSpineLineDigitizing(*view);
        return 0;
    case CmdImport:
        // The import works on the document itself, so the copies taken above are out of date
        // afterwards and must not be written back.
        if (!ImportSpineLine())
            return 0;
        break;
    case CmdAppend:
        if (points.GetSize() == 0) {
            points.Add(CVertex(0, 0, 0));
            radii.push_back(DefaultRadius());
        } else {
            // The new point lies on the last one, with the same radius, until its rows are edited.
            points.Add(points.Last());
            radii.push_back(radii.back());
        }
        md->SetSpine(points, std::move(radii));
        break;
    case CmdDelete:
        if (selected < 0 || selected >= points.GetSize())
            return 0;
        // Both lists lose the same index; otherwise the later points would take their neighbours'
        // radii.
        points.Points().erase(points.Points().begin() + selected);
        radii.erase(radii.begin() + selected);
        md->SetSpine(points, std::move(radii));
        break;
    case CmdInsert:
        if (selected < 0 || selected >= points.GetSize())
            return 0;
        md->InsertSpinePoint(selected);
        break;
    case CmdDeleteAll:
        md->SetSpine(CVertexArray(), {});
        break;
    case CmdAutomatic: {
        auto* doc = dynamic_cast<CCADDocEx*>(FindDocumentById(static_cast<int32_t>(GetIdent().documentId)));
        md->GenBrickMatAutoSpine(doc ? doc->GetGeometry() : nullptr);
        return 0;
    }
    default:
        return 0;
    }
    // Commands that returned 0 above skip this and leave rows and selection as they are. The curve
    // is updated before the rows are read again.
    md->UpdateSpineCurve();
    Rebuild();
    return 4;
}

void CSelectedSpineLine::OnUpdateCommandUI(ICmdUI& ui)
{
    const CMassenverteilung* md = FindMassDistribution();
    if (!md)
        return;
    switch (ui.GetId()) {
    case CmdDigitize: {
        const CLookupView* view = GetActiveCADView();
        ui.Enable(view && view->GetViewMode() == kCadPageMode);
        break;
    }
    case CmdDelete:
    case CmdInsert:
        ui.Enable(m_selectedRow != 0);
        break;
    case CmdDeleteAll:
        ui.Enable(md->GetSpinePoints() && md->GetSpinePoints()->GetSize() > 0);
        break;
    default:
        break;
    }
}

bool CSelectedSpineLine::OnChangeSelection(std::uint32_t newRow, std::uint32_t /*oldRow*/)
{
    // Remembered because OnCommand gets a command id but no row; delete and insert find their
    // point through it.
    m_selectedRow = newRow;
    return false;
}
