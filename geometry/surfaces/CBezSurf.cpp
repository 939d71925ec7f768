// Bezier patch-net surface: construction from control and patch nets,
// archive record, transform and the matching of neighbouring patch borders.

#include "geometry/surfaces/CBezSurf.h"

#include "Lumo_Basic/log/Log.h"
#include "Lumo_Basic/strings/StringTable.h"
#include "geometry/core/CGeoException.h"
#include "geometry/core/CKnots.h"
#include "geometry/core/CTransform.h"
#include "geometry/curves/COrder.h"
#include "platform/CObjectArchive.h"

#include <fmt/printf.h>

KS_IMPLEMENT_DYNCREATE(CBezSurf, CSurface)

namespace {

constexpr std::uint32_t kTextPatchLimit = 30503;
constexpr std::uint32_t kTextDegreeMismatch = 30504;

// Fills the patch net from a piecewise Bezier control net: the offset of a
// patch along a direction is the sum of the degrees before it, so the last
// line of one block is the first line of the next.
void BuildPatchNet(CMatrix2D<CPatch>& patches, const CMatrix2D<CVertex>& net, const COrder& ordersU,
                   const COrder& ordersV)
{
    const auto nU = static_cast<std::uint32_t>(ordersU.GetSize());
    const auto nV = static_cast<std::uint32_t>(ordersV.GetSize());
    CMatrix2D<CPatch> built(nU, nV);
    std::uint32_t rowOffset = 0;
    for (std::uint32_t j = 0; j < nV; ++j) {
        std::uint32_t columnOffset = 0;
        for (std::uint32_t i = 0; i < nU; ++i) {
            // The block is copied straight out of the net: the sub-net
            // constructor takes a whole copy of the net per patch.
            CMatrix2D<CVertex>& block = built(i, j).net;
            block = CMatrix2D<CVertex>(ordersU[i] + 1u, ordersV[j] + 1u);
            for (std::uint32_t r = 0; r <= ordersV[j]; ++r)
                for (std::uint32_t c = 0; c <= ordersU[i]; ++c)
                    block(c, r) = net(columnOffset + c, rowOffset + r);
            columnOffset += ordersU[i];
        }
        rowOffset += ordersV[j];
    }
    patches.Swap(built);
}

}  // namespace

CBezSurf::CBezSurf(const CBezSurf& other) : CSurface(other), patchNet(other.patchNet) {}

CBezSurf& CBezSurf::operator=(const CBezSurf& other)
{
    if (this == &other)
        return *this;
    CSurface::operator=(other);
    patchNet = other.patchNet;
    return *this;
}

CBezSurf::CBezSurf(const CMatrix2D<CVertex>& net, const COrder& ordersU, const COrder& ordersV,
                   const CVertexMatrix* loops, const std::string& surfaceName)
    : CSurface(surfaceName)
{
    const std::uint64_t nU = ordersU.GetSize(), nV = ordersV.GetSize();
    // No patches counts as too many: nU nV - 1 wraps around in 32 bits.
    if (static_cast<std::uint32_t>(nU * nV - 1) > kMaxPatches - 1 || nU * nV > kMaxPatches)
        // The surface is gone once the exception leaves the constructor, so
        // the exception carries no pointer to it.
        throw CGeoException(nullptr, LoadResourceString(kTextPatchLimit));
    const std::uint64_t degreesU = std::uint64_t(ordersU.SumOfOrders());
    const std::uint64_t degreesV = std::uint64_t(ordersV.SumOfOrders());
    if (net.GetColumns() < degreesU + 1 || net.GetRows() < degreesV + 1)
        throw CGeoException(nullptr, LoadResourceString(kTextDegreeMismatch));
    nu = static_cast<std::int32_t>(nU);
    nv = static_cast<std::int32_t>(nV);
    BuildPatchNet(patchNet, net, ordersU, ordersV);
    ResetKnotsU();
    ResetKnotsV();
    SetTrimLoops(loops);
    UpdateClosedU();
    UpdateClosedV();
}

CBezSurf::CBezSurf(const CMatrix2D<CVertex>& net, const COrder& ordersU, const COrder& ordersV,
                   const CKnots& boundariesU, const CKnots& boundariesV, const CVertexMatrix* loops,
                   const std::string& surfaceName)
    : CSurface(surfaceName)
{
    nu = static_cast<std::int32_t>(ordersU.GetSize());
    nv = static_cast<std::int32_t>(ordersV.GetSize());
    BuildPatchNet(patchNet, net, ordersU, ordersV);
    knotsU = boundariesU;
    knotsV = boundariesV;
    SetTrimLoops(loops);
    UpdateClosedU();
    UpdateClosedV();
}

