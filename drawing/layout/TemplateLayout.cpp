/*
 * Holds the settings of a drawing sheet, saves and loads them, and derives from them what the
 * sheet shows and where. Numbers and switches sit in plain slot arrays, and two tables give each
 * named slot its archive group, key and default. SetDefaults, Save and Load all walk these tables
 * by index, so a row must stand at the position of its enumerator. The queries at the end only
 * read the slots, the paper size and the layout kind.
 */
#include "drawing/layout/TemplateLayout.h"

#include "drawing/dimension/SBemStyle.h"

#include "Lumo_Basic/serialize/CArchiveNode.h"
#include "Lumo_Basic/util/IdCounter.h"

#include <cmath>
#include <ctime>
#include <numbers>
#include <stdexcept>

namespace {

// Row i describes values[i]. The default serves twice: for a new layout and for a key absent from
// a stored group. Renaming a group or key makes stored values of the old name unreadable.
struct SValueKey {
    const char* group;
    const char* key;
    double def;
};

// The same for switches[i], which the archive holds as the integers 1 and 0.
struct SSwitchKey {
    const char* group;
    const char* key;
    bool def;
};

// The hatch angles are kept in radians; this is 45 degrees.
constexpr double kQuarterPi = std::numbers::pi / 4.0;

// Group, key and default of every named value, in block order.
constexpr SValueKey kValueKeys[TLV_NAMED_COUNT] = {
    {"Scale", "productSideView", 1.0},
    {"Scale", "productCrosssection", 1.0},
    {"Scale", "toolCenter", 1.0},
    {"Scale", "toolFront", 1.0},
    {"Scale", "toolSideView", 1.0},
    {"Scale", "toolCrossection", 1.0},
    {"Margin", "frame", 10.0},
    {"Margin", "centerView", 10.0},
    {"Margin", "sideView", 10.0},
    {"Margin", "crossection", 10.0},
    {"Margin", "titleBlockTop", 10.0},
    {"Margin", "titleBlockLeft", 10.0},
    {"Line", "widthContour", 0.7},
    {"Line", "widthWitness", 0.35},
    {"Line", "widthCenter", 0.35},
    {"Line", "widthAnnotation", 0.25},
    {"Hatch", "angleCenterView", kQuarterPi},
    {"Hatch", "angleSideView", kQuarterPi},
    {"Hatch", "angleTheoCrosssection", kQuarterPi},
    {"Hatch", "angleRealCrosssection", kQuarterPi},
    {"Hatch", "angleMidCrosssection", kQuarterPi},
    {"Hatch", "distCenterView", 15.0},
    {"Hatch", "distSideView", 15.0},
    {"Hatch", "distTheoCrosssection", 10.0},
    {"Hatch", "distRealCrosssection", 10.0},
    {"Hatch", "distMidCrosssection", 10.0},
    {"Annotation", "arrowLength", 3.5},
    {"Annotation", "dimTextHeight", 3.5},
    {"Annotation", "generalTextHeight", 4.5},
    {"Titleblock", "nameTextHeight", 5.0},
    {"Titleblock", "titleTextHeight", 7.2},
};

// Group, key and default of every named switch, in block order.
constexpr SSwitchKey kSwitchKeys[TLS_NAMED_COUNT] = {
    {"ProductComponents", "showSideViewProduct", true},
    {"ProductComponents", "showTheoCrosssectionProduct", true},
    {"ProductComponents", "showRealCrosssectionProduct", false},
    {"ProductComponents", "showMidCrosssectionCSProduct", false},
    {"ImpressionComponents", "showCenterView", true},
    {"ImpressionComponents", "showSideViewImpression", true},
    {"ImpressionComponents", "showFrontViewImpression", true},
    {"ImpressionComponents", "showTheoCrosssectionImpression", true},
    {"ImpressionComponents", "showRealCrosssectionImpression", false},
    {"ImpressionComponents", "showMidCrosssectionImpression", false},
    {"Titleblock", "showTitleBlock", true},
    {"Frame", "showFrame", true},
    {"Frame", "showCutAndBendMarks", false},
    {"Frame", "showPageBorder", false},
    {"Hatch", "reverseCenterView", false},
    {"Hatch", "reverseSideView", false},
    {"Hatch", "reverseTheoCrosssection", false},
    {"Hatch", "reverseRealCrosssection", false},
    {"Hatch", "reverseMidCrosssection", false},
    {"Frame", "doubleFrame", true},
    {"Frame", "stapleMarker", false},
    {"Frame", "gridMarkersTop", true},
    {"Frame", "gridMarkersBot", true},
    {"Frame", "gridMarkersLeft", true},
    {"Frame", "gridMarkersRight", true},
    {"Annotation", "markArcCenter", true},
    {"Titleblock", "blockRevison", false},
    {"Titleblock", "blockUsage", false},
    {"Titleblock", "bigGrid", false},
    {"PassComponents", "showPass1", true},
    {"PassComponents", "showPass2", true},
    {"PassComponents", "showPass3", true},
    {"PassComponents", "showPass4", true},
    {"PassComponents", "showPass5", true},
};

// The groups in the order they are written.
constexpr const char* kGroups[] = {"Scale",      "Margin",         "Line",
                                   "Hatch",      "Annotation",     "Titleblock",
                                   "PassComponents", "ProductComponents", "ImpressionComponents",
                                   "Frame"};

// Entry i is the archive key of texts.texts[i], so the order has to match the text block. A
// changed key makes the text stored under the old one load as empty.
constexpr const char* kTextKeys[TitleblockText::kCount] = {
    "designer", "title1",  "title2",    "company1",   "company2", "drawingNumber",
    "time",     "page",    "replaceFor", "replacedBy", "usage",    "tolerance",
    "finish",   "scale",   "weight",    "material",   "blank",    "die",
};

// The position is the layout kind: 2 gives "Toolsegment + Product", and from 9 on LayoutKindName
// returns an empty string.
constexpr const char* kLayoutNames[] = {
    "Toolsegment standard", "Toolsegment + Frontview", "Toolsegment + Product",
    "Finished part warm",   "Finished part cold",      "Roller products warm",
    "Roller products cold", "Calibration plan warm",   "Calibration plan cold",
};

// Largest difference at which two paper sides still count as equal: 210 and 210.005 match, 210 and
// 210.02 do not.
constexpr double kPaperSizeTolerance = 0.01;

// Today's date as the locale writes it, for the title block.
std::string LocalDateText()
{
    // A clock or conversion failure throws, and since the constructor calls this function,
    // creating a layout can throw too.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (now == static_cast<std::time_t>(-1) || localtime_r(&now, &local) == nullptr)
        throw std::invalid_argument("the current local time cannot be converted");
    char buffer[128];
    // strftime returns 0 when the text does not fit, and the buffer is then not to be read.
    // Building the string from n gives an empty date in that case.
    const std::size_t n = std::strftime(buffer, sizeof buffer, "%x", &local);
    return std::string(buffer, n);
}

} // namespace

