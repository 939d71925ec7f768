#pragma once
// A template (gauge) drawing: one named 2D drawing of the sheet, such as the
// groove or product cross-section of a roll position, a product's side view,
// a tool view or a sheet part. It holds a group of 2D geometry (millimetres
// in its own plane, y up) and an ordered list of annotations drawn after it.
//
// Templates are derived data: built from the calibration plan and the layout
// whenever a drawing is needed, kept by the pass design's caches and by the
// sheet's widgets, never stored.

#include "Lumo_Techno/passdesign/IPassTemplate.h"
#include "drawing/core/BoundingBox2D.h"
#include "drawing/templates/TemplateKind.h"
#include "geometry/core/CVertex.h"
#include "geometry/core/GeoType.h"
#include "platform/RuntimeClass.h"

#include <memory>
#include <string>
#include <vector>

class CBem;
class CBezSurf;
class CCseg;
class CGeo;
class CGroupArray;
class CRoundedPolygon;
class CWalzposition;
class CWalzprodukt;
struct TemplateLayout;

class CSchablone : public CObject, public IPassTemplate {
    KS_DECLARE_DYNCREATE(CSchablone)

public:
    // Empty: kind 0, cold, no name, no links, no geometry, no annotations.
    CSchablone();
    // Deep copy: new geometry (new UIDs) and clones of the annotations; the
    // origin is not taken over.
    CSchablone(const CSchablone& other);
    CSchablone& operator=(const CSchablone&) = delete;
    // The product cross-section (variant & 3 == 1, kind 6) or the groove
    // (variant & 3 == 2, kind 8) of a roll position, without dimensions;
    // any other variant gives an empty template of kind 0.
    CSchablone(CWalzposition& position, unsigned variant, const TemplateLayout& layout);
    // The side view of a rolled product (kind 7), without dimensions: its
    // half-height profiles above and below the axis, the station lines, the
    // transition marks between the passes and the centre line.
    CSchablone(CWalzprodukt& product, const TemplateLayout& layout);
    // A tool view of a rolled product, without dimensions, drawn from its
    // groove body of the variant: 6 and 10 the lower and upper tool seen
    // along the roll axis (kinds 9 and 10), 262 and 266 the same developed
    // along the circumference (kinds 11 and 12); a symmetric product's upper
    // tool is its lower one. Any other variant gives kind 0; a product
    // without that body gives the kind and name without geometry.
    CSchablone(CWalzprodukt& product, unsigned variant, const TemplateLayout& layout);
    ~CSchablone() override;

    // The drawing of a sketched product outline (kind 7, "PRODUCT"), without
    // dimensions: the outline above the axis, its mirror image below, a
    // section line at every corner and the centre line. Owned by the caller.
    static CSchablone* BuildProductView(CRoundedPolygon& outline);
    // The "FRONTVIEW" of a pass's roll segment (kind 13, 14 with flags & 8),
    // without dimensions: the impression's knot-line net and contour lines
    // from the product's groove body of the flags (6 or 10), the centre
    // lines, and the segment's outline in its section and at its end faces,
    // the hidden lines dashed in a group of their own. The last contour line
    // carries ROLE_FRONTVIEW_IMPRESSION. Owned by the caller.
    static CSchablone* BuildFrontViewTemplate(CWalzprodukt& product, int flags, const TemplateLayout& layout);

    // Appends to the geometry group (created when missing); takes ownership.
    void AddGeometry(CGeo* entity);
    // Appends to the annotations; takes ownership, also when appending fails.
    void AddDimension(CBem* annotation);

