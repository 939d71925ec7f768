// The page, its views and its templates. The dimensions are written in
// CIGSDrawingExportDimensions.cpp.
#include "drawing/export/CIGSDrawingExport.h"

#include "Lumo_Interface/iges/CIGSFile.h"
#include "Lumo_Interface/iges/IgesWriterScopes.h"

#include "drawing/dimension/CBem.h"
#include "drawing/dimension/CBemGde.h"
#include "drawing/dimension/CBemRadius.h"
#include "drawing/layout/TemplateLayout.h"
#include "drawing/templates/CSchablone.h"

#include "geometry/core/CDrawAttachment.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CTransform.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/HatchLines.h"
#include "geometry/curves/CComposite.h"
#include "geometry/curves/CSpline.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

#include <fmt/format.h>
#include <fmt/printf.h>

namespace {

using iges_writer::CCounterRaise;
using iges_writer::CValueScope;

// Paper extent along x and y: the sheet's width and height, exchanged in landscape.
void PaperSize(const TemplateLayout& layout, double& w, double& h)
{
    // Either extent may be negative: PlacementOf uses the sign, while the paper size property
    // takes the absolute values.
    w = layout.PaperExtentX();
    h = layout.PaperExtentY();
}

// Restores the file's fixed-colour flag on every way out.
class CFixedColorScope {
public:
    // The old value is saved in the initialiser list, before the body overwrites the flag. The
    // class holds a reference, so the flag must outlive the scope.
    CFixedColorScope(bool& flag, bool fixed) : m_flag(flag), m_saved(flag) { m_flag = fixed; }
    ~CFixedColorScope() { m_flag = m_saved; }
    // A copy would restore the flag a second time, possibly after someone else had set it.
    CFixedColorScope(const CFixedColorScope&) = delete;
    CFixedColorScope& operator=(const CFixedColorScope&) = delete;

private:
    bool& m_flag;
    bool m_saved;
};

// WriteHatch reads the draw attachment without a check, so it may be called only for members that
// pass this test.
bool IsHatched(const CGeo& member)
{
    const CDrawAttachment* draw = member.GetAttachment<CDrawAttachment>();
    return draw && draw->m_nDisplayKind == 1;
}

} // namespace

CIGSDrawingExport::CIGSDrawingExport(CIGSFile& file, const lumo::S2DExportValues& profile)
    : m_file(file), m_profile(profile)
{
}

// A kind that is not listed gets scale 1, as does a zero, negative, infinite or NaN layout value.
// The scale goes into the view and to the dimensions; the template's subfigure instance is placed
// at 1.0.
double CIGSDrawingExport::DrawingScaleOf(int kind, const TemplateLayout& layout)
{
    double scale = 1.0;
    switch (kind) {
    case 6: scale = layout.Value(TLV_SCALE_PRODUCT_CROSSSECTION); break;
    case 7: scale = layout.Value(TLV_SCALE_PRODUCT_SIDE_VIEW); break;
    case 8: scale = layout.Value(TLV_SCALE_TOOL_CROSSSECTION); break;
    case 9:
    case 10: scale = layout.Value(TLV_SCALE_TOOL_CENTER); break;
    case 13:
    case 14: scale = layout.Value(TLV_SCALE_TOOL_FRONT); break;
    default: break;
    }
    // Text boxes are divided by the scale: a broken layout value must not
    // put infinite sizes into the file.
    return std::isfinite(scale) && scale > 0.0 ? scale : 1.0;
}

CVertex CIGSDrawingExport::PlacementOf(const CSchablone& drawing, const TemplateLayout& layout)
{
    double w = 0.0, h = 0.0;
    PaperSize(layout, w, h);
    // A negative width shifts x and a positive height shifts y. Extents of -297 and 210 add (-297,
    // 210) to the origin, while 297 and -210 add nothing.
    return CVertex(drawing.origin.x + std::min(w, 0.0), drawing.origin.y + std::max(h, 0.0), 0.0);
}

void CIGSDrawingExport::LineStyleOf(int lineType, int& font, int& color) const
{
    switch (lineType) {
    case 1: font = 3; color = m_profile.colorHelpline; break;
    case 2: font = 1; color = m_profile.colorContour; break;
    case 6: font = 2; color = m_profile.colorDashed; break;
    case 8: font = 5; color = m_profile.colorHelpline; break;
    case 10: font = 4; color = m_profile.colorCenterline; break;
    // Also reached by members without a draw attachment, which WriteMember passes as type 0.
    default: font = 0; color = 0; break;
    }
}

