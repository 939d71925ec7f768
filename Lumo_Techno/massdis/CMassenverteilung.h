#pragma once
// The mass distribution of one project: its curve list, the stations of the
// finished product along its axis, and the spine line (corner points with
// corner radii and the curve built from them) along which spine-based
// distributions are measured.
//
// Callers hold the document's plan lock while they read or change the curve
// list and the stations; nothing here locks.

#include "Lumo_Techno/massdis/CMasListArray.h"
#include "geometry/core/CVertex.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CArchiveNode;
class CCseg;
class CGeo;
class CVertexArray;

class CMassenverteilung : public CObject {
    KS_DECLARE_DYNCREATE(CMassenverteilung)

public:
    CMassenverteilung();
    // The document the distribution belongs to: its plan gives the cold-state factors.
    explicit CMassenverteilung(int32_t documentId);
    CMassenverteilung(const CMassenverteilung&) = delete;
    CMassenverteilung& operator=(const CMassenverteilung&) = delete;
    ~CMassenverteilung() override;

    int32_t GetDocumentId() const { return m_documentId; }
    void SetDocumentId(int32_t id) { m_documentId = id; }

    // 1 axial, 2 spine-based perpendicular, 3 spine-based along the shortest flowline, 4 rotation.
    int GetScheme() const { return scheme; }

    // --- curve list (indices outside the list throw std::out_of_range) -----
    CMasListArray& GetCurves() { return m_curves; }
    const CMasListArray& GetCurves() const { return m_curves; }
    int GetCurveCount() const { return m_curves.GetSize(); }
    CMasListItem& GetCurve(int index) { return m_curves[index]; }

    // Inserts a copy before index (at the end for the count); returns index.
    int InsertCurve(int index, const CMasListItem& curve);
    int AppendCurve(const CMasListItem& curve);
    int RemoveCurve(int index);
    // Appends a copy named "Copy_of_" + name with a new id, type 0 and colour 0.
    int DuplicateCurve(int index);
    // Adds the curve to the superposition curve, made from it when there is
    // none; returns the superposition's index, -1 when there is none (also
    // when the curve has nothing to show).
    int AddToSuperposition(int index);
    // Drops the computed data of every pass-plan curve.
    void InvalidateDerivedCurves();
    // Computes every shown curve (and the finished product) unless cached.
    void UpdateAllCurves();
    // The scheme of the first curve derived with 2, 3 or 4, else 1; true when it changed.
    bool UpdateScheme();
    // The scheme under the name the toolbar and the pages use.
    bool UpdateQuantityMode() { return UpdateScheme(); }
    int GetQuantityMode() const { return scheme; }
    // Copies the finished-product curve into the previous-finished-product
    // curve; returns the id of that curve when it had to be made, else 0.
    int KeepPreviousFinishedCurve();
    // The current profile's post-processing of a derived or imported curve:
    // its filters x 2 and x 4, the start at x = 0 and the automatic colour.
    void ApplyProfileToCurve(int index);
    // Curves keep their own initial x; nothing is aligned.
    bool AlignInitialX(int curveId);

    // --- stations -----------------------------------------------------------
    // Sorted, values closer than 0.1 to the last kept one dropped.
    void SetPosLaengen(const std::vector<double>& lengths);
    const std::vector<double>& GetPosLaengen() const { return posLaengen; }
    // The stations as the diagram shows them (cold view and reference x applied).
    std::vector<double> GetDisplayedPositions() const;
    // The x at which the pass-plan curves start.
    double GetReferenceX() const;
    // The thermal length factor of a stage of this project's plan.
    double GetPlanScaleFactor(int stage) const;

    // --- spine line ---------------------------------------------------------
    const CVertexArray* GetSpinePoints() const { return m_spinePoints.get(); }
    const CVertexArray* GetSketchPoints() const { return m_sketchPoints.get(); }
    const std::vector<double>& GetCornerRadii() const { return m_cornerRadii; }
    const CCseg* GetSpineCurve() const { return m_spineCurve.get(); }
    // Replaces the corner points and radii (radii missing at the end take the
    // profile's default) and rebuilds the spine curve.
    void SetSpine(const CVertexArray& points, std::vector<double> radii);
    // Mode 1 adds a sketch point, mode 2 makes a sketch of two or more points
    // the spine line and ends the sketch. Always true.
    bool SketchSpineLine(const CVertex& point, int mode);
    // Doubles spine point index and its radius; an index outside the points does nothing.
    void InsertSpinePoint(int index);
    void UpdateSpineCurve();

    // --- derivation from CAD geometry ------------------------------------------
    // Derives a curve from the geometry with the current profile's method,
    // inserts it first and applies the profile's post-processing; returns its
    // id, or 0 for no geometry, an unknown method or no points. A failed
    // brick matrix or spine line throws CMassDisException (nothing inserted).
    int GenerateMassCurve(const CGeo* geometry);
    // Inserts the points derived from the geometry with the method (1 to 4)
    // as GenerateMassCurve does; returns the curve's id, 0 for no points.
    // The note (DerivedGeometryNote) goes with the curve.
    int InsertDerivedCurve(const CVertexArray& points, const CGeo& geometry, int method,
                           const std::string& geometryNote = {});
    // (position along the spine line, area) points; throws CMassDisException
    // code 0 without a usable spine line. New array owned by the caller.
    CVertexArray* GenMassDataSpine(const CGeo& geometry);
    // Replaces the spine points by the ridge line of the geometry (radii the
    // profile's default); the caller rebuilds the spine curve. Nothing for
    // no geometry or when no line of two or more points is found.
    void GenBrickMatAutoSpine(const CGeo* geometry);

    // --- project file -------------------------------------------------------
    // The node "massdistribution" of the project root with every stored curve.
    void WriteText(CArchiveNode& root) const;
    // Appends the curves of the root's node "massdistribution" (in the order
    // of their names), then updates the scheme.
    void ReadText(const CArchiveNode& root);

private:
    void AdoptCurve(int index);

    int32_t m_documentId = 0;
    int scheme = 1;
    std::vector<double> posLaengen;
    std::unique_ptr<CVertexArray> m_spinePoints;
    std::unique_ptr<CVertexArray> m_sketchPoints;
    std::vector<double> m_cornerRadii;
    std::unique_ptr<CCseg> m_spineCurve;
    CMasListArray m_curves;
};
