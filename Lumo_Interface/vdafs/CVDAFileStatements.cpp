// Statement handlers of the VDA-FS reader: each parses one statement whose
// first line is the current line and stores its item. A statement fails at
// its first missing or malformed value; the caller logs the failure.
#include "Lumo_Interface/vdafs/CVDAFile.h"

#include "Lumo_Interface/front/CADFileMessages.h"

#include "geometry/curves/CCpoly.h"
#include "geometry/curves/COrder.h"
#include "geometry/curves/CSpline.h"
#include "geometry/surfaces/CBezSurf.h"

#include <cmath>
#include <limits>

namespace {

// Turns the current VDA-FS statement into a typed item that later statements can refer to by name.
// The keyword table names a handler, and a typical one moves past the slash, pulls its values in
// file order through the scanner's shared cursor, resolves names with LookUp and ends in Store.
// Names resolve against items already stored, so a statement has to follow the ones it refers to,
// and its nesting depth can be computed while it is read. A handler that fails returns false and
// drops its half-built item, except for a face, which is stored with the loops read so far.
constexpr int kMaxCount = std::numeric_limits<int>::max() - 1;
// Orders (coefficients per direction) the kernel's power-basis conversions
// take: curves and curves on surfaces up to 15, patches up to 16.
constexpr int kMaxCurveOrder = 15;
constexpr int kMaxPatchOrder = 16;
// Groups nest at most this deep, so walking them needs no deep recursion.
constexpr int kMaxNesting = 64;

} // namespace

// Pairs each keyword with a code and the member function that parses its statement. Codes run from
// 1 to 16 in row order, and the array size is part of the declared type, so a new row means
// changing it here and in the header.
const std::array<CVDAFile::SKeyword, 16>& CVDAFile::KeywordTable()
{
    static const std::array<SKeyword, 16> table = {{
        {"POINT", 1, &CVDAFile::OnPoint},
        {"PSET", 2, &CVDAFile::OnPset},
        {"MDI", 3, &CVDAFile::OnMdi},
        {"CIRCLE", 4, &CVDAFile::OnCircle},
        {"CURVE", 5, &CVDAFile::OnCurve},
        {"SURF", 6, &CVDAFile::OnSurf},
        {"CONS", 7, &CVDAFile::OnCons},
        {"FACE", 8, &CVDAFile::OnFace},
        {"TOP", 9, &CVDAFile::OnTop},
        {"HEADER", 10, &CVDAFile::OnHeader},
        {"BEGINSET", 11, &CVDAFile::OnNameOnly},
        {"ENDSET", 12, &CVDAFile::OnNameOnly},
        {"GROUP", 13, &CVDAFile::OnGroup},
        {"TMAT", 14, &CVDAFile::OnTmat},
        {"TLIST", 15, &CVDAFile::OnTlist},
        {"END", 16, &CVDAFile::OnNameOnly},
    }};
    return table;
}

// Puts the item under its name and takes ownership. When a name occurs twice, the later item
// answers lookups from then on, while the earlier one stays alive in m_items, so pointers already
// held by other items remain valid.
void CVDAFile::Store(std::unique_ptr<CVDAItem> item)
{
    // The raw pointer has to be taken before the move below, which leaves item null. It stays good
    // when m_items grows, because only the owning pointers move, not the items.
    m_names[item->name] = item.get();
    m_items.push_back(std::move(item));
}

// Returns null for a name not stored so far, including one defined further down the file. The flag
// only decides whether a syntax entry is logged here; the caller has to test the result either
// way.
CVDAItem* CVDAFile::LookUp(const std::string& name, bool logUnknown)
{
    CVDAItem* item = FindItem(name);
    if (!item && logUnknown)
        LogSyntax();
    return item;
}

// Breakpoints s_0 .. s_spans, ascending: the knots of a piecewise polynomial
// (uniform exactly when they are 0, 1, .., spans).
bool CVDAFile::ReadKnots(int spans, CKnots& knots)
{
    std::vector<double> values;
    for (int i = 0; i <= spans; ++i) {
        double value = 0.0;
        if (!ReadReal(value))
            return false;
        // Equal neighbours pass and only a step backwards is refused: 0, 1, 1 is accepted, 0, 2, 1
        // fails at the third value.
        if (!values.empty() && value < values.back()) {
            LogSyntax();
            return false;
        }
        values.push_back(value);
    }
    knots = CKnots();
    knots.order = 0;
    knots.spans = spans;
    knots.count = spans + 1;
    knots.uniform = false;
    knots.values = std::move(values);
    // Has to come after the values are in place, since uniformity is judged from them.
    knots.DetectUniform();
    return true;
}