int CIGSDrawingExport::NoteFontCode() const
{
    constexpr int count = static_cast<int>(std::size(kFontCodes));
    // An index outside the table falls back to entry 8, so the table must keep at least nine
    // entries.
    const int index = m_profile.igesFont >= 0 && m_profile.igesFont < count ? m_profile.igesFont : 8;
    return kFontCodes[index];
}

bool CIGSDrawingExport::WriteIntegers(const std::vector<int>& values, char lastDelimiter)
{
    // The values 3, 5, 7 with a closing semicolon give "3,5,7;". An empty list writes nothing, not
    // even the last delimiter, so a caller with a possibly empty list has to check first.
    for (std::size_t i = 0; i < values.size(); ++i)
        if (!m_file.WriteInteger(values[i], i + 1 < values.size() ? ',' : lastDelimiter))
            return false;
    return true;
}

bool CIGSDrawingExport::WriteName(const std::string& name)
{
    // Once the name property is written, lastEntity points to it. Callers must fetch that pointer
    // before they write anything else.
    m_file.BeginEntity(406);
    m_file.entryForm = 15;
    return m_file.WriteToken("406,1,") && m_file.WriteHollerith(name, ';') && m_file.WriteDirectoryEntry();
}

// Writes the templates and, with useDrawing, the drawing entity that gathers them. That entity
// holds pointers to its views, annotations and properties, so all of these are written first and
// their pointers collected on the way. A failing step ends the export at once with false.
bool CIGSDrawingExport::WriteDrawing2D(const TemplateLayout& layout, const std::vector<CSchablone*>& templates)
{
    m_file.defaultLineFont = 1;
    m_file.defaultLevel = 1;
    m_file.defaultView = 0;
    // The list is a member and would otherwise carry the annotations of an earlier call into this
    // drawing.
    m_annotations.clear();

    std::vector<int> properties;
    int sizeProperty = 0;
    int unitsProperty = 0;
    if (m_profile.useDrawing) {
        double w = 0.0, h = 0.0;
        PaperSize(layout, w, h);
        m_file.BeginEntity(406);
        m_file.entryForm = 16;
        const double size[2] = {std::fabs(w), std::fabs(h)};
        if (!m_file.WriteToken("406,2,") || !m_file.WriteReals(size, 2, ';') || !m_file.WriteDirectoryEntry())
            return false;
        // Each entity written replaces lastEntity, so the pointer is saved before the units
        // property begins.
        sizeProperty = m_file.lastEntity;
        m_file.BeginEntity(406);
        m_file.entryForm = 17;
        // The first 2 counts the property's values: the unit flag 2 and the unit name.
        if (!m_file.WriteToken("406,2,2,") || !m_file.WriteHollerith("MM", ';') || !m_file.WriteDirectoryEntry())
            return false;
        unitsProperty = m_file.lastEntity;
    }

    std::vector<int> views;
    std::vector<CVertex> viewOrigins;
    for (CSchablone* drawing : templates) {
        if (!drawing)
            continue;
        if (m_profile.useDrawing) {
            BoundingBox2D box = drawing->GetBoundingBox(true);
            // The corners are put in order because the view's bounding planes and its origin take
            // the minimum as the lower left corner.
            if (box.xmin > box.xmax)
                std::swap(box.xmin, box.xmax);
            if (box.ymin > box.ymax)
                std::swap(box.ymin, box.ymax);
            // Counted from the views written so far, so a null template leaves no gap in the
            // numbering.
            const int number = static_cast<int>(views.size()) + 1;
            if (!WriteView(number, DrawingScaleOf(drawing->kind, layout), box, drawing->name))
                return false;
            views.push_back(m_file.lastEntity);
            viewOrigins.emplace_back(box.xmin, box.ymin, 0.0);
            // The view has to exist before its template is written, since the template's entities
            // take it as their default view.
            m_file.defaultView = m_file.lastEntity;
        }
        // WriteTemplate only appends to these two lists; without clearing, the hatches and
        // annotations of one template would be listed again with the next.
        m_annotationHatches.clear();
        m_templateAnnotations.clear();
        if (!WriteTemplate(*drawing, layout))
            return false;
        // Annotations kept out of the subfigure belong to the drawing itself and are listed in its
        // entity, hatches ahead of dimensions for each template.
        if (SeparateAnnotations()) {
            m_annotations.insert(m_annotations.end(), m_annotationHatches.begin(), m_annotationHatches.end());
            m_annotations.insert(m_annotations.end(), m_templateAnnotations.begin(), m_templateAnnotations.end());
        }
    }

    if (!m_profile.useDrawing)
        return true;
    // The drawing and its properties belong to no view.
    m_file.defaultView = 0;
    if (!WriteName(fmt::format("Page: {}", 1)))
        return false;
    properties.push_back(m_file.lastEntity);
    properties.push_back(sizeProperty);
    properties.push_back(unitsProperty);
    m_file.useFlag = 0;
    m_file.BeginEntity(404);
    if (!m_file.WriteToken(fmt::format("404,{},", views.size())))
        return false;
    // Each view takes three values: its pointer and the x and y of its origin. The count written
    // before must match the number of these groups.
    for (std::size_t i = 0; i < views.size(); ++i)
        if (!m_file.WriteInteger(views[i], ',') || !m_file.WriteReal(viewOrigins[i].x, ',') ||
            !m_file.WriteReal(viewOrigins[i].y, ','))
            return false;
    // Without annotations just the count 0 is written, as WriteIntegers would add nothing for an
    // empty list.
    if (!m_file.WriteInteger(static_cast<long long>(m_annotations.size()), ',') ||
        (!m_annotations.empty() && !WriteIntegers(m_annotations, ',')))
        return false;
    // The 0 is the empty list of associativities that comes before the properties in an IGES
    // record. With name, size and units the record ends as "0,3," and three pointers.
    if (!m_file.WriteToken("0,") || !m_file.WriteInteger(static_cast<long long>(properties.size()), ',') ||
        !WriteIntegers(properties, ';'))
        return false;
    return m_file.WriteDirectoryEntry();
}

