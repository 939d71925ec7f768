#pragma once
// The drawings behind the explorer's pictures, each on a square of kUnits
// units (the caller scales to pixels). Few shapes, strong outlines and flat
// colours, so that they stay legible at 25 pixels.

#include "Lumo_Dialog/api/PictureStrokes.h"
#include "Lumo_Dialog/api/CrossSectionPicture.h"
#include "platform/gfx2d/Gfx2DTypes.h"

#include <string>

class CGraphics2D;

namespace explorerpic {

inline constexpr float kUnits = 25.0f;

inline constexpr ARGB kOutline = picture::kPictureOutline;
inline constexpr ARGB kFolderYellow = 0xFFF2C14E;
inline constexpr ARGB kFolderBlue = 0xFF6FA8DC;
inline constexpr ARGB kBlue = 0xFF2F6FC0;
inline constexpr ARGB kTeal = 0xFF1C9A92;
inline constexpr ARGB kGreen = 0xFF3C9A3C;
inline constexpr ARGB kPurple = 0xFF8050B0;
inline constexpr ARGB kOrange = 0xFFE07820;
inline constexpr ARGB kGrey = 0xFF707070;
inline constexpr ARGB kMagenta = 0xFFC03A8C;
inline constexpr ARGB kRed = 0xFFD03030;
inline constexpr ARGB kSteel = 0xFF5D7A99;

enum class EFolderMark { None, Cube, Curve, Sliders, Export3D, Export2D, Sheet };
enum class ECurveMark { None, Axis, Mesh, Check, Table, Dots, Plus, Target, Rotation };
// The cross-section shapes are drawn as the grid's shape lists draw them.
using ESection = ESectionShape;

// Folders and sheets.
void Folder(CGraphics2D& g, ARGB color, EFolderMark mark);
void SheetLayout(CGraphics2D& g);
void SheetTitleblock(CGraphics2D& g);
void CardStack(CGraphics2D& g);
void ExportProfile(CGraphics2D& g, bool solid);

// Settings.
void Gear(CGraphics2D& g);
void Globe(CGraphics2D& g, bool speech);
void Printer(CGraphics2D& g);
void Isolines(CGraphics2D& g);
void Photo(CGraphics2D& g);
void Pencil(CGraphics2D& g);
void Monitor(CGraphics2D& g);
void Palette(CGraphics2D& g);
void CurveSettings(CGraphics2D& g);

// Curves of the mass distribution: a chart in the curve family's colour with
// a mark or a digit in its upper left corner.
void CurveChart(CGraphics2D& g, ARGB color, ECurveMark mark, const std::string& digit = {});

// The calibration plan.
void PlanTable(CGraphics2D& g);
void Billet(CGraphics2D& g);
void Gauge(CGraphics2D& g);
void RollPass(CGraphics2D& g);
void FinishedBar(CGraphics2D& g);
void Section(CGraphics2D& g, ESection shape);

// Imported geometry.
void GeoSolidGroup(CGraphics2D& g);
void GeoGroup(CGraphics2D& g);
void GeoSurface(CGraphics2D& g);
void GeoMesh(CGraphics2D& g);
void GeoOther(CGraphics2D& g);
void GeoCurve(CGraphics2D& g);
void GeoComposite(CGraphics2D& g);
void GeoCircle(CGraphics2D& g);
void GeoEdge(CGraphics2D& g);
void Spineline(CGraphics2D& g);

// State pictures.
void HiddenEye(CGraphics2D& g);
void CurrentMark(CGraphics2D& g);
// Quadrants of a symmetry mask filled (bits as DrawSymmetryQuadrants reads
// them); as a square or, for an element's shape, a disc.
void Quadrants(CGraphics2D& g, int mask, bool disc);
void SchemeMark(CGraphics2D& g, int scheme);

} // namespace explorerpic