CBezSurf::CBezSurf(const CMatrix2D<CPatch>& patches, const CKnots& boundariesU, const CKnots& boundariesV,
                   const std::string& surfaceName)
    : CSurface(surfaceName), patchNet(patches)
{
    nu = static_cast<std::int32_t>(patchNet.GetColumns());
    nv = static_cast<std::int32_t>(patchNet.GetRows());
    MatchPatchBoundaries();
    knotsU = boundariesU;
    knotsV = boundariesV;
    trimLoops.reset();
    ResetCaches();
    UpdateClosedU();
    UpdateClosedV();
}

// ---- archive -------------------------------------------------------------------

void CBezSurf::Serialize(CObjectArchive& ar)
{
    CSurface::Serialize(ar);
    if (ar.IsStoring()) {
        // Patch rows by patch rows; a present flag stands for the object
        // reference, so a surface whose net lost a patch still stores.
        for (std::int32_t j = 0; j < nv && nu > 0; ++j)
            for (std::int32_t i = 0; i < nu; ++i) {
                const bool present = std::size_t(j) * std::size_t(nu) + std::size_t(i) < patchNet.GetSize()
                                     && std::uint32_t(i) < patchNet.GetColumns();
                ar << std::uint8_t(present ? 1 : 0);
                if (present)
                    const_cast<CPatch&>(Patch(i, j)).Serialize(ar);
            }
        return;
    }
    // A span count of 0 leaves no patch: the surface is empty whatever the
    // other count says, and storing wrote no patch for it. It loads as the
    // empty surface, so that the other count cannot drive loops over spans
    // that have no patches.
    if (nu == 0 || nv == 0) {
        MakeEmpty();
        return;
    }
    try {
        // Every patch takes at least its flag byte: a hostile span count
        // cannot make the net larger than the data left.
        const std::uint64_t count = std::uint64_t(nu) * std::uint64_t(nv);
        if (count > ar.Remaining())
            throw CObjectArchiveException("Bezier surface: more patches than data left");
        CMatrix2D<CPatch> read(static_cast<std::uint32_t>(nu), static_cast<std::uint32_t>(nv));
        for (std::int32_t j = 0; j < nv && nu > 0; ++j)
            for (std::int32_t i = 0; i < nu; ++i) {
                std::uint8_t present = 0;
                ar >> present;
                if (present == 1)
                    read(std::uint32_t(i), std::uint32_t(j)).Serialize(ar);
                else if (present != 0)
                    throw CObjectArchiveException("Bezier surface: unknown patch object");
            }
        patchNet.Swap(read);
    } catch (...) {
        // The base part is already read: leave an empty, consistent surface
        // instead of span counts that the net does not have.
        MakeEmpty();
        throw;
    }
}

void CBezSurf::MakeEmpty()
{
    nu = nv = 0;
    patchNet = CMatrix2D<CPatch>();
    ResetKnotsU();
    ResetKnotsV();
    trimLoops.reset();
}

void CBezSurf::Transform(const CTransform& t)
{
    CSurface::Transform(t);
    for (CPatch& patch : patchNet.elements)
        patch.net.Transform(t);
}

// ---- patch matching --------------------------------------------------------------

