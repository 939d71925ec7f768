#include "app/shell/ToolbarResources.h"

namespace {

using B = SToolButton;
constexpr EToolButton kCheck = EToolButton::Check;
constexpr EToolButton kDrop = EToolButton::DropDown;
constexpr B kSep{0, "", "", EToolButton::Separator};

constexpr B kStandard[] = {
    {57600, "New", "wxART_NEW"},        {57601, "Open", "wxART_FILE_OPEN"}, {57603, "Save", "wxART_FILE_SAVE"},
    kSep,
    {57634, "Copy", "wxART_COPY"},      {57637, "Paste", "wxART_PASTE"},    kSep,
    {57607, "Print", "wxART_PRINT"},    {57664, "About", "wxART_HELP"},
};
// The pages of a project window.
constexpr B kView[] = {
    {20350, "CAD", "", kCheck},      {20359, "Info", "", kCheck},     {20354, "Plan", "", kCheck},
    {20356, "Tools", "", kCheck},    {20357, "Products", "", kCheck}, {20351, "Mass", "", kCheck},
    {20358, "Sheet", "", kCheck},    {20353, "Digitise", "", kCheck},
};
constexpr B kZoom[] = {
    {20500, "Dynamic View", "", kCheck}, {20501, "Zoom in", "wxART_PLUS", kCheck}, {20502, "Zoom out", "wxART_MINUS"},
    {20503, "Zoom All", "wxART_FULL_SCREEN"}, {20506, "Select by rectangle", "", kCheck},
    {20700, "Viewpoint", "wxART_GO_HOME", kDrop},
};
constexpr B kDrawMode[] = {
    {20452, "Shaded", "", kCheck},    {20451, "Wireframe", "", kCheck}, {20454, "Triangles", "", kCheck},
    {20453, "Isolines", "", kDrop},   kSep,
    {20450, "2D View", "", kCheck},   {32115, "Show Hidden Geometries", "", kCheck},
};

constexpr B kMassDis[] = {
    {20640, "Show/Hide", "", kDrop}, {20665, "New curve", "wxART_NEW", kDrop}, {20661, "Labels", "", kDrop},
    {20650, "Shift", "", kDrop},     kSep,
    {20669, "Profile", "", kDrop},   {20626, "Mode", ""},
};
constexpr B kDrawing2D[] = {{33176, "Cross section", "", kCheck}, {33177, "Side view", "", kCheck}};
constexpr B kCalibration[] = {{2495, "3D export profile", "", kDrop}};
constexpr B kToolSegments[] = {{33185, "View setup", "", kDrop}, {33184, "3D export profile", "", kDrop}};
constexpr B kSlider[] = {{3956, "Products", "", kDrop}, {3960, "Play", "wxART_GO_FORWARD"},
                         {3961, "", "", EToolButton::Slider}};
constexpr B kPassParts[] = {{2461, "Previous", "wxART_GO_BACK"}, {2462, "Next", "wxART_GO_FORWARD"},
                            {2463, "Delete", "wxART_DELETE"},    {2464, "Duplicate", "wxART_COPY"},
                            {2466, "Left", "wxART_GO_UP"},       {2467, "Right", "wxART_GO_DOWN"}};
constexpr B kProducts[] = {{2481, "Product", ""}, {2482, "Body", ""}};
constexpr B kSketcher[] = {{2454, "Sketch", "", kDrop}, {2455, "Finish", "wxART_TICK_MARK"}};

// Property page toolbars.
constexpr B kPage480[] = {{20260, "Add", "wxART_PLUS"}, {20262, "Remove", "wxART_MINUS"}, {20261, "Apply", "wxART_TICK_MARK"}};
constexpr B kPage475[] = {{20300, "First", "wxART_GOTO_FIRST"}, {20301, "Previous", "wxART_GO_BACK"},
                          {20302, "Next", "wxART_GO_FORWARD"},  {20303, "Last", "wxART_GOTO_LAST"},
                          {20304, "Add", "wxART_PLUS"},         {20305, "Remove", "wxART_MINUS"},
                          {20306, "Apply", "wxART_TICK_MARK"}};
constexpr B kPage471[] = {{20682, "Up", "wxART_GO_UP"},   {20683, "Down", "wxART_GO_DOWN"}, {20684, "Copy", "wxART_COPY"},
                          {20685, "Delete", "wxART_DELETE"}, {20686, "Show", ""},           {20687, "Hide", ""},
                          {20688, "Export", "wxART_FILE_SAVE_AS"}};
constexpr B kPage472[] = {{20050, "First", "wxART_GOTO_FIRST"}, {20051, "Previous", "wxART_GO_BACK"},
                          {20052, "Next", "wxART_GO_FORWARD"},  {20053, "Last", "wxART_GOTO_LAST"},
                          {20054, "Insert", "wxART_PLUS"},      {20055, "Delete", "wxART_MINUS"},
                          {20056, "Up", "wxART_GO_UP"},         {20057, "Down", "wxART_GO_DOWN"},
                          {20058, "Copy", "wxART_COPY"},        {20059, "Apply", "wxART_TICK_MARK"}};

constexpr SToolbarResource kFrameToolbars[] = {
    {140, 31830, "Standard", kStandard},
    {460, 31856, "View", kView},
    {463, 32025, "Zoom", kZoom},
    {464, 30477, "Draw mode", kDrawMode},
};

// The 2D-drawing toolbar carries the mass-distribution caption: it never
// had one of its own.
constexpr SToolbarResource kPageToolbars[] = {
    {465, 30832, "Mass Distribution", kMassDis}, {494, 30832, "Mass Distribution", kDrawing2D},
    {2490, 30065, "Calibration plan", kCalibration}, {21030, 31605, "Tool segments", kToolSegments},
    {21029, 0, "", kSlider},                       {482, 0, "Products", kPassParts},
    {2480, 0, "Products", kProducts},              {483, 0, "Sketcher", kSketcher},
};

constexpr SToolbarResource kPaneToolbars[] = {
    {480, 0, "", kPage480}, {475, 0, "", kPage475}, {471, 0, "", kPage471}, {472, 0, "", kPage472},
};

} // namespace

std::span<const SToolbarResource> GetFrameToolbars()
{
    return kFrameToolbars;
}

std::span<const SToolbarResource> GetPageToolbars()
{
    return kPageToolbars;
}

const SToolbarResource* FindToolbarResource(int id)
{
    for (auto list : {std::span<const SToolbarResource>(kFrameToolbars), std::span<const SToolbarResource>(kPageToolbars),
                      std::span<const SToolbarResource>(kPaneToolbars)})
        for (const SToolbarResource& bar : list)
            if (bar.id == id)
                return &bar;
    return nullptr;
}
