/*
 * Holds the data record of one cross section and derives its contours on demand. Accessors such as
 * GetDimension and GetContourCurve first ask for an update, which for the product returns at once
 * while its valid flag is set. Otherwise the size parameter is varied until the outline built by
 * the derived shape encloses productArea. Pieces 0 and 1 belong to the product, the rest to the
 * grooves, with a spline cached per piece. The host supplies tool dimensions, coefficient and
 * previous section, and is told when contours are discarded.
 */
#include "Lumo_Techno/passdesign/CQuerschnitt.h"

#include "Lumo_Basic/serialize/CArchiveNode.h"
#include "Lumo_Techno/passdesign/CrossSectionType.h"
#include "Lumo_Techno/passdesign/ISectionHost.h"
#include "Lumo_Techno/passdesign/QuerschnittFactory.h"
#include "Lumo_Techno/passdesign/SToolDimensions.h"
#include "geometry/curves/CComposite.h"
#include "geometry/curves/CCseg.h"

#include <algorithm>
#include <cmath>

KS_IMPLEMENT_DYNCREATE(CQuerschnitt, CObject)

namespace {

// The asymmetry keys of one half, in the order H1, H2, R1, R2, R3.
constexpr const char* kTopKeys[5] = {"asymmetryH1Top", "asymmetryH2Top", "asymmetryR1Top", "asymmetryR2Top",
                                     "asymmetryR3Top"};
constexpr const char* kBottomKeys[5] = {"asymmetryH1Bot", "asymmetryH2Bot", "asymmetryR1Bot", "asymmetryR2Bot",
                                        "asymmetryR3Bot"};

// The order must match the key tables and the applied asymmetry arrays, since callers pair them by
// index; writing through the pointers changes the record.
std::array<double*, 5> TopValues(SCSData& d)
{
    return {&d.asymmetryH1Top, &d.asymmetryH2Top, &d.asymmetryR1Top, &d.asymmetryR2Top, &d.asymmetryR3Top};
}

std::array<double*, 5> BottomValues(SCSData& d)
{
    return {&d.asymmetryH1Bot, &d.asymmetryH2Bot, &d.asymmetryR1Bot, &d.asymmetryR2Bot, &d.asymmetryR3Bot};
}

struct SDoubleKey {
    const char* key;
    double SCSData::*field;
};

// Reading and writing both run over this table, so a field added here takes part in both. The keys
// are the file format: a changed spelling makes the value of an existing file read as 0.0.
constexpr SDoubleKey kDoubleKeys[] = {
    {"reducton", &SCSData::reduction},
    {"flashRadiusLeft", &SCSData::flashRadiusLeft},
    {"flashRadiusRight", &SCSData::flashRadiusRight},
    {"widthToHeight", &SCSData::widthToHeight},
    {"productArea", &SCSData::productArea},
    {"productDraftAngle", &SCSData::productDraftAngle},
    {"grooveDepth", &SCSData::grooveDepth},
    {"radiusTop", &SCSData::radiusTop},
    {"radiusDiagonal", &SCSData::radiusDiagonal},
    {"radiusSide", &SCSData::radiusSide},
    {"radiusHeightCorrection", &SCSData::radiusHeightCorrection},
    {"radiusWidthCorrection", &SCSData::radiusWidthCorrection},
    {"draftAngleLeft", &SCSData::draftAngleLeft},
    {"draftAngleRight", &SCSData::draftAngleRight},
};

struct SBoolKey {
    const char* key;
    bool SCSData::*field;
};

constexpr SBoolKey kBoolKeys[] = {
    {"optionRadiusTop", &SCSData::optionRadiusTop},       {"optionRadiusDiagonal", &SCSData::optionRadiusDiagonal},
    {"optionRadiusSide", &SCSData::optionRadiusSide},     {"optionFlashRadius", &SCSData::optionFlashRadius},
    {"optionGrooveDepth", &SCSData::optionGrooveDepth},   {"optionDraftAngle", &SCSData::optionDraftAngle},
};

} // namespace