bool CBezSurf::CheckPatchMatch() const
{
    constexpr double kTol = 1e-4;
    bool ok = true;
    // After the first failing pair only the first pair of every later patch
    // row (row boundary) is compared.
    bool firstOnly = false;
    for (int j = 0; j < nv; ++j) {
        for (int i = 1; i < nu; ++i) {
            if (firstOnly && i > 1)
                break;
            const CPatch& p1 = Patch(i - 1, j);
            const CPatch& p2 = Patch(i, j);
            if (p1.net.IsEmpty() || p2.net.IsEmpty())
                continue;  // nothing to meet: an empty patch is judged by IsValid
            const int last = int(p1.GetColumns()) - 1;
            bool pairOk = true;
            if (p1.GetRows() == p2.GetRows()) {
                for (int r = 0; r < int(p1.GetRows()); ++r) {
                    const double d = Distance(p1.Point(last, r), p2.Point(0, r));
                    if (d > kTol) {
                        pairOk = false;
                        WriteDebugOutput(fmt::sprintf(
                            "CheckPatchMatch Patch1(%d,%d)-Patch2(%d,%d), abs(U): %f P1(%d,%d) P2(0,%d): %s\n", i - 1,
                            j, i, j, d, last, r, r, name));
                    }
                }
            } else {
                const int lastRow1 = int(p1.GetRows()) - 1, lastRow2 = int(p2.GetRows()) - 1;
                if (Distance(p1.Point(last, 0), p2.Point(0, 0)) > kTol
                    || Distance(p1.Point(last, lastRow1), p2.Point(0, lastRow2)) > kTol)
                    pairOk = false;
            }
            if (!pairOk) {
                ok = false;
                firstOnly = true;
                break;
            }
        }
    }
    firstOnly = false;
    for (int j = 1; j < nv; ++j) {
        for (int i = 0; i < nu; ++i) {
            if (firstOnly && i > 0)
                break;
            const CPatch& p1 = Patch(i, j - 1);
            const CPatch& p2 = Patch(i, j);
            if (p1.net.IsEmpty() || p2.net.IsEmpty())
                continue;
            const int last = int(p1.GetRows()) - 1;
            bool pairOk = true;
            if (p1.GetColumns() == p2.GetColumns()) {
                for (int c = 0; c < int(p1.GetColumns()); ++c) {
                    const double d = Distance(p1.Point(c, last), p2.Point(c, 0));
                    if (d > kTol) {
                        pairOk = false;
                        WriteDebugOutput(fmt::sprintf(
                            "CheckPatchMatch Patch1(%d,%d)-Patch2(%d,%d), abs(V): %f P1(%d,%d) P2(%d,0) : %s\n", i,
                            j - 1, i, j, d, c, last, c, name));
                    }
                }
            } else {
                const int lastCol1 = int(p1.GetColumns()) - 1, lastCol2 = int(p2.GetColumns()) - 1;
                if (Distance(p1.Point(0, last), p2.Point(0, 0)) > kTol
                    || Distance(p1.Point(lastCol1, last), p2.Point(lastCol2, 0)) > kTol)
                    pairOk = false;
            }
            if (!pairOk) {
                ok = false;
                firstOnly = true;
                break;
            }
        }
    }
    return ok;
}

void CBezSurf::MatchPatchBoundaries()
{
    for (int j = 0; j < nv; ++j)
        for (int i = 1; i < nu; ++i) {
            CPatch& p1 = Patch(i - 1, j);
            CPatch& p2 = Patch(i, j);
            if (p1.net.IsEmpty() || p2.net.IsEmpty())
                continue;
            const int last = int(p1.GetColumns()) - 1;
            const int r1 = int(p1.GetRows()), r2 = int(p2.GetRows());
            if (r1 == r2) {
                for (int r = 0; r < r1; ++r) {
                    const CVertex mean = 0.5 * (p1.Point(last, r) + p2.Point(0, r));
                    p1.Point(last, r) = mean;
                    p2.Point(0, r) = mean;
                }
            } else if (r1 < r2) {
                p1.Point(last, 0) = p2.Point(0, 0);
                p1.Point(last, r1 - 1) = p2.Point(0, r2 - 1);
            } else {
                p2.Point(0, 0) = p1.Point(last, 0);
                p2.Point(0, r2 - 1) = p1.Point(last, r1 - 1);
            }
        }
    for (int j = 1; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            CPatch& p1 = Patch(i, j - 1);
            CPatch& p2 = Patch(i, j);
            if (p1.net.IsEmpty() || p2.net.IsEmpty())
                continue;
            const int last = int(p1.GetRows()) - 1;
            const int c1 = int(p1.GetColumns()), c2 = int(p2.GetColumns());
            if (c1 == c2) {
                for (int c = 0; c < c1; ++c) {
                    const CVertex mean = 0.5 * (p1.Point(c, last) + p2.Point(c, 0));
                    p1.Point(c, last) = mean;
                    p2.Point(c, 0) = mean;
                }
            } else if (c1 < c2) {
                p1.Point(0, last) = p2.Point(0, 0);
                p1.Point(c1 - 1, last) = p2.Point(c2 - 1, 0);
            } else {
                p2.Point(0, 0) = p1.Point(0, last);
                p2.Point(c2 - 1, 0) = p1.Point(c1 - 1, last);
            }
        }
}