    // Replaces the annotations of a roll position's product cross-section or
    // groove by its full dimensioning: caption, width and heights, the
    // groove's flank, reference width and roll gap, the contour's radii and
    // flat heights and numbered flags on its elements. Other kinds and a
    // template without geometry or section just lose their annotations.
    void AddRollPositionDimensions(const TemplateLayout& layout);
    // Replaces the annotations of a product side view: caption, pass lengths,
    // running distances from the first station, section heights and the
    // radii of the upper profile's arcs.
    void AddProductDimensions(CWalzprodukt& product, const TemplateLayout& layout);
    // The same annotations for a drawing of a sketched outline, taken from
    // the polygon's corners.
    void AddContourDimensions(CRoundedPolygon& contour, const TemplateLayout& layout);
    // Dimensions a side view anew for drawing at the scale (its texts as
    // tall as they print): a view drawn smaller shows fewer stations. Does
    // nothing to a template whose dimensions AddProductDimensions did not make.
    void FitSideViewDimensions(const TemplateLayout& layout, double scale);

    // Replaces the annotations of a front view: the widths of the segment,
    // its tongue and side groove, the chamfers and corner radii, and the
    // diameters at the faces (half diameters from the axis unless the tool
    // angle is a half turn). flags (6 or 10) is the view's.
    void AddFrontViewDimensions(CWalzprodukt& product, int flags, const TemplateLayout& layout);

    // Replaces the annotations of a tool view (kinds 9 to 12): caption, the
    // outer and bore diameters, the impression's corner and end radii, its
    // radius at the inner positions' transitions, and the positions' angles
    // (circular views) or developed distances. Other kinds just lose their
    // annotations. flags (6, 10, 262 or 266) is the view's.
    void AddToolViewDimensions(CWalzprodukt& product, int flags, const TemplateLayout& layout);

    // Shows or hides the product and previous-pass contours and the
    // annotations by the bits of TemplatePartMask.
    void SetVisibleParts(int mask);
    // Box of the geometry, widened by the annotations when asked; the empty
    // box without a geometry group.
    BoundingBox2D GetBoundingBox(bool withAnnotations) const;
    // Scales geometry and annotations about the origin. With scaleValues the
    // numbers the dimensions show scale too (a resized object), without only
    // the drawing (a new drawing scale). A factor within 1e-6 of 1 does nothing.
    void Scale(double factor, bool scaleValues) override;
    // Selects the first member with that role and index; when it was not
    // selected yet, everything else is deselected first. False when there is
    // no such member.
    bool SetSelection(GeoIdent ident, int index, bool select);

    // ---- IPassTemplate --------------------------------------------------------
    std::unique_ptr<IPassTemplate> Copy() const override;
    // The copy mark of the pass design's caches is the cold flag.
    bool GetCopyMark() const override { return cold; }
    void SetCopyMark(bool mark) override { cold = mark; }

    TemplateKind kind = TEMPLATE_NONE;
    // Dimensions show the cold (shrunk) sizes; false: rolling temperature.
    bool cold = true;
    std::string name; // UTF-8
    CWalzprodukt* product = nullptr;   // borrowed
    CWalzposition* position = nullptr; // borrowed
    // Reference point; the 2D IGES export adds it to the placement.
    CVertex origin;
    std::unique_ptr<CGroupArray> geometry;
    std::vector<std::unique_ptr<CBem>> annotations;

    // A side view's stations as its dimensions saw them, in the template's
    // units (they scale with it), and the value a dimension shows per unit:
    // what FitSideViewDimensions starts from.
    struct SSideViewStation {
        double x = 0.0;
        double l = 0.0; // lower half-height
        double u = 0.0; // upper half-height
        bool circle = false;
    };
    std::vector<SSideViewStation> sideViewStations;
    bool sideViewSymmetric = true;
    double sideViewLine = 0.0; // y of the length dimensions' line
    double valuePerUnit = 1.0;

private:
    void BuildRollPosition(CWalzposition& source, int variant, const TemplateLayout& layout);
    void BuildSideView(CWalzprodukt& source);
    void BuildFrontView(CWalzprodukt& source, int flags, const TemplateLayout& layout);
    void BuildToolView(CWalzprodukt& source, unsigned variant, const TemplateLayout& layout);
    void AddStationLines(CWalzprodukt& source, const CBezSurf& surface, const CCseg& edge, int variant, double rF);
};
