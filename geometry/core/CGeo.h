#pragma once
// Base of every geometry entity: identity, role, display attributes,
// attachments and the common virtual operations.
//
// Every entity registers a fresh 64-bit UID in one process-wide registry
// when it is constructed (copies included) and leaves it when destroyed;
// other subsystems keep UIDs instead of pointers where an entity may be
// replaced and resolve them with FindByUIDGlobal.
//
// Any code may ask any entity anything: every operation has a neutral
// answer here (origin, null vector, 0.0 or 1.0 parameters, -1.0 for "not
// found", the empty box, null for conversions) and the entity classes
// override what makes sense for them. Conversions return new objects owned
// by the caller; every other returned entity pointer is borrowed.

#include "geometry/core/BoundingBox.h"
#include "geometry/core/CEntity.h"
#include "geometry/core/CVertex.h"
#include "geometry/core/GeoType.h"
#include "geometry/core/Line3D.h"
#include "platform/RuntimeClass.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

class CGeo;
class CObjectArchive;
class CTransform;
class CDrawAttachment;
class CTrirep;
class CWireframe;
class CTridesign;
struct SectionParams;
class CCseg;
class CGroupArray;
class CVertexArray;
class CVertexMatrix;
class CSurface;
struct RevolutionAxis;

// Search predicate over entities; taken by value by the search operations.
using GeoPredicate = std::function<bool(const CGeo*)>;

class CGeo : public CObject, public CEntity {
    KS_DECLARE_DYNCREATE(CGeo)

public:
    // Size of the flat attribute record written by SaveFlat.
    static constexpr std::size_t kFlatRecordSize = 26;

    CGeo();
    // A new UID, the source's attributes except color2 (which starts
    // unassigned), clones of the source's copyable attachments.
    CGeo(const CGeo& other);
    // Drops this entity's wireframe, adds clones of the source's copyable
    // attachments in front of its own and copies the attributes; the UID and
    // color2 stay.
    CGeo& operator=(const CGeo& other);
    ~CGeo() override;

    // The live entity with that UID; null for 0 or a UID no live entity has.
    // The pointer is not protected once returned: use it on the thread that
    // owns the entity's tree.
    static CGeo* FindByUIDGlobal(UID uid);
    // Number of live registered entities.
    static std::size_t CountRegistered();

    // ---- attributes ---------------------------------------------------------
    UID GetUID() const { return m_uid; }
    GeoIdent GetIdent() const { return m_ident; }
    int GetIdentIndex() const { return m_identIndex; }
    void SetIdentIndex(int index) { m_identIndex = index; }
    std::uint32_t GetColor() const { return m_color; }
    std::uint32_t GetColor2() const { return m_color2; }
    bool IsSelected() const { return m_selected; }
    bool IsHighlighted() const { return m_highlighted; }
    bool IsVisible() const { return (m_visible & 1u) != 0; }
    std::uint32_t GetVisibleWord() const { return m_visible; }

    // ---- attachments ----------------------------------------------------------
    // Drops the wireframe so that it is rebuilt at the next display.
    void DeleteWireframe();
    // The mesh of the first mesh attachment, or null.
    CTrirep* GetTrirep() const;
    // The wireframe of the first wireframe attachment, or null.
    CWireframe* GetWireframe() const;
    // The wireframe, made first where the entity has none yet; null where
    // none can be made.
    CWireframe* GetOrGenWireframe();

    // ---- copies, collections and transforms ------------------------------------
    // A copy chosen by the entity's kind (vertex, edge, plane, circle, conic,
    // chains, meshes, surfaces, composites, groups, multi-instances, proxies),
    // owned by the caller; null for a kind without a copy. The flags are
    // passed on to nested copies and change nothing.
    CGeo* Clone(int flags = 0) const;
    // A copy of this entity's own class (owned by the caller), or null for a
    // class that is not copied. Clone picks by kind which class must answer;
    // every class that a kind of Clone names overrides this.
    virtual CGeo* NewCopy(int flags) const;
    // A new group holding borrowed pointers to every entity of the tree that
    // satisfies the predicate (in search order), or null when none does. The
    // caller empties it (DetachMembers) before deleting it.
    CGroupArray* CollectIf(GeoPredicate pred);
    // CollectIf for the entities whose class is or derives from the class;
    // null when the tree holds none.
    CGroupArray* CollectByClass(const CRuntimeClass* cls);
    // This entity's UID when it is selected; otherwise, for a group, those of
    // its selected members found recursively in member order.
    std::vector<UID> GetSelectedUIDs() const;

