#pragma once
// Named, ordered, owning list of entities that is itself an entity.
//
// Every CAD reader returns one and every writer takes one; templates, passes
// and symbols are built as groups and nest freely. Asking a group means
// asking its members: searches run in member order (pre-order for FindIf,
// post-order for FindIfPostOrder), setters pass on to the members, counts
// sum over them. Null entries may stand in the list (a member without a
// clone leaves one); every operation skips them and RemoveNulls drops them.
//
// Ownership: the group deletes its members with itself. A temporary group
// made by CGeo::CollectIf / CollectByClass, or one that AddFlat descended
// into, holds borrowed pointers and must be emptied (DetachMembers or
// ReleaseAll) before it is deleted.

#include "geometry/core/CGeo.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class CGroupArray : public CGeo {
    KS_DECLARE_DYNCREATE(CGroupArray)

public:
    using MemberList = std::vector<CGeo*>;
    // Converter of ReplaceMembers: a new entity to put in place of the
    // member, or null to keep it (and descend into it when it is a group).
    using MemberReplacer = std::function<CGeo*(CGeo*)>;
    // Converter of ConvertMembers: a new entity for the member, or null.
    using MemberConverter = std::function<CGeo*(const CGeo*)>;

    CGroupArray();
    explicit CGroupArray(const std::string& name);
    // New UID, the attributes and the name of the source, and a clone of
    // every non-null member in order (a member without a clone leaves a null
    // entry). The flags are those the exporters pass; they change nothing.
    CGroupArray(const CGroupArray& other);
    CGroupArray(const CGroupArray& other, int flags);
    CGeo* NewCopy(int flags) const override { return new CGroupArray(*this, flags); }
    // The solid letter of a character (the X, Y, Z labels of the axis
    // symbol): wall, bottom and top face per contour, scaled by size.
    // Needs the surface classes; until they exist the group stays empty.
    CGroupArray(char ch, double size);
    // Replaces the members by clones of the source's members (a null entry
    // of the source stays null) and takes its attributes and name.
    CGroupArray& operator=(const CGroupArray& other);
    ~CGroupArray() override;

    // ---- member list ------------------------------------------------------------
    int GetSize() const { return static_cast<int>(m_members.size()); }
    bool IsEmpty() const { return m_members.empty(); }
    // Borrowed; null for an index outside the list or a null entry.
    CGeo* GetAt(int index) const;
    CGeo* operator[](int index) const { return GetAt(index); }
    const MemberList& GetMembers() const { return m_members; }
    MemberList& GetMembers() { return m_members; }
    // Appends and takes ownership (null is kept as a null entry).
    void Add(CGeo* entity);
    // Inserts before the index (clamped into the list) and takes ownership.
    void InsertAt(int index, CGeo* entity);
    // Takes the entry out of the list without deleting it and returns it
    // (ownership passes to the caller); null for an index outside the list.
    CGeo* RemoveAt(int index);
    // Empties the list without deleting anything: the end of a temporary
    // collection whose members belong to another tree.
    void ReleaseAll() { m_members.clear(); }

    // Deletes every member and empties the list.
    void DeleteAll();
    // Exchanges attributes, names and members of the two groups. Members
    // change hands as they are (no copies), so nothing without a clone is
    // lost and UIDs stay valid.
    void Swap(CGroupArray& other);
    // Appends the entity and takes ownership; a plain group (not a
    // composite) is descended into instead and is not added itself: the
    // caller empties it before deleting it. Null does nothing.
    void AddFlat(CGeo* entity);
    // Appends a clone of every leaf of the tree (groups and composites are
    // descended into, never copied themselves). Null does nothing.
    void AddFlatCopies(const CGeo* entity);
    // Removes the null entries here and in every sub-group, keeping order.
    void RemoveNulls();
    // Deletes empty sub-groups recursively and, when a single sub-group is
    // left, takes over its attributes, name and members.
    void Simplify();

    // The first entity of the tree (pre-order, the group itself included)
    // whose IsType answers true.
    CGeo* FindByType(GeoType type);
    // Positions are member indices; GetSize() is the end position. The first
    // position after pos (pass -1 to start at the front) whose entry
    // satisfies the predicate; null entries are passed as they are.
    int FindNextIf(int pos, const GeoPredicate& pred) const;
    // The nearest position before pos that satisfies the predicate, or the
    // end position.
    int FindPrevIf(int pos, const GeoPredicate& pred) const;

    // Deletes every entry the predicate answers true for (it is asked for
    // null entries too and must answer false for them), then descends into
    // the remaining sub-groups: a matching group goes whole.
    void DeleteIf(const GeoPredicate& pred);
    void ReplaceMembers(const MemberReplacer& converter);
    // A new group with this group's name: sub-groups contribute their own
    // converted group (appended even when empty), other members the
    // converter's non-null result. This group is unchanged.
    CGroupArray* ConvertMembers(const MemberConverter& converter) const;
    int SumOver(const std::function<int(const CGeo*)>& fn) const;

    // Chains the member curves in place (see geometry/core/JoinCurves.h).
    void JoinCurves(int mode, double tolerance);

    // Tessellates in parallel every surface of the tree whose mesh is not
    // current for the design.
    void GenTrirepMT(const CTridesign& design);
    // Builds the display wireframes of the tree's entities in parallel.
    void GenWireframeMT();

    // ---- entity operations ------------------------------------------------------
    void Serialize(CObjectArchive& ar) override;
    void DetachMembers() override;
    void CollectInto(GeoPredicate pred, std::vector<CGeo*>& out) override;
    GeoType GetType() const override;
    bool IsType(GeoType type) const override;
    void DeleteTrirep() override;

    const CGeo* FindIf(GeoPredicate pred) const override;
    CGeo* FindIf(GeoPredicate pred) override;
    const CGeo* FindIfPostOrder(GeoPredicate pred) const override;
    CGeo* FindIfPostOrder(GeoPredicate pred) override;
    CGeo* FindSelected() override;
    std::vector<CGeo*>& GetSelected(std::vector<CGeo*>& selected) override;
    CGeo* FindByIdent(GeoIdent ident) override;
    CGeo* FindByUID(UID uid) override;
    CGeo* GetNthOfClass(const CRuntimeClass* cls, int n) override;
    CGeo* GetNthOfType(GeoType type, int n) override;
    bool Contains(const CGeo* entity) const override;
    bool IsGroup() const override;

    void SelectByIdent(GeoIdent ident) override;
    void SelectHidden() override;
    void SetSelected(bool selected) override;
    bool ToggleSelected() override;
    void Transform(const CTransform& t) override;
    void SetColor(std::uint32_t color) override;
    CDrawAttachment* SetLineStyle(int lineType) override;
    void SetIdent(GeoIdent ident) override;
    void SetHighlighted(bool highlighted) override;
    void SetVisible(std::uint32_t flags) override;
    void ShowSelectedOnly() override;

    void Reverse() override;
    CVertex GetStartPoint() const override;
    CVertex GetEndPoint() const override;
    void SetStartPoint(const CVertex& p) override;
    void SetEndPoint(const CVertex& p) override;
    int CountElements() const override;
    int CountLeaves() const override;
    void SetName(const std::string& name) override;
    std::string GetName() const override;
    int MakeUniqueName(const std::string& prefix) override;

    void GenWireframe() override;
    void GenTrirep(const CTridesign& design) override;
    void GenTrirepDefault() override;
    BoundingBox GetBoundingBox() const override;
    int CountPatches() const override;
    int CountActiveTriangles() const override;
    int Count(const CRuntimeClass* cls) const override;
    int Count(GeoType type) const override;
    CVertex NearestPointToLine(const Line3D& line) const override;
    void DeleteSelected() override;
    void FlipNormals() override;
    void Reduce() override;
    void ShrinkToTrim() override;
    void ResetTrim() override;
    void ReverseU() override;
    void ReverseV() override;
    void Bend(double radius, AxisCode a, AxisCode b) override;
    void CircleToCseg() override;

    CGeo* ToBezier(double tolerance) const override;
    CCseg* ToCseg() const override;
    CGeo* ToNurbsCurve() const override;
    CGeo* ToNurbs() const override;
    void ConvertTransform() override;
    CVertexMatrix* ToPolylineSet(int n, double a, double b) const override;

    void GenCutLines(const SectionParams& params) override;
    int GenCutLinesMT(const SectionParams& params) override;
    // The section of one plane as chained curves: the members' own cut lines
    // (a leaf's cached section of that plane) and the sections of sub-groups,
    // flattened into one group with this group's name and joined (mode 0) at
    // the tolerance. Unlike ChainCopy it reads the leaves' cut lines, which is
    // what a caller wants that needs one plane's section lines as curves.
    CGroupArray* SectionByPlane(int plane, double tolerance) const override;
    // A new group with this group's name of the members' ChainCopy results,
    // joined (mode 0) at the tolerance. Every leaf answers null, so only
    // sub-groups contribute (each as a group of its own): the copy keeps the
    // tree's groups for one plane, not its section lines.
    CGroupArray* ChainCopy(int plane, double tolerance) const override;
    CVertexMatrix* GetCutLines(int plane) const override;
    CVertexMatrix* TakeCutLines(int plane) override;
    CGroupArray* CollectCutLines(double tolerance) const override;
    void ClearCutLines() override;

protected:
    // Copies the source's members as clones into this (empty) group.
    void CloneMembersFrom(const CGroupArray& other);

    MemberList m_members;
    std::string m_name;
};

