#pragma once
// The sketcher record of a project: the symmetric contour the user draws in
// the sketch mode of the CAD view (its upper half as a rounded polygon), the
// sketch state and the drawing built from it on demand. The document owns
// it; the view's sketch tools edit it.
//
// The drawing (the outline's product view with its dimensions) and the
// marker group (the pickable handles of corners, segments and dimension
// texts) are derived data: every change of the outline drops both, and the
// next paint rebuilds them.

#include <cstdint>
#include <memory>

#include "geometry/curves/CRoundedPolygon.h"

class CArchiveNode;
class CBem;
struct DRAW_DESC;
class CGroupArray;
class CSchablone;
struct TemplateLayout;

struct SRoundedProfile {
    // Mouse tools of the sketch mode that reach the profile.
    enum Tool : int {
        kToolNone = 0,
        kToolDrawContour = 8,
        kToolMarkerPressed = 10,
        kToolDragCorner = 11,
        kToolDragSegment = 12,
        kToolEditDimension = 18,
    };
    // Mouse flags.
    static constexpr unsigned kLeftButton = 1u;
    static constexpr unsigned kRightButton = 2u;

    // The record with the six default corners, idle, no drawing, nothing selected.
    explicit SRoundedProfile(int32_t documentId);
    ~SRoundedProfile();
    SRoundedProfile(const SRoundedProfile&) = delete;
    SRoundedProfile& operator=(const SRoundedProfile&) = delete;

    // Drops the drawing and the markers; they are rebuilt at the next paint.
    void DropDrawing();

    // One mouse event of a sketch tool at a client point. True when the
    // profile was reset or a new contour started (tool 8), a corner or
    // segment moved (11, 12), or the dimension dialog opened (18).
    bool HandleMouse(unsigned flags, int x, int y, int tool);
    // Asks the host for the dimension dialog of the selected dimension
    // beside the client point; false when there is nothing to edit.
    bool OpenDimensionDialog(int x, int y);
    // index < 0 removes every corner; false for an index past the corners.
    bool DeleteCorner(int index);
    // Selects a corner (by corner id) or a dimension of the drawing (by its
    // id) and its markers. True when the selection changed.
    bool Select(int32_t id);
    // Shifts the corner with that id and all after it along x so that its
    // edge gets the length; false for the first corner, an unknown id or
    // no shift at all.
    bool SetSegmentLength(int32_t cornerId, double length);
    // Applies a value typed or spun in the dimension dialog to the corner
    // the dimension belongs to; false when nothing changed.
    bool SetDimensionValue(int32_t dimensionId, double value);
    // Builds the drawing with its dimensions and the markers when missing
    // and the outline has at least two corners (the paint calls it).
    void EnsureDrawing(const TemplateLayout& layout);
    // The sketch page's drawing: EnsureDrawing, then the drawing's geometry
    // and its visible dimensions through the descriptor's surface, always
    // in the screen's colours.
    void Draw(const DRAW_DESC& surface, const TemplateLayout& layout);
    // Builds the marker group when missing (needs at least two corners);
    // dimension markers come from the drawing when there is one.
    void BuildMarkers();

    // The contour in the project file: a child "sketcher" of the root with
    // the corners (x, y, radius). ReadText replaces the corners when the
    // file has that child (false otherwise, leaving the profile as it is).
    void WriteText(CArchiveNode& root) const;
    bool ReadText(const CArchiveNode& root);

    // The dimension of the drawing with that id (0 never matches), or null.
    CBem* FindDimension(int32_t dimensionId) const;
    // The scale from a clicked point to a stored corner: the outline is
    // drawn in the rolling state unless the dimensions are given cold.
    double ContourScaleFactor() const;

    int32_t documentId;
    double pressPoint[2] = {0.0, 0.0};
    double currentPoint[2] = {0.0, 0.0};
    int drawingState = -1; // -1 idle, 0 first point placed, 1 contour being drawn
    CRoundedPolygon outline;
    std::unique_ptr<CSchablone> drawing;
    std::unique_ptr<CGroupArray> markers;
    int32_t selectedId = 0;

private:
    void SetCurrentPoint(int x, int y);
    bool DrawContour(unsigned flags);
    bool DragCorner();
    bool DragSegment();
    void PressToCurrent();
    // Index of the corner a dimension of the drawing belongs to, -1 when
    // the dimension or its corner is gone.
    int CornerOfDimension(const CBem& dimension) const;
};
