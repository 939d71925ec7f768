/*
 * Keeps the chain of products in a list of slots that may be empty, and offers the edits, lookups
 * and selection that work on it. Lookups answer with null or -1 for a bad index, so callers can
 * probe without checking first. Edits that move products have to keep lastProduct in step with the
 * list, because the finished product is found through it. Curves belong to places and not to
 * products, so a pass that changes its place is marked ProductCurveStale, and changeBits collects
 * what the recompute worker has to do.
 */
#include "Lumo_Techno/passdesign/CKaliberplan.h"

#include "Lumo_Basic/util/IdCounter.h"
#include "Lumo_Techno/passdesign/CAusgangsmaterial.h"
#include "Lumo_Techno/passdesign/CGrenzabnahme.h"
#include "Lumo_Techno/passdesign/CQuerschnitt.h"
#include "Lumo_Techno/passdesign/CWalzenabmessung.h"
#include "Lumo_Techno/passdesign/CWalzposition.h"
#include "Lumo_Techno/passdesign/CWalzprodukt.h"
#include "Lumo_Techno/passdesign/ISectionHost.h"
#include "geometry/core/CGroupArray.h"

#include <algorithm>
#include <cmath>

KS_IMPLEMENT_DYNCREATE(CKaliberplan, CObject)

CKaliberplan::CKaliberplan() : id(DrawGlobalId()) {}

CKaliberplan::~CKaliberplan()
{
    // The products go before the bodies, because a dying product still marks the plan's bodies as
    // changed.
    Clear();
    productBodies.reset();
}

// ---- life cycle -------------------------------------------------------------------

void CKaliberplan::Clear()
{
    DeleteProducts();
    rawMaterial.reset();
    limitTable.reset();
    toolDimensions.reset();
    // Reset last, so that bits set while the members above are being deleted are dropped too.
    changeBits = 0;
}

void CKaliberplan::DeleteProducts()
{
    // Taken out first: a dying product still marks this plan's bodies
    // changed, but must not find itself in the list.
    auto products = std::move(m_products);
    m_products.reset();
    products.reset();
}

void CKaliberplan::LinkProduct(CWalzprodukt& product)
{
    product.Link(this);
}

void CKaliberplan::LinkOwners()
{
    if (rawMaterial)
        rawMaterial->plan = this;
    if (m_products)
        for (auto& product : *m_products)
            if (product)
                LinkProduct(*product);
}

// ---- product list ----------------------------------------------------------------------

int CKaliberplan::GetProductCount() const
{
    return m_products ? static_cast<int>(m_products->size()) : 0;
}

CWalzprodukt* CKaliberplan::GetProduct(int i) const
{
    return i >= 0 && i < GetProductCount() ? (*m_products)[static_cast<size_t>(i)].get() : nullptr;
}

int CKaliberplan::IndexOfProduct(const CWalzprodukt* product) const
{
    // Without this test a null pointer would match the first empty slot.
    if (!product)
        return -1;
    for (int i = 0; i < GetProductCount(); ++i)
        if ((*m_products)[static_cast<size_t>(i)].get() == product)
            return i;
    return -1;
}

void CKaliberplan::ClearProducts()
{
    if (!m_products) {
        m_products.emplace();
        m_products->emplace_back();
        lastProduct = 0;
        return;
    }
    std::unique_ptr<CWalzprodukt> finished;
    if (!m_products->empty())
        finished = std::move(m_products->back());
    // The old products are moved out and the list emptied before they are deleted, so none of them
    // can find itself in the plan while it dies. The array itself stays present, with a count of 0
    // in the meantime.
    auto old = std::move(*m_products);
    m_products->clear();
    old.clear();
    m_products->push_back(std::move(finished));
    lastProduct = 0;
}

bool CKaliberplan::SetProduct(int i, CWalzprodukt* product)
{
    // The index must fit the 16-bit lastProduct. Ownership has not passed yet at this point, so
    // after false the caller still owns the product.
    if (i < 0 || i > 0xFFFF)
        return false;
    std::unique_ptr<CWalzprodukt> owned(product);
    CWalzprodukt* current = GetProduct(i);
    // The slot already owns this object, so the temporary owner must let go of it or it would be
    // deleted here. Null for a slot that is empty or outside the list also ends here, without
    // growing the list.
    if (current == product) {
        owned.release();
        return true;
    }
    // The given product is deleted on this return, so the caller must not use its pointer after
    // the call but fetch the one in the slot.
    if (current && product && current->IsEqual(*product))
        return true;
    if (!m_products)
        m_products.emplace();
    // Slots skipped by the growth stay empty: with 2 slots and i = 4 the list grows to 5, slots 2
    // and 3 hold null and lastProduct becomes 4.
    if (static_cast<int>(m_products->size()) <= i)
        m_products->resize(static_cast<size_t>(i) + 1);
    (*m_products)[static_cast<size_t>(i)].reset();
    if (lastProduct < i)
        lastProduct = static_cast<uint16_t>(i);
    (*m_products)[static_cast<size_t>(i)] = std::move(owned);
    if (product)
        LinkProduct(*product);
    changeBits |= kProductListBits;
    return true;
}

