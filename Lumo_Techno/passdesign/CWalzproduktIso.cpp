// Iso colours of product bodies: the value of a pass quantity at a body
// point (interpolated between the sections of the stretch it lies in), the
// 32 x 32 samples of a patch, and the colouring of an exported surface made
// of up to four mirrored quarter bodies.
//
// The section values are read once per colouring into a table on the
// calling thread; the parallel sampling reads only that table and the
// bodies' geometry.

#include "Lumo_Techno/passdesign/CWalzprodukt.h"

#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CQuerschnitt.h"
#include "Lumo_Techno/passdesign/CWalzposition.h"
#include "Lumo_Techno/passdesign/CrossSectionType.h"
#include "Lumo_Techno/passdesign/IIsoPatchSink.h"
#include "Lumo_Techno/passdesign/SToolDimensions.h"
#include "geometry/core/CKnots.h"
#include "geometry/core/CMatrix2D.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/mesh/IsoTextureMap.h"
#include "geometry/surfaces/CSurface.h"
#include "geometry/surfaces/IsoQuantities.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr int kTile = kIsoTileSize;
// Doubles as the mark of a filled cell: FillIsoColors copies, reverses and stores a cell just when
// its vector has this many values.
constexpr int kTileValues = kTile * kTile;

// The values of one position that the iso modes read.
struct SStationValues {
    // The index is the mode number itself, so 31 entries reach mode 30. Slots that ReadStations
    // does not write, such as 17 without a leading groove, stay 0 and blend as 0.
    std::array<double, 31> byMode{}; // interpolated section values by mode
    double halfWidth = 0.0;
};

using StationTable = std::vector<SStationValues>;

// Returns one row per position, in position order, so that an index from Locate can be used on the
// table directly. The refresh calls work on the positions themselves, which is why this has to be
// finished before any parallel sampling starts.
StationTable ReadStations(CWalzprodukt& product)
{
    const SToolDimensions* tools = product.GetPlan() ? product.GetPlan()->GetToolDimensionData() : nullptr;
    StationTable table(static_cast<size_t>(product.GetCount()));
    for (int i = 0; i < product.GetCount(); ++i) {
        CWalzposition* position = product.GetAt(i);
        CQuerschnitt* section = position ? position->GetSection() : nullptr;
        // The row of a missing position or section stays all zero instead of being dropped, which
        // would shift the rows after it.
        if (!section)
            continue;
        position->RefreshProductContour();
        position->RefreshGrooveContour();
        const SCSData& d = section->data;
        SStationValues& s = table[static_cast<size_t>(i)];
        const double lower = section->GetDimension(CF_PRODUCT | CF_LOWER);
        const double upper = section->GetDimension(CF_PRODUCT | CF_UPPER);
        s.halfWidth = section->GetRadius(CF_PRODUCT);
        s.byMode[14] = d.reduction;
        s.byMode[15] = lower + upper;
        s.byMode[16] = 2.0 * s.halfWidth;
        // Without the type bit the slot stays 0. With it, the section's own depth counts if its
        // option is set, otherwise the depth from the plan's tool data, and 0 if there is no such
        // data. The draft angle below follows the same order.
        if (d.type & CS_LEADING_GROOVE)
            s.byMode[17] = d.optionGrooveDepth ? d.grooveDepth : (tools ? tools->grooveDepth : 0.0);
        if (d.type & CS_DRAFT_ANGLE)
            s.byMode[18] = d.optionDraftAngle ? d.productDraftAngle : (tools ? tools->productAngleDefault : 0.0);
        s.byMode[21] = d.radiusHeightCorrection;
        s.byMode[22] = d.radiusWidthCorrection;
        s.byMode[27] = d.productArea > 0.0 ? d.grooveArea / d.productArea : 0.0;
        s.byMode[28] = d.productArea;
        s.byMode[29] = d.grooveArea;
        // The half width is set against the smaller of the two heights: lower 10, upper 8 and half
        // width 20 give 20 / 8 = 2.5. A height of 0 or less gives 0 and avoids the division.
        const double smaller = std::min(lower, upper);
        s.byMode[30] = smaller > 0.0 ? s.halfWidth / smaller : 0.0;
        s.byMode[23] = position->params.lengthCorrection;
        s.byMode[24] = position->params.relativeMotion;
        s.byMode[26] = position->params.attackAngle;
    }
    return table;
}

