/*
 * Writes the tool dimensions into an archive node and reads them back. Both directions have to
 * agree on keys and units: angles are radians in memory and degrees in the archive, converted by
 * the function handed to the array helpers. Reading starts from fresh built-in values, so nothing
 * of an earlier state survives, and a missing key falls back to a default.
 */
#include "Lumo_Techno/passdesign/CWalzenabmessung.h"

#include "Lumo_Basic/serialize/CArchiveNode.h"

#include <algorithm>
#include <numbers>

KS_IMPLEMENT_DYNCREATE(CWalzenabmessung, CObject)

namespace {

constexpr const char* kProduct = "Brinmar";

double ToDegrees(double v) { return v * 180.0 / std::numbers::pi; }
double ToRadians(double v) { return v * std::numbers::pi / 180.0; }
double AsIs(double v) { return v; }

// The roll groove depth has always been stored as "grooveDepth", which peers
// read as the side groove's depth. The sections' leading groove depth once
// shared that key and was lost on every save; it has its own key now.
constexpr const char* kRollGrooveDepthKey = "grooveDepth";
constexpr const char* kLeadingGrooveDepthKey = "leadingGrooveDepth";

// The convert function lets widths and angles share one path; widths pass through AsIs unchanged.
CArchiveValue DoubleArray(const std::array<double, SToolDimensions::kToolCount>& values, double (*convert)(double))
{
    CArchiveValueArray elements;
    for (double v : values)
        elements.push_back(CArchiveValue::Double(convert(v)));
    return CArchiveValue::Array(std::move(elements));
}

// At most five doubles, in order; elements missing or of another type keep theirs.
void ReadDoubleArray(const CArchiveNode& node, const char* key, double (*convert)(double),
                     std::array<double, SToolDimensions::kToolCount>& values)
{
    const CArchiveValueArray* elements = node.GetArray(key);
    if (!elements)
        return;
    // The shorter length counts, so surplus elements are ignored and a short array leaves the
    // remaining values alone.
    const std::size_t n = std::min(elements->size(), values.size());
    for (std::size_t i = 0; i < n; ++i)
        if ((*elements)[i].GetType() == AVT_DOUBLE)
            values[i] = convert((*elements)[i].GetDouble());
}

} // namespace

CWalzenabmessung::CWalzenabmessung()
{
    dimensions.Complete();
}

void CWalzenabmessung::WriteText(CArchiveNode& parent) const
{
    // The node is a child made here, whereas ReadText expects to be given that child itself and
    // not its parent.
    CArchiveNode& node = parent.AddChild("toolDimensions");
    const SToolDimensions& d = dimensions;
    node.SetString("product", kProduct);
    node.SetInt("sameWidth", d.sameWidth ? 1 : 0);
    node.SetInt("sameAngle", d.sameAngle ? 1 : 0);
    node.SetDouble("diameterOuter", d.diameterOuter);
    node.SetDouble("diameterInner", d.diameterInner);
    // Only the first corner radius is stored; after reading, the others hold their built-in
    // values.
    node.SetDouble("toolCornerRadius", d.toolCornerRadius[0]);
    node.SetDouble("flashSize", d.flashSize);
    node.SetDouble("flashRadiusDefault", d.flashRadiusDefault);
    node.SetDouble("cutterRadius", d.cutterRadius);
    node.SetDouble("productAngleDefault", d.productAngleDefault);
    node.SetDouble(kLeadingGrooveDepthKey, d.grooveDepth);
    node.SetDouble("grooveRadius", d.grooveRadius);
    node.SetDouble("innerGrooveRadius", d.innerGrooveRadius);
    node.SetDouble("outerGrooveRadius", d.outerGrooveRadius);
    node.SetDouble(kRollGrooveDepthKey, d.rollGrooveDepth);
    node.SetDouble("grooveChampfer", d.grooveChampfer);
    node.SetDouble("grooveCornerRadius", d.grooveCornerRadius);
    node.SetDouble("innerFeatherRadius", d.innerFeatherRadius);
    node.SetDouble("featherDepth", d.featherDepth);
    node.SetValue("toolWidth", DoubleArray(d.toolWidth, AsIs));
    node.SetValue("toolAngle", DoubleArray(d.toolAngle, ToDegrees));
}

void CWalzenabmessung::ReadText(const CArchiveNode& node)
{
    dimensions = SToolDimensions{};
    // A node without the key counts as this product's own, because the default is the name
    // compared with. The reset above has already happened, so a foreign node leaves the built-in
    // values and not the previous ones.
    if (node.GetString("product", kProduct) != kProduct)
        return;
    SToolDimensions& d = dimensions;
    // Any number other than 0 is brought to 1.
    d.sameWidth = node.GetInt("sameWidth", 1) != 0 ? 1 : 0;
    d.sameAngle = node.GetInt("sameAngle", 1) != 0 ? 1 : 0;
    d.diameterOuter = node.GetDouble("diameterOuter", 370.0);
    d.diameterInner = node.GetDouble("diameterInner", 240.0);
    d.toolCornerRadius[0] = node.GetDouble("toolCornerRadius", 5.0);
    d.flashSize = node.GetDouble("flashSize", 4.0);
    d.flashRadiusDefault = node.GetDouble("flashRadiusDefault", 3.0);
    d.cutterRadius = node.GetDouble("cutterRadius", 3.1);
    d.productAngleDefault = node.GetDouble("productAngleDefault", 0.0);
    // Files without the key of their own held one depth for both, as before.
    d.grooveDepth = node.GetDouble(kLeadingGrooveDepthKey, node.GetDouble(kRollGrooveDepthKey, 1.5));
    d.grooveRadius = node.GetDouble("grooveRadius", 500.0);
    d.innerGrooveRadius = node.GetDouble("innerGrooveRadius", 320.0);
    d.outerGrooveRadius = node.GetDouble("outerGrooveRadius", 340.0);
    d.rollGrooveDepth = node.GetDouble(kRollGrooveDepthKey, 7.0);
    d.grooveChampfer = node.GetDouble("grooveChampfer", 1.0);
    d.grooveCornerRadius = node.GetDouble("grooveCornerRadius", 1.0);
    d.innerFeatherRadius = node.GetDouble("innerFeatherRadius", 320.0);
    d.featherDepth = node.GetDouble("featherDepth", 6.0);
    ReadDoubleArray(node, "toolWidth", AsIs, d.toolWidth);
    // An absent array or an element that is no double keeps the built-in angle, which is in
    // radians already and is not converted.
    ReadDoubleArray(node, "toolAngle", ToRadians, d.toolAngle);
}