bool CKaliberplan::SwapProducts(int i, int offset)
{
    const int j = i + offset;
    CWalzprodukt* a = GetProduct(i);
    CWalzprodukt* b = GetProduct(j);
    // Both slots must be filled, and an offset of 0 is refused because it would swap a product
    // with itself.
    if (!a || !b || a == b)
        return false;
    std::swap((*m_products)[static_cast<size_t>(i)], (*m_products)[static_cast<size_t>(j)]);
    a->flags |= ProductCurveStale;
    b->flags |= ProductCurveStale;
    changeBits |= kProductListBits;
    return true;
}

void CKaliberplan::DuplicateProduct(int i, int j)
{
    // Since j is at most lastProduct, the copy lands in front of the finished product, which stays
    // last. The final test keeps the 16-bit lastProduct from wrapping round to 0.
    if (i < 0 || i > lastProduct || j < 0 || j > lastProduct || lastProduct >= 0xFFFF)
        return;
    const CWalzprodukt* source = GetProduct(i);
    if (!source)
        return;
    // The copy is a plain CWalzprodukt even when the source is of a derived class, so copying the
    // finished product gives an ordinary pass.
    auto copy = std::make_unique<CWalzprodukt>(*source);
    LinkProduct(*copy);
    m_products->insert(m_products->begin() + j, std::move(copy));
    ++lastProduct;
    changeBits |= kProductListBits;
    // With lastProduct 3, copying product 1 to place 2 makes lastProduct 4; places 2 to 4 get flag
    // 2, but only 2 and 3 get a stale curve.
    for (int k = j; k <= lastProduct; ++k)
        if (CWalzprodukt* product = GetProduct(k)) {
            product->flags |= 2;
            // The copy and the passes behind it take the curves of their new
            // places (the copy has none yet); the finished product keeps its own.
            if (k < lastProduct)
                product->flags |= ProductCurveStale;
        }
}

bool CKaliberplan::DeletePass(int c)
{
    // Neither the billet at 0 nor the finished product can be deleted. With lastProduct 4 and c =
    // 2, the products at 3 and 4 move to 2 and 3, and only place 2 is marked stale.
    if (c <= 0 || c >= lastProduct || c >= GetProductCount())
        return false;
    auto removed = std::move((*m_products)[static_cast<size_t>(c)]);
    m_products->erase(m_products->begin() + c);
    removed.reset();
    --lastProduct;
    // The passes behind it move one place forward and take over the curves
    // of their new places; the finished product keeps its own.
    for (int k = c; k < lastProduct; ++k)
        if (CWalzprodukt* product = GetProduct(k))
            product->flags |= ProductCurveStale;
    changeBits |= kProductListBits;
    return true;
}

void CKaliberplan::InsertEmptySlots(int i, int count)
{
    if (count <= 0)
        return;
    if (!m_products)
        m_products.emplace();
    i = std::clamp(i, 0, GetProductCount());
    std::vector<std::unique_ptr<CWalzprodukt>> empty(static_cast<size_t>(count));
    // Moves the slots in, since a unique_ptr cannot be copied. An index beyond the end was clamped
    // and appends them; lastProduct and changeBits keep their values.
    m_products->insert(m_products->begin() + i, std::make_move_iterator(empty.begin()),
                       std::make_move_iterator(empty.end()));
}

void CKaliberplan::MovePositionBoundary(int i, double dx)
{
    CWalzprodukt* finished = GetFinishedProduct();
    CWalzposition* left = finished ? finished->GetAt(i) : nullptr;
    if (!left)
        return;
    CWalzposition* right = finished->GetAt(i + 1);
    // Limits the shift so that neither neighbour falls below the minimum length. If the minimum
    // were 1, lengths 10 and 5 with dx = 8 would give dx = 4 and lengths 14 and 1, the sum staying
    // 15. The last position has no right neighbour, so there the product's total length changes.
    dx = std::max(dx, CWalzposition::kMinLength - left->params.positionLength);
    if (right)
        dx = std::min(dx, right->params.positionLength - CWalzposition::kMinLength);
    // Written as a negated comparison so that a NaN, which passes through the max and min above,
    // also ends here.
    if (!(std::abs(dx) > 1e-6))
        return;
    // The clamp holds exactly, but the sums may round below the minimum,
    // which the length edit would refuse.
    SPositionParams block = left->params;
    block.positionLength = std::max(block.positionLength + dx, CWalzposition::kMinLength);
    left->SetParameters(block);
    if (right) {
        block = right->params;
        block.positionLength = std::max(block.positionLength - dx, CWalzposition::kMinLength);
        right->SetParameters(block);
    }
}