bool CIGSDrawingExport::WritePlane(const CVertex& normal, const CVertex& point)
{
    m_file.BeginEntity(108);
    // The plane is Ax + By + Cz = D, with D the normal times the point: normal (1,0,0) through
    // (10,20,0) gives D 10, the plane x = 10. The 0 after the four coefficients stands where a
    // bounding curve would be, so the plane is unbounded.
    const double d = normal.x * point.x + normal.y * point.y + normal.z * point.z;
    const double abcd[4] = {normal.x, normal.y, normal.z, d};
    const double rest[4] = {point.x, point.y, point.z, 3.5};
    return m_file.WriteToken("108,") && m_file.WriteReals(abcd, 4, ',') && m_file.WriteInteger(0, ',') &&
           m_file.WriteReals(rest, 4, ';') && m_file.WriteDirectoryEntry();
}

bool CIGSDrawingExport::WriteView(int number, double scale, const BoundingBox2D& box, const std::string& name)
{
    // A view's planes and name belong to no view themselves.
    CValueScope noView(m_file.defaultView, 0);
    const CVertex minimum(box.xmin, box.ymin, 0.0);
    const CVertex maximum(box.xmax, box.ymax, 0.0);
    const CVertex alongX(1.0, 0.0, 0.0);
    const CVertex alongY(0.0, 1.0, 0.0);
    int planes[4] = {};
    // The order left, top, right, bottom is the one in which the view entity expects its clipping
    // planes; the pointers are written below by position.
    const std::pair<CVertex, CVertex> bounds[4] = {{alongX, minimum}, {alongY, maximum}, {alongX, maximum}, {alongY, minimum}};
    for (int i = 0; i < 4; ++i) {
        if (!WritePlane(bounds[i].first, bounds[i].second))
            return false;
        planes[i] = m_file.lastEntity;
    }
    {
        // Raised for the name alone, so the planes before it and the view after it keep the
        // caller's dependency state.
        CCounterRaise dependent(m_file.physicalDependency);
        if (!WriteName(name))
            return false;
    }
    const int namePointer = m_file.lastEntity;
    // Opened after the planes and the name, so level and use flag apply to the view entity only
    // and return to their old values on every way out.
    CValueScope level(m_file.defaultLevel, 256);
    CValueScope use(m_file.useFlag, 1);
    m_file.BeginEntity(410);
    m_file.entryLabel = "VIEW";
    // After the four side planes come two zeros for the absent depth planes, a zero for no
    // associativities, and the count 1 for the name property whose pointer closes the record.
    return m_file.WriteToken(fmt::format("410,{},", number)) && m_file.WriteReal(scale, ',') &&
           m_file.WriteToken(fmt::format("{},{},{},{},0,0,0,1,", planes[0], planes[1], planes[2], planes[3])) &&
           m_file.WriteInteger(namePointer, ';') && m_file.WriteDirectoryEntry();
}

