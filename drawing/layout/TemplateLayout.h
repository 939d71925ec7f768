#pragma once
// The drawing layout settings of a project: paper, arrangement of the
// templates, scales, margins, line widths, hatching, annotation sizes, which
// sheet parts and drawing components are shown, and the title-block texts.
//
// A plain value: copied, compared, stored under the project's "2DDrawing"
// node and read back. The template builders, the sheet parts and the sheet
// layout read their sizes and switches from it.

#include "drawing/core/BoundingBox2D.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class CArchiveNode;
class CSchablone;
struct SBemStyle;

// The predefined arrangements of the templates on the sheet; the value is stored.
enum LayoutKind : uint32_t {
    LAYOUT_TOOLSEGMENT_STANDARD = 0,
    LAYOUT_TOOLSEGMENT_FRONTVIEW = 1,
    LAYOUT_TOOLSEGMENT_PRODUCT = 2,
    LAYOUT_FINISHED_PART_WARM = 3,
    LAYOUT_FINISHED_PART_COLD = 4,
    LAYOUT_ROLLER_PRODUCTS_WARM = 5,
    LAYOUT_ROLLER_PRODUCTS_COLD = 6,
    LAYOUT_CALIBRATION_PLAN_WARM = 7,
    LAYOUT_CALIBRATION_PLAN_COLD = 8,
};

// The name the properties grid shows for an arrangement; empty for an unknown value.
const char* LayoutKindName(uint32_t kind);

// The chosen paper: the string id of its name and its portrait size in millimetres.
struct PaperFormat {
    int32_t format = 30979; // "DIN A1 594 x 841 mm"
    double width = 594.0;
    double height = 841.0;
};

// The 18 user texts of the title block (UTF-8), in their stored order.
struct TitleblockText {
    static constexpr int kCount = 18;
    // The archive key of text i ("designer", "title1", ...).
    static const char* Key(int i);

    std::array<std::string, kCount> texts;

    std::string& time() { return texts[6]; }
    std::string& page() { return texts[7]; }
    const std::string& time() const { return texts[6]; }
    const std::string& page() const { return texts[7]; }
};

// Slots of the value block, in block order (millimetres unless said otherwise).
enum TemplateLayoutValue : int {
    TLV_SCALE_PRODUCT_SIDE_VIEW,
    TLV_SCALE_PRODUCT_CROSSSECTION,
    TLV_SCALE_TOOL_CENTER,
    TLV_SCALE_TOOL_FRONT,
    TLV_SCALE_TOOL_SIDE_VIEW,
    TLV_SCALE_TOOL_CROSSSECTION,
    TLV_MARGIN_FRAME,
    TLV_MARGIN_CENTER_VIEW,
    TLV_MARGIN_SIDE_VIEW,
    TLV_MARGIN_CROSSSECTION,
    TLV_MARGIN_TITLEBLOCK_TOP,
    TLV_MARGIN_TITLEBLOCK_LEFT,
    TLV_LINE_WIDTH_CONTOUR,
    TLV_LINE_WIDTH_WITNESS,
    TLV_LINE_WIDTH_CENTER,
    TLV_LINE_WIDTH_ANNOTATION,
    TLV_HATCH_ANGLE_CENTER_VIEW, // radians
    TLV_HATCH_ANGLE_SIDE_VIEW,
    TLV_HATCH_ANGLE_THEO_CROSSSECTION,
    TLV_HATCH_ANGLE_REAL_CROSSSECTION,
    TLV_HATCH_ANGLE_MID_CROSSSECTION,
    TLV_HATCH_DIST_CENTER_VIEW,
    TLV_HATCH_DIST_SIDE_VIEW,
    TLV_HATCH_DIST_THEO_CROSSSECTION,
    TLV_HATCH_DIST_REAL_CROSSSECTION,
    TLV_HATCH_DIST_MID_CROSSSECTION,
    TLV_ARROW_LENGTH,
    TLV_DIM_TEXT_HEIGHT,
    TLV_GENERAL_TEXT_HEIGHT,
    TLV_TITLEBLOCK_NAME_TEXT_HEIGHT,
    TLV_TITLEBLOCK_TITLE_TEXT_HEIGHT,
    TLV_NAMED_COUNT // 31; the rest of the block is spare
};

