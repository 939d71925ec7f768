#include "tests/app/pages/PageTestSupport.h"

#include "app/pages/CSelectedRawMaterial.h"

#include "Lumo_Techno/passdesign/CAusgangsmaterial.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"

#include <functional>

namespace {

using namespace pagetest;
using Page = CSelectedRawMaterial;

class RawMaterialPage : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        m_doc = NewProject();
        ASSERT_NE(m_doc, nullptr);
    }
    SRawMaterialData Stored()
    {
        CCPOwnerGuard lock(m_doc);
        return m_doc->GetPlan()->rawMaterial->values;
    }
    void OpenUndoStep() { m_doc->GetUndoHistory().PushUndo(std::make_unique<CUndoStep>("", m_doc->GetDocumentId())); }
    std::string NewestUndoName()
    {
        const CUndoStep* step = m_doc->GetUndoHistory().NewestNamedStep();
        return step ? step->GetName() : std::string();
    }
    std::string Text(std::uint64_t id) { return RowValueText(Row(id).Value()); }

    CKestrovaDoc* m_doc = nullptr;
};

TEST_F(RawMaterialPage, Explore)
{
    ASSERT_TRUE(Show(Ident(Page::kKind, *m_doc)));
    std::cout << Grid().Dump();
}

} // namespace