// The switch compares the whole flag word, so a word with any further bit set yields station 0.
// 262 and 266 are 6 and 10 with bit 256 added, and that bit changes the station from the windup
// angle to the groove position.
double StationOf(const CWalzposition* position, int flags)
{
    if (!position)
        return 0.0;
    switch (flags) {
    case 5:
    case 9:
        return position->params.productPosition;
    case 6:
    case 10:
        return position->params.windupAngle;
    case 262:
    case 266:
        return position->params.groovePosition;
    default:
        return 0.0;
    }
}

// Returns the index of the position that ends the stretch and the fraction of the way to it. With
// stations 0, 100 and 250, a point at 130 fails 130 < 100, passes 130 < 250 and gives {2, 30 / 150
// = 0.2}. A point exactly on a station opens the next stretch with fraction 0.
std::pair<int, double> Locate(const CWalzprodukt& product, const CSurface& body, int flags, double u, double v)
{
    const int n = product.GetCount();
    const CVertex p = body.PointAt(u, v);
    double coordinate = p.x;
    if (flags == 6 || flags == 10) {
        // With x as the first argument the angle counts from the +y axis towards +x. Negative
        // results are moved up by a full turn, so x = -1, y = 0 gives 3/2 pi rather than -pi/2, in
        // line with windup angles that grow from 0.
        coordinate = std::atan2(p.x, p.y);
        if (coordinate < 0.0)
            coordinate += 2.0 * std::numbers::pi;
    }
    // The first stretch is measured from 0: the start position's own station
    // (a windup angle of its own, a groove station before the groove starts)
    // does not shift it.
    for (int j = 1; j < n; ++j) {
        const double e = j == 1 ? 0.0 : StationOf(product.GetAt(j - 1), flags);
        const double d = StationOf(product.GetAt(j), flags);
        // The 0.5 can occur just in the first stretch, when its end station is not above 0. A
        // later stretch is reached with the coordinate at or beyond e, so coordinate < d already
        // implies d > e.
        if (coordinate < d)
            return {j, d - e > 0.0 ? (coordinate - e) / (d - e) : 0.5};
    }
    // Points at or beyond the last station take the last position's values in full. Without
    // positions the index is 0, so callers have to check for an empty table.
    return {std::max(n - 1, 0), 1.0};
}

int StageOf(const CWalzprodukt& product)
{
    return std::clamp(product.GetStageIndex(), 0, SToolDimensions::kToolCount - 1);
}

// Modes 17 to 20 belong to certain u spans of the body and are hidden elsewhere; the other modes
// show everywhere. The whole part of u is the span number.
bool Shown(const CWalzprodukt& product, const CSurface& body, int mode, int flags, double u, double v)
{
    if (mode < 17 || mode > 20)
        return true;
    if (flags & 2) {
        const SToolDimensions& tools =
            product.GetPlan() && product.GetPlan()->toolDimensions ? *product.GetPlan()->GetToolDimensionData()
                                                                   : SToolDimensions::BuiltIn();
        // On a groove body with a tool corner radius above 0.099, the range v < 1 is hidden for
        // all four modes, before the u span is looked at.
        if (tools.toolCornerRadius[static_cast<size_t>(StageOf(product))] > 0.099 && v < 1.0)
            return false;
    }
    const int k = static_cast<int>(std::floor(u));
    const int nu = body.nu;
    const bool groove = flags & 2;
    switch (mode) {
    case 17:
        return k == nu - 1;
    case 18:
        return !groove && k == 0;
    case 19:
        return groove && k == 1;
    default:
        // The bound is nu and not nu - 1 because u at the very end of the body, u = nu, floors to
        // nu.
        return groove && k >= 2 && k <= nu;
    }
}

