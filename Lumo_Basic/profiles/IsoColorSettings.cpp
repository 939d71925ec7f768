/*
 * Turns raw samples into the values to be coloured, builds the legend texts and supplies the
 * tables that describe the iso modes. The current mode drives the work: ToDisplayValue picks its
 * conversion by it, and BuildLegend takes the limits from the per-mode entries and the unit from
 * the shared mode table. The surface and rolling rows are constants that become maps on first use
 * and are merged into the shared table, which starts empty. Until a mode has been entered there,
 * its unit comes out as "NN".
 */
#include "Lumo_Basic/profiles/IsoColorSettings.h"

#include "Lumo_Basic/strings/StringTable.h"
#include "Lumo_Basic/util/NumberText.h"

#include <cmath>

// Resolves mode 0 to the current mode and returns null if that is 0 too, or if the mode has no
// entry. It never inserts, which lets the three const getters share it and supply their own zero
// or false.
const SIsoModeEntry* IsoColorSettings::Find(int mode) const
{
    if (mode == 0)
        mode = isoMode;
    if (mode == 0)
        return nullptr;
    auto it = perMode.find(mode);
    return it == perMode.end() ? nullptr : &it->second;
}

double IsoColorSettings::GetMinValue(int mode) const
{
    const SIsoModeEntry* e = Find(mode);
    return e ? e->minValue : 0.0;
}

double IsoColorSettings::GetMaxValue(int mode) const
{
    const SIsoModeEntry* e = Find(mode);
    return e ? e->maxValue : 0.0;
}

bool IsoColorSettings::GetTopDown(int mode) const
{
    const SIsoModeEntry* e = Find(mode);
    return e ? e->topDown : false;
}

SIsoModeEntry& IsoColorSettings::GetEntry(int mode)
{
    // Inserting into a std::map leaves references to other entries valid, so a caller may hold one
    // entry while asking for another.
    return perMode[mode];
}

namespace {

constexpr uint32_t kDegreeId = 31834;
constexpr uint32_t kUnknownUnitId = 30581;
const SStringEntry kUnitTexts[] = {
    {kDegreeId, "\xC2\xB0"}, {31839, "mm"}, {31840, "mm\xC2\xB2"}, {31842, "%"}, {8619, " "}, {kUnknownUnitId, "NN"},
};

} // namespace

std::vector<std::string> IsoColorSettings::BuildLegend() const
{
    // The five equal steps give six labels with both limits included. Limits 3 and 100 step by
    // 19.4: 3, 22.4, 41.8, 61.2, 80.6 and 100. If the upper limit is below the lower one, the
    // labels simply descend.
    const double lo = GetMinValue();
    const double hi = GetMaxValue();
    const std::string suffix = IsoUnitSuffix(isoMode);
    std::vector<std::string> labels;
    for (int i = 0; i < 6; ++i)
        labels.push_back(DoubleToString(lo + i * (hi - lo) / 5, 1) + suffix);
    return labels;
}

std::string IsoUnitSuffix(int mode)
{
    // Mode 0 and modes absent from the table keep this id. An id of 0 found in the table is a
    // different case: it means no unit and gives an empty suffix.
    uint32_t unitId = kUnknownUnitId;
    if (mode != 0) {
        auto it = GetIsoModeTable().find(mode);
        if (it != GetIsoModeTable().end())
            unitId = static_cast<uint32_t>(it->second.unitId);
    }
    const std::string unit = unitId == 0 ? std::string() : LoadResourceStringOr(unitId, kUnitTexts);
    return unit.empty() ? std::string() : (unitId == kDegreeId ? unit : " " + unit);
}

IsoColorSettings& GetIsoColorSettings()
{
    static IsoColorSettings settings;
    return settings;
}

IsoModeTable& GetIsoModeTable()
{
    static IsoModeTable table;
    return table;
}

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
// Stands for a flat or filtered-out sample: above every default upper limit.
constexpr double kFlatRadius = 1000.0;

