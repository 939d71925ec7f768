/*
 * Turns a calibration plan into labelled tables of ready-made text. The plan is only read: general
 * tables come first, then the findings that keep it from being rolled, then one table per
 * cross-section of the finished product with a line for each pass. Parts that depend on the raw
 * material or the finished product are left out when these are missing, so an incomplete plan
 * still gives a report. Numbers are converted to the units named beside them just before they
 * become text.
 */
#include "app/document/InfoReport.h"

#include <algorithm>
#include <ctime>
#include <numbers>

#include "Lumo_Basic/util/FormatText.h"
#include "Lumo_Basic/util/NumberText.h"
#include "Lumo_Basic/util/ProductTitle.h"
#include "Lumo_Techno/passdesign/CAusgangsmaterial.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CQuerschnitt.h"
#include "Lumo_Techno/passdesign/CWalzposition.h"
#include "Lumo_Techno/passdesign/CWalzprodukt.h"
#include "Lumo_Techno/passdesign/CrossSectionType.h"
#include "app/document/PlanCheckReport.h"

namespace {

std::string Number(double value, int decimals)
{
    return DoubleToString(value, decimals);
}

std::string Date(int64_t seconds)
{
    // The day is taken in the machine's local time zone. A time that cannot be converted or
    // formatted gives an empty text, and the cell stays blank.
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!localtime_r(&t, &local))
        return {};
    char text[128];
    return std::strftime(text, sizeof text, "%Y/%m/%d", &local) ? std::string(text) : std::string();
}

// The area of the raw material's size at a stage: round bars by pi / 4,
// the others by their fill factor.
double RawArea(const CAusgangsmaterial& raw, int stage)
{
    // For type 1 the size is a diameter: 50 mm gives 50 * 50 * pi / 4 = 1963.5 mm². Otherwise it
    // is an edge length, and a fill factor of 0.98 gives 2450 mm².
    const double s = raw.GetSize(stage);
    return raw.values.type == 1 ? s * s * std::numbers::pi / 4.0 : s * s * raw.values.effective;
}

std::string ShortTypeName(uint32_t type)
{
    // The names are loaded before the table is read. A type without a valid shape index gives an
    // empty text instead of an access outside the table.
    LoadCrossSectionTypeNames();
    const int index = CrossSectionShapeIndex(type);
    return index >= 0 && index < kCrossSectionShapeCount ? CrossSectionShortNames()[static_cast<size_t>(index)]
                                                          : std::string();
}

} // namespace

