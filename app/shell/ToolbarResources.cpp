/*
 * Holds the toolbars as constant tables: rows of buttons, gathered into toolbar records, which in
 * turn form three lists for the main frame, the project pages and the property pages. Two
 * functions hand out the frame and page lists whole, and a lookup by id searches all three. The
 * tables have static storage, so the spans and pointers given out stay valid while the program
 * runs and callers own nothing. A separate helper turns a button's help id or label into its
 * tooltip and status text. The order of rows is the order in which callers receive them.
 */
#include "app/shell/ToolbarResources.h"

#include "Lumo_Basic/strings/StringTable.h"

namespace {

using B = SToolButton;
constexpr EToolButton kCheck = EToolButton::Check;
constexpr EToolButton kDrop = EToolButton::DropDown;
constexpr EToolButton kCheckDrop = EToolButton::CheckDropDown;
// Reused by value wherever a table needs a gap; its command is 0, so it must not be looked up by
// number.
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
    {20700, "Viewpoint", "wxART_GO_HOME", kDrop, 31094},
};
// Isolines is the one button that combines a state with a drop-down, hence its own kind.
constexpr B kDrawMode[] = {
    {20452, "Shaded", "", kCheck},    {20451, "Wireframe", "", kCheck}, {20454, "Triangles", "", kCheck},
    {20453, "Isolines", "", kCheckDrop, 31088},   kSep,
    {20450, "2D View", "", kCheck},   {32115, "Show Hidden Geometries", "", kCheck},
};

// The help ids do not run in the order of the buttons, so a row that moves has to take its own id
// along.
constexpr B kMassDis[] = {
    {20640, "Show/Hide", "", kDrop, 31092}, {20665, "New curve", "wxART_NEW", kDrop, 31091},
    {20661, "Labels", "", kDrop, 31089},    {20650, "Shift", "", kDrop, 31090},
    kSep,
    {20669, "Profile", "", kDrop},   {20626, "Mode", ""},
};
// Both numbers lie above 0x7FFF and reach the view with the top bit cleared: 33176 arrives as 408,
// and ViewCommandOf restores it by setting 0x8000 again.
constexpr B kDrawing2D[] = {{33176, "Cross section", "", kCheck}, {33177, "Side view", "", kCheck}};
constexpr B kCalibration[] = {{2495, "3D export profile", "", kDrop}};
// 33184 shares its label and its picture with 2495 on the calibration plan, but it is a command of
// its own.
constexpr B kToolSegments[] = {{33185, "View setup", "", kDrop}, {33184, "3D export profile", "", kDrop}};
constexpr B kSlider[] = {{3956, "Products", "", kDrop}, {3960, "Play", "wxART_GO_FORWARD"},
                         {3961, "", "", EToolButton::Slider}};
// The pass-part buttons act on the selected pass: 2462 adds a copy of it in
// front of the finished product, 2464 beside itself; 2466 swaps it with the
// next pass, 2467 with the one before (2461 does nothing).
constexpr B kPassParts[] = {{2461, "Previous", "wxART_GO_BACK"},       {2462, "New pass", "wxART_PLUS"},
                            {2463, "Delete pass", "wxART_DELETE"},     {2464, "Duplicate pass", "wxART_COPY"},
                            {2466, "Move pass right", "wxART_GO_FORWARD"}, {2467, "Move pass left", "wxART_GO_BACK"}};
constexpr B kProducts[] = {{2481, "Product", ""}, {2482, "Body", ""}};
// The sketch button opens the page's commands from its face and its arrow.
constexpr B kSketcher[] = {{2454, "Sketch", "", kDrop}, {2442, "Grid", "", kCheck},
                           {2455, "Move origin along X", "", kCheck}};

// Property page toolbars, labelled as the pages handle their commands.
constexpr B kPage480[] = {{20260, "New profile", "wxART_NEW"}, {20262, "Delete profile", "wxART_DELETE"},
                          {20261, "Copy profile", "wxART_COPY"}};
constexpr B kPage475[] = {{20300, "Digitize", ""},          {20301, "Append point", "wxART_PLUS"},
                          {20302, "Delete point", "wxART_MINUS"}, {20303, "Insert point", ""},
                          {20304, "Delete all points", "wxART_DELETE"}, {20305, "Import", "wxART_FILE_OPEN"},
                          {20306, "Compute automatically", ""}};
// The numbers 20683 to 20685 and their factors are repeated in the filters table of
// AddCurvePictures, which draws the digit on the button. Change both together.
constexpr B kPage471[] = {{20682, "Initial point X = 0", ""},    {20683, "New filter (factor 1)", ""},
                          {20684, "New filter (factor 2)", ""},  {20685, "New filter (factor 4)", ""},
                          {20686, "Delete filter", "wxART_DELETE"}, {20687, "Create composites", ""},
                          {20688, "Delete composites", ""}};
constexpr B kPage472[] = {{20050, "Append", "wxART_PLUS"},      {20051, "Copy", "wxART_COPY"},
                          {20052, "Split", ""},                 {20053, "Merge", ""},
                          {20054, "Remove", "wxART_MINUS"},     {20055, "Mirror", ""},
                          {20056, "First", "wxART_GOTO_FIRST"}, {20057, "Previous", "wxART_GO_BACK"},
                          {20058, "Next", "wxART_GO_FORWARD"},  {20059, "Last", "wxART_GOTO_LAST"}};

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

// No getter returns this list; its toolbars are reached through FindToolbarResource. With title id
// 0 and an empty title they have no caption.
constexpr SToolbarResource kPaneToolbars[] = {
    {480, 0, "", kPage480}, {475, 0, "", kPage475}, {471, 0, "", kPage471}, {472, 0, "", kPage472},
};

} // namespace

std::span<const SToolbarResource> GetFrameToolbars()
{
    return kFrameToolbars;
}

// Leaves out the property page toolbars, so a caller that walks this list and the frame's has not
// seen every toolbar.
std::span<const SToolbarResource> GetPageToolbars()
{
    return kPageToolbars;
}

const SToolbarResource* FindToolbarResource(int id)
{
    // The arrays differ in length, so each is converted to a span to give the braced list one
    // element type. The first match wins, which relies on ids being unique across the lists. Id
    // 472, for example, is found last, after 15 other records. The returned address points into
    // the static table, not into the loop's copy of the span.
    for (auto list : {std::span<const SToolbarResource>(kFrameToolbars), std::span<const SToolbarResource>(kPageToolbars),
                      std::span<const SToolbarResource>(kPaneToolbars)})
        for (const SToolbarResource& bar : list)
            if (bar.id == id)
                return &bar;
    return nullptr;
}

SToolButtonHelp ToolButtonHelp(const SToolButton& button)
{
    const std::string text = button.helpId ? LoadResourceString(button.helpId) : std::string();
    // Reached with help id 0 and also when the string table yields an empty text. A separator ends
    // up with two empty strings here.
    if (text.empty())
        return {button.label, button.label};
    const std::size_t brk = text.find('\n');
    if (brk == std::string::npos)
        return {text, text};
    // The tooltip is the first member, so the part after the break comes first. For "Shows a
    // curve\nCurve" the break is at index 13, giving the tooltip "Curve" and the prompt "Shows a
    // curve". Only the first break splits; a text that ends with it gives an empty tooltip.
    return {text.substr(brk + 1), text.substr(0, brk)};
}