CQuerschnitt::CQuerschnitt()
{
    data.widthToHeight = 1.001;
    data.flashRadiusLeft = data.flashRadiusRight = 1.0;
}

// Takes over the record with its valid flags but copies pieces only where the flag is set; a
// contour left out is rebuilt at its next use. The working contour stays behind.
CQuerschnitt::CQuerschnitt(const CQuerschnitt& other)
    : CObject(other), host(other.host), data(other.data), selected(other.selected)
{
    auto copyRange = [&](int first, int last) {
        for (int i = first; i <= last; ++i) {
            if (other.m_pieces[i])
                m_pieces[i] = std::make_unique<CComposite>(*other.m_pieces[i]);
            if (other.m_pieceSplines[i])
                m_pieceSplines[i] = std::make_unique<CCseg>(*other.m_pieceSplines[i]);
        }
    };
    if (other.data.productContourValid)
        copyRange(0, 1);
    if (other.data.grooveContourValid)
        copyRange(2, kPieceCount - 1);
}

CQuerschnitt::~CQuerschnitt()
{
    // Both calls report to the host, so a linked host must still be alive when its section is
    // destroyed.
    DiscardProductContour();
    InvalidateContours();
}

CQuerschnitt* CQuerschnitt::Clone() const
{
    CQuerschnitt* copy = CopyQuerschnittByType(*this);
    // The copy constructor has taken over the host; left linked, the copy would invalidate the
    // bodies of the first owner, at the latest when destroyed.
    if (copy)
        copy->host = nullptr; // the new owner links it
    return copy;
}

void CQuerschnitt::AssignData(const SCSData& record)
{
    if (&record != &data)
        data = record;
    // The incoming record may carry the valid flags of another section, whose contours are not
    // held here. The old pieces stay until the next update.
    data.productContourValid = false;
    data.grooveContourValid = false;
}

void CQuerschnitt::DropPieces(int first, int last)
{
    for (int i = first; i <= last; ++i) {
        m_pieces[i].reset();
        m_pieceSplines[i].reset();
    }
}

void CQuerschnitt::DiscardProductContour()
{
    m_working.reset();
    DropPieces(0, 1);
    data.productContourValid = false;
    if (host)
        host->InvalidateProductBodies();
}

void CQuerschnitt::InvalidateContours()
{
    m_working.reset();
    DropPieces(2, kPieceCount - 1);
    data.grooveContourValid = false;
    if (host)
        host->InvalidateGrooveBodies();
}

// Brings nothing up to date, so the result may be null before a first build. The section keeps
// ownership, and the pointer ends with the piece.
const CComposite* CQuerschnitt::GetPiece(int index) const
{
    if (index < 0 || index >= kPieceCount)
        return nullptr;
    return m_pieces[index].get();
}

int CQuerschnitt::PieceIndex(int flags)
{
    if (flags & CF_PRODUCT)
        return (flags & CF_UPPER) ? 1 : 0;
    // Grooves take 2 to 9: upper, right and without land is 2 + 2 + 1 + 4 = 9. Lower left is what
    // remains when no flag is given.
    int index = 2 + ((flags & CF_UPPER) ? 2 : 0) + ((flags & CF_RIGHT) ? 1 : 0);
    if (flags & CF_NO_GROOVE_LAND)
        index += 4;
    return index;
}

CComposite& CQuerschnitt::Working()
{
    if (!m_working)
        m_working = std::make_unique<CComposite>();
    return *m_working;
}

bool CQuerschnitt::BuildShapeContour()
{
    return true;
}

// True says that an update was tried, not that it gave a contour; productContourValid tells that.
bool CQuerschnitt::UpdateProductContour()
{
    if (data.productContourValid)
        return false;
    DiscardProductContour();
    // A record read from a file may hold anything: no outline without an area.
    if (!data.AllFinite() || !(data.productArea > 0.0))
        return true;
    if (!IterateProductArea())
        return true;
    FinishProductContour();
    return true;
}

