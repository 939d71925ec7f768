#pragma once
// A roll position: one stretch of a rolled product along its axis with its
// own cross section. It owns the section, knows its plan and product, and
// caches drawings and surface proxies built from the section, dropping them
// whenever the section changes. Edits go through SetParameters and
// ChangeCrossSectionType, which check the values and send change hints.

#include "Lumo_Techno/passdesign/ISectionHost.h"
#include "Lumo_Techno/passdesign/SPositionParams.h"
#include "platform/RuntimeClass.h"

#include <cstdint>
#include <memory>

class CArchiveNode;
class CBezSurf;
class CComposite;
class CCseg;
class CGeoProxy;
class CGroupArray;
class CPlaneSurf;
class CTransform;
class CVertex;
struct CPlane;
struct Line3D;
struct TemplateLayout;
class CKaliberplan;
class CQuerschnitt;
class CWalzprodukt;
class IPassTemplate;
struct SCSData;

// Results of SetParameters.
enum SetParametersResult : int {
    SPR_APPLIED = 0,
    SPR_UNCHANGED = 1,
    SPR_LENGTH_TOO_SHORT = 3,     // below 0.1 on a position other than the first
    SPR_LENGTH_CORRECTION = 5,    // outside -length/2 .. 2 length
    SPR_NEGATIVE_FILLET = 8,
};

// Cache sides of the invalidations.
enum PositionSide : int {
    PS_PRODUCT = 1,
    PS_GROOVE = 2,
};

class CWalzposition : public CObject, public ISectionHost {
    KS_DECLARE_DYNCREATE(CWalzposition)

public:
    static constexpr double kMinLength = 0.1;

    // Default block, no section, detached.
    CWalzposition();
    // The block and a clone of the section (selection cleared); detached,
    // no caches.
    CWalzposition(const CWalzposition& other);
    // The block and a new section of the record's shape holding the record.
    CWalzposition(const SPositionParams& params, const SCSData& data);
    CWalzposition& operator=(const CWalzposition&) = delete;
    ~CWalzposition() override;

    // ---- section and owners ---------------------------------------------------
    CQuerschnitt* GetSection() const { return m_section.get(); }
    // Takes the section over (the old one is deleted) and links it here.
    void SetSection(CQuerschnitt* section);
    // Sets the plan and product links of the position and of its section.
    void Link(CKaliberplan* plan, CWalzprodukt* product);
    CKaliberplan* GetPlan() const { return m_plan; }
    CWalzprodukt* GetProduct() const { return m_product; }
    // Index of the product in the plan's list and of this position in its
    // product; -1 without plan or when not found.
    int GetProductIndex() const;
    int GetPositionIndex() const;
    // Whether the product is the plan's finished product.
    bool BelongsToLastProduct() const;

    // ---- edits ----------------------------------------------------------------
    const SPositionParams& GetParameters() const { return params; }
    // Applies an edited block; SetParametersResult. A rejected block leaves
    // every field as it was and sends nothing.
    int SetParameters(const SPositionParams& next);
    // 1 already that type, 2 no valid type code, else the section update's
    // result (same shape) or 0 (new section of the new shape).
    int ChangeCrossSectionType(uint32_t type);
    // The width-to-height ratio of the section from its reduction; false when
    // the position is not placed in a plan.
    bool UpdateWidthToHeight();

    // ---- caches ---------------------------------------------------------------
    void OnSubjectChanged();
    void InvalidateAll();
    void Invalidate(int flags);
    void DropSurfaceProxies(int flags);
    void DropTemplates();
    bool RefreshProductContour();
    bool RefreshGrooveContour();

