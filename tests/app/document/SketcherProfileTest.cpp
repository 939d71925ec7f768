// The sketcher record: the draw tool's clicks into corners, the drag tools,
// the dimensioned drawing with its stable ids, dimension edits, the marker
// patches and their mouse handlers.
#include "DocTestSupport.h"

#include "Lumo_Basic/host/MessageBox.h"
#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Basic/serialize/CArchiveNode.h"
#include "Lumo_Basic/serialize/CArchiveValue.h"
#include "Lumo_Techno/passdesign/CAusgangsmaterial.h"
#include "app/document/CSketcherMouseAttachments.h"
#include "app/document/ISketcherHost.h"
#include "app/document/SRoundedProfile.h"
#include "drawing/dimension/BemCodes.h"
#include "drawing/dimension/CBem.h"
#include "drawing/layout/TemplateLayout.h"
#include "drawing/templates/CSchablone.h"
#include "drawing/templates/TemplateRoles.h"
#include "geometry/core/CEdge.h"
#include "geometry/core/CWireframeAttachment.h"
#include "geometry/curves/CComposite.h"
#include "geometry/surfaces/CBezSurf.h"
#include "platform/gfx2d/CGraphics2D.h"
#include "platform/gfx2d/CImage2D.h"
#include "render/DRAW_DESC.h"

#include <cmath>
#include <map>
#include <optional>

using namespace doctest;

namespace {

// The active view's stand-in: origin at client (400, 300), 2 pixels a
// millimetre; records the dimension dialogs asked for.
class FakeSketchView : public ISketcherHost {
public:
    // The host is a global pointer to this object, so it is registered and withdrawn together with
    // the object's lifetime.
    FakeSketchView() { SetSketcherHost(this); }
    ~FakeSketchView() override { SetSketcherHost(nullptr); }

    bool GetSketchMapping(SSketchMapping& m) override
    {
        m = {400.0, 300.0, 2.0};
        return true;
    }
    // Answers true as if the dialog had been shown, and keeps the request so that a test can
    // inspect the values offered.
    bool ShowDimensionDialog(const SDimensionDialogRequest& r) override
    {
        dialogs.push_back(r);
        return true;
    }

    // Client pixels of a sketch point.
    static int Px(double x) { return static_cast<int>(std::lround(400.0 + 2.0 * x)); }
    // Client y grows downwards and sketch y upwards, hence the minus: y = 10 gives pixel 280. At 2
    // pixels a millimetre, steps of half a millimetre survive the rounding, so the tests keep
    // their mouse positions to such steps.
    static int Py(double y) { return static_cast<int>(std::lround(300.0 - 2.0 * y)); }

    std::vector<SDimensionDialogRequest> dialogs;
};

class BeepCounter {
public:
    // The callback holds a pointer to this object; the destructor must remove it before the
    // counter goes away.
    BeepCounter() { SetBeepCallback([this](unsigned) { ++beeps; }); }
    ~BeepCounter() { SetBeepCallback({}); }
    int beeps = 0;
};

// Sets the global cold/warm switch for a scope and puts the former value back. Scopes may nest,
// since the inner one is destroyed first and restores what the outer one had set.
class ColdWarmScope {
public:
    explicit ColdWarmScope(bool cold) : m_old(GetGlobalSettings().coldWarm) { GetGlobalSettings().coldWarm = cold; }
    ~ColdWarmScope() { GetGlobalSettings().coldWarm = m_old; }

private:
    std::uint8_t m_old;
};

// One mouse event of a table-driven test: the buttons held, the position, and what HandleMouse is
// expected to return for it.
struct SClick {
    unsigned flags;
    double x, y; // sketch millimetres
    bool result;
};

struct SXY {
    double x, y;
};

constexpr unsigned L = SRoundedProfile::kLeftButton;
constexpr unsigned R = SRoundedProfile::kRightButton;

// Fixture with a new project and its sketcher record. Tests speak in sketch millimetres; Mouse
// turns them into client pixels, which the profile maps back through the host that the fixture's
// view registered.
class Sketcher : public ProjectTest {
protected:
    // The base fixture has to be set up before a project can be created. A failed ASSERT here
    // makes googletest skip the test body, so the tests use doc and profile without checking them.
    void SetUp() override
    {
        ProjectTest::SetUp();
        doc = NewProject();
        ASSERT_NE(doc, nullptr);
        profile = doc->GetSketcher();
        ASSERT_NE(profile, nullptr);
    }