// Secant iteration on the size handed to the shape until the built outline
// encloses productArea. False when a build failed (no contour then).
bool CQuerschnitt::IterateProductArea()
{
    const double target = data.productArea;
    const bool asymmetric = (data.type & CS_ASYMMETRIC) != 0;
    // Builds both halves for the size a; the area of the whole outline, or NaN on failure.
    auto buildAt = [&](double a) {
        data.sizeParameter = a;
        if (!BuildContourPart(CF_PRODUCT | CF_LOWER))
            return std::nan("");
        const double lower = m_pieces[0]->AreaIntegral();
        // Read before the upper build, which overwrites halfHeightWithFlash. A symmetric section
        // keeps this value for both halves.
        data.halfHeightBottom = data.halfHeightTop = data.halfHeightWithFlash;
        double upper = lower;
        if (asymmetric) {
            if (!BuildContourPart(CF_PRODUCT | CF_UPPER))
                return std::nan("");
            upper = m_pieces[1]->AreaIntegral();
            data.halfHeightTop = data.halfHeightWithFlash;
        }
        // Each piece is a quarter of the outline: lower 25 and upper 30 give 110.
        return 2.0 * (lower + upper);
    };

    double a = target;
    // Starting from the point (0, 0), the first step is proportional: target 100 with built area
    // 90 gives slope 0.9, and the next size is 100 + 10 / 0.9 = 111.11.
    double bestArea = 0.0, bestParameter = 0.0; // the retained point
    bool converged = false;
    for (int build = 1; build <= kMaxAreaBuilds; ++build) {
        const double area = buildAt(a);
        if (std::isnan(area)) {
            DropPieces(0, 1);
            return false;
        }
        // Taken before the retained point is replaced, as it would otherwise compare the build
        // with itself.
        const double slope = (area - bestArea) / (a - bestParameter);
        // A build farther from the target than the retained one does not replace it, so a bad step
        // cannot spoil the next start.
        if (std::fabs(target - bestArea) > std::fabs(target - area)) {
            bestArea = area;
            bestParameter = a;
        }
        const double rest = target - bestArea;
        if (std::fabs(rest) < 0.001) {
            converged = true;
            break;
        }
        if (!std::isfinite(slope)) {
            // The step repeated the retained size: no secant. Stop with the
            // best size, whose contour is the one built last or is rebuilt.
            if (a != bestParameter && bestParameter != 0.0 && std::isnan(buildAt(bestParameter))) {
                DropPieces(0, 1);
                return false;
            }
            break;
        }
        // On a flat slope the retained size is tried again; the next slope then divides by zero,
        // is not finite and ends the loop.
        a = std::fabs(slope) > 1e-12 ? bestParameter + rest / slope : bestParameter;
    }
    // Without convergence the last contour stays for display but is not valid.
    data.productContourValid = converged;
    return true;
}

void CQuerschnitt::FinishProductContour()
{
    if (!(data.type & CS_ASYMMETRIC) && m_pieces[0]) {
        m_pieces[1] = std::make_unique<CComposite>(*m_pieces[0]);
        m_pieceSplines[1].reset();
    }
    double width = 0.0;
    for (int i = 0; i < 2; ++i)
        if (m_pieces[i])
            width = std::max(width, m_pieces[i]->GetEndPoint().x);
    // Replaces what the shape noted for its latest half by the larger width of both.
    data.halfWidth = width;
    data.halfHeightMin = std::min(data.halfHeightBottom, data.halfHeightTop);
    data.halfHeightMax = std::max(data.halfHeightBottom, data.halfHeightTop);
    data.halfHeightMean = (data.halfHeightBottom + data.halfHeightTop) / 2.0;
    if (data.asymmetryBot != 0) {
        const auto values = BottomValues(data);
        for (int i = 0; i < 5; ++i)
            *values[i] = data.appliedAsymmetryBottom[i];
    }
    if (data.asymmetryTop != 0) {
        const auto values = TopValues(data);
        for (int i = 0; i < 5; ++i)
            *values[i] = data.appliedAsymmetryTop[i];
    }
}

