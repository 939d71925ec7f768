#pragma once
// A page of the drawing sheet written as a 2D IGES drawing into an IGES file
// whose start and global sections are written: every template becomes a
// subfigure (308) placed on the paper by an instance (408), its geometry
// with the line fonts and colours of the 2D export profile, hatched areas as
// sectioned areas (230) or hatch lines (106 form 31), dimensions as IGES
// annotations (202, 210, 212, 214, 216, 222). With "use_drawing" the page
// also becomes an IGES drawing (404) with one view (410) per template and
// its size, units and name (406).
//
// The writer only adds entities; the frame (sections, records, directory
// defaults and status counters) is the file's. One object serves one page.

#include "Lumo_Basic/profiles/SExportProfiles.h"
#include "drawing/core/BoundingBox2D.h"
#include "geometry/core/CVertex.h"

#include <string>
#include <vector>

class CBem;
class CBemGde;
class CBemRising;
class CGeo;
class CIGSFile;
class CSchablone;
struct TemplateLayout;

class CIGSDrawingExport {
public:
    // Font codes of the notes, indexed by the profile's "iges_font".
    static constexpr int kFontCodes[13] = {1, 2, 3, 6, 12, 13, 14, 17, 18, 19, 1001, 1002, 1003};

    CIGSDrawingExport(CIGSFile& file, const lumo::S2DExportValues& profile);

    // Writes the templates of one page (null entries skipped); false as soon
    // as a template writes no geometry.
    bool WriteDrawing2D(const TemplateLayout& layout, const std::vector<CSchablone*>& templates);
    // One template as a subfigure with its instance on the paper; true when
    // at least one geometry member was written.
    bool WriteTemplate(CSchablone& drawing, const TemplateLayout& layout);

    // A dimension as its IGES annotation; false when its kind or its items
    // give nothing to write. Keeps the pointer written in its export index.
    bool WriteDimension(CBem& dimension, double scale);
    // One geometry item of a dimension; false for item types without an entity.
    bool WriteDimensionItem(const CBemGde& item, double scale);
    // Four bounding planes (108), the name (406 form 15) and the view (410).
    bool WriteView(int number, double scale, const BoundingBox2D& box, const std::string& name);
    // A centre cross as 106 form 12 through five points.
    bool WriteCentreMark(const CVertex& point);
    // A witness line as 106 form 40 through p1, p1, p2.
    bool WriteWitnessLine(const CVertex& p1, const CVertex& p2);

    // The drawing scale of a template kind: the layout's scale for the views
    // of products and tools, 1 for everything else.
    static double DrawingScaleOf(int kind, const TemplateLayout& layout);
    // Where a template's subfigure is placed: its origin (page y downwards
    // turned into IGES's upward y by the paper height).
    static CVertex PlacementOf(const CSchablone& drawing, const TemplateLayout& layout);
    // Line font pattern and colour number of a line type of the drawing.
    void LineStyleOf(int lineType, int& font, int& color) const;
    // The note font code of the profile; out-of-range settings take the default.
    int NoteFontCode() const;

private:
    // The pointers of a dimension's items by role: note, leaders, witness lines.
    struct SItemPointers {
        int note = 0;
        int leader1 = 0;
        int leader2 = 0;
        int witness1 = 0;
        int witness2 = 0;
    };

    bool WriteMember(const CGeo& member, std::vector<int>& members);
    bool WriteHatch(const CGeo& boundary, const CVertex& placement, std::vector<int>& members);
    void WriteAnnotations(CSchablone& drawing, double scale, const CVertex& placement, std::vector<int>& members);
    bool WriteDimensionItems(const CBem& dimension, double scale, SItemPointers& pointers);
    bool WriteNote(const CBemGde& item, double scale);
    bool WriteLeader(const CBemGde& item);
    bool WritePlane(const CVertex& normal, const CVertex& point);
    bool WriteName(const std::string& name);
    bool WriteIntegers(const std::vector<int>& values, char lastDelimiter);
    bool WriteRisingDimension(const CBemRising& rising, const SItemPointers& pointers);
    bool WriteAngularDimension(int note, int witness1, int witness2, const CVertex& vertex, double radius,
                               int leader1, int leader2);
    bool WriteLinearDimension(const SItemPointers& pointers);
    bool SeparateAnnotations() const { return m_profile.useDrawing && !m_profile.bemInPart; }

    CIGSFile& m_file;
    lumo::S2DExportValues m_profile;
    // Drawing annotations of the page (dimensions and hatches kept out of
    // the templates' subfigures).
    std::vector<int> m_annotations;
    // The template's hatches and dimensions written as drawing annotations.
    // Every hatch is listed: one left out would belong to nothing.
    std::vector<int> m_annotationHatches;
    std::vector<int> m_templateAnnotations;
};