// NSEG + 1 breakpoints, then per segment its order and per dimension that
// many coefficients, lowest power first. Dimensions beyond those read are 0.
bool CVDAFile::ReadPolynomial(int segments, int dimensions, int maxOrder, std::unique_ptr<CCpoly>& curve)
{
    CKnots knots;
    if (!ReadKnots(segments, knots))
        return false;
    // Coefficients of all segments lie in one run, and degrees tells where each segment ends.
    // Orders 3 and 2 give five entries, the second segment starting at index 3, with 2 and 1
    // stored as degrees.
    std::vector<CVertex> coefficients;
    COrder degrees;
    for (int s = 0; s < segments; ++s) {
        int order = 0;
        if (!ReadCount(order, 1, maxOrder))
            return false;
        const std::size_t first = coefficients.size();
        coefficients.resize(first + std::size_t(order));
        for (int d = 0; d < dimensions; ++d)
            for (int k = 0; k < order; ++k) {
                double value = 0.0;
                if (!ReadReal(value))
                    return false;
                // The file lists all coefficients of one dimension before the next, so each pass
                // over d fills one coordinate of the same vertices.
                coefficients[first + std::size_t(k)][d] = value;
            }
        degrees.orders.push_back(std::uint8_t(order - 1));
    }
    // The conversion can still refuse data that parsed well; null is then treated like any
    // malformed statement.
    curve.reset(CCpoly::FromCoefficients(coefficients, degrees, knots));
    if (!curve) {
        LogSyntax();
        return false;
    }
    return true;
}

// Reads a count and then that many triples of curve name and two parameters. On failure the uses
// completed before it stay in the vector, which OnFace relies on to keep a partial loop.
bool CVDAFile::ReadConsUses(std::vector<SVDAConsUse>& uses)
{
    int m = 0;
    if (!ReadCount(m, 0, kMaxCount))
        return false;
    for (int j = 0; j < m; ++j) {
        std::string consName;
        if (!ReadName(consName))
            return false;
        CVDAItem* cons = LookUp(consName, true);
        if (!cons)
            return false;
        SVDAConsUse use;
        use.cons = cons;
        if (!ReadReal(use.s1) || !ReadReal(use.s2))
            return false;
        // Marked and counted only once both parameters are read, so a use cut short leaves no
        // trace on the item it names.
        cons->MarkReferenced();
        uses.push_back(use);
        ++m_memberReferences;
    }
    return true;
}

// --- statements ---------------------------------------------------------------------------

bool CVDAFile::OnPoint(const std::string& name)
{
    auto item = std::make_unique<CVDA_POINT>(name);
    double xyz[3];
    if (!SkipToParameters() || !ReadReals(xyz, 3))
        return false;
    item->point = CVertex(xyz[0], xyz[1], xyz[2]);
    Store(std::move(item));
    return true;
}

bool CVDAFile::OnPset(const std::string& name)
{
    auto item = std::make_unique<CVDA_PSET>(name);
    // kMaxCount hardly limits anything itself; the useful bound is ReadCount's comparison with
    // what is left of the file. Points are appended as they are read, so too large a count fails
    // at the first missing value.
    if (!SkipToParameters() || !ReadCount(item->count, 0, kMaxCount))
        return false;
    for (int i = 0; i < item->count; ++i) {
        double xyz[3];
        if (!ReadReals(xyz, 3))
            return false;
        item->points.emplace_back(xyz[0], xyz[1], xyz[2]);
    }
    Store(std::move(item));
    return true;
}

bool CVDAFile::OnMdi(const std::string& name)
{
    auto item = std::make_unique<CVDA_MDI>(name);
    if (!SkipToParameters() || !ReadCount(item->count, 0, kMaxCount))
        return false;
    for (int i = 0; i < item->count; ++i) {
        double v[6];
        if (!ReadReals(v, 6))
            return false;
        item->points.emplace_back(v[0], v[1], v[2]);
        item->directions.emplace_back(v[3], v[4], v[5]);
    }
    Store(std::move(item));
    return true;
}