// Slots of the switch block, in block order.
enum TemplateLayoutSwitch : int {
    TLS_SHOW_SIDE_VIEW_PRODUCT,
    TLS_SHOW_THEO_CROSSSECTION_PRODUCT,
    TLS_SHOW_REAL_CROSSSECTION_PRODUCT,
    TLS_SHOW_MID_CROSSSECTION_PRODUCT,
    TLS_SHOW_CENTER_VIEW,
    TLS_SHOW_SIDE_VIEW_IMPRESSION,
    TLS_SHOW_FRONT_VIEW_IMPRESSION,
    TLS_SHOW_THEO_CROSSSECTION_IMPRESSION,
    TLS_SHOW_REAL_CROSSSECTION_IMPRESSION,
    TLS_SHOW_MID_CROSSSECTION_IMPRESSION,
    TLS_SHOW_TITLE_BLOCK,
    TLS_SHOW_FRAME,
    TLS_SHOW_CUT_AND_BEND_MARKS,
    TLS_SHOW_PAGE_BORDER,
    TLS_REVERSE_HATCH_CENTER_VIEW,
    TLS_REVERSE_HATCH_SIDE_VIEW,
    TLS_REVERSE_HATCH_THEO_CROSSSECTION,
    TLS_REVERSE_HATCH_REAL_CROSSSECTION,
    TLS_REVERSE_HATCH_MID_CROSSSECTION,
    TLS_DOUBLE_FRAME,
    TLS_STAPLE_MARKER,
    TLS_GRID_MARKERS_TOP,
    TLS_GRID_MARKERS_BOT,
    TLS_GRID_MARKERS_LEFT,
    TLS_GRID_MARKERS_RIGHT,
    TLS_MARK_ARC_CENTER,
    TLS_TITLEBLOCK_REVISION,
    TLS_TITLEBLOCK_USAGE,
    TLS_TITLEBLOCK_BIG_GRID,
    TLS_SHOW_PASS1,
    TLS_SHOW_PASS2,
    TLS_SHOW_PASS3,
    TLS_SHOW_PASS4,
    TLS_SHOW_PASS5,
    TLS_NAMED_COUNT // 34; the rest of the block is spare
};

// What a title block shows that the layout settings do not hold.
struct STitleBlockContext {
    int pageCount = 0;   // 0: not known, the "Ps." cell stays empty
    std::string project; // UTF-8
    std::string part;
};

struct TemplateLayout {
    static constexpr int kValueSlots = 40;
    static constexpr int kSwitchSlots = 40;

    // Version 1, a fresh id, the title-block date of today, then the defaults.
    TemplateLayout();
    TemplateLayout(const TemplateLayout&) = default;
    TemplateLayout& operator=(const TemplateLayout&) = default;

    // Values, switches, layout, paper, orientation and language back to their
    // defaults, spare slots to zero; version, id, modified flag and texts stay.
    void SetDefaults();

    // Equal settings: id, version and the modified flag do not count; paper
    // sizes within 0.01 mm count as equal.
    bool operator==(const TemplateLayout& other) const;
    bool operator!=(const TemplateLayout& other) const { return !(*this == other); }

    // Writes the record as the child "TemplateLayout" of the node (the project's "2DDrawing").
    void Save(CArchiveNode& node) const;
    // Reads the child "TemplateLayout" of the node; without it nothing changes.
    // Missing keys fall back to the defaults, missing groups leave their members.
    void Load(const CArchiveNode& node);

    // The paper along the drawing's x and y axes: (height, width) in landscape,
    // (width, height) in portrait.
    double PaperExtentX() const { return landscape ? paper.height : paper.width; }
    double PaperExtentY() const { return landscape ? paper.width : paper.height; }

    // The box inside the drawing frame, in paper millimetres (origin bottom left).
    BoundingBox2D GetFrameExtents() const;
    // The title block, 5 mm in from the corner of largest x and y (the
    // bottom right of the page); empty when it is hidden.
    BoundingBox2D GetTitleBlockExtents() const;
    // Whether a template of the kind belongs on the sheet for the pass (0 to 4, -1 for none).
    bool IsComponentShown(int pass, int kind) const;
    // The style a new dimension starts with, with this sheet's arrow length and dimension text height.
    SBemStyle GetDimensionStyle() const;

    // ---- sheet parts --------------------------------------------------------
    // Built in paper millimetres, origin at the paper's bottom-left corner,
    // y up (the title block in its own corner-based coordinates), from the
    // settings alone; each call returns a new template owned by the caller.
    // The drawing frame with its zone grid ("FRAME").
    std::unique_ptr<CSchablone> BuildFrame() const;
    // The paper outline and, dashed, the usable drawing area ("PAGE_BORDER").
    std::unique_ptr<CSchablone> BuildPageBorder() const;
    // The marks for folding the sheet down to A4 ("CUT_AND_BEND").
    std::unique_ptr<CSchablone> BuildCutAndBend() const;
    // The filing line with its punch marks ("STAPLE_MARKER").
    std::unique_ptr<CSchablone> BuildStapleMarker() const;
    // The title block of the page with the 0-based index ("TITLEBLOCK").
    std::unique_ptr<CSchablone> BuildTitleBlock(int page) const;
    // The same, with what the sheet knows beyond the settings: the number of
    // its pages (written in the "Ps." cell) and the names of the project and
    // the part (written in the title cells the user left empty).
    std::unique_ptr<CSchablone> BuildTitleBlock(int page, const STitleBlockContext& context) const;

    double Value(TemplateLayoutValue v) const { return values[v]; }
    bool Switch(TemplateLayoutSwitch s) const { return switches[s]; }

    int32_t version = 1;
    int32_t id = 0;
    bool modified = false;
    std::array<double, kValueSlots> values{};
    std::array<bool, kSwitchSlots> switches{};
    uint32_t layout = LAYOUT_TOOLSEGMENT_PRODUCT;
    PaperFormat paper;
    bool landscape = true;
    uint32_t language = 1;
    TitleblockText texts;
};
