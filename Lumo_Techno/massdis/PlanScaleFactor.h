#pragma once
// Thermal length factor of the stages of a project's calibration plan, with
// which the pass-plan curves and the stations are shown in the cold state.
//
// The plan lives above the mass distribution. The document layer installs a
// reader that copies the three values the factor needs out of the plan of a
// document, under that document's plan lock (which is recursive, so a thread
// already holding it may call). Without a reader, a document or a plan the
// factor is 1.

#include <cstdint>

struct SPlanThermal {
    double expansion = 0.0;  // the raw material's thermal expansion
    double cooling = 0.0;    // the raw material's cooling over the passes
    int32_t lastProduct = 0; // index of the finished product in the plan
};

// Fills the values of the plan of the document with that id; false when the
// document is not open or has no plan. Must be callable from any thread.
using PlanThermalReader = bool (*)(int32_t documentId, SPlanThermal& out);

// Installs the reader (null removes it).
void SetPlanThermalReader(PlanThermalReader reader);

// Length factor of a stage: stage < 0 the finished product, 1 + e - c;
// above the finished product 1; else 1 + e - stage * c / n. A plan whose
// finished product is its only product (n = 0) has only the finished stage.
double PlanThermalFactor(const SPlanThermal& plan, int stage);

// The factor of a stage of the plan of the document with that id.
double GetPlanScaleFactor(int32_t documentId, int stage);

// The document of the active CAD view, 0 when there is none.
int32_t GetActiveDocumentId();

// The factor of a stage of the active document's plan.
double GetActivePlanScaleFactor(int stage);