// Modes up to 13 and the shown parts of 19 and 20 are evaluated on the body; the rest come from
// the station table. A hidden point yields 0, so it still gets a value in its tile. Table values
// leave the second number at 0.
std::pair<double, double> Value(const CWalzprodukt& product, const StationTable& table, const CSurface& body, int mode,
                                int flags, double u, double v)
{
    if (mode < 1 || mode > 30)
        return {0.0, 0.0};
    if (mode <= 13)
        return body.EvalIsoQuantity(mode, u, v);
    if (mode == 19 || mode == 20)
        return Shown(product, body, mode, flags, u, v) ? body.EvalIsoQuantity(mode, u, v) : std::pair{0.0, 0.0};
    if ((mode == 17 || mode == 18) && !Shown(product, body, mode, flags, u, v))
        return {0.0, 0.0};
    const auto [i, t] = Locate(product, body, flags, u, v);
    if (table.empty())
        return {0.0, 0.0};
    const size_t at = static_cast<size_t>(std::clamp(i, 0, static_cast<int>(table.size()) - 1));
    // At index 0 both ends of the stretch are the same row, so blending returns that row's value
    // and mode 25 gives 0.
    const size_t before = at > 0 ? at - 1 : at;
    switch (mode) {
    // These quantities belong to a whole stretch, so they are taken unblended from the position
    // that ends it and jump at the stations.
    case 23:
    case 24:
    case 26:
        return {table[at].byMode[static_cast<size_t>(mode)], 0.0};
    case 25:
        // Growth of the half width over the stretch: from 50 to 54 gives 4 at each point between
        // the two positions.
        return {table[at].halfWidth - table[before].halfWidth, 0.0};
    default: {
        const double a = table[before].byMode[static_cast<size_t>(mode)];
        const double b = table[at].byMode[static_cast<size_t>(mode)];
        // Linear blend from the stretch start to its end: a = 10, b = 20 and t = 0.2 give 8 + 4 =
        // 12.
        return {(1.0 - t) * a + t * b, 0.0};
    }
    }
}

// An installed sink takes precedence over the conversion hook, and without either the first number
// is shown raw. This runs inside the parallel sampling loop, so a sink or hook must cope with
// concurrent calls.
float Display(int mode, const std::pair<double, double>& value)
{
    if (IIsoPatchSink* sink = GetIsoPatchSink())
        return sink->ToDisplayValue(mode, value.first, value.second);
    if (const auto convert = IsoValueHooks().toDisplayValue)
        return convert(value.first, value.second);
    return static_cast<float>(value.first);
}

// The same sink test as in Display, so values converted by a sink also end up in that sink.
// FillIsoColors calls this from several threads at once.
void Store(int patchId, const float* tile)
{
    if (IIsoPatchSink* sink = GetIsoPatchSink())
        sink->StorePatch(patchId, tile);
    else
        StoreIsoTexturePatch(patchId, tile);
}

// 32 samples of span i: from the span start on, or, with inclusive, spread
// from its start to its end.
void Samples(const CKnots& knots, int i, bool inclusive, double out[kTile])
{
    knots.SampleSpan(i, out);
    if (!inclusive)
        return;
    // Dividing by kTile - 1 puts sample 0 on the span start and the last one on its end, so
    // neighbouring patches both sample their common boundary.
    const double a = knots.GetBoundary(i), b = knots.GetBoundary(i + 1);
    for (int k = 0; k < kTile; ++k)
        out[k] = a + (b - a) * k / double(kTile - 1);
}

// Rows of the tile run along v and columns along u. ReverseColumns and the mirroring in
// FillIsoColors depend on this layout. Modes 1 and 3 include the span end in u, modes 2 and 3 in
// v.
void SamplePatch(const CWalzprodukt& product, const StationTable& table, const CSurface& body, int mode, int flags,
                 int iu, int iv, float* tile)
{
    double us[kTile], vs[kTile];
    Samples(body.knotsU, iu, mode == 1 || mode == 3, us);
    Samples(body.knotsV, iv, mode == 2 || mode == 3, vs);
    for (int j = 0; j < kTile; ++j)
        for (int i = 0; i < kTile; ++i)
            tile[j * kTile + i] = Display(mode, Value(product, table, body, mode, flags, us[i], vs[j]));
}

void ReverseColumns(std::vector<float>& tile)
{
    for (int j = 0; j < kTile; ++j)
        std::reverse(tile.begin() + j * kTile, tile.begin() + (j + 1) * kTile);
}