const SToolDimensions* CQuerschnitt::ToolDimensions() const
{
    return host ? host->GetToolDimensions() : nullptr;
}

double CQuerschnitt::Effective() const
{
    return host ? host->GetEffective() : kDefaultEffective;
}

double CQuerschnitt::GetDimension(int flags)
{
    if (flags & CF_PRODUCT) {
        UpdateProductContour();
        // Upper wins when both halves are flagged, and with neither the mean is returned: 10 and
        // 12 give 11.
        double h = (flags & CF_UPPER)   ? data.halfHeightTop
                   : (flags & CF_LOWER) ? data.halfHeightBottom
                                        : (data.halfHeightTop + data.halfHeightBottom) / 2.0;
        if ((flags & CF_NO_LEADING_GROOVE) && (data.type & CS_LEADING_GROOVE))
            h -= data.grooveDepth;
        return h;
    }
    UpdateGrooveContour();
    if (!(flags & CF_GROOVE))
        return 0.0;
    if (flags & CF_UPPER)
        return data.grooveHalfHeightTop;
    if (flags & CF_LOWER)
        return data.grooveHalfHeightBottom;
    return (data.grooveHalfHeightTop + data.grooveHalfHeightBottom) / 2.0;
}

// Does not update anything: the values are those of the last build, so a contour has to be brought
// up to date beforehand.
double CQuerschnitt::GetRadius(int flags) const
{
    if (flags & CF_PRODUCT)
        return data.halfWidth;
    if (!(flags & CF_GROOVE))
        return 0.0;
    if ((flags & CF_LOWER) && (flags & CF_UPPER))
        return std::max({data.grooveHalfWidthBottomLeft, data.grooveHalfWidthBottomRight,
                         data.grooveHalfWidthTopLeft, data.grooveHalfWidthTopRight});
    const bool upper = (flags & CF_UPPER) != 0;
    if (flags & CF_LEFT)
        return upper ? data.grooveHalfWidthTopLeft : data.grooveHalfWidthBottomLeft;
    if (flags & CF_RIGHT)
        return upper ? data.grooveHalfWidthTopRight : data.grooveHalfWidthBottomRight;
    return 0.0;
}

const CCseg* CQuerschnitt::GetContourCurve(int flags)
{
    if (flags & CF_PRODUCT) {
        if (!(flags & (CF_LOWER | CF_UPPER)))
            return nullptr;
        UpdateProductContour();
    } else {
        UpdateGrooveContour();
    }
    const int index = PieceIndex(flags);
    if (!m_pieces[index])
        return nullptr;
    // Made at first request and kept until its piece is dropped, which also ends the returned
    // pointer.
    if (!m_pieceSplines[index])
        m_pieceSplines[index].reset(m_pieces[index]->ToCseg());
    return m_pieceSplines[index].get();
}

double CQuerschnitt::GetFlashRadius(int flags) const
{
    // Holds without tool dimensions, and when own radii are in use but no side is flagged.
    double r = 5.0;
    if (!data.optionFlashRadius) {
        if (const SToolDimensions* tools = ToolDimensions())
            r = tools->flashRadiusDefault;
    } else if (flags & CF_LEFT) {
        r = data.flashRadiusLeft;
    } else if (flags & CF_RIGHT) {
        r = data.flashRadiusRight;
    }
    return std::max(r, 0.1);
}

