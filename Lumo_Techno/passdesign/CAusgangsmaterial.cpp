/*
 * Derives the billet's size at each stage of rolling from the entered cold size, and from that
 * size the section that enters the first pass. GetSize is the base on which GetStartSection builds
 * its area. Edits come in through ApplyChanges, which checks a record, stores it and then tells
 * the plan what kind of change it was. ReadText sets the values directly and sends no hint.
 */
#include "Lumo_Techno/passdesign/CAusgangsmaterial.h"

#include "Lumo_Basic/serialize/CArchiveNode.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CPChangeHint.h"
#include "Lumo_Techno/passdesign/CWalzenabmessung.h"
#include "Lumo_Techno/passdesign/CrossSectionType.h"

#include <cmath>
#include <numbers>
#include <set>

KS_IMPLEMENT_DYNCREATE(CAusgangsmaterial, CObject)

namespace {

bool Near(double a, double b)
{
    return std::abs(a - b) <= 1e-6;
}

} // namespace

bool SRawMaterialData::Matches(const SRawMaterialData& o) const
{
    return type == o.type && Near(size, o.size) && Near(oxide, o.oxide) && Near(expansion, o.expansion) &&
           Near(cooling, o.cooling) && Near(density, o.density) && Near(effective, o.effective);
}

double CAusgangsmaterial::GetSize(int stage, int pass) const
{
    const double h = values.size * (1.0 + values.expansion) - 2.0 * values.oxide;
    const double c = 1.0 + values.expansion;
    switch (stage) {
    case StageCold:
        return values.size;
    case StageHot:
        return h;
    case StageAfterAll:
        return (c - values.cooling) * h / c;
    case StageHotAtRoom:
        return h / c;
    case StageAfterPass: {
        // A plan whose finished product is its only product is finished
        // after no pass at all.
        const int n = plan ? plan->lastProduct : 1;
        // Cooling is spread evenly over the passes: of 0.01, pass 2 of 4 has used 0.005. At the
        // last pass the result equals StageAfterAll.
        const double share = n > 0 ? pass * values.cooling / n : values.cooling;
        return h / c * (c - share);
    }
    default:
        return 0.0;
    }
}

SCSData CAusgangsmaterial::GetStartSection(int stage) const
{
    SCSData record;
    record.Reset();
    record.productArea = 1.0;
    record.widthToHeight = 1.0;
    record.flashRadiusLeft = record.flashRadiusRight = 1.0;
    // Without a plan or its tool dimensions the radii of 1.0 set above stay.
    if (plan && plan->toolDimensions) {
        const SToolDimensions& tools = plan->toolDimensions->dimensions;
        record.flashRadiusLeft = record.flashRadiusRight = tools.flashRadiusDefault;
        record.productDraftAngle = tools.productAngleDefault;
        record.grooveDepth = tools.grooveDepth;
    }
    record.type = static_cast<uint32_t>(values.type);
    const double x = GetSize(stage, 0);
    // A size of 50 gives about 1963.5 for a round bar, and about 2454.2 for a square one with the
    // default fill factor.
    record.productArea = values.type == 1 ? std::numbers::pi * x * x / 4.0 : x * x * values.effective;
    return record;
}

// Nothing is stored or sent until all checks have passed, so a refused record leaves the values as
// they were. The set merges equal hints: a new size together with a new expansion sends the size
// hint once.
bool CAusgangsmaterial::ApplyChanges(const SRawMaterialData& record)
{
    if (record.Matches(values))
        return false;
    std::set<int> hints;
    if (record.type != values.type)
        hints.insert(CPH_RAW_MATERIAL_SHAPE);
    if (record.size != values.size || record.oxide != values.oxide)
        hints.insert(CPH_RAW_MATERIAL_SIZE);
    // With more cooling than expansion the bar would end up smaller than its hot size at room
    // temperature.
    if (record.expansion < 0.0 || record.expansion < record.cooling)
        return false;
    if (record.expansion != values.expansion || record.cooling != values.cooling)
        hints.insert(CPH_RAW_MATERIAL_SIZE);
    if (record.density != values.density)
        hints.insert(CPH_NONE);
    // The fill factor enters the area only for bars that are not round. The type tested is the one
    // before the edit.
    if (record.effective != values.effective && (values.type == 2 || values.type == 4))
        hints.insert(CPH_RAW_MATERIAL_SIZE);
    // A new fill factor alone on a round bar ends here and is not stored.
    if (hints.empty())
        return false;
    // The values are stored before the hints go out, so that whoever reacts to a hint reads the
    // new ones.
    values = record;
    if (plan)
        for (int hint : hints)
            plan->NotifyChange(hint, -1, -1);
    return true;
}

void CAusgangsmaterial::WriteText(CArchiveNode& parent) const
{
    CArchiveNode& node = parent.AddChild("rawmat");
    node.SetDword("version", 1);
    node.SetDword("type", static_cast<uint32_t>(values.type));
    node.SetDouble("size", values.size);
    node.SetDouble("expansion", values.expansion);
    node.SetDouble("cooling", values.cooling);
    node.SetDouble("oxide", values.oxide);
    node.SetDouble("density", values.density);
    node.SetDouble("effective", values.effective);
}

void CAusgangsmaterial::ReadText(const CArchiveNode& parent)
{
    const CArchiveNode* node = parent.GetChild("rawmat");
    if (!node)
        return;
    node->GetDword("version", 0);
    const uint32_t type = node->GetDword("type", 1);
    // A bar of no known shape would leave the billet without a section.
    values.type = type == 1 || type == 2 || type == 4 ? static_cast<int32_t>(type) : 1;
    // A stored NaN or infinity is replaced by the default, since it would spread through every
    // size derived from it.
    auto read = [&](const char* key, double def) {
        const double v = node->GetDouble(key, def);
        return std::isfinite(v) ? v : def;
    };
    values.size = read("size", 50.0);
    values.expansion = read("expansion", 0.015);
    values.cooling = read("cooling", 0.0);
    values.oxide = read("oxide", 0.0);
    values.density = read("density", 7850.0);
    values.effective = read("effective", 0.9816825);
}