    // Passes the event on in client pixels, so each call also runs through the mapping that
    // FakeSketchView supplies.
    bool Mouse(unsigned flags, double x, double y, int tool)
    {
        return profile->HandleMouse(flags, FakeSketchView::Px(x), FakeSketchView::Py(y), tool);
    }

    // Reduces the corners to bare positions, a copy that stays valid when the outline changes
    // afterwards.
    std::vector<SXY> Corners() const
    {
        std::vector<SXY> out;
        for (const QPoint& c : profile->outline.GetCorners())
            out.push_back({c.x, c.y});
        return out;
    }

    // Gives the profile a drawing where it has none. Tests call it again after an edit, because a
    // successful dimension edit drops the drawing.
    void Build() { profile->EnsureDrawing(doc->GetTemplateSheet().GetLayout()); }

    // The dimension of the drawing of that kind carrying the corner's id.
    CBem* DimensionOf(int corner, std::uint8_t kind) const
    {
        if (!profile->drawing)
            return nullptr;
        // The dimension's carriedWord holds the pointId of its corner, whereas its own id is a
        // different number. A corner can carry several dimensions, so the kind is needed as well.
        // The pointer found belongs to the drawing and must be looked up again after a rebuild.
        const std::int32_t id = profile->outline.GetCorners()[static_cast<size_t>(corner)].pointId;
        for (const auto& d : profile->drawing->annotations)
            if (d->kind == kind && d->carriedWord == id)
                return d.get();
        return nullptr;
    }

    // Looks the id up at the time of the call; replacing the corners may bring new ids, so tests
    // don't keep it across SetCorners.
    int32_t CornerId(int i) const { return profile->outline.GetCorners()[static_cast<size_t>(i)].pointId; }

    // These three members are constructed before SetUp runs, so the host, the beep callback and
    // the cold setting are already in force when the project is created.
    FakeSketchView view;
    BeepCounter bell;
    // Cold is the default for the tests: a click lands at exactly the millimetres given, with no
    // factor from the raw material.
    ColdWarmScope cold{true};
    CKestrovaDoc* doc = nullptr;
    SRoundedProfile* profile = nullptr;
};

void ExpectCorners(const std::vector<SXY>& actual, const std::vector<SXY>& expected)
{
    // The ASSERT leaves this helper before the loop could index past a shorter list; the calling
    // test itself carries on.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-9) << "corner " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-9) << "corner " << i;
    }
}