bool CVDAFile::OnCircle(const std::string& name)
{
    // The twelve values are taken by position: centre, radius, two axis vectors, start and end
    // angle. They are stored as read, with no check on the radius or the axes.
    auto item = std::make_unique<CVDA_CIRCLE>(name);
    double v[12];
    if (!SkipToParameters() || !ReadReals(v, 12))
        return false;
    item->centre = CVertex(v[0], v[1], v[2]);
    item->radius = v[3];
    item->axis1 = CVertex(v[4], v[5], v[6]);
    item->axis2 = CVertex(v[7], v[8], v[9]);
    item->startAngle = v[10];
    item->endAngle = v[11];
    Store(std::move(item));
    return true;
}

bool CVDAFile::OnCurve(const std::string& name)
{
    auto item = std::make_unique<CVDA_CURVE>(name);
    int segments = 0;
    if (!SkipToParameters() || !ReadCount(segments, 1, CSpline::kMaxSegments))
        return false;
    if (!ReadPolynomial(segments, 3, kMaxCurveOrder, item->curve))
        return false;
    Store(std::move(item));
    return true;
}

bool CVDAFile::OnSurf(const std::string& name)
{
    auto item = std::make_unique<CVDA_SURF>(name);
    int nps = 0;
    int npt = 0;
    if (!SkipToParameters() || !ReadCount(nps, 1, int(CBezSurf::kMaxPatches)) ||
        !ReadCount(npt, 1, int(CBezSurf::kMaxPatches)))
        return false;
    // Each count may pass its own limit while the product does not. Multiplying as long long keeps
    // this test from overflowing, and once it holds, the int product in the patch loop is in range
    // too.
    if (static_cast<long long>(nps) * npt > CBezSurf::kMaxPatches) {
        LogSyntax();
        return false;
    }
    if (!ReadKnots(nps, item->sKnots) || !ReadKnots(npt, item->tKnots))
        return false;
    std::vector<CPatch> patches;
    for (int p = 0; p < nps * npt; ++p) {
        int iors = 0;
        int iort = 0;
        if (!ReadCount(iors, 1, kMaxPatchOrder) || !ReadCount(iort, 1, kMaxPatchOrder))
            return false;
        CPatch patch;
        patch.net = CMatrix2D<CVertex>(std::uint32_t(iors), std::uint32_t(iort));
        // The s index runs fastest, then t, then the coordinate. With iors 2 and iort 3, six x
        // values come first, then six y and six z; net(1, 2) gets its x from the sixth value.
        for (int d = 0; d < 3; ++d)
            for (int j = 0; j < iort; ++j)
                for (int i = 0; i < iors; ++i) {
                    double value = 0.0;
                    if (!ReadReal(value))
                        return false;
                    patch.net(std::uint32_t(i), std::uint32_t(j))[d] = value;
                }
        ReparametrizePolynomialPatch(patch, 1.0, 1.0);
        patches.push_back(std::move(patch));
    }
    item->patches = CMatrix2D<CPatch>(std::uint32_t(nps), std::uint32_t(npt));
    // The vector replaces the matrix's own storage, so it must hold exactly nps * npt patches.
    // With nps 3, the patch at s 1, t 2 is element 2 * 3 + 1 = 7.
    item->patches.elements = std::move(patches); // t row by t row, s by s within a row
    Store(std::move(item));
    return true;
}

bool CVDAFile::OnCons(const std::string& name)
{
    auto item = std::make_unique<CVDA_CONS>(name);
    std::string surfaceName;
    std::string curveName;
    if (!SkipToParameters() || !ReadName(surfaceName))
        return false;
    item->surface = LookUp(surfaceName, true);
    if (!item->surface || !ReadName(curveName))
        return false;
    // An unknown curve name makes the statement fail without a log entry of its own here, unlike
    // an unknown surface.
    item->curve = LookUp(curveName, false);
    int segments = 0;
    if (!item->curve || !ReadReal(item->first) || !ReadReal(item->last) ||
        !ReadCount(segments, 1, CSpline::kMaxSegments))
        return false;
    // Two dimensions, because the trim curve lies in the parameter plane of the surface; the third
    // coordinate stays 0.
    if (!ReadPolynomial(segments, 2, kMaxCurveOrder, item->trimCurve))
        return false;
    // The curve may itself be a nested item, so the depth counts on from it: a curve at depth 2
    // gives 3.
    item->depth = item->curve->depth + 1;
    if (item->depth > kMaxNesting) {
        LogSyntax();
        return false;
    }
    m_memberReferences += 2;
    item->MarkReferenced();
    Store(std::move(item));
    return true;
}