// Returns -1.0 where no leading groove can be had. For a circle it also limits grooveDepth in the
// record.
double CQuerschnitt::GetLeadingGrooveRadius()
{
    if (!(data.type & CS_LEADING_GROOVE))
        return -1.0;
    const SToolDimensions* tools = ToolDimensions();
    const double depth = data.optionGrooveDepth ? data.grooveDepth : (tools ? tools->grooveDepth : 0.0);
    if (depth < 0.01)
        return -1.0;
    double previousRadius = 0.0;
    if (const CQuerschnitt* previous = host ? host->GetPreviousSection() : nullptr)
        previousRadius = (previous->data.type & CS_SHAPE_MASK) == CS_CIRCLE ? previous->data.radiusTop
                                                                            : previous->data.radiusSide;
    const double cutter = tools ? tools->cutterRadius : 0.0;
    // The largest demand counts, and the result is refused if it exceeds 0.6 of the half width or
    // half the top radius. A half width of 20 allows 12.
    const double g = std::max({1.0, depth, cutter, previousRadius});
    if (g > 0.6 * data.halfWidth)
        return -1.0;
    const double top = data.optionRadiusTop ? data.radiusTop : data.TopRadius(Effective());
    if (top > 0.0 && g > top / 2.0)
        return -1.0;
    if ((data.type & CS_SHAPE_MASK) != CS_CIRCLE)
        return g;
    const double R = data.contourHalfHeight;
    // Keeps S below sqrt(2) * R, so that the root below stays real.
    const double m = std::min(data.grooveDepth, (std::sqrt(2.0) - 1.0) * R - 0.001);
    data.grooveDepth = m;
    const double S = m + R;
    // The larger coordinate of the circle point whose coordinates add up to S: R = 10 and m = 4
    // give S = 14 and x = 8, with 6 as the other.
    const double x = (S + std::sqrt(2.0 * R * R - S * S)) / 2.0;
    return std::min(g, x);
}

uint32_t CQuerschnitt::GetDisplayColor() const
{
    return CrossSectionDisplayColor(data.type);
}

void CQuerschnitt::WriteText(CArchiveNode& parent) const
{
    CArchiveNode& node = parent.AddChild("crosssection");
    node.SetDword("type", data.type);
    for (const SBoolKey& k : kBoolKeys)
        node.SetBool(k.key, data.*k.field);
    node.SetDword("asymmetryTop", data.asymmetryTop);
    node.SetDword("asymmetryBot", data.asymmetryBot);
    for (const SDoubleKey& k : kDoubleKeys)
        node.SetDouble(k.key, data.*k.field);
    SCSData copy = data;
    if (data.asymmetryTop != 0) {
        const auto values = TopValues(copy);
        for (int i = 0; i < 5; ++i)
            node.SetDouble(kTopKeys[i], *values[i]);
    }
    if (data.asymmetryBot != 0) {
        const auto values = BottomValues(copy);
        for (int i = 0; i < 5; ++i)
            node.SetDouble(kBottomKeys[i], *values[i]);
    }
}

void CQuerschnitt::ReadText(const CArchiveNode& node)
{
    const CArchiveNode* section = node.GetChild("crosssection");
    if (!section)
        return;
    data.type = section->GetDword("type", 1);
    for (const SBoolKey& k : kBoolKeys)
        data.*k.field = section->GetBool(k.key, false);
    // Keeps the low eight bits of the stored number. Both masks are read before the values they
    // govern.
    data.asymmetryTop = static_cast<uint8_t>(section->GetDword("asymmetryTop", 0));
    data.asymmetryBot = static_cast<uint8_t>(section->GetDword("asymmetryBot", 0));
    // Missing keys overwrite the values from the constructor: widthToHeight becomes 0.0, not
    // 1.001.
    for (const SDoubleKey& k : kDoubleKeys)
        data.*k.field = section->GetDouble(k.key, 0.0);
    if (data.asymmetryTop != 0) {
        const auto values = TopValues(data);
        for (int i = 0; i < 5; ++i)
            *values[i] = section->GetDouble(kTopKeys[i], 0.0);
    }
    if (data.asymmetryBot != 0) {
        const auto values = BottomValues(data);
        for (int i = 0; i < 5; ++i)
            *values[i] = section->GetDouble(kBottomKeys[i], 0.0);
    }
}