// The first click only remembers its point and clears the old contour; the second one places both.
// Hence a single click leaves no corners although it returned true, and a refused second click
// leaves none either.
TEST_F(Sketcher, DrawToolTurnsClicksIntoCorners)
{
    struct SCase {
        const char* name;
        std::vector<SClick> clicks;
        std::vector<SXY> corners;
        int beeps;
    };
    const SCase cases[] = {
        {"first click clears the default contour", {{L, 0, 10, true}}, {}, 0},
        {"second click places both points", {{L, 0, 10, true}, {L, 20, 15, false}}, {{0, 10}, {20, 15}}, 0},
        {"later clicks one each",
         {{L, 0, 10, true}, {L, 20, 15, false}, {L, 30, 5, false}},
         {{0, 10}, {20, 15}, {30, 5}},
         0},
        {"click near the axis beeps", {{L, 0, 10, true}, {L, 20, 1.5, false}}, {}, 1},
        {"click left of the last one beeps",
         {{L, 0, 10, true}, {L, 20, 15, false}, {L, 10, 15, false}},
         {{0, 10}, {20, 15}},
         1},
        {"no button does nothing", {{L, 0, 10, true}, {0, 20, 15, false}}, {}, 0},
        {"right click ends, next left starts anew",
         {{L, 0, 10, true}, {L, 20, 15, false}, {R, 0, 0, true}, {L, 5, 8, true}, {L, 9, 8, false}},
         {{5, 8}, {9, 8}},
         0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one profile, so each starts by hand from the same state: -1 means that
        // the next click begins a new contour. The two corners set below are there to be cleared
        // by that click.
        profile->drawingState = -1;
        profile->outline.SetCorners({QPoint(1, 5, 0, 0), QPoint(2, 5, 0, 0)});
        bell.beeps = 0;
        for (const SClick& k : c.clicks)
            EXPECT_EQ(Mouse(k.flags, k.x, k.y, SRoundedProfile::kToolDrawContour), k.result);
        ExpectCorners(Corners(), c.corners);
        EXPECT_EQ(bell.beeps, c.beeps);
        // Corners made by the draw tool start with a radius of 3. The two preset corners have
        // radius 0, so a leftover would show up here.
        for (const QPoint& q : profile->outline.GetCorners())
            EXPECT_EQ(q.radius, 3.0);
    }
}

TEST_F(Sketcher, FiveClicksLeaveAClosedDimensionedContour)
{
    const SXY clicks[] = {{-40, 10}, {-20, 10}, {0, 20}, {20, 10}, {40, 10}};
    // The return values are left out here because the table above covers them; only the resulting
    // contour matters.
    for (const SXY& p : clicks)
        Mouse(L, p.x, p.y, SRoundedProfile::kToolDrawContour);
    EXPECT_TRUE(Mouse(R, 0, 0, SRoundedProfile::kToolDrawContour));
    ExpectCorners(Corners(), {{-40, 10}, {-20, 10}, {0, 20}, {20, 10}, {40, 10}});

    Build();
    ASSERT_NE(profile->drawing, nullptr);
    ASSERT_NE(profile->markers, nullptr);
    CGroupArray& g = *profile->drawing->geometry;
    auto* upper = dynamic_cast<CComposite*>(g.FindByIdent(ROLE_OUTLINE_UPPER));
    auto* lower = dynamic_cast<CComposite*>(g.FindByIdent(ROLE_OUTLINE_LOWER));
    ASSERT_TRUE(upper && lower);
    // The end sections join the ends of the upper and lower outline: the
    // drawn product is closed.
    std::vector<CEdge*> sections;
    // Every entry with the station role is taken to be an edge; the cast relies on that role
    // without checking the type. Five corners give five sections.
    for (int k = 0; k < g.GetSize(); ++k)
        if (g.GetAt(k)->GetIdent() == ROLE_STATION)
            sections.push_back(static_cast<CEdge*>(g.GetAt(k)));
    ASSERT_EQ(sections.size(), 5u);
    // Indexed by end and then by side: first the start of the contour, then its end, each with the
    // upper point before the lower one.
    const CVertex ends[2][2] = {{upper->GetStartPoint(), lower->GetStartPoint()},
                                {upper->GetEndPoint(), lower->GetEndPoint()}};
    // Relies on the sections standing in the group in contour order, so that the first and last of
    // them close the two ends.
    const CEdge* endSections[2] = {sections.front(), sections.back()};
    for (int e = 0; e < 2; ++e) {
        // A section runs from the lower outline to the upper one: its end point meets the upper
        // outline and its start point the lower.
        EXPECT_LT(Distance(endSections[e]->GetEndPoint(), ends[e][0]), 1e-6);
        EXPECT_LT(Distance(endSections[e]->GetStartPoint(), ends[e][1]), 1e-6);
    }
}

TEST_F(Sketcher, WarmOutlineScalesClicksByTheRawMaterial)
{
    // Overrides the fixture's cold setting for this test; at the end it is undone before the
    // fixture's own scope.
    ColdWarmScope warm(false);
    {
        // The plan is locked only while its material values are changed; the inner block releases
        // the lock before the clicks are handled.
        CPlanLockGuard lock(*doc);
        SRawMaterialData& v = doc->GetPlan()->rawMaterial->values;
        v.expansion = 0.012;
        v.cooling = 0.002;
    }
    Mouse(L, 0, 3, SRoundedProfile::kToolDrawContour);
    Mouse(L, 10, 5, SRoundedProfile::kToolDrawContour);
    // The factor is 1 + 0.012 - 0.002 = 1.01, applied to both coordinates: (10, 5) becomes (10.1,
    // 5.05). Dividing 1.012 by 1.002 instead would miss the tolerance of 1e-9.
    ExpectCorners(Corners(), {{0, 3.03}, {10.1, 5.05}});
}

TEST_F(Sketcher, SegmentLengthShiftsTheRestOfTheContour)
{
    // A segment belongs to the corner at its right end. The first one grows from 50 to 60, so
    // corner 1 and all corners after it move by 10 while corner 0 stays at -100.
    EXPECT_TRUE(profile->SetSegmentLength(CornerId(1), 60));
    ExpectCorners(Corners(), {{-100, 30}, {-40, 30}, {-30, 20}, {50, 20}, {60, 30}, {110, 30}});
    // The length is already 60 after the call above, and false reports that nothing changed.
    EXPECT_FALSE(profile->SetSegmentLength(CornerId(1), 60)); // no shift
    EXPECT_FALSE(profile->SetSegmentLength(CornerId(0), 60)); // first corner has no segment
    EXPECT_FALSE(profile->SetSegmentLength(-12345, 60));
    EXPECT_FALSE(profile->SetSegmentLength(CornerId(2), -5)); // would reverse the corners
}

TEST_F(Sketcher, DimensionsCarryTheirCornersIdsAcrossRebuilds)
{
    Build();
    const QPoint& c2 = profile->outline.GetCorners()[2];
    CBem* length = DimensionOf(2, BEM_KIND_HORZ);
    CBem* radius = DimensionOf(2, BEM_KIND_RADIUS);
    ASSERT_TRUE(length && radius);
    // The corner itself stores the ids of its dimensions: attachIds[0] for the radius, [1] for the
    // length and [2] for the height.
    EXPECT_EQ(length->id, c2.attachIds[1]);
    EXPECT_EQ(radius->id, c2.attachIds[0]);
    // Dropping the drawing destroys nothing of the outline. As the ids live in the corners, the
    // rebuilt drawing gives the length the same id, and a selection by id can survive the rebuild.
    profile->DropDrawing();
    Build();
    EXPECT_NE(profile->FindDimension(c2.attachIds[1]), nullptr);
}

TEST_F(Sketcher, DimensionValuesEditTheirCorner)
{
    Build();
    const std::int32_t height3 = profile->outline.GetCorners()[2].attachIds[2];
    ASSERT_NE(profile->FindDimension(height3), nullptr) << "corner 3 has a height of its own";
    // A height dimension spans the contour and its mirror image, so its value is twice the
    // corner's y: 20 reads as 40, and entering 50 sets y to 25.
    EXPECT_FALSE(profile->SetDimensionValue(height3, 40)); // already 2 x 20
    // An edit without effect leaves the drawing alone; a real one discards it, as the check after
    // the next edit shows, so that it is built anew from the changed outline.
    EXPECT_NE(profile->drawing, nullptr);
    EXPECT_TRUE(profile->SetDimensionValue(height3, 50));
    EXPECT_EQ(profile->outline.GetCorners()[2].y, 25.0);
    // Corners 3 and 4 stood at one height, dimensioned once: both follow.
    EXPECT_EQ(profile->outline.GetCorners()[3].y, 25.0);
    EXPECT_EQ(profile->drawing, nullptr);
    // A corner of a height of its own changes alone.
    std::vector<QPoint> c = profile->outline.GetCorners();
    // Corner 5 leaves the height of 30 that it shared with corner 4, so that the rebuilt drawing
    // has a height for corner 4 alone.
    c[5].y = 35;
    profile->outline.SetCorners(c);
    Build();
    // The id is read from the copy made before SetCorners. That works because SetCorners keeps the
    // ids of the points handed to it.
    const std::int32_t height5 = c[4].attachIds[2];
    ASSERT_NE(profile->FindDimension(height5), nullptr);
    EXPECT_TRUE(profile->SetDimensionValue(height5, 50));
    EXPECT_EQ(profile->outline.GetCorners()[4].y, 25.0);
    EXPECT_EQ(profile->outline.GetCorners()[5].y, 35.0);

    struct SCase {
        const char* name;
        int corner;
        std::uint8_t kind;
        double value;
        bool result;
    };
    // The order of the cases matters: "same radius" is refused only because the case before it has
    // already set 12.
    const SCase cases[] = {
        {"length", 1, BEM_KIND_HORZ, 60, true},
        {"radius", 1, BEM_KIND_RADIUS, 12, true},
        {"same radius", 1, BEM_KIND_RADIUS, 12, false},
        {"zero height", 2, BEM_KIND_VERT, 0, false},
        {"not a number", 2, BEM_KIND_RADIUS, std::nan(""), false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A case that succeeded has dropped the drawing, so it is built again before the dimension
        // is looked up; a pointer from the round before must not be reused.
        Build();
        CBem* d = DimensionOf(c.corner, c.kind);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(profile->SetDimensionValue(d->id, c.value), c.result);
    }
    EXPECT_EQ(profile->outline.GetCorners()[1].radius, 12.0);
    // Corner 0 stands at -100, so a length of 60 puts corner 1 at -40.
    EXPECT_EQ(profile->outline.GetCorners()[1].x, -40.0);
    Build();
    EXPECT_FALSE(profile->SetDimensionValue(0, 5));
    EXPECT_FALSE(profile->SetDimensionValue(CornerId(1), 5)); // a corner id is no dimension
}

TEST_F(Sketcher, DimensionDialogShowsTheActualValueAndLimits)
{
    EXPECT_FALSE(profile->OpenDimensionDialog(10, 10)); // nothing selected
    Build();
    // Changing the outline directly does not discard the drawing, so the dimensions built above
    // can still be looked up.
    profile->outline.SetCornerRadius(1, 500); // more than the edges allow
    CBem* radius = DimensionOf(1, BEM_KIND_RADIUS);
    CBem* length = DimensionOf(1, BEM_KIND_HORZ);
    ASSERT_TRUE(radius && length);
    ASSERT_TRUE(profile->Select(radius->id));
    // With the edit tool a left click opens the dialog for the selected dimension; the position of
    // the click does not choose it.
    EXPECT_TRUE(Mouse(L, 0, 0, SRoundedProfile::kToolEditDimension));
    ASSERT_EQ(view.dialogs.size(), 1u);
    // This reference is good only until the next dialog: another push_back may move the vector's
    // contents. The later checks therefore use back().
    const SDimensionDialogRequest& r = view.dialogs[0];
    profile->outline.UpdateCornerRadii();
    // The dialog offers the radius that fits the edges, not the 500 that was entered.
    // UpdateCornerRadii brings the effective radius up to date first, and it is compared by
    // magnitude.
    EXPECT_EQ(r.value, std::fabs(profile->outline.GetCorners()[1].effectiveRadius));
    EXPECT_LT(r.value, 500.0);
    EXPECT_EQ(r.lower, 1.0);
    EXPECT_EQ(r.upper, 1000.0);
    EXPECT_EQ(r.dimensionId, radius->id);

    ASSERT_TRUE(profile->Select(length->id));
    EXPECT_TRUE(profile->OpenDimensionDialog(7, 8));
    // The first segment runs from x = -100 to -50, hence 50; its lower limit is 0.1, where a
    // radius has 1.
    EXPECT_EQ(view.dialogs.back().value, 50.0);
    EXPECT_EQ(view.dialogs.back().lower, 0.1);
    EXPECT_EQ(view.dialogs.back().oldValueSuffix, " 50");
}

// Each case is a press followed by a move. The press sets the point from which the move is
// counted, so the expected shift equals the position moved to.
TEST_F(Sketcher, DragToolsMoveCornersAndSegmentsWithinTheRules)
{
    struct SCase {
        const char* name;
        int tool;
        int corner;
        SXY by;
        bool moved;
        std::vector<SXY> corners;
    };
    const std::vector<SXY> start = {{-100, 30}, {-50, 30}, {-40, 20}, {40, 20}, {50, 30}, {100, 30}};
    // The refused cases sit at the limits: 20 - 19.5 leaves 0.5 above the axis, -40 - 10 lands
    // exactly on the neighbour's x of -50, and 40 + 11 = 51 passes the neighbour at 50. A refused
    // move changes no corner at all, not even the other end of a segment.
    const SCase cases[] = {
        {"corner", SRoundedProfile::kToolDragCorner, 2, {5, 2},
         true, {{-100, 30}, {-50, 30}, {-35, 22}, {40, 20}, {50, 30}, {100, 30}}},
        {"corner onto the axis", SRoundedProfile::kToolDragCorner, 2, {0, -19.5}, false, start},
        {"corner past its neighbour", SRoundedProfile::kToolDragCorner, 2, {-10, 0}, false, start},
        {"segment", SRoundedProfile::kToolDragSegment, 3, {0, 4},
         true, {{-100, 30}, {-50, 30}, {-40, 24}, {40, 24}, {50, 30}, {100, 30}}},
        {"segment past a neighbour", SRoundedProfile::kToolDragSegment, 3, {11, 0}, false, start},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<QPoint> fresh;
        for (const SXY& p : start)
            fresh.emplace_back(p.x, p.y, 0.0, 0.0);
        profile->outline.SetCorners(fresh);
        // Set directly instead of through a marker, as no drawing or markers are needed for
        // dragging. The id must be read after SetCorners.
        profile->selectedId = CornerId(c.corner);
        // Pressing at (0, 0) makes that the press point for the move that follows.
        Mouse(L, 0, 0, SRoundedProfile::kToolMarkerPressed);
        EXPECT_EQ(Mouse(L, c.by.x, c.by.y, c.tool), c.moved);
        ExpectCorners(Corners(), c.corners);
        // The press point follows the mouse even when the move was refused, so the next move
        // counts from the present position and not from the old one.
        EXPECT_EQ(profile->pressPoint[0], c.by.x);
    }
}

TEST_F(Sketcher, DeleteCorner)
{
    // The default contour has six corners, so index 6 is just past the end.
    EXPECT_FALSE(profile->DeleteCorner(6));
    EXPECT_TRUE(profile->DeleteCorner(0));
    EXPECT_EQ(profile->outline.GetCorners().front().x, -50.0);
    // The index -1 stands for all corners: the contour is empty afterwards, and an empty contour
    // gets no drawing.
    EXPECT_TRUE(profile->DeleteCorner(-1));
    EXPECT_EQ(profile->outline.GetCornerCount(), 0);
    Build();
    EXPECT_EQ(profile->drawing, nullptr);
}

// The contour in the project file: corners and radii come back with fresh
// ids; a file without the record (an older project) keeps the default
// contour; a corner without a finite position is left out.
TEST_F(Sketcher, ProjectFileKeepsTheContour)
{
    ASSERT_TRUE(profile->outline.SetCornerRadius(2, 12.5));
    CArchiveNode root;
    profile->WriteText(root);

    SRoundedProfile read(doc->GetDocumentId());
    // Pretends that a contour is being drawn, so that the check for -1 below proves that reading
    // resets the state.
    read.drawingState = 1;
    ASSERT_TRUE(read.ReadText(root));
    // Corners() only looks at the fixture's profile, so the record just read needs its own
    // conversion to positions.
    ExpectCorners([&] {
        std::vector<SXY> out;
        for (const QPoint& c : read.outline.GetCorners())
            out.push_back({c.x, c.y});
        return out;
    }(), Corners());
    EXPECT_EQ(read.outline.GetCorners()[2].radius, 12.5);
    EXPECT_NE(read.outline.GetCorners()[2].pointId, CornerId(2)) << "ids are the process's own";
    EXPECT_EQ(read.drawingState, -1) << "the next draw click starts a new contour";

    SRoundedProfile older(doc->GetDocumentId());
    // Without the sketcher record ReadText returns false and leaves the six default corners as
    // they are.
    EXPECT_FALSE(older.ReadText(CArchiveNode{}));
    EXPECT_EQ(older.outline.GetCornerCount(), 6);

    // The first corner has no usable x, the second is complete. Only the second may survive, and
    // the read as a whole still succeeds and replaces the default contour.
    CArchiveNodeArray corners(2);
    corners[0].SetDouble("x", NAN);
    corners[0].SetDouble("y", 5.0);
    corners[1].SetDouble("x", 4.0);
    corners[1].SetDouble("y", 5.0);
    CArchiveNode damaged;
    damaged.AddChild("sketcher").SetValue("corners", CArchiveValue::NodeArray(std::move(corners)));
    ASSERT_TRUE(older.ReadText(damaged));
    // A fatal check, because the next line indexes the first corner.
    ASSERT_EQ(older.outline.GetCornerCount(), 1);
    EXPECT_EQ(older.outline.GetCorners()[0].x, 4.0);
}

TEST_F(Sketcher, MarkersCoverSegmentsCornersAndDimensionTexts)
{
    Build();
    ASSERT_NE(profile->markers, nullptr);
    std::map<char, int> codes;
    std::map<std::int32_t, int> cornerHandles;
    for (int k = 0; k < profile->markers->GetSize(); ++k) {
        CGeo* m = profile->markers->GetAt(k);
        const CMouseAttachment* a = m->FindMouseAttachment();
        ASSERT_NE(a, nullptr);
        ++codes[a->GetCode()];
        EXPECT_EQ(a->GetDocumentId(), doc->GetDocumentId());
        // Corner markers are counted by handler id as well, to show that both markers of a corner
        // share one id.
        if (a->GetCode() == kMarkerCorner)
            ++cornerHandles[a->GetId()];
        EXPECT_TRUE(m->IsBezSurf());
        EXPECT_EQ(m->GetColor(), 0xFFFFAAu);
    }
    int dims = 0;
    // Only visible dimensions of these three kinds have a marker, so the expected number is
    // counted from the drawing instead of being fixed. Each match adds one, since the condition
    // converts to 0 or 1.
    for (const auto& d : profile->drawing->annotations)
        dims += d->visible && (d->kind == BEM_KIND_HORZ || d->kind == BEM_KIND_VERT || d->kind == BEM_KIND_RADIUS);
    // Six corners give five segments, each with one strip, and two markers a corner make twelve,
    // one for the contour and its mirror side not being told apart by id.
    EXPECT_EQ(codes[kMarkerSegment], 5);
    EXPECT_EQ(codes[kMarkerCorner], 12);
    EXPECT_EQ(codes[kMarkerLength] + codes[kMarkerHeight] + codes[kMarkerRadius], dims);
    EXPECT_EQ(codes[kMarkerLength], 5);
    EXPECT_EQ(cornerHandles.size(), 6u); // the two markers of a corner are one handle
    // The group is kept invisible; its patches are there to be hit by the mouse.
    EXPECT_FALSE(profile->markers->IsVisible());
}

TEST_F(Sketcher, VerticalSegmentMarkerLiesAcrossIt)
{
    // Both corners share x = 0, so the strip can get its width only across the segment, along x.
    // Widening it along y would leave a patch without area.
    profile->outline.SetCorners({QPoint(0, 10, 0, 0), QPoint(0, 20, 0, 0)});
    // Called directly, without Build(): the segment markers need only the outline.
    profile->BuildMarkers();
    ASSERT_NE(profile->markers, nullptr);
    // The segment strip is expected as the first marker of the group.
    CGeo* strip = profile->markers->GetAt(0);
    ASSERT_EQ(strip->FindMouseAttachment()->GetCode(), kMarkerSegment);
    const BoundingBox box = strip->GetBoundingBox();
    EXPECT_NEAR(box.xmax - box.xmin, 0.8, 1e-9);
    EXPECT_NEAR(box.ymax - box.ymin, 10.0, 1e-9);
    EXPECT_NEAR(box.zmin, 1.0, 1e-9);
}

TEST_F(Sketcher, PressingAMarkerSelectsItsObjectAndNamesTheTool)
{
    Build();
    // Finds a marker by its code and item id. For a corner the item is its pointId, for a
    // dimension the dimension's own id. The handler is used without a null check because every
    // marker carries one, as tested above.
    auto markerWith = [&](char code, std::int32_t item) -> CGeo* {
        for (int k = 0; k < profile->markers->GetSize(); ++k) {
            CGeo* m = profile->markers->GetAt(k);
            const CMouseAttachment* a = m->FindMouseAttachment();
            if (a->GetCode() == code && a->GetItemId() == item)
                return m;
        }
        return nullptr;
    };
    CGeo* corner = markerWith(kMarkerCorner, CornerId(2));
    ASSERT_NE(corner, nullptr);
    CMouseAttachment* a = corner->FindMouseAttachment();
    // The handler receives client pixels, while the press point is stored in sketch millimetres,
    // so 12 and 7 come back after the mapping.
    a->OnButtonDown(L, FakeSketchView::Px(12), FakeSketchView::Py(7));
    EXPECT_EQ(profile->selectedId, CornerId(2));
    EXPECT_EQ(profile->pressPoint[0], 12.0);
    EXPECT_EQ(profile->pressPoint[1], 7.0);
    EXPECT_TRUE(corner->IsSelected());
    EXPECT_EQ(SketchToolForMarkerCode(a->GetCode()), SRoundedProfile::kToolDragCorner);

    // Corner 4 has a height dimension in the default contour; corner 3 shares the one of corner 2.
    CBem* height = DimensionOf(4, BEM_KIND_VERT);
    ASSERT_NE(height, nullptr);
    CGeo* text = markerWith(kMarkerHeight, height->id);
    ASSERT_NE(text, nullptr);
    text->FindMouseAttachment()->OnButtonDown(L, 0, 0);
    EXPECT_EQ(profile->selectedId, height->id);
    // There is one selection at a time: choosing the dimension text takes the mark off the
    // corner's patch.
    EXPECT_FALSE(corner->IsSelected());
    EXPECT_EQ(SketchToolForMarkerCode(kMarkerHeight), SRoundedProfile::kToolEditDimension);
    EXPECT_EQ(SketchToolForMarkerCode(kMarkerSegment), SRoundedProfile::kToolDragSegment);
    EXPECT_EQ(SketchToolForMarkerCode('x'), SRoundedProfile::kToolNone);
}

TEST_F(Sketcher, SelectReportsChanges)
{
    Build();
    EXPECT_TRUE(profile->Select(CornerId(1)));
    EXPECT_FALSE(profile->Select(CornerId(1)));
    // Id 0 clears the selection. That is a change the first time and none the second.
    EXPECT_TRUE(profile->Select(0));
    EXPECT_FALSE(profile->Select(0));
    EXPECT_FALSE(profile->Select(-777)); // matches nothing, nothing was selected
}

TEST_F(Sketcher, DrawPaintsTheContourOnTheSketchPage)
{
    // The page as the view sets it up: sketch origin at (120, 60), one
    // pixel a millimetre; the draw path turns y upwards.
    CImage2D page(240, 120);
    page.Clear(0xFFFFFFFF);
    {
        CGraphics2D g(page);
        // Moves the drawing origin to the middle of the page, so that a sketch point (x, y) ends
        // up at pixel (120 + x, 60 - y).
        g.TranslateTransform(120, 60);
        DRAW_DESC desc;
        desc.mode = DRAW_MODE_2D;
        desc.pass = 2;
        desc.graphics = &g;
        // Build() is not called here: Draw receives the layout and is itself expected to leave
        // both drawing and markers in place.
        profile->Draw(desc, doc->GetTemplateSheet().GetLayout());
    }
    ASSERT_NE(profile->drawing, nullptr);
    ASSERT_NE(profile->markers, nullptr);
    // The contour's first edge runs along y = 30 from x = -100 to -50, and
    // its mirror along y = -30: pixel rows 30 and 90 are drawn there.
    auto inked = [&](int x, int y) {
        // Accepts ink one row above or below as well, so the check does not depend on how a thin
        // line is rounded to pixel rows.
        for (int dy = -1; dy <= 1; ++dy)
            if (page.GetPixel(x, y + dy) != 0xFFFFFFFFu)
                return true;
        return false;
    };
    EXPECT_TRUE(inked(120 - 75, 60 - 30));
    EXPECT_TRUE(inked(120 - 75, 60 + 30));
    EXPECT_FALSE(inked(120 - 75, 60 - 45)) << "nothing above the contour";
    EXPECT_TRUE(inked(120 - 75, 60 + 53)) << "the lengths below it";
}

TEST(MouseAttachment, EntityFindsItsMouseHandler)
{
    CBezSurf* patch = CBezSurf::CBezSurfRect(CVertex(0, 0, 0), 1, 1, "p");
    // CBezSurfRect hands out a raw pointer; the owner takes it over at once, so the patch is freed
    // even if a check ends the test early.
    std::unique_ptr<CGeo> owner(patch);
    EXPECT_EQ(patch->FindMouseAttachment(), nullptr);
    auto* handler = new CSketcherDimChangedMouseAttachment(kMarkerRadius, 1, 2);
    patch->AddAttachment(handler);
    // A second attachment of another type is added after the handler, so the search has to go by
    // type and not simply take the newest one.
    patch->AddAttachment(new CWireframeAttachment());
    EXPECT_EQ(patch->FindMouseAttachment(), handler);
    EXPECT_FALSE(handler->IsCopyable());
    // A handler that is not copyable answers Clone with null, so code that copies attachments must
    // expect it.
    EXPECT_EQ(handler->Clone(), nullptr);
}

} // namespace
