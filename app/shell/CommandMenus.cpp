#include "app/shell/CommandMenus.h"

#include "Lumo_Basic/profiles/IsoColorSettings.h"

#include <set>

namespace {

// Toolbar buttons that open a command menu.
constexpr int kShowHideButton = 20640;
constexpr int kNewCurveButton = 20665;
constexpr int kLabelButton = 20661;
constexpr int kIsolinesButton = 20453;
constexpr int kViewpointButton = 20700;
constexpr int kProductsButton = 3956;
constexpr int kSketchButton = 2454;

std::vector<SCommandMenuItem> ShowHideMenu()
{
    return {{20621, "Show all curves"},
            {20622, "Hide all curves"},
            {0, ""},
            {20640, "Hide all curves except this"},
            {20642, "Show or hide the curve"}};
}

std::vector<SCommandMenuItem> NewCurveMenu()
{
    return {{20665, "&CAD Based Mass Data"},
            {20666, "&Select new CAD Files for mass distribution ..."},
            {0, ""},
            {20623, "&Import curve(s) ..."},
            {20624, "New &empty curve"}};
}

// The predefined viewpoints 20701-20712; the first eight are named after
// their axes.
std::vector<SCommandMenuItem> ViewpointMenu()
{
    static constexpr const char* kNames[] = {"View 1: +X, +Y", "View 2: +X, -Y", "View 3: +X, +Z", "View 4: +X, -Z",
                                             "View 5: +Y, +X", "View 6: +Y, -X", "View 7: +Y, +Z", "View 8: +Y, -Z",
                                             "View 9",         "View 10",        "View 11",        "View 12"};
    std::vector<SCommandMenuItem> menu;
    for (int i = 0; i < 12; ++i)
        menu.push_back({kViewpointButton + 1 + i, kNames[i]});
    return menu;
}

// The products page's choice of the product shown.
std::vector<SCommandMenuItem> ProductsMenu()
{
    return {{3957, "Billet"}, {3958, "Previous product"}, {3959, "Next product"}, {3962, "Finished Product"}};
}

std::vector<SCommandMenuItem> LabelMenu()
{
    // Tools that stay on until they end: the one in use is ticked.
    return {{20655, "Digitize target curve", true},   {20656, "Point label - Circle", true},
            {20657, "Point label - Square", true},    {20658, "Horizontal distance label", true},
            {20659, "Vertical distance label", true}, {0, ""},
            {20660, "Delete labels of this curve", true}};
}

// One entry per iso-mode command, named after the first mode it chooses
// (a family of concave/convex variants shares one command); the surface
// modes first, the rolling modes after a separator.
void AppendIsoModes(const IsoModeTable& table, std::set<int>& seen, std::vector<SCommandMenuItem>& menu)
{
    for (const auto& [mode, row] : table) {
        if (row.command == 0 || !seen.insert(row.command).second)
            continue;
        menu.push_back({row.command, LoadIsoModeName(row), true});
    }
}

std::vector<SCommandMenuItem> IsolinesMenu()
{
    std::vector<SCommandMenuItem> menu;
    std::set<int> seen;
    AppendIsoModes(SurfaceIsoModes(), seen, menu);
    menu.push_back({0, ""});
    AppendIsoModes(RollingIsoModes(), seen, menu);
    return menu;
}

// The sketch page: the contour, what the page shows, and the tools that
// place the background picture and give it its real size. Tools and shown
// layers are ticked while in force.
std::vector<SCommandMenuItem> SketchMenu()
{
    return {{2437, "Draw new contour", true},
            {2438, "Edit contour", true},
            {2435, "Delete selected corner"},
            {2434, "Delete contour"},
            {0, ""},
            {2442, "Show grid", true},
            {2453, "Show background picture", true},
            {0, ""},
            {2455, "Move origin along X", true},
            {2456, "Measure picture along X", true},
            {2457, "Measure picture along Y", true},
            {2458, "Reset picture position"}};
}

} // namespace

std::vector<SCommandMenuItem> GetCommandMenu(int buttonCommand)
{
    switch (buttonCommand) {
    case kShowHideButton: return ShowHideMenu();
    case kNewCurveButton: return NewCurveMenu();
    case kLabelButton: return LabelMenu();
    case kIsolinesButton: return IsolinesMenu();
    case kViewpointButton: return ViewpointMenu();
    case kProductsButton: return ProductsMenu();
    case kSketchButton: return SketchMenu();
    default: return {};
    }
}