    // Each builds one transform and applies it through Transform.
    // Scaling about the origin; (1, 1, 1) still calls Transform.
    void Scale(const CVertex& factors);
    // Nothing when |v|^2 < 1e-24.
    void Translate(const CVektor& v);
    // About the axis through the origin; nothing when |angle| < 1e-12.
    void Rotate(const CVektor& axis, double angle);
    void RotateAboutYAxis(double angle);
    // Reflection at the plane (point and unit normal).
    void Mirror(const CPlane& plane);
    // Orthogonal projection onto the plane (point and unit normal).
    void ProjectOntoPlane(const CPlane& plane);
    // Rows x, y, z (each normalised): into the frame of the three axes.
    void ToLocalFrame(const CVektor& x, const CVektor& y, const CVektor& z);
    // Surface builders (defined with the surfaces): the curve swept about
    // the axis, or along the vector; new surfaces owned by the caller, null
    // for curve kinds without a surface of that sweep.
    static CSurface* MakeRevolutionSurf(const CGeo* curve, const RevolutionAxis& axis, const std::string& name);
    static CSurface* MakeExtrusionSurf(const CGeo* curve, const CVektor& vector, const std::string& name);
    // The segment along the direction through the origin that covers the
    // entity's polylines, widened by the margin at both ends.
    std::array<CVertex, 2> ExtentAlongDirection(const CVektor& direction, double margin) const;

    // ---- virtual operations ----------------------------------------------------
    virtual void Serialize(CObjectArchive& ar);
    virtual void AssertValid() const;
    virtual void Dump(std::ostream& os) const;
    // Groups give up their members without deleting them.
    virtual void DetachMembers();
    // Appends every entity of the tree that satisfies the predicate to the
    // list as a borrowed pointer (a leaf tests itself).
    virtual void CollectInto(GeoPredicate pred, std::vector<CGeo*>& out);
    // Flat attribute record: returns the size needed (26) and writes only
    // into a buffer at least that large; 0 and nothing written for type 0.
    virtual std::size_t SaveFlat(std::size_t bufferSize, unsigned char* buffer) const;
    // Reads the flat record (the type code is ignored); returns the bytes
    // read, or 0 and changes nothing when the buffer is shorter than that.
    virtual std::size_t LoadFlat(const unsigned char* buffer, std::size_t bufferSize);
    virtual GeoType GetType() const;
    virtual bool IsType(GeoType type) const;
    virtual void DeleteTrirep();
    virtual bool IsValid() const;

    // Pre-order search (a container before its content); leaves test only
    // themselves.
    virtual const CGeo* FindIf(GeoPredicate pred) const;
    virtual CGeo* FindIf(GeoPredicate pred);
    // Post-order search (the content before its container).
    virtual const CGeo* FindIfPostOrder(GeoPredicate pred) const;
    virtual CGeo* FindIfPostOrder(GeoPredicate pred);
    virtual CGeo* FindSelected();
    // Appends this entity when selected; returns the list.
    virtual std::vector<CGeo*>& GetSelected(std::vector<CGeo*>& selected);
    virtual CGeo* FindByIdent(GeoIdent ident);
    virtual CGeo* FindByUID(UID uid);
    virtual CGeo* GetNthOfClass(const CRuntimeClass* cls, int n);
    virtual CGeo* GetNthOfType(GeoType type, int n);
    virtual bool Contains(const CGeo* entity) const;

    // Kind queries.
    virtual bool IsVertex() const;
    virtual bool IsReservedKind() const;
    virtual bool IsEdge() const;
    virtual bool IsCircle() const;
    virtual bool IsConic() const;
    virtual bool IsPlane() const;
    virtual bool IsCurve() const;
    virtual bool IsSpline() const;
    virtual bool IsNurbsCurve() const;
    virtual bool IsRationalNurbsCurve() const;
    virtual bool IsCpoly() const;
    virtual bool IsCseg() const;
    virtual bool IsSurface() const;
    virtual bool IsBezSurf() const;
    virtual bool IsNurbsSurf() const;
    virtual bool IsPlaneSurf() const;
    virtual bool IsTrirep() const;
    virtual bool IsComposite() const;
    virtual bool IsMSBO() const;
    virtual bool IsGroup() const;
    virtual bool IsProxy() const;
    virtual bool IsMultiInstance() const;
    bool IsGeoPlane() const { return IsPlane(); }

    // Attribute setters: write one field each; groups pass them on. None
    // posts an event or marks a document modified.
    virtual void SelectByIdent(GeoIdent ident);
    virtual void SelectHidden();
    virtual void SetSelected(bool selected);
    // Inverts the selection and returns the new state.
    virtual bool ToggleSelected();
    virtual void Transform(const CTransform& t);
    virtual void SetColor(std::uint32_t color);
    virtual void SetColor2(std::uint32_t color);
    // Stores the line type in the entity's draw attachment (created when
    // missing) and returns the attachment.
    virtual CDrawAttachment* SetLineStyle(int lineType);
    virtual void SetIdent(GeoIdent ident);
    virtual void SetHighlighted(bool highlighted);
    // Visible = bit 0 of the flags; groups pass the call on when bit 0x1000
    // is set.
    virtual void SetVisible(std::uint32_t flags);
    virtual void ShowSelectedOnly();

