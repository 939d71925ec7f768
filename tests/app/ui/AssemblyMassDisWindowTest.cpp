// Mass distributions derived through the project window's commands: an
// assembly is one forged part (one curve, named after the file's product,
// without its hidden members, derived again in place of the earlier curve),
// and files chosen for the derivation name their curves.

#include "tests/support/ScriptedPrompt.h"
#include "tests/app/ui/WindowTestSupport.h"

#include "Lumo_Basic/profiles/ProfileLists.h"
#include "Lumo_Basic/profiles/SMassDisProfile.h"
#include "Lumo_Techno/massdis/CMasListItem.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "app/shell/AppCommands.h"
#include "geometry/core/CGroupArray.h"

#include <filesystem>

using namespace wxtest;

namespace {

const std::string kBoxPair = std::string(KESTROVA_FIXTURES) + "/step/assembly_box_twice.stp";
// A closed bar of 12 triangles: cheap to derive.
const std::string kBarFile = std::string(KESTROVA_FIXTURES) + "/document/bar.stl";

struct SDerivedCurve {
    std::string name;
    double volume = 0.0;
};

// The curves derived from CAD geometry, in list order.
std::vector<SDerivedCurve> DerivedCurves(CKestrovaDoc& doc)
{
    CCPOwnerGuard lock(&doc);
    std::vector<SDerivedCurve> curves;
    CMassenverteilung& md = *doc.GetMassDistribution();
    for (int i = 0; i < md.GetCurveCount(); ++i) {
        CMasListItem& curve = md.GetCurve(i);
        if (curve.GetType() != MCT_AXIAL && curve.GetType() != MCT_AXIAL_MESH)
            continue;
        curve.UpdatePoints(true);
        curves.push_back({curve.GetName(), curve.GetHeader().volume});
    }
    return curves;
}

// The profile the tests derive with: axial, the axis found by the program.
class CAxialProfile {
public:
    CAxialProfile() : m_saved(GetMassDisProfiles().GetCurrent())
    {
        lumo::SMassDisProfile& profile = GetMassDisProfiles().GetCurrent();
        profile.scheme = 1;
        profile.autoDirection = true;
        profile.symmetry = 15;
    }
    ~CAxialProfile() { GetMassDisProfiles().GetCurrent() = m_saved; }
    CAxialProfile(const CAxialProfile&) = delete;
    CAxialProfile& operator=(const CAxialProfile&) = delete;

private:
    lumo::SMassDisProfile m_saved;
};

bool OutputHas(const std::string& line)
{
    return Frame().GetOutputText().utf8_string().find(line) != std::string::npos;
}

TEST(AssemblyMassDisWindow, AnAssemblyDerivesOneCurveNamedAfterItsProductWithoutItsHiddenMembers)
{
    CScriptedPrompt prompt;
    CAxialProfile axial;
    ASSERT_TRUE(Send(ID_FILE_NEW));
    CKestrovaDoc* doc = ActiveProject();
    ASSERT_NE(doc, nullptr);
    prompt.Answer(kBoxPair);
    ASSERT_TRUE(Send(CommandId(33414)));
    CGroupArray* pair = doc->GetGeometry();
    ASSERT_NE(pair, nullptr);
    const std::string product = pair->GetName();
    EXPECT_EQ(product, "Two boxes") << "the name of the assembly's product";

    ASSERT_TRUE(Send(20665));
    std::vector<SDerivedCurve> curves = DerivedCurves(*doc);
    ASSERT_EQ(curves.size(), 1u) << "one curve of the whole assembly";
    EXPECT_EQ(curves[0].name, product);
    EXPECT_TRUE(OutputHas("Mass Distribution derived for: " + product + " done."));
    const double both = curves[0].volume;
    EXPECT_GT(both, 0.0);

    // One box hidden: derived again, the curve takes the other box alone,
    // in place of the earlier one.
    std::vector<CGeo*> boxes;
    pair->CollectInto([](const CGeo* e) { return e && e->IsSurface(); }, boxes);
    ASSERT_FALSE(boxes.empty());
    CGeo* hidden = nullptr;
    for (CGeo* member : pair->GetMembers())
        if (member && member->Contains(boxes.front()))
            hidden = member;
    ASSERT_NE(hidden, nullptr);
    hidden->SetVisible(0x1000); // as the explorer's Visible hides it
    ASSERT_TRUE(Send(20665));
    curves = DerivedCurves(*doc);
    ASSERT_EQ(curves.size(), 1u) << "the new derivation replaced the earlier curve";
    EXPECT_EQ(curves[0].name, product);
    EXPECT_NEAR(curves[0].volume, both / 2, both * 0.02) << "the hidden box is left out";

    if (doc->IsModified())
        CModalGuard::Instance().Expect(wxID_NO); // no save
    ASSERT_TRUE(Send(ID_FILE_CLOSE));
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_TRUE(CModalGuard::Instance().AllAnswered());
}

TEST(AssemblyMassDisWindow, AFileChosenForTheDerivationNamesItsCurve)
{
    CScriptedPrompt prompt;
    CAxialProfile axial;
    ASSERT_TRUE(Send(ID_FILE_NEW));
    CKestrovaDoc* doc = ActiveProject();
    ASSERT_NE(doc, nullptr);
    prompt.Answer(kBarFile);
    ASSERT_TRUE(Send(20666));
    const std::string file = std::filesystem::path(kBarFile).filename().string();
    const std::vector<SDerivedCurve> curves = DerivedCurves(*doc);
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_EQ(curves[0].name, file);
    EXPECT_TRUE(OutputHas("Mass Distribution derived for: " + file + " done."));

    if (doc->IsModified())
        CModalGuard::Instance().Expect(wxID_NO); // no save
    ASSERT_TRUE(Send(ID_FILE_CLOSE));
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_TRUE(CModalGuard::Instance().AllAnswered());
}

} // namespace