const char* LayoutKindName(uint32_t kind)
{
    return kind < std::size(kLayoutNames) ? kLayoutNames[kind] : "";
}

const char* TitleblockText::Key(int i)
{
    return i >= 0 && i < kCount ? kTextKeys[i] : "";
}

TemplateLayout::TemplateLayout() : id(DrawGlobalId())
{
    // The date is set here and not in SetDefaults, so resetting a layout later keeps the title
    // block texts as they are.
    texts.time() = LocalDateText();
    SetDefaults();
}

void TemplateLayout::SetDefaults()
{
    // Clears the whole array first, so slots beyond the named ones hold 0 and do not upset the
    // comparison, which covers every slot.
    values.fill(0.0);
    for (int i = 0; i < TLV_NAMED_COUNT; ++i)
        values[i] = kValueKeys[i].def;
    switches.fill(false);
    for (int i = 0; i < TLS_NAMED_COUNT; ++i)
        switches[i] = kSwitchKeys[i].def;
    layout = LAYOUT_TOOLSEGMENT_PRODUCT;
    paper = PaperFormat{};
    landscape = true;
    language = 1;
}

// The id and version are left out, so two separately created layouts with the same settings are
// equal. The title block texts do count, including the date, so default layouts made on different
// days can differ.
bool TemplateLayout::operator==(const TemplateLayout& other) const
{
    // Exact slot comparison on purpose: a NaN value never equals anything.
    for (int i = 0; i < kValueSlots; ++i)
        if (!(values[i] == other.values[i]))
            return false;
    return switches == other.switches && layout == other.layout && paper.format == other.paper.format &&
           std::fabs(paper.width - other.paper.width) <= kPaperSizeTolerance &&
           std::fabs(paper.height - other.paper.height) <= kPaperSizeTolerance && landscape == other.landscape &&
           language == other.language && texts.texts == other.texts.texts;
}