    // Curve queries.
    virtual double StartEndDistance() const;
    virtual bool IsClosed(double tolerance) const;
    virtual void Reverse();
    virtual double AreaIntegral(double a, double b) const;
    virtual double AreaIntegral() const;
    virtual double VolumeIntegral(double a, double b) const;
    virtual double VolumeIntegral() const;
    // The parameter up to which the solid of revolution reaches the volume,
    // by bisection to about 0.001 in x.
    virtual double ParamAtVolume(double volume) const;
    virtual bool IsWeighted() const;
    virtual CVektor GetStartTangent() const;
    virtual CVektor GetEndTangent() const;
    virtual CVertex GetStartPoint() const;
    virtual CVertex GetEndPoint() const;
    virtual CVertex GetCenter() const;
    virtual double GetStartParam() const;
    virtual double GetEndParam() const;
    virtual CVertex PointAt(double t) const;
    virtual CVektor DerivativeAt(double t) const;
    virtual void SetStartPoint(const CVertex& p);
    virtual void SetEndPoint(const CVertex& p);
    virtual void TrimStart(double t);
    virtual void TrimEnd(double t);
    virtual void MoveStartTo(const CVertex& p);
    virtual void MoveEndTo(const CVertex& p);
    virtual int CountElements() const;
    virtual int CountLeaves() const;
    virtual void SetName(const std::string& name);

    // Derived data and tree queries.
    virtual void GenWireframe();
    virtual void GenTrirep(const CTridesign& design);
    virtual void GenTrirepDefault();
    virtual BoundingBox GetBoundingBox() const;
    virtual int CountPatches() const;
    virtual int CountActiveTriangles() const;
    // 1 when this entity's class is or derives from the class, else 0.
    virtual int Count(const CRuntimeClass* cls) const;
    // 1 when IsType answers true, else 0.
    virtual int Count(GeoType type) const;
    virtual CVertex NearestPointToLine(const Line3D& line) const;
    virtual bool IsTrirepCurrent(const CTridesign& design) const;
    virtual CVertex GetCentroid() const;
    virtual bool IsHitByChord(const CGeo* curve) const;
    virtual void DeleteSelected();
    virtual void FlipNormals();
    virtual void Reduce();
    virtual void ShrinkToTrim();
    virtual void ResetTrim();
    virtual void ReverseU();
    virtual void ReverseV();
    // Wraps the geometry onto a cylinder of the radius: the coordinate along
    // axis a becomes the arc length, the one along b the radius.
    virtual void Bend(double radius, AxisCode a, AxisCode b);
    virtual void CircleToCseg();

    // Conversions: new objects owned by the caller, or null.
    virtual CGeo* ToBezier(double tolerance) const;
    virtual CCseg* ToCseg() const;
    virtual CGeo* ToNurbsCurve() const;
    virtual CGeo* ToNurbs() const;
    virtual void ConvertTransform();
    virtual std::string GetName() const;
    // Names the entity <name or prefix or "Id">_<n> with a process-wide
    // counter n and returns n.
    virtual int MakeUniqueName(const std::string& prefix);
    virtual double ParamOfPoint(const CVertex& p) const;
    virtual double GetLength() const;
    virtual double GetRadius() const;
    virtual double GetMinY() const;
    virtual double GetMaxY() const;
    virtual double MaxDistanceToLine(const Line3D& line) const;
    virtual double DistanceTo(const CVertex& p) const;
    virtual double PlaneIntersectParam(const CPlane& plane) const;
    virtual double RayIntersectParam(const Line3D& ray) const;
    virtual double ChordHitParam(const CGeo* curve) const;
    virtual double MatchCost(const CGeo* curve) const;
    virtual CVertexArray* ToPolyline(int n, double a, double b) const;
    virtual CVertexMatrix* ToPolylineSet(int n, double a, double b) const;
    virtual void GenCutLines(const SectionParams& params);
    virtual int GenCutLinesMT(const SectionParams& params);
    virtual CGroupArray* SectionByPlane(int plane, double tolerance) const;
    // A group's copy of its groups for one plane (see CGroupArray); every
    // leaf answers null.
    virtual CGroupArray* ChainCopy(int plane, double tolerance) const;
    virtual CVertexMatrix* GetCutLines(int plane) const;
    // GetCutLines for a reader that needs the plane's lines once: the
    // cache may drop them as it hands them over (by default it keeps them).
    // Distinct planes may be taken on several threads at once.
    virtual CVertexMatrix* TakeCutLines(int plane);
    virtual CGroupArray* CollectCutLines(double tolerance) const;
    virtual void ClearCutLines();

protected:
    UID m_uid = 0;
    GeoIdent m_ident = kGeoIdentNone;
    std::uint32_t m_color = kColorNone;
    std::uint32_t m_color2 = kColorNone;
    bool m_selected = false;
    bool m_highlighted = false;
    std::uint32_t m_visible = 1;
    std::int32_t m_identIndex = -1;

private:
    void Register();
};

// The group that directly holds the entity somewhere below root (root
// itself included), with the member's position in *position when given;
// null when root is no group or the entity is not below it.
CGroupArray* FindOwnerGroup(const CGeo* entity, CGeo* root, int* position = nullptr);

// True for a non-null entity whose type code is above 2 (a curve or more,
// not a point): picks the member curves of composite curves.
bool HasTypeAboveVertex(const CGeo* entity);