// The curvature a radius mode shows; in modes 10-12 one of the two
// principal curvatures.
double ChosenCurvature(int mode, double a, double b)
{
    // Modes 4 to 9 and 19 carry their curvature in the first value; the second is ignored.
    if (mode < 10 || mode > 12)
        return a;
    // With a the smaller of the two, these two tests pick the stronger curvature and so the
    // tighter radius: -0.2 and -0.1 give -0.2, a radius of 5.
    if (a < 0.0 && b < 0.0)
        return a;
    if (a > 0.0 && b > 0.0)
        return b;
    // From here the signs differ or one value is zero. Mode 12 takes the first value, mode 11 the
    // second, and mode 10 the larger magnitude, with a tie going to b.
    if (mode == 12)
        return a;
    if (mode == 11)
        return b;
    return std::fabs(a) > std::fabs(b) ? a : b;
}

double RadiusOf(double k)
{
    // Handled before the division: a flat sample has no finite radius and takes the upper bound.
    if (k == 0.0)
        return kFlatRadius;
    if (std::isinf(k))
        return 0.0;
    const double r = 1.0 / k;
    // Keeps the sign while limiting the size: a curvature of 0.0005 would give 2000 and becomes
    // 1000, and -0.0005 becomes -1000.
    return r > kFlatRadius ? kFlatRadius : (r < -kFlatRadius ? -kFlatRadius : r);
}

} // namespace

double IsoColorSettings::ToDisplayValue(const double sample[2]) const
{
    const int mode = isoMode;
    // For these modes the samples are curvatures and are inverted first, so the switch below sees
    // a signed radius. Mode 19 has no case of its own and keeps that sign.
    const bool radius = (mode >= 4 && mode <= 12) || mode == 19;
    const double v = radius ? RadiusOf(ChosenCurvature(mode, sample[0], sample[1])) : sample[0];
    switch (mode) {
    case 1: case 2: case 3: case 13: case 26:
        return v * kDegreesPerRadian;
    case 18: case 20:
        return std::fabs(v * kDegreesPerRadian);
    case 4: case 7: case 10:
        return std::fabs(v);
    // Negative radii are filtered out by moving them to 1000: a curvature of -0.05 gives -20 and
    // ends as 1000.
    case 5: case 8: case 11:
        return v >= 0.0 ? v : kFlatRadius;
    // The mirror of the case above: positive radii are filtered out and negative ones lose their
    // sign, so -20 is shown as 20.
    case 6: case 9: case 12:
        return v > 0.0 ? kFlatRadius : -v;
    // Fractions become percentages, 0.25 giving 25.
    case 14: case 24: case 27:
        return v * 100.0;
    default:
        return v;
    }
}