// Bits 4 and 8 pick one half, bits 16 and 32 the other direction, and each valid pair stands for
// one quarter: 0x18 is 1, 0x28 is 2. Setting both bits of a pair joins quarters, so 0x38 is 1 + 2
// = 3. Without a bit from each pair the result is 0 and nothing is coloured.
int QuadrantMask(int ident)
{
    switch (ident & 0x3c) {
    case 0x3C: return 15;
    case 0x38: return 3;
    case 0x34: return 12;
    case 0x1C: return 9;
    case 0x2C: return 6;
    case 0x14: return 8;
    case 0x18: return 1;
    case 0x28: return 2;
    case 0x24: return 4;
    default: return 0;
    }
}

struct SEntry {
    int flags;
    bool mirrored;
};

// The quarter bodies of a surface in its u order. The exported product
// quarters 8 and 2 run against the u direction of their stored body, 4 and
// 1 with it. A quarter that runs against its body is sampled mirrored; a
// repeat of the body just before it is filled by copying that block in
// reverse column order, which lies against the block it copies, so it needs
// the reversal inside each patch too: a symmetric product, whose halves
// share one body, marks its repeats mirrored, an asymmetric one samples
// its upper quarters from their own body as they lie.
std::vector<SEntry> EntriesOf(int q, int id, bool symmetric)
{
    // Bits 1, 2 and 256 carry over from the ident, and 4 or 8 selects the half. For ident 0x3D an
    // asymmetric product gives h = 9 and l = 5; a symmetric one gives 5 for both, which is how
    // FillIsoColors recognises the repeat.
    const int h = (id & 0x103) | (symmetric ? 4 : 8);
    const int l = (id & 0x103) | 4;
    const bool product = id & 1;
    switch (q) {
    case 1: return {{h, !product}};
    case 2: return {{h, product}};
    case 4: return {{l, !product}};
    case 8: return {{l, product}};
    case 3: return {{h, false}, {h, true}};
    case 12: return {{l, false}, {l, true}};
    case 6:
        if (product)
            return {{h, true}, {l, symmetric}};
        if (id & 8)
            return {{h, false}};
        if (id & 4)
            return {{l, true}};
        return {};
    case 9:
        if (product)
            return {{l, true}, {h, symmetric}};
        if (id & 8)
            return {{h, true}};
        if (id & 4)
            return {{l, false}};
        return {};
    case 15:
        // For a symmetric product all four entries name the same body: the first block is sampled
        // and the next three each copy the block before them in reverse.
        if (product)
            return {{l, false}, {l, true}, {h, symmetric}, {h, true}};
        if (id & 8)
            return {{h, false}, {h, true}};
        if (id & 4)
            return {{l, false}, {l, true}};
        return {};
    default:
        return {};
    }
}

} // namespace

std::pair<int, double> CWalzprodukt::LocateOnBody(int flagWord, double u, double v)
{
    const CSurface* body = GetBody(flagWord);
    if (!body || GetCount() < 2)
        return {std::max(GetCount() - 1, 0), 1.0};
    return Locate(*this, *body, flagWord, u, v);
}

// Modes outside 17 to 20 count as shown even if the body does not exist; within that range a
// missing body means hidden.
bool CWalzprodukt::IsIsoValueShown(int mode, int flagWord, double u, double v)
{
    const CSurface* body = GetBody(flagWord);
    if (mode < 17 || mode > 20)
        return true;
    return body && Shown(*this, *body, mode, flagWord, u, v);
}

// Reads the whole station table, refreshing contours, for a single point. For many points, build
// the table once as FillIsoColors does.
std::pair<double, double> CWalzprodukt::GetIsoValue(int mode, int flagWord, double u, double v)
{
    const CSurface* body = GetBody(flagWord);
    if (!body)
        return {0.0, 0.0};
    return Value(*this, ReadStations(*this), *body, mode, flagWord, u, v);
}

void CWalzprodukt::FillIsoPatch(int mode, int flagWord, int iu, int iv, int patchId)
{
    const CSurface* body = GetBody(flagWord);
    if (!body)
        return;
    std::vector<float> tile(kTileValues);
    SamplePatch(*this, ReadStations(*this), *body, mode, flagWord, iu, iv, tile.data());
    Store(patchId, tile.data());
}

