// Parts as other systems write them, imported by the user through the main
// frame's import command (tests/fixtures/step/write_fixtures.py writes them
// and prints their exact measures): each comes in, none is refused, and the
// hexagon head screw's derived mass distribution has its exact volume and
// its head's section across the flats.

#include "tests/support/ScriptedPrompt.h"
#include "tests/app/ui/WindowTestSupport.h"
#include "tests/support/WxTestApp.h"

#include "Lumo_Basic/profiles/ProfileLists.h"
#include "Lumo_Basic/profiles/SMassDisProfile.h"
#include "Lumo_Techno/massdis/CMasListItem.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "Lumo_Techno/passdesign/CCPOwner.h"
#include "app/document/CKestrovaDoc.h"
#include "app/shell/AppCommands.h"
#include "app/ui/COutputWnd.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/surfaces/CSurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

using namespace wxtest;

namespace {

namespace fs = std::filesystem;

// The points of the newest curve derived from the project's geometry.
std::vector<CPoint2D> DerivedCurve(CKestrovaDoc& doc, const std::vector<int>& before)
{
    CCPOwnerGuard lock(&doc);
    CMassenverteilung& md = *doc.GetMassDistribution();
    // The plan's own curves may be made anew meanwhile: the derived one is axial.
    for (int i = 0; i < md.GetCurveCount(); ++i) {
        const CMasListItem& curve = md.GetCurve(i);
        const int32_t type = curve.GetHeader().type;
        if ((type == MCT_AXIAL || type == MCT_AXIAL_MESH) &&
            std::find(before.begin(), before.end(), curve.GetId()) == before.end())
            return curve.GetRawPoints().Points();
    }
    return {};
}

std::vector<int> CurveIds(CKestrovaDoc& doc)
{
    CCPOwnerGuard lock(&doc);
    CMassenverteilung& md = *doc.GetMassDistribution();
    std::vector<int> ids;
    for (int i = 0; i < md.GetCurveCount(); ++i)
        ids.push_back(md.GetCurve(i).GetId());
    return ids;
}

} // namespace

TEST(ImportOtherWriters, EveryPartComesInAndTheScrewsMassDistributionIsExact)
{
    lumo::SMassDisProfile& profile = GetMassDisProfiles().GetCurrent();
    const lumo::SMassDisProfile profileBefore = profile;
    profile.scheme = 1; // along the part's axis, found by the program
    profile.autoDirection = true;
    CScriptedPrompt prompt;

    const struct {
        const char* file;
        int faces;
    } parts[] = {
        {"hex_head_screw.stp", 12},         // edges on hyperbolas
        {"header_other_writers.stp", 6},    // a header out of form
        {"assembly_metres_turned.stp", 21}, // five placed solids in metres
        {"assembly_with_documents.stp", 21},
        {"assembly_mapped_items.stp", 21},
        {"part_face_twice.stp", 6},         // one face along two relationships
        {"two_parts_side_by_side.stp", 9},  // two products, no assembly
        {"solid_with_void.stp", 12},        // a cube with a cavity
    };
    for (const auto& part : parts) {
        SCOPED_TRACE(part.file);
        ASSERT_TRUE(Send(ID_FILE_NEW));
        CKestrovaDoc* doc = ActiveProject();
        ASSERT_NE(doc, nullptr);
        prompt.Answer((fs::path(KESTROVA_FIXTURES) / "step" / part.file).string());
        ASSERT_TRUE(Send(CommandId(33414)));
        ASSERT_NE(doc->GetGeometry(), nullptr);
        EXPECT_EQ(doc->GetGeometry()->Count(KS_RUNTIME_CLASS(CSurface)), part.faces);
        EXPECT_EQ(ProjectOutput().find("does not contain"), std::string::npos);

        if (std::string(part.file) == "hex_head_screw.stp") {
            // Derived along its axis (z, the longest): the flats' and the
            // chamfer's trimmed faces give the head's exact sections.
            const std::vector<int> before = CurveIds(*doc);
            ASSERT_TRUE(Send(20665));
            const std::vector<CPoint2D> curve = DerivedCurve(*doc, before);
            ASSERT_GE(curve.size(), 2u);
            double volume = 0.0, largest = 0.0;
            for (std::size_t i = 1; i < curve.size(); ++i)
                volume += 0.5 * (curve[i].y + curve[i - 1].y) * (curve[i].x - curve[i - 1].x);
            for (const CPoint2D& p : curve)
                largest = std::max(largest, p.y);
            // 905.3117 mm^3 by integrating the head's sections exactly (the
            // reference kernel gives the same); across the flats 10 mm.
            EXPECT_NEAR(volume, 905.3117, 0.005 * 905.3117);
            EXPECT_NEAR(largest, 2.0 * std::sqrt(3.0) * 25.0, 0.005 * 86.6025);
        }

        CModalGuard::Instance().Expect(wxID_NO);
        ASSERT_TRUE(Send(ID_FILE_CLOSE));
        CModalGuard::Instance().ForgetAnswers();
    }
    EXPECT_TRUE(prompt.AllAnswered());
    profile = profileBefore;
}