// Writes one geometry member in its own line style and adds its pointer to the list. False means
// nothing was added; WriteTemplate then goes on with the next member.
bool CIGSDrawingExport::WriteMember(const CGeo& member, std::vector<int>& members)
{
    if (!member.IsVisible())
        return false;
    const CDrawAttachment* draw = member.GetAttachment<CDrawAttachment>();
    int font = 0, color = 0;
    LineStyleOf(draw ? draw->m_nLineType : 0, font, color);
    m_file.defaultLineFont = font;
    if (!m_file.fixedColor)
        m_file.defaultColor = color;
    // Raised only after the colour is chosen, as the test above would otherwise keep the previous
    // colour. The scope puts the flag back on return, so the next member can choose its own.
    CFixedColorScope fixed(m_file.fixedColor, true);
    bool written = false;
    const auto* spline = dynamic_cast<const CSpline*>(&member);
    if (spline && m_profile.splineConvert) {
        const std::unique_ptr<CComposite> pieces(spline->ToLinesAndArcs(0.03));
        // A conversion that yields no pieces leaves the member out; the spline itself is not
        // written instead.
        written = pieces && !pieces->IsEmpty() && m_file.WriteEntity(pieces.get());
    } else {
        written = m_file.WriteEntity(&member);
    }
    if (written)
        members.push_back(m_file.lastEntity);
    return written;
}

// Has to follow directly on the WriteMember call for the same boundary, because it takes
// lastEntity as the contour's pointer.
bool CIGSDrawingExport::WriteHatch(const CGeo& boundary, const CVertex& placement, std::vector<int>& members)
{
    const SHatchParams& hatch = boundary.GetAttachment<CDrawAttachment>()->m_hatch;
    m_file.defaultLineFont = 1;
    if (!m_file.fixedColor)
        m_file.defaultColor = m_profile.colorHatch;
    int boundaryPointer = m_file.lastEntity;

    if (m_profile.entity230) {
        if (SeparateAnnotations()) {
            // The hatch lies on the paper, outside the template's subfigure:
            // its boundary is an instance of the contour placed like the template.
            if (!m_file.WriteSubfigureDefinition("HatchSubfigure", {boundaryPointer}) ||
                !m_file.WriteSubfigureInstance(m_file.lastEntity, placement, 1.0))
                return false;
            // From here the hatch refers to the placed instance, not to the contour in template
            // coordinates.
            boundaryPointer = m_file.lastEntity;
        }
        CValueScope use(m_file.useFlag, 1);
        m_file.BeginEntity(230);
        if (!m_file.WriteToken(fmt::sprintf("230,%d,1,0.0,0.0,0.0,%G,%G,0;\n", boundaryPointer, hatch.spacing, hatch.angle)) ||
            !m_file.WriteDirectoryEntry())
            return false;
        // A separate hatch is kept for the drawing entity, otherwise it becomes part of the
        // template's subfigure.
        if (SeparateAnnotations())
            m_annotationHatches.push_back(m_file.lastEntity);
        else
            members.push_back(m_file.lastEntity);
        return true;
    }

    // Single hatch lines only where the outline can be walked as a polyline.
    if (!dynamic_cast<const CSpline*>(&boundary) && !dynamic_cast<const CComposite*>(&boundary))
        return false;
    const std::unique_ptr<CVertexArray> outline(boundary.ToPolyline(0, 0.1, 1000.0));
    // Fewer than three points enclose no area to hatch.
    if (!outline || outline->GetSize() < 3)
        return false;
    const std::unique_ptr<CVertexArray> lines(HatchContour(*outline, CVertex(0.0, 0.0, 0.0), hatch.angle, hatch.spacing));
    if (!lines || lines->GetSize() == 0 || !m_file.WriteCopiousData(1, 31, *lines))
        return false;
    // Single hatch lines go into the subfigure even when annotations are kept separate, so they
    // need no placement of their own.
    members.push_back(m_file.lastEntity);
    return true;
}