    // ---- placement and geometry (CWalzpositionGeometry.cpp) -------------------
    // Flags: 0x1 product, 0x2 groove, 0x4 lower, 0x8 upper half, 0x40 side
    // toward the previous position, 0x80 toward the next, 0x100 the second
    // groove placement, 0x1000 groove parts without the groove land.
    // (productPosition, 0, 0) for 0x1, (groovePosition, 0, 0) for 0x100, else
    // the point of the roll circle at the windup angle.
    CVertex GetRollPoint(int flags) const;
    // The roll point with the axis direction, turned by the windup angle for
    // a groove on the roll.
    Line3D GetRollFrame(int flags) const;
    // The plane across the rolling direction at the roll point: the roll
    // frame's point with its direction as normal.
    CPlane GetRollPlane(int flags) const;
    // The transition plane toward the neighbour on the side of flags (0x40 or
    // 0x80); false when the profiles leave no room for it.
    bool ComputeNeighbourPlacement(int flags, CPlane& plane);
    bool HasTransitionPlane(int flags);
    // False only when both transition planes exist and coincide.
    bool HasDistinctTransitionPlanes(int flags);
    // The contour half (0x4 or 0x8) or the closed contour completed from the
    // stored quarter; owned by the caller, null without a contour.
    std::unique_ptr<CCseg> GetContourCseg(int flags);
    std::unique_ptr<CComposite> CopyContourPart(int flags);
    // The product surface from this position's contour quarter to the next
    // position's ("Product Surface no %d"), its ends fitted into the
    // transition planes; zEnd is the far end without a next position.
    std::unique_ptr<CBezSurf> BuildProductSurface(int flags, double zEnd);
    // The section plane "Crosssection" with its marker line; null without
    // the product body it is cut from.
    std::unique_ptr<CGroupArray> BuildProductSectionPlane();
    std::unique_ptr<CPlaneSurf> BuildGrooveSectionPlane(int flags);
    // The cached proxy of a section plane (0x1 product, else 0x100 second
    // groove, else groove), built on demand; null when it cannot be built.
    CGeoProxy* GetSurfaceProxy(int flags);
    bool BuildSurfaceProxy(int flags);
    CTransform GetProxyTransform(int flags) const;

    // ---- templates (CWalzpositionTemplates.cpp) ---------------------------------
    // The product template, or with scaled its copy scaled to the size after
    // cooling; built on demand through the installed template builder and
    // kept here. Null without a builder.
    IPassTemplate* GetProductTemplate(const TemplateLayout& layout, bool scaled);
    IPassTemplate* GetGrooveTemplate(const TemplateLayout& layout);

    // ---- comparison and storage -----------------------------------------------
    bool IsEqual(const CWalzposition& other) const;
    // Adds "crosssection" and "rollposition" to the element node.
    void WriteText(CArchiveNode& element) const;
    // Reads into a position made by the default constructor.
    void ReadText(const CArchiveNode& element);

    // ---- ISectionHost -----------------------------------------------------------
    const SToolDimensions* GetToolDimensions() const override;
    bool HasOwnToolDimensions() const override;
    double GetEffective() const override;
    int GetStageIndex() const override;
    const CQuerschnitt* GetPreviousSection() const override;
    void InvalidateProductBodies() override;
    void InvalidateGrooveBodies() override;
    void NotifyChange(int hint, bool productSide) override;

    // The block. Edits go through SetParameters; scaling and the product
    // builder write a few values straight, without change hints.
    SPositionParams params;

    // Caches built on request (templates by the drawing layer, proxies by the
    // position geometry); all null at first.
    std::unique_ptr<IPassTemplate> productTemplate;
    std::unique_ptr<IPassTemplate> scaledProductTemplate; // after cooling
    std::unique_ptr<IPassTemplate> grooveTemplate;
    std::unique_ptr<CGeoProxy> productProxy;
    std::unique_ptr<CGeoProxy> grooveProxy;
    std::unique_ptr<CGeoProxy> secondGrooveProxy; // the placement of flag 0x100

private:
    void DropProductCaches();
    void DropGrooveCaches();

    std::unique_ptr<CQuerschnitt> m_section;
    CKaliberplan* m_plan = nullptr;
    CWalzprodukt* m_product = nullptr;
};
