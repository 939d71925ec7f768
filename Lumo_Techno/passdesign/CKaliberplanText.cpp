// The node "calibration" of a project file.

#include "Lumo_Basic/serialize/CArchiveNode.h"
#include "Lumo_Techno/passdesign/CAusgangsmaterial.h"
#include "Lumo_Techno/passdesign/CFertigprodukt.h"
#include "Lumo_Techno/passdesign/CGrenzabnahme.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CWalzenabmessung.h"
#include "Lumo_Techno/passdesign/CWalzprodukt.h"

#include <algorithm>
#include <chrono>

namespace {

// Pass-search settings travel under keys of their own, which older files
// lack: a plan read from such a file keeps its settings. The limit table's
// key is still written ("true" since every plan holds the table), so that
// earlier builds reading the file give the plan its table as well.
constexpr const char* kLimitTableKey = "limitTable";
constexpr const char* kFixedPassCountKey = "fixedPassCount";
constexpr const char* kRoundOvalModelKey = "roundOvalModel";
constexpr const char* kPassCountKey = "passCountSetting";
constexpr const char* kPrePassCountKey = "prePassCount";

// Bounds that keep the shape search finite (7^(m - 1) sequences per position).
constexpr int32_t kMaxPassCount = 9;
constexpr int32_t kMaxPrePasses = 3;

int64_t Now()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

void CKaliberplan::WriteText(CArchiveNode& parent) const
{
    CArchiveNode& node = parent.AddChild("calibration");
    node.SetTime("creationtime", creationTime);
    if (rawMaterial)
        rawMaterial->WriteText(node);
    if (toolDimensions)
        toolDimensions->WriteText(node);
    // A plan of the finished product alone is written too: it would be lost.
    if (GetProductCount() > 0 && (lastProduct > 0 || GetProduct(0))) {
        CArchiveNodeArray elements;
        for (int i = 0; i <= lastProduct; ++i) {
            elements.emplace_back();
            if (const CWalzprodukt* product = GetProduct(i))
                product->WriteText(elements.back());
        }
        node.SetValue("rollproductarray", CArchiveValue::NodeArray(std::move(elements)));
    }
    node.SetBool(kLimitTableKey, limitTable != nullptr);
    node.SetBool(kFixedPassCountKey, fixedPassCount);
    node.SetBool(kRoundOvalModelKey, roundOvalModel);
    node.SetInt(kPassCountKey, passCountSetting);
    node.SetInt(kPrePassCountKey, prePassCount);
}

void CKaliberplan::ReadText(const CArchiveNode& parent)
{
    const CArchiveNode* node = parent.GetChild("calibration");
    if (!node)
        return;
    creationTime = node->GetTime("creationtime", Now());
    auto material = std::make_unique<CAusgangsmaterial>();
    material->ReadText(*node);
    rawMaterial = std::move(material);
    if (const CArchiveNode* tools = node->GetChild("toolDimensions")) {
        auto dimensions = std::make_unique<CWalzenabmessung>();
        dimensions->ReadText(*tools);
        toolDimensions = std::move(dimensions);
    }
    const CArchiveNodeArray* elements = node->GetNodeArray("rollproductarray");
    if (elements && !elements->empty()) {
        // lastProduct is 16 bits wide: further entries cannot be addressed.
        const size_t count = std::min<size_t>(elements->size(), 0x10000);
        DeleteProducts();
        m_products.emplace();
        for (size_t i = 0; i < count; ++i) {
            // The last entry is the finished product.
            std::unique_ptr<CWalzprodukt> product =
                i + 1 == count ? std::make_unique<CFertigprodukt>() : std::make_unique<CWalzprodukt>();
            product->ReadText((*elements)[i]);
            m_products->push_back(std::move(product));
        }
        lastProduct = static_cast<uint16_t>(count - 1);
    }
    // Every plan works with the built-in limit table. Files written before
    // plans held one say "false" here (or nothing): that records no choice,
    // only that no plan had a table then.
    EnsureLimitTable();
    fixedPassCount = node->GetBool(kFixedPassCountKey, fixedPassCount);
    roundOvalModel = node->GetBool(kRoundOvalModelKey, roundOvalModel);
    passCountSetting = std::clamp(node->GetInt(kPassCountKey, passCountSetting), 1, kMaxPassCount);
    prePassCount = static_cast<uint16_t>(std::clamp<int32_t>(node->GetInt(kPrePassCountKey, prePassCount), 0, kMaxPrePasses));
    LinkOwners();
}
