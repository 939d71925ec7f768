// Change hints: the immediate part of the recomputation and the structural
// edits of positions.

#include "Lumo_Techno/passdesign/CCPOwner.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CQuerschnitt.h"
#include "Lumo_Techno/passdesign/CAusgangsmaterial.h"
#include "Lumo_Techno/passdesign/CWalzposition.h"
#include "Lumo_Techno/passdesign/CWalzprodukt.h"
#include "Lumo_Techno/passdesign/SToolDimensions.h"
#include "Lumo_Techno/passdesign/SetCSdata.h"

#include <chrono>
#include <utility>

namespace {

// Counts whole seconds. ApplyPositionEdit stores the value in creationTime, so two edits within
// one second leave the same stamp.
int64_t NotifyNowMs()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void SetLength(CWalzposition& position, double length)
{
    SPositionParams block = position.params;
    block.positionLength = length;
    position.SetParameters(block);
}

} // namespace

// Does the immediate work for one hint, then passes the same three numbers to the listener.
// CPH_NONE ends before both, while a hint unknown to the switch changes nothing here but still
// reaches the listener.
void CKaliberplan::NotifyChange(int hint, int product, int position)
{
    if (hint == CPH_NONE)
        return;
    CWalzprodukt* p = GetProduct(product);
    const CWalzprodukt* finished = GetFinishedProduct();
    const int n = finished ? finished->GetCount() : 0;
    auto eachProduct = [&](auto fn) {
        for (int i = 0; i < GetProductCount(); ++i)
            if (CWalzprodukt* each = GetProduct(i))
                fn(*each);
    };
    auto eachPositionOf = [](CWalzprodukt* of, auto fn) {
        if (of)
            for (int j = 0; j < of->GetCount(); ++j)
                if (CWalzposition* each = of->GetAt(j))
                    fn(*each);
    };

    switch (hint) {
    case CPH_DROP_SHEET_TEMPLATES:
        eachProduct([](CWalzprodukt& each) { each.DropSheetTemplates(); });
        break;
    case CPH_POSITION_GROOVE:
        if (p)
            p->InvalidateGrooveBodies();
        break;
    case CPH_ALL_GROOVES:
        eachProduct([](CWalzprodukt& each) { each.InvalidateGrooveBodies(); });
        break;
    case CPH_PASS_BODIES:
        eachProduct([&](CWalzprodukt& each) {
            if (&each != finished) {
                each.InvalidateProductBodies();
                each.InvalidateGrooveBodies();
            }
        });
        break;
    case CPH_PRODUCT_BODIES:
        if (p) {
            p->InvalidateProductBodies();
            p->InvalidateGrooveBodies();
        }
        break;
    case CPH_ALL_PASSES:
        // Starts at 2 because CalcPasses treats positions 0 and 1, the bar's end, apart. With five
        // finished positions the calls go to 2, 3 and 4, and the listener hears each before the
        // outer hint.
        for (int j = 2; j < n; ++j)
            NotifyChange(CPH_PASSES_AT, -1, j);
        changeBits |= ChangedPasses;
        break;
    case CPH_PASSES_AT:
        changeBits |= ChangedPasses;
        // While m_passDepth is above 0 the position is only noted for RunDeferredPasses. The
        // listener is then told before the areas are recomputed.
        if (m_passDepth > 0)
            m_deferredPasses.insert(position);
        else
            CalcPasses(position);
        break;
    case CPH_INVALIDATE_ALL:
        eachProduct([&](CWalzprodukt& each) { eachPositionOf(&each, [](CWalzposition& q) { q.InvalidateAll(); }); });
        break;
    case CPH_SECTION_SHAPE:
        if (p)
            p->InvalidatePositions(position);
        break;
    case CPH_POSITION_LENGTH:
        // During UpdatePositionLengths the product is only noted, and its positions are
        // invalidated together at the end. Outside such a batch this happens at once.
        if (m_lengthBatchDepth > 0 && p)
            m_lengthChangedProducts.insert(product);
        else
            eachPositionOf(p, [](CWalzposition& q) { q.InvalidateAll(); });
        break;
    case CPH_PRODUCT_GROOVES:
        eachPositionOf(p, [](CWalzposition& q) { q.Invalidate(PS_GROOVE); });
        break;
    case CPH_ALL_POSITION_GROOVES:
        eachProduct([&](CWalzprodukt& each) {
            eachPositionOf(&each, [](CWalzposition& q) { q.Invalidate(PS_GROOVE); });
        });
        break;
    case CPH_SECTION_GROOVE_SIDE:
        if (p)
            p->InvalidatePositionGrooves(position);
        break;
    case CPH_BODIES:
        changeBits |= ChangedGrooves | ChangedBodies | ChangedAny;
        break;
    case CPH_FINISHED_STATIONS:
        if (p)
            p->flags |= ProductStationsChanged;
        break;
    case CPH_FINISHED_PART_CREATED:
        changeBits |= ChangedMassCurves;
        break;
    case CPH_FINISHED_SECTION:
        ApplyPositionEdit(CPH_FINISHED_SECTION, position);
        break;
    case CPH_FINISHED_LENGTHS:
        ApplyPositionEdit(CPH_FINISHED_LENGTHS, position);
        break;
    case CPH_RAW_MATERIAL_SHAPE:
        if (HasProducts() && rawMaterial) {
            const auto type = static_cast<uint32_t>(rawMaterial->values.type);
            // The billet, product 0, takes the new type at each position, the later products only
            // at positions 0 and 1.
            for (int i = 0; i < GetProductCount(); ++i)
                if (CWalzprodukt* each = GetProduct(i))
                    for (int j = 0; j < each->GetCount(); ++j)
                        if (CWalzposition* q = each->GetAt(j); q && (i == 0 || j < 2))
                            q->ChangeCrossSectionType(type);
            ApplyRawMaterialToBillet();
        }
        break;
    case CPH_RAW_MATERIAL_SIZE:
        if (HasProducts()) {
            NotifyChange(CPH_ALL_PASSES, -1, -1);
            ApplyRawMaterialToBillet();
        }
        break;
    case CPH_DROP_TEMPLATES:
        eachProduct([](CWalzprodukt& each) { each.DropTemplates(); });
        break;
    case CPH_DEFAULT_FLASH_RADIUS:
        FillDefaultFlashRadius();
        break;
    default:
        break;
    }
    if (listener)
        listener->OnPlanChanged(hint, product, position);
}