// ---- access ---------------------------------------------------------------------------------

CWalzposition* CKaliberplan::GetPosition(int i, int j) const
{
    if (i < 0 || i > lastProduct || j < 0)
        return nullptr;
    const CWalzprodukt* finished = GetFinishedProduct();
    const CWalzprodukt* product = GetProduct(i);
    // An index must exist in the finished product as well as in product i, so surplus positions of
    // a pass are not handed out.
    if (!finished || !product || finished->GetCount() <= j || product->GetCount() <= j)
        return nullptr;
    return product->GetAt(j);
}

const SToolDimensions* CKaliberplan::GetToolDimensionData() const
{
    return toolDimensions ? &toolDimensions->dimensions : &SToolDimensions::BuiltIn();
}

double CKaliberplan::GetToolWidthOfFirstProduct() const
{
    double b = 0.0;
    if (const CWalzprodukt* first = GetProduct(0))
        for (int j = 0; j < first->GetCount(); ++j)
            if (const CWalzposition* position = first->GetAt(j); position && position->GetSection()) {
                const SCSData& d = position->GetSection()->data;
                b = std::max({b, d.grooveHalfWidthBottomLeft, d.grooveHalfWidthBottomRight, d.grooveHalfWidthTopLeft,
                              d.grooveHalfWidthTopRight});
            }
    // Twice the widest half, not the sum of both halves: 30 on the left and 40 on the right need
    // 80. The first tool width is the lower bound.
    return std::max(GetToolDimensionData()->toolWidth[0], 2.0 * b);
}

void CKaliberplan::ForEachProduct(std::function<void(CWalzprodukt*)> fn) const
{
    // Empty slots are passed on as null, so the callback must accept it; ForEachPosition skips
    // empty slots.
    for (int i = 0; i < GetProductCount(); ++i)
        fn(GetProduct(i));
}

void CKaliberplan::ForEachPosition(std::function<void(CWalzposition*)> fn) const
{
    for (int i = 0; i < GetProductCount(); ++i)
        if (const CWalzprodukt* product = GetProduct(i))
            for (int j = 0; j < product->GetCount(); ++j)
                fn(product->GetAt(j));
}

double CKaliberplan::ThermalFactor(int i) const
{
    const double e = rawMaterial ? rawMaterial->values.expansion : 0.0;
    const double c = rawMaterial ? rawMaterial->values.cooling : 0.0;
    const int n = lastProduct;
    if (n == 0 || i < 0 || i > n)
        return 1.0 + e - c;
    // Cooling is spread evenly over the passes: expansion 0.015, cooling 0.01 and n = 4 give 1.015
    // for the billet, 1.01 for product 2 and 1.005 for the finished one. The test above also keeps
    // n = 0 out of this division.
    return 1.0 + e - i * c / n;
}

double CKaliberplan::GetEffective() const
{
    return rawMaterial ? rawMaterial->values.effective : kDefaultEffective;
}

// ---- selection ---------------------------------------------------------------------------------

std::pair<int, int> CKaliberplan::FindSelectedPosition() const
{
    for (int i = 0; i < GetProductCount(); ++i)
        if (const CWalzprodukt* product = GetProduct(i))
            for (int j = 0; j < product->GetCount(); ++j)
                if (const CWalzposition* position = product->GetAt(j);
                    position && position->GetSection() && position->GetSection()->selected)
                    return {i, j};
    return {-1, -1};
}

bool CKaliberplan::SelectPosition(int product, int position)
{
    const auto [selectedProduct, selectedPosition] = FindSelectedPosition();
    if (product < 0 && position < 0) {
        // Neither given: the first position of the first product.
        product = position = 0;
    } else {
        // A single negative index keeps that half of the current selection: with (2, 3) selected,
        // a call with (1, -1) selects (1, 3). Without a selection it becomes 0.
        if (product < 0)
            product = std::max(selectedProduct, 0);
        if (position < 0)
            position = std::max(selectedPosition, 0);
    }
    bool changed = false;
    for (int i = 0; i < GetProductCount(); ++i)
        if (const CWalzprodukt* p = GetProduct(i))
            for (int j = 0; j < p->GetCount(); ++j)
                if (CWalzposition* pos = p->GetAt(j); pos && pos->GetSection()) {
                    const bool wanted = i == product && j == position;
                    changed = changed || pos->GetSection()->selected != wanted;
                    // Writing the flag of every section leaves at most one selected. If the wanted
                    // position does not exist, the old selection is still cleared, and that counts
                    // as a change.
                    pos->GetSection()->selected = wanted;
                }
    return changed;
}