// Lays the quarter bodies side by side as blocks of columns in a grid of cells, one cell per
// surface patch, and then stores each filled cell under the layer number that the mesh assigned to
// it.
void CWalzprodukt::FillIsoColors(int mode, uint64_t uid)
{
    CGeo* geo = CGeo::FindByUIDGlobal(uid);
    if (!geo || !geo->IsSurface())
        return;
    auto& surface = static_cast<CSurface&>(*geo);
    if (!surface.CanShowIsoValues(mode))
        return;
    const int id = surface.GetIdent();
    const int q = QuadrantMask(id);
    CTrirep* mesh = surface.GetTrirep();
    if (q == 0 || !mesh || surface.nu <= 0 || surface.nv <= 0)
        return;
    const uint32_t columns = static_cast<uint32_t>(surface.nu), rows = static_cast<uint32_t>(surface.nv);
    CMatrix2D<int> grid(columns, rows);
    if (!mesh->AssignTextureTiles(grid))
        return;

    const StationTable table = ReadStations(*this);
    std::vector<std::vector<float>> cells(static_cast<size_t>(columns) * rows);
    // Returns null outside the surface's own patch grid, so a body with more spans than the
    // surface has room for is cut off instead of writing past the cells.
    auto cell = [&](int column, int row) -> std::vector<float>* {
        if (column < 0 || row < 0 || column >= int(columns) || row >= int(rows))
            return nullptr;
        return &cells[static_cast<size_t>(row) * columns + static_cast<size_t>(column)];
    };
    std::vector<int> sampled;
    int c = 0;
    for (const SEntry& entry : EntriesOf(q, id, IsSymmetric())) {
        const CSurface* body = GetBody(entry.flags);
        // The column offset c does not advance here, so the next existing body takes the place of
        // a missing one.
        if (!body)
            continue;
        const int nu = body->nu, nv = body->nv;
        const bool first = std::find(sampled.begin(), sampled.end(), entry.flags) == sampled.end();
        if (first) {
            sampled.push_back(entry.flags);
            const int count = nu * nv;
#pragma omp parallel for schedule(static)
            // Needs no lock: each k maps to its own column and row, so no two threads write the
            // same cell, and the table is just read.
            for (int k = 0; k < count; ++k) {
                const int iu = k % nu, iv = k / nu;
                // A mirrored block reverses the order of its patches here, e.g. with nu = 4 span 0
                // lands in column c + 3. The samples inside each patch are turned afterwards by
                // ReverseColumns.
                std::vector<float>* target = cell(c + (entry.mirrored ? nu - 1 - iu : iu), iv);
                if (!target)
                    continue;
                target->assign(kTileValues, 0.0f);
                SamplePatch(*this, table, *body, mode, entry.flags, iu, iv, target->data());
            }
        }
        for (int iv = 0; iv < nv; ++iv)
            for (int j = 0; j < nu; ++j) {
                std::vector<float>* target = cell(c + j, iv);
                if (!target)
                    continue;
                // Column c + j copies column c - 1 - j, so j = 0 takes the direct neighbour across
                // the seam. This relies on the block before being complete and having the same nu,
                // as it does when it shows the same body.
                if (!first)
                    if (const std::vector<float>* source = cell(c - 1 - j, iv))
                        *target = *source;
                if (entry.mirrored && target->size() == kTileValues)
                    ReverseColumns(*target);
            }
        c += nu;
    }
    const int count = static_cast<int>(cells.size());
#pragma omp parallel for schedule(static)
    for (int k = 0; k < count; ++k) {
        const std::vector<float>& tile = cells[static_cast<size_t>(k)];
        const int layer = grid(static_cast<uint32_t>(k) % columns, static_cast<uint32_t>(k) / columns);
        // Cells that no body reached are still empty, and a negative layer has no texture tile;
        // both are passed over.
        if (tile.size() == kTileValues && layer >= 0)
            Store(layer, tile.data());
    }
    if (const auto record = IsoValueHooks().setTrirepIsoMode)
        record(*mesh, mode);
}
