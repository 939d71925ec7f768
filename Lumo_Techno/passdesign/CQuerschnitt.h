#pragma once
// The cross section of one roll position: its data record and the quarter
// contours built from it (product halves and groove parts), cached until the
// record changes. Base of the seven shape classes, which add only the
// construction of their basic quarter contour.
//
// Contours lie in the XY plane: the parting plane of the rolls on the X axis,
// the symmetry axis on the Y axis. Every piece is a quarter in the upper right
// quadrant, from its top on +Y clockwise to +X; arcs have negative radii.

#include "Lumo_Techno/passdesign/SCSData.h"
#include "platform/RuntimeClass.h"

#include <array>
#include <cstdint>
#include <memory>

class CArchiveNode;
class CComposite;
class CCseg;
class ISectionHost;
struct SToolDimensions;

// Build flags of the contour pipeline (not the type word).
enum ContourFlags : int {
    CF_PRODUCT = 0x1,
    CF_GROOVE = 0x2,
    CF_LOWER = 0x4,
    CF_UPPER = 0x8,
    CF_LEFT = 0x40,
    CF_RIGHT = 0x80,
    CF_NO_LEADING_GROOVE = 0x200,
    CF_NO_GROOVE_LAND = 0x1000,
};

class CQuerschnitt : public CObject {
    KS_DECLARE_DYNCREATE(CQuerschnitt)

public:
    static constexpr int kPieceCount = 10;
    // Rounds of the area iteration: each builds the contour once.
    static constexpr int kMaxAreaBuilds = 20;

    CQuerschnitt();
    // The record (valid flags included), the selection and the host; the
    // contours that are valid are copied deeply.
    CQuerschnitt(const CQuerschnitt& other);
    CQuerschnitt& operator=(const CQuerschnitt&) = delete;
    ~CQuerschnitt() override;

    // A copy of the shape class of type & 0xf; null for no shape.
    CQuerschnitt* Clone() const;

    // Copies a whole record without checks; the contours must be rebuilt.
    void AssignData(const SCSData& record);

    // ---- contour caches ---------------------------------------------------
    void DiscardProductContour();
    // Drops the groove pieces (not the product contour).
    void InvalidateContours();
    // Rebuild when not valid: false when nothing had to be done.
    bool UpdateProductContour();
    bool UpdateGrooveContour();
    // The piece (0 to 9), or null when not built.
    const CComposite* GetPiece(int index) const;
    // Index of the piece that build flags select.
    static int PieceIndex(int flags);

    // ---- contour construction (the pipeline) -------------------------------
    // One quarter contour into the working composite; false on failure, the
    // working composite then deleted.
    bool BuildContour(int flags);
    // A product half through BuildContour, finished and stored as its piece.
    bool BuildContourPart(int flags);
    // The asymmetric form of the half being built (upper with flag 8 and type
    // bit 0x80, lower with flag 4 and bit 0x100); false when it cannot be
    // applied, the contour then as it was.
    bool ApplyAsymmetry(int flags);
    // The leading groove at the top of the working composite.
    void ApplyLeadingGroove();
    // One groove part (flag 2 with 4 or 8, a side, optionally 0x1000) from the
    // product half, stored as its piece; false when the product has no contour.
    bool BuildGroovePart(int flags);
    // The shape's basic quarter contour into the working composite.
    virtual bool BuildShapeContour();

    // ---- queries -----------------------------------------------------------
    // Half height of a product half (4 lower, 8 upper, neither: mean), 0x200
    // without the leading groove; or of a groove half with flag 2.
    double GetDimension(int flags);
    // Half width of the product (flag 1) or of a groove quarter (flag 2).
    double GetRadius(int flags) const;
    double GetFlashRadius(int flags) const;
    // The spline form of the contour part the flags select (a product part
    // needs 4 or 8), made on first request and kept; null when there is none.
    const CCseg* GetContourCurve(int flags);
    // Radius rounding the top of the leading groove; -1 when there is none.
    double GetLeadingGrooveRadius();
    uint32_t GetDisplayColor() const;

    // ---- the node "crosssection" -------------------------------------------
    void WriteText(CArchiveNode& parent) const;
    void ReadText(const CArchiveNode& node);

    // What the contour construction reads of the plan, with the values of a
    // section outside a plan.
    const SToolDimensions* ToolDimensions() const;
    double Effective() const;

    ISectionHost* host = nullptr; // the position that holds the section; not owned
    SCSData data;
    bool selected = false;

protected:
    CComposite& Working();
    std::unique_ptr<CComposite> m_working;

private:
    friend class CContourPipeline;
    void DropPieces(int first, int last);
    bool IterateProductArea();
    void FinishProductContour();
    void AddGrooveLand(int flags);
    void StoreGrooveHalfWidth(int flags, double x);

    std::array<std::unique_ptr<CComposite>, kPieceCount> m_pieces;
    std::array<std::unique_ptr<CCseg>, kPieceCount> m_pieceSplines;
};
