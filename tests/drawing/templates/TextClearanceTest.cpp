// Dimension texts kept clear of a drawing's lines and of each other: moved
// along or across their line where they stood on a line, left out (with
// their lines) where no place nearby is clear.

#include "drawing/dimension/CBemGde.h"
#include "drawing/dimension/CBemHorz.h"
#include "drawing/dimension/CBemText.h"
#include "drawing/dimension/CBemVert.h"
#include "drawing/dimension/DimensionTextMeasure.h"
#include "drawing/templates/CSchablone.h"
#include "drawing/templates/CTextClearance.h"
#include "geometry/core/CEdge.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr double kHeight = 3.5;

SBemStyle Style()
{
    SBemStyle s;
    s.textHeight = kHeight;
    s.arrowLength = 3.5;
    return s;
}

const CBemGde* TextItem(const CBem& d)
{
    for (const auto& item : d.items)
        if (item && item->style.itemType == BEM_ITEM_TEXT)
            return item.get();
    return nullptr;
}

// A drawing with a centre line along x through the origin.
std::unique_ptr<CSchablone> WithCentreLine()
{
    auto t = std::make_unique<CSchablone>();
    t->kind = TEMPLATE_PRODUCT_SIDE_VIEW;
    t->AddGeometry(new CEdge(CVertex(-100, 0, 0), CVertex(100, 0, 0)));
    return t;
}

} // namespace

// A section height dimensioned across the centre line: its text, turned
// along the dimension line, stood on the centre line; it moves along its own
// line until it is clear, and the dimension stays.
TEST(TextClearance, AHeightOnTheCentreLineMovesAlongItsLine)
{
    auto t = WithCentreLine();
    auto* height = new CBemVert;
    height->style = Style();
    height->p1 = CVertex(20, -15, 0);
    height->p2 = CVertex(20, 15, 0);
    height->p3 = CVertex(20, 0, 0);
    height->value = 30.0;
    height->RebuildGeometry();
    t->AddDimension(height);
    const CBemGde* before = TextItem(*t->annotations.front());
    ASSERT_NE(before, nullptr);
    ASSERT_NEAR(before->p1.y, 0.0, 1e-9) << "the text starts on the centre line";

    EXPECT_EQ(CTextClearance(*t).Run(), 0u);
    ASSERT_EQ(t->annotations.size(), 1u);
    const CBemGde* text = TextItem(*t->annotations.front());
    const double half = MeasureDimensionText(text->GetDisplayText(), kHeight) / 2.0;
    EXPECT_NEAR(text->p1.x, before->p1.x, 1e-9) << "moved along its line only";
    EXPECT_TRUE(text->p1.y - half >= 0.0 || text->p1.y + half <= 0.0) << "clear of the centre line at " << text->p1.y;
    EXPECT_LE(std::fabs(text->p1.y), 15.0) << "still beside its own dimension";
}

// A length too short for its text between the arrows: the text moves out of
// its arrows; a text on another text moves off it.
TEST(TextClearance, TextsLeaveTheirArrowsAndEachOther)
{
    auto t = std::make_unique<CSchablone>();
    t->AddGeometry(new CEdge(CVertex(0, 0, 0), CVertex(3, 0, 0)));
    t->AddDimension(new CBemHorz(Style().WithOffsetAndFlags(-2.0, BEM_TEXT_INSIDE), CVertex(0, 0, 0),
                                 CVertex(3, 0, 0), CVertex(0, 0, 0)));
    for (int i = 0; i < 2; ++i) {
        auto* note = new CBemText;
        note->style = Style();
        note->position = CVertex(40, 40, 0);
        note->texts[0] = "Pass 2";
        note->RebuildGeometry();
        t->AddDimension(note);
    }

    EXPECT_EQ(CTextClearance(*t).Run(), 0u);
    ASSERT_EQ(t->annotations.size(), 3u);
    const CBemGde* length = TextItem(*t->annotations[0]);
    const double w = MeasureDimensionText(length->GetDisplayText(), kHeight);
    // Beside its arrows, or below its line (the line is at y = -7, two text heights below the points).
    EXPECT_TRUE(length->p1.x + w / 2.0 <= 0.0 || length->p1.x - w / 2.0 >= 3.0 || length->p1.y + 0.905 * kHeight < -7.0)
        << "clear of the arrows at " << length->p1.x << ", " << length->p1.y;
    const CBemGde* first = TextItem(*t->annotations[1]);
    const CBemGde* second = TextItem(*t->annotations[2]);
    EXPECT_NEAR(first->p1.x, 40.0, 1e-9) << "the first text keeps its place";
    EXPECT_TRUE(std::fabs(second->p1.x - first->p1.x) >= MeasureDimensionText("Pass 2", kHeight) - 0.1 ||
                std::fabs(second->p1.y - first->p1.y) >= 1.1 * kHeight - 0.1);
}

// A text in the middle of a dense grid of lines finds no clear place near
// it: the dimension goes, lines and all; one beside the grid stays.
TEST(TextClearance, ATextWithNoClearPlaceLeavesTheDrawing)
{
    auto t = std::make_unique<CSchablone>();
    for (int i = -60; i <= 60; ++i)
        t->AddGeometry(new CEdge(CVertex(i, -60, 0), CVertex(i, 60, 0)));
    t->AddDimension(new CBemHorz(Style(), CVertex(-10, 0, 0), CVertex(10, 0, 0), CVertex(0, 5, 0)));
    auto* beside = new CBemText;
    beside->style = Style();
    beside->position = CVertex(100, 0, 0);
    beside->texts[0] = "kept";
    beside->RebuildGeometry();
    t->AddDimension(beside);

    EXPECT_EQ(CTextClearance(*t).Run(), 1u);
    ASSERT_EQ(t->annotations.size(), 1u);
    EXPECT_EQ(t->annotations.front()->GetDisplayText(), "kept");
}