void TemplateLayout::Save(CArchiveNode& node) const
{
    CArchiveNode& root = node.AddChild("TemplateLayout");
    root.SetDword("version", static_cast<uint32_t>(version));
    root.SetDword("layout", layout);

    CArchiveNode& paperNode = root.AddChild("PaperFormat");
    paperNode.SetInt("format", paper.format);
    paperNode.SetDouble("width", paper.width);
    paperNode.SetDouble("heigt", paper.height); // the stored key is spelled so

    root.SetDword("orientation", landscape ? 1u : 0u);
    root.SetDword("language", language);

    // Creating the groups up front fixes their order in the archive. In slot order PassComponents
    // would come last instead of right after Titleblock. The loops below rely on AddChild
    // returning the group that is already there.
    for (const char* group : kGroups)
        root.AddChild(group);
    for (int i = 0; i < TLV_NAMED_COUNT; ++i)
        root.AddChild(kValueKeys[i].group).SetDouble(kValueKeys[i].key, values[i]);
    for (int i = 0; i < TLS_NAMED_COUNT; ++i)
        root.AddChild(kSwitchKeys[i].group).SetInt(kSwitchKeys[i].key, switches[i] ? 1 : 0);

    CArchiveNode& textNode = root.AddChild("TitleblockText");
    for (int i = 0; i < TitleblockText::kCount; ++i)
        textNode.SetString(kTextKeys[i], texts.texts[i]);
}

void TemplateLayout::Load(const CArchiveNode& node)
{
    // Without a stored layout the object keeps all its present settings.
    const CArchiveNode* root = node.GetChild("TemplateLayout");
    if (!root)
        return;
    (void)root->GetDword("version", 0); // read for older files; nothing depends on it yet
    layout = root->GetDword("layout", LAYOUT_TOOLSEGMENT_PRODUCT);

    if (const CArchiveNode* paperNode = root->GetChild("PaperFormat")) {
        paper.format = paperNode->GetInt("format", PaperFormat{}.format);
        // A side that is no finite length reads as a missing one: an endless
        // sheet has no frame to draw, and it would not even compare equal to
        // itself once saved and read again.
        const auto side = [paperNode](const char* key) {
            const double v = paperNode->GetDouble(key, 0.0);
            return std::isfinite(v) ? v : 0.0;
        };
        paper.width = side("width");
        paper.height = side("heigt");
    }
    // Any nonzero value means landscape. A missing key reads as 0 and so as portrait, whereas
    // SetDefaults chooses landscape.
    landscape = root->GetDword("orientation", 0) != 0;
    language = root->GetDword("language", 1);

    // A missing group leaves its slots as they were, while a missing key inside a present group
    // takes the default from the table. Loading into a used layout can therefore keep some of its
    // old values.
    for (int i = 0; i < TLV_NAMED_COUNT; ++i)
        if (const CArchiveNode* group = root->GetChild(kValueKeys[i].group))
            values[i] = group->GetDouble(kValueKeys[i].key, kValueKeys[i].def);
    for (int i = 0; i < TLS_NAMED_COUNT; ++i)
        if (const CArchiveNode* group = root->GetChild(kSwitchKeys[i].group))
            switches[i] = group->GetInt(kSwitchKeys[i].key, kSwitchKeys[i].def ? 1 : 0) != 0;

    // Once the text node exists, each key it lacks empties its text, including the date set by the
    // constructor.
    if (const CArchiveNode* textNode = root->GetChild("TitleblockText"))
        for (int i = 0; i < TitleblockText::kCount; ++i)
            texts.texts[i] = textNode->GetString(kTextKeys[i], "");
}