std::vector<SInfoRow> BuildInfoReport(const CKaliberplan& plan, const std::string& documentTitle)
{
    std::vector<SInfoRow> rows;
    rows.push_back({"TALMO Software - Calibration plan",
                    {{"Design of reducer roll project:", documentTitle},
                     {"Presented on:", Date(plan.creationTime)},
                     {"Software Version:", FormatText("Brinmar Version %s", GetProductTitle())}}});
    const CAusgangsmaterial* raw = plan.rawMaterial.get();
    // Both are fractions, shown as percentages below; without raw material they count as zero and
    // the technology table still appears.
    const double x = raw ? raw->values.expansion : 0.0;
    const double k = raw ? raw->values.cooling : 0.0;
    rows.push_back({"Technology parameters",
                    {{"Thickness of oxide layer:", Number(raw ? raw->values.oxide : 0.0, 2), "mm"},
                     {"Thermal expansion of pre material:", Number(x * 100.0, 2), "%"},
                     {"Thermal contradiction during operation:", Number(k * 100.0, 2), "%"}}});
    if (raw) {
        const CWalzprodukt* first = plan.GetProduct(0);
        // The length of product 0 is brought back to the cold state by expansion less cooling:
        // with x = 0.015 and k = 0.003, 506 mm / 1.012 = 500 mm. The hot length below applies the
        // expansion alone, 1.015 * 500 = 507.5 mm. A missing product 0 gives length 0.
        const double lengthCold = (first ? first->GetTotalLength() : 0.0) / (1.0 + x - k);
        // The factor 1e-6 turns mm² into m²: 2500 mm² at 7850 kg/m³ is 19.625 kg/m. Multiplied by
        // a length in mm this yields grams directly, so the weight row needs no further factor.
        const double weightPerMetre = RawArea(*raw, CAusgangsmaterial::StageCold) * raw->values.density * 1e-6;
        rows.push_back(
            {"Raw material information",
             {{raw->values.type == 1 ? "Diameter of raw material:" : "Edge length of raw material:",
               Number(raw->GetSize(CAusgangsmaterial::StageCold), 1), "mm"},
              {"Cross-section area of pre material:", Number(RawArea(*raw, CAusgangsmaterial::StageHotAtRoom), 1),
               "mm\u00b2"},
              {"Length of pre material (cold part):", Number(lengthCold, 1), "mm"},
              {"Length of pre material (hot part):", Number((1.0 + x) * lengthCold, 1), "mm"},
              {"Density of pre material:", Number(raw->values.density, 1), "kg/m\u00b3"},
              {"Bar weight per meter:", Number(weightPerMetre, 3), "kg/m"},
              {"Weight of pre material:", Number(weightPerMetre * lengthCold, 1), "g"}}});
    }
    const CWalzprodukt* finished = plan.GetFinishedProduct();
    if (finished && raw) {
        // The smallest area comes with its 0-based position, hence the + 1 for display. The total
        // reduction is measured against the hot bar: 1000 mm² left of 2500 mm² is 60 %.
        const auto [narrowest, smallest] = finished->FindSmallestArea();
        rows.push_back(
            {"Rolling process parameters",
             {{"Number of necessary passes:", std::to_string(plan.lastProduct), ""},
              {"Narrowest cross-section no.:", std::to_string(narrowest + 1), ""},
              {"Maximum total reduction:",
               Number((1.0 - smallest / RawArea(*raw, CAusgangsmaterial::StageHot)) * 100.0, 1), "%"},
              {"Length of finished product (warm):", Number(finished->GetTotalLength(), 1), "mm"}}});
    }
    // What keeps the plan from being rolled, ahead of the positions it names.
    const std::vector<std::string> faults = PlanCheckLines(plan.CheckRolling(), plan);
    if (!faults.empty()) {
        // Each finding becomes a table row of a single cell, which keeps the column count equal
        // within this table.
        SInfoRow row;
        row.label = kPlanNotRollable;
        for (const std::string& line : faults)
            row.cells.push_back({line});
        rows.push_back(std::move(row));
    }
    // Without a finished product there are no positions, and the report ends here.
    const int positions = finished ? finished->GetCount() : 0;
    for (int j = 0; j < positions; ++j) {
        SInfoRow row;
        row.label = FormatText("Calibration plan for cross-section no.: %d (all values in warm state)", j + 1);
        row.cells.push_back({"Pass:", "Type of cross-section:", "Cross-section area [mm\u00b2]:",
                             "Volume of position [cm\u00b3]:", "Height [mm]:", "Width [mm]:", "Reduction [%]:",
                             "Rounding radius [mm]:", "Length of position [mm]:", "Length of product [mm]:"});
        // Runs from product 0, the state before the first pass, up to and including the last
        // product, so a plan of four passes has five lines below the heading.
        for (int i = 0; i <= plan.lastProduct; ++i) {
            const CWalzposition* position = plan.GetPosition(i, j);
            const CQuerschnitt* section = position ? position->GetSection() : nullptr;
            // Ten cells to match the ten headings. They start empty, so a pass without this
            // position or its section keeps its number and leaves the rest blank.
            std::vector<std::string> cells(10);
            cells[0] = std::to_string(i);
            if (section && position) {
                const SCSData& d = section->data;
                const SPositionParams& p = position->GetParameters();
                cells[1] = ShortTypeName(d.type);
                cells[2] = Number(d.productArea, 1);
                // From mm³ to cm³: 12500 becomes 12.5. Height and width below are stored as halves
                // and doubled for display.
                cells[3] = Number(p.volume * 0.001, 1);
                cells[4] = Number(2.0 * d.contourHalfHeight, 1);
                cells[5] = Number(2.0 * d.halfWidth, 1);
                if (i > 0) {
                    // The reduction between this pass's area and the pass
                    // before as they stand: the section's stored reduction is
                    // refreshed only where the plan redistributes it, so it
                    // goes stale after areas typed or passes added.
                    const CWalzposition* before = plan.GetPosition(i - 1, j);
                    const double areaBefore =
                        before && before->GetSection() ? before->GetSection()->data.productArea : 0.0;
                    // Going from 1000 to 750 mm² shows 25 %, and a growing section shows a
                    // negative value. Without a positive area before, the cell stays blank rather
                    // than dividing by zero.
                    if (areaBefore > 0.0)
                        cells[6] = Number((1.0 - d.productArea / areaBefore) * 100.0, 1);
                    cells[7] = Number(p.filletUser, 1);
                }
                cells[8] = Number(p.positionLength, 1);
                // Adds up the lengths of positions 1 to j; position 0 adds nothing, so the first
                // table shows 0. With 20, 30 and 40 mm at positions 1 to 3, the table for j = 3
                // shows 90 mm. The upper bound is cut to the product's own count, since an earlier
                // product may have fewer positions than the finished one.
                double productLength = 0.0;
                if (const CWalzprodukt* product = plan.GetProduct(i))
                    for (int q = 1; q <= std::min(j, product->GetCount() - 1); ++q)
                        if (const CWalzposition* each = product->GetAt(q))
                            productLength += each->GetParameters().positionLength;
                cells[9] = Number(productLength, 1);
            }
            row.cells.push_back(std::move(cells));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}