namespace {

// A plain row with a character pointer for the key, so that the tables below can be compile-time
// constants. The initialisers are positional: swapping two of the int fields would still compile.
struct IsoModeRow {
    int mode;
    const char* key;
    int command, nameId, unitId;
    bool inverted;
    double min, max;
};

// The same ids appear in kUnitTexts, which holds a fallback text for each. A new unit needs an
// entry in both places.
constexpr int kDegree = 31834, kMillimetre = 31839, kPercent = 31842, kSquareMillimetre = 31840, kBlank = 8619;

// The signed and filtered variants of one radius share a view command and differ in mode and name,
// so a command alone does not identify a mode. The keys are also the names under which limits are
// saved; renaming one detaches the values already stored for it.
constexpr IsoModeRow kSurfaceRows[] = {
    {1, "kinks_u", 20750, 30610, kDegree, false, 0.1, 10},
    {2, "kinks_v", 20751, 30612, kDegree, false, 0.1, 10},
    {3, "kinks_uv", 20752, 30611, kDegree, false, 0.1, 10},
    {4, "radius_u", 20753, 30613, kMillimetre, true, 3, 100},
    {5, "radius_u_concave", 20753, 30614, kMillimetre, true, 3, 100},
    {6, "radius_u_convex", 20753, 30615, kMillimetre, true, 3, 100},
    {7, "radius_v", 20754, 30616, kMillimetre, true, 3, 100},
    {8, "radius_v_concave", 20754, 30617, kMillimetre, true, 3, 100},
    {9, "radius_v_convex", 20754, 30618, kMillimetre, true, 3, 100},
    {10, "radius_uv", 20755, 30619, kMillimetre, true, 3, 100},
    {11, "radius_uv_concave", 20755, 30620, kMillimetre, true, 3, 100},
    {12, "radius_uv_convex", 20755, 30621, kMillimetre, true, 3, 100},
    {13, "draft_angle", 20756, 30609, kDegree, true, 1, 90},
};

// Numbering continues at 14, so no row here replaces a surface mode when the tables are merged.
constexpr IsoModeRow kRollingRows[] = {
    {14, "reduction", 20757, 30100, kPercent, false, 0.1, 45},
    {15, "height", 20758, 30091, kMillimetre, true, 10, 200},
    {16, "width", 20759, 30103, kMillimetre, true, 10, 200},
    {17, "leading_groove_depth", 20760, 30095, kMillimetre, true, 0.1, 10},
    {18, "product_draft_angle", 20761, 30099, kDegree, true, 0.1, 30},
    {19, "flash_radius", 20762, 30090, kMillimetre, true, 3, 30},
    {20, "impr_draft_angle", 20763, 30094, kDegree, true, 0.1, 30},
    {21, "height_correction", 20764, 30092, kMillimetre, false, -30, 30},
    {22, "width_correction", 20765, 30104, kMillimetre, false, -30, 30},
    {23, "length_correction", 20766, 30096, kMillimetre, false, -30, 30},
    {24, "relative_motion", 20767, 30101, kPercent, false, -10, 10},
    {25, "width_difference", 20768, 30105, kMillimetre, false, -50, 50},
    {26, "attack_angle", 20769, 30088, kDegree, false, -35, 35},
    {27, "filling_degree", 20770, 30089, kPercent, false, 90, 110},
    {28, "product_cs_area", 20771, 30098, kSquareMillimetre, true, 100, 30000},
    {29, "impression_cs_area", 20772, 30093, kSquareMillimetre, true, 100, 30000},
    {30, "width_to_height", 20773, 30106, kBlank, false, 1, 5},
};

// The English names of the modes, for the legend and the isolines menu.
const SStringEntry kIsoModeNames[] = {
    {30610, "Kinks (cross)"},
    {30612, "Kinks (long)"},
    {30611, "Kinks (long/cross)"},
    {30613, "Radius (cross, concave/convex)"},
    {30614, "Radius (cross, concave)"},
    {30615, "Radius (cross, convex)"},
    {30616, "Radius (long, concave/convex)"},
    {30617, "Radius (long, concave)"},
    {30618, "Radius (long, convex)"},
    {30619, "Radius (long/cross, concave/convex)"},
    {30620, "Radius (long/cross, concave"},
    {30621, "Radius (long/cross, convex)"},
    {30609, "Draft angle"},
    {30100, "Reduction"},
    {30091, "Height"},
    {30103, "Width"},
    {30095, "Leading groove depth"},
    {30099, "Product draft angle"},
    {30090, "Flash corner radius"},
    {30094, "Impression draft angle"},
    {30092, "Height Correction"},
    {30104, "Width correction"},
    {30096, "Length correction"},
    {30101, "Relative motion"},
    {30105, "Width difference"},
    {30088, "Attack Angle"},
    {30089, "Filling degree"},
    {30098, "Product cross-section area"},
    {30093, "Impression cross-section area"},
    {30106, "Relation width to height"},
};

// The array is taken by reference so that its length is deduced. Should two rows share a mode
// number, the later one would win.
template <std::size_t N>
IsoModeTable TableOf(const IsoModeRow (&rows)[N])
{
    IsoModeTable table;
    for (const IsoModeRow& r : rows)
        table[r.mode] = SIsoMode{r.key, r.command, r.nameId, r.unitId, r.inverted, r.min, r.max};
    return table;
}

} // namespace

const IsoModeTable& SurfaceIsoModes()
{
    static const IsoModeTable table = TableOf(kSurfaceRows);
    return table;
}

const IsoModeTable& RollingIsoModes()
{
    static const IsoModeTable table = TableOf(kRollingRows);
    return table;
}

void MergeIsoModeTables(IsoModeTable& table)
{
    // Entries with the same mode number are overwritten and others stay, so merging twice gives
    // the same result as merging once.
    for (const IsoModeTable* part : {&SurfaceIsoModes(), &RollingIsoModes()})
        for (const auto& [mode, entry] : *part)
            table[mode] = entry;
}

std::string LoadIsoModeName(const SIsoMode& mode)
{
    return mode.nameId == 0 ? std::string() : LoadResourceStringOr(static_cast<uint32_t>(mode.nameId), kIsoModeNames);
}