void CIGSDrawingExport::WriteAnnotations(CSchablone& drawing, double scale, const CVertex& placement,
                                         std::vector<int>& members)
{
    m_file.defaultLineFont = 1;
    CTransform move;
    // The subfigure instance moves its members to the placement; annotations outside it have to be
    // moved by the same amount here.
    move.Translate(CVektor(placement.x, placement.y, placement.z));
    const BoundingBox2D box = drawing.GetBoundingBox(true);
    for (const auto& annotation : drawing.annotations) {
        if (!annotation || !annotation->visible)
            continue;
        if (!m_file.fixedColor)
            m_file.defaultColor = annotation->kind == BEM_KIND_TEXT         ? m_profile.colorText
                                  : annotation->kind == BEM_KIND_GUIDE_TEXT ? m_profile.colorCenterline
                                                                            : m_profile.colorAnnotation;
        if (SeparateAnnotations()) {
            // Written on the paper: a moved copy, the template keeps its own.
            const std::unique_ptr<CBem> copy(annotation->Clone());
            if (copy) {
                // Transform on the dimension moves its defining points, so the items already built
                // are moved one by one. Nothing is rebuilt, and the texts and sizes stay as they
                // were.
                copy->Transform(move);
                for (const auto& item : copy->items)
                    if (item)
                        item->Transform(move);
                if (WriteDimension(*copy, scale)) {
                    // The copy ends with this pass of the loop, so its index is handed back to the
                    // template's own annotation.
                    annotation->exportIndex = copy->exportIndex;
                    m_templateAnnotations.push_back(copy->exportIndex);
                }
            }
        } else if (WriteDimension(*annotation, scale)) {
            members.push_back(annotation->exportIndex);
        }
        const auto* radius = dynamic_cast<const CBemRadius*>(annotation.get());
        if (radius && m_profile.arcPoint) {
            const CVertex& centre = radius->p3;
            // The mark is written in template coordinates and joins the subfigure in both modes,
            // so the centre is tested against the unmoved box. A centre outside the template gets
            // no mark.
            if (centre.x >= box.xmin && centre.x <= box.xmax && centre.y >= box.ymin && centre.y <= box.ymax &&
                WriteCentreMark(centre))
                members.push_back(m_file.lastEntity);
        }
    }
}

// Collects the pointers of geometry, hatches and annotations, defines a subfigure from them and
// places one instance of it on the paper. Members have to be written before the definition, which
// lists their pointers.
bool CIGSDrawingExport::WriteTemplate(CSchablone& drawing, const TemplateLayout& layout)
{
    const CVertex placement = PlacementOf(drawing, layout);
    const double scale = DrawingScaleOf(drawing.kind, layout);
    std::vector<int> members;
    bool geometryWritten = false;
    {
        // Covers the members and the definition. The block ends before the instance is written, so
        // the instance does not count as dependent.
        CCounterRaise dependent(m_file.physicalDependency);
        if (drawing.geometry)
            for (int i = 0; i < drawing.geometry->GetSize(); ++i) {
                const CGeo* member = drawing.geometry->GetAt(i);
                if (!member || !WriteMember(*member, members))
                    continue;
                geometryWritten = true;
                // The result of the hatch is not used: a contour that cannot be hatched stays in
                // the template as a plain outline.
                if (IsHatched(*member))
                    WriteHatch(*member, placement, members);
            }
        // Annotations alone do not make a template: without one written geometry member no
        // subfigure is defined, and WriteDrawing2D stops on the false.
        if (!geometryWritten)
            return false;
        WriteAnnotations(drawing, scale, placement, members);
        // Drops the colour left by the last member or annotation, so the definition and the
        // instance do not take it over.
        if (!m_file.fixedColor)
            m_file.defaultColor = 0;
        CValueScope definition(m_file.hierarchy, 1);
        if (!m_file.WriteSubfigureDefinition(drawing.name.empty() ? std::string("SUB") : drawing.name, members))
            return false;
    }
    // Here lastEntity is the definition just written, so nothing may be written between the two
    // calls.
    return m_file.WriteSubfigureInstance(m_file.lastEntity, placement, 1.0);
}