BoundingBox2D TemplateLayout::GetFrameExtents() const
{
    const double x = PaperExtentX();
    const double y = PaperExtentY();
    const bool doubleFrame = switches[TLS_DOUBLE_FRAME];
    // A side with grid markers (or any side of a double frame) leaves room for the marker band.
    auto inset = [&](TemplateLayoutSwitch markers) { return doubleFrame || switches[markers] ? 10.0 : 5.0; };
    BoundingBox2D box;
    // The paper may extend to either side of the origin, so min and max with 0 find its edges
    // before the insets move inwards. With a double frame an extent of 420 gives x from 10 to 410,
    // and one of -420 gives -410 to -10.
    box.xmin = std::min(x, 0.0) + inset(TLS_GRID_MARKERS_LEFT);
    box.xmax = std::max(x, 0.0) - inset(TLS_GRID_MARKERS_RIGHT);
    box.ymin = std::min(y, 0.0) + inset(TLS_GRID_MARKERS_BOT);
    box.ymax = std::max(y, 0.0) - inset(TLS_GRID_MARKERS_TOP);
    return box;
}

BoundingBox2D TemplateLayout::GetTitleBlockExtents() const
{
    // A hidden title block yields a default-constructed box.
    if (!switches[TLS_SHOW_TITLE_BLOCK])
        return {};
    // The block hangs on the corner of largest x and y, 5 inside the paper edge whatever inset the
    // frame has, and grows from there towards smaller values.
    const double right = std::max(PaperExtentX(), 0.0) - 5.0;
    const double top = std::max(PaperExtentY(), 0.0) - 5.0;
    // The size is counted in grid cells: the revision part adds 21 columns and the usage part 4
    // rows. The plain block on the small grid measures 51 * 2.54 = 129.54 by 9 * 4.23 = 38.07, so
    // on paper 420 wide it runs from x = 285.46 to 415. The big grid makes it 183.6 by 50.4.
    const int columns = switches[TLS_TITLEBLOCK_REVISION] ? 72 : 51;
    const int rows = switches[TLS_TITLEBLOCK_USAGE] ? 13 : 9;
    const bool big = switches[TLS_TITLEBLOCK_BIG_GRID];
    const double w = columns * (big ? 3.6 : 2.54);
    const double h = rows * (big ? 5.6 : 4.23);
    BoundingBox2D box;
    box.Add(right - w, top - h);
    box.Add(right, top);
    return box;
}

bool TemplateLayout::IsComponentShown(int pass, int kind) const
{
    // Pass 0 reads TLS_SHOW_PASS1 and pass 4 the switch four places on, so the five pass switches
    // must stay consecutive. A pass outside 0 to 4, such as -1, belongs to no switch and goes on
    // to the kind test.
    if (pass >= 0 && pass <= 4 && !switches[TLS_SHOW_PASS1 + pass])
        return false;
    // Kinds 1 to 5 follow their own switch, the others the layout kind alone. Layout 0 shows 8 to
    // 10; layout 2 shows 7 to 10, 13 and 14; layout 3 shows 6 and 7. Kinds not listed are hidden.
    switch (kind) {
    case 1: return switches[TLS_SHOW_FRAME];
    case 2: return switches[TLS_SHOW_PAGE_BORDER];
    case 3: return switches[TLS_SHOW_CUT_AND_BEND_MARKS];
    case 4: return switches[TLS_SHOW_TITLE_BLOCK];
    case 5: return switches[TLS_STAPLE_MARKER];
    case 6: return layout >= 3 && layout <= 8;
    case 7: return layout >= 2 && layout <= 8;
    case 8:
    case 9:
    case 10: return layout <= 2;
    case 13:
    case 14: return layout == 1 || layout == 2;
    default: return false;
    }
}

SBemStyle TemplateLayout::GetDimensionStyle() const
{
    // Fields not set below keep the defaults of SBemStyle.
    SBemStyle style;
    style.arrowLength = values[TLV_ARROW_LENGTH];
    style.textHeight = values[TLV_DIM_TEXT_HEIGHT];
    return style;
}