bool CVDAFile::OnFace(const std::string& name)
{
    auto item = std::make_unique<CVDA_FACE>(name);
    std::string surfaceName;
    if (!SkipToParameters() || !ReadName(surfaceName))
        return false;
    item->surface = LookUp(surfaceName, true);
    if (!item->surface || !ReadCount(item->loopCount, 0, kMaxCount))
        return false;
    item->depth = item->surface->depth + 1;
    if (item->depth > kMaxNesting) {
        LogSyntax();
        return false;
    }
    ++m_memberReferences;
    // From here on a failing statement keeps what it has read.
    bool ok = true;
    // Stops at the first failing loop. With three loops announced and the second failing at its
    // third use, loops ends up with two entries, the second holding two uses, while loopCount
    // still says 3.
    for (int i = 0; i < item->loopCount && ok; ++i) {
        std::vector<SVDAConsUse> loop;
        ok = ReadConsUses(loop);
        for (const SVDAConsUse& use : loop)
            item->depth = std::max(item->depth, use.cons->depth + 1);
        // A loop read without error is kept even when it has no uses; a failing one is kept only
        // if at least one use was complete.
        if (ok || !loop.empty())
            item->loops.push_back(std::move(loop));
    }
    Store(std::move(item));
    return ok;
}

bool CVDAFile::OnTop(const std::string& name)
{
    auto item = std::make_unique<CVDA_TOP>(name);
    if (!SkipToParameters() || !ReadCount(item->count, 0, kMaxCount))
        return false;
    for (int pair = 0; pair < item->count; ++pair) {
        // Each pair adds two entries to faces and sides but one to continuity. Side 1 of pair 2 is
        // at index 2 * 2 + 1 = 5 in the first two, and its continuity is at index 2.
        for (int side = 0; side < 2; ++side) {
            std::string faceName;
            if (!ReadName(faceName))
                return false;
            CVDAItem* face = LookUp(faceName, true);
            if (!face)
                return false;
            item->faces.push_back(face);
            std::vector<SVDAConsUse> uses;
            if (!ReadConsUses(uses))
                return false;
            item->sides.push_back(std::move(uses));
        }
        int continuity = 0;
        if (!ReadInt(continuity))
            return false;
        item->continuity.push_back(continuity);
    }
    Store(std::move(item));
    return true;
}

bool CVDAFile::OnHeader(const std::string& name)
{
    auto item = std::make_unique<CVDA_HEADER>(name);
    if (!SkipToParameters() || !ReadCount(item->count, 0, kMaxCount))
        return false;
    // The count is of whole lines, not values, so anything after it on the first line is ignored
    // and comment lines count as text. Lines are stored at full length, including sequence number
    // columns.
    for (int i = 0; i < item->count; ++i) {
        if (!ReadLine())
            return false;
        item->lines.push_back(m_line);
    }
    Store(std::move(item));
    return true;
}

// Accepts the statement without reading parameters or storing an item, so its name cannot be
// looked up later.
bool CVDAFile::OnNameOnly(const std::string&)
{
    return true;
}

bool CVDAFile::OnGroup(const std::string& name)
{
    // The group is handed the reader's own budget object, which all groups of this file share.
    auto item = std::make_unique<CVDA_GROUP>(name, &m_budget);
    if (!SkipToParameters() || !ReadCount(item->count, 0, kMaxCount))
        return false;
    for (int i = 0; i < item->count; ++i) {
        std::string memberName;
        if (!ReadName(memberName))
            return false;
        CVDAItem* member = LookUp(memberName, true);
        if (!member)
            return false;
        // One more than the deepest member: members at depths 3 and 5 give 6. A member already at
        // 64 gives 65, and the check after the loop refuses the group.
        item->depth = std::max(item->depth, member->depth + 1);
        item->members.push_back(member);
        // Counts listings, not distinct items, so a member named twice adds two.
        ++m_memberReferences;
    }
    if (item->depth > kMaxNesting) {
        LogSyntax();
        return false;
    }
    Store(std::move(item));
    return true;
}

// Checks that twelve numbers are present and discards them. No item is stored, so a later
// reference to this name counts as unknown.
bool CVDAFile::OnTmat(const std::string&)
{
    double values[12];
    return SkipToParameters() && ReadReals(values, 12);
}

// Reads one name, a count and that many further names into the same string. The names are checked
// for form but not looked up, so unknown ones do not fail the statement.
bool CVDAFile::OnTlist(const std::string&)
{
    std::string name;
    int count = 0;
    if (!SkipToParameters() || !ReadName(name) || !ReadCount(count, 0, kMaxCount))
        return false;
    for (int i = 0; i < count; ++i)
        if (!ReadName(name))
            return false;
    return true;
}