// Sections with optionFlashRadius set keep their own radii; the others get the tool's default on
// both sides.
void CKaliberplan::FillDefaultFlashRadius()
{
    const double radius = GetToolDimensionData()->flashRadiusDefault;
    ForEachPosition([radius](CWalzposition* position) {
        CQuerschnitt* section = position ? position->GetSection() : nullptr;
        if (!section || section->data.optionFlashRadius)
            return;
        SCSData record = section->data;
        record.flashRadiusLeft = record.flashRadiusRight = radius;
        SetCSdata(*section, record, false);
    });
}

// Carries out one structural edit and reports whether it went through. Mirror, merge and split
// call this method again for simpler edits, and each inner edit does its own updates and stamping.
// Without products, for an unknown hint or for a refused index it returns false and leaves
// creationTime alone.
bool CKaliberplan::ApplyPositionEdit(int hint, int j)
{
    if (!HasProducts())
        return false;
    CWalzprodukt* finished = GetFinishedProduct();
    const int n = finished ? finished->GetCount() : 0;
    auto markStations = [&] {
        if (CWalzprodukt* last = GetFinishedProduct())
            last->flags |= ProductStationsChanged;
    };
    // Makes a position that goes straight to InsertPosition or AddPosition; nothing here deletes
    // it. Where there is no source a default position stands in, so each product still grows by
    // one.
    auto copyOf = [](const CWalzprodukt& product, int index) {
        const CWalzposition* source = product.GetAt(index);
        return source ? new CWalzposition(*source) : new CWalzposition();
    };
    bool result = true;
    switch (hint) {
    case CPH_FINISHED_SECTION:
        // The order matters: CalcPasses sets the areas, PropagateVolumes the volumes, and the
        // lengths are then derived from both.
        CalcPasses(j);
        PropagateVolumes();
        UpdatePositionLengths();
        break;
    case CPH_REMOVE_POSITION:
        if (j < 0 || j >= n)
            return false;
        // The same index goes from each product, because CalcPasses and PropagateVolumes match
        // positions across the products by index alone.
        for (int i = 0; i <= lastProduct; ++i)
            if (CWalzprodukt* product = GetProduct(i)) {
                product->InvalidateProductBodies();
                product->InvalidateGrooveBodies();
                product->DeletePositions(j, 1);
                product->RemovePosition(j);
            }
        markStations();
        break;
    case CPH_COPY_POSITION:
        if (j < 1)
            return false;
        // The copy takes index j and the source moves to j + 1. A shorter product gets it at its
        // end: j = 5 with three positions inserts at 3.
        for (int i = 0; i <= lastProduct; ++i)
            if (CWalzprodukt* product = GetProduct(i))
                product->InsertPosition(std::min(j, product->GetCount()), copyOf(*product, j));
        PropagateVolumes();
        UpdatePositionLengths();
        markStations();
        break;
    case CPH_APPEND_POSITION:
        for (int i = 0; i <= lastProduct; ++i)
            if (CWalzprodukt* product = GetProduct(i))
                product->AddPosition(copyOf(*product, j));
        PropagateVolumes();
        UpdatePositionLengths();
        markStations();
        break;
    case CPH_FINISHED_LENGTHS:
        PropagateVolumes();
        UpdatePositionLengths();
        break;
    case CPH_MIRROR_POSITIONS:
        if (n < 2)
            break;
        // The last position is the mirror plane and isn't doubled. With n = 4 the loop appends
        // copies of positions 2, 1 and 0 at 4, 5 and 6. n stays the count from before the loop,
        // which these indices rely on.
        for (int k = 1; k <= n - 1; ++k) {
            result = ApplyPositionEdit(CPH_APPEND_POSITION, n - 1 - k) && result;
            CWalzprodukt* last = GetFinishedProduct();
            CWalzposition* appended = last ? last->GetAt(n - 1 + k) : nullptr;
            const CWalzposition* mirrored = last ? last->GetAt(n - k) : nullptr;
            if (!appended || !mirrored)
                continue;
            // A length runs back to the position before, so in reversed order it shifts by one:
            // new position 4 has the section of 2 but the length of 3.
            SetLength(*appended, mirrored->params.positionLength);
            if (CQuerschnitt* section = appended->GetSection()) {
                SCSData record = section->data;
                // Reversing the direction turns the left flank into the right one, so the side
                // values trade places.
                std::swap(record.draftAngleLeft, record.draftAngleRight);
                std::swap(record.flashRadiusLeft, record.flashRadiusRight);
                SetCSdata(*section, record, true);
            }
        }
        break;
    case CPH_MERGE_POSITIONS: {
        // A position after j must exist to take over the length. With n = 5, j may be 1, 2 or 3.
        if (j < 1 || j + 1 >= n)
            return false;
        CWalzposition* next = finished->GetAt(j + 1);
        const CWalzposition* merged = finished->GetAt(j);
        if (!next || !merged)
            return false;
        // The following position survives and covers both stretches: 30 and 20 give 50. Lengths
        // come before the removal, while j + 1 still names that position.
        SetLength(*next, merged->params.positionLength + next->params.positionLength);
        const bool lengths = ApplyPositionEdit(CPH_FINISHED_LENGTHS, j + 1);
        const bool removed = ApplyPositionEdit(CPH_REMOVE_POSITION, j);
        result = lengths && removed;
        break;
    }
    case CPH_SPLIT_POSITION: {
        // The copy edit refuses j below 1, so GetAt(j - 1) further down gets no negative index.
        // Afterwards j is the copy and j + 1 the original.
        if (!ApplyPositionEdit(CPH_COPY_POSITION, j))
            return false;
        CWalzprodukt* last = GetFinishedProduct();
        CWalzposition* copy = last ? last->GetAt(j) : nullptr;
        CWalzposition* split = last ? last->GetAt(j + 1) : nullptr;
        if (!copy || !split)
            return false;
        const double half = 0.5 * split->params.positionLength;
        copy->params.positionLength = half;
        split->params.positionLength = half;
        if (CQuerschnitt* section = copy->GetSection()) {
            const CQuerschnitt* other = split->GetSection();
            const CWalzposition* before = last->GetAt(j - 1);
            const CQuerschnitt* previous = before ? before->GetSection() : nullptr;
            // Only the area differs from the split section: 1000 before and 800 after give 900. If
            // either neighbouring section is missing, the copied area stays.
            SCSData record = section->data;
            // The copy sits between the previous section and the split one.
            if (previous && other)
                record.productArea = 0.5 * (previous->data.productArea + other->data.productArea);
            SetCSdata(*section, record, true);
        }
        ApplyPositionEdit(CPH_FINISHED_LENGTHS, j);
        ApplyPositionEdit(CPH_FINISHED_LENGTHS, j + 1);
        break;
    }
    default:
        return false;
    }
    if (result)
        creationTime = NotifyNowMs();
    return result;
}
