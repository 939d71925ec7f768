#pragma once
// IGES entity objects that carry structure rather than shape: directions,
// transformation matrices, notes, subfigures, colours, associativities,
// properties and views.

#include "Lumo_Interface/iges/CIgesItem.h"

#include "geometry/core/CTransform.h"
#include "geometry/core/CVertex.h"

#include <cstdint>
#include <string>
#include <vector>

// Direction (123).
class CIgesT123 : public CIgesItem {
public:
    double X = 0.0, Y = 0.0, Z = 0.0;
    // Never scaled: a direction has no length.
    void Scale(double) override {}
    // The unit direction with coordinates near integers snapped to them.
    CVektor UnitDirection() const;
};

// Transformation matrix (124). The matrix keeps the file's translation; the
// reader multiplies it into millimetres where the geometry it moves needs that.
class CIgesT124 : public CIgesItem {
public:
    CTransform matrix;
    void Scale(double) override {}
};

// General note (212): only the first text string. The note never becomes
// geometry; the reader keeps its text and placement.
class CIgesT212 : public CIgesItem {
public:
    std::string text;
    CVertex position;
    double angle = 0.0;
};

// Subfigure definition (308): a group that holds its members' own geometry.
class CIgesT308 : public CIgesItem {
public:
    std::string NAME;
    int DEPTH = 0;
    int N = 0;
    std::vector<int> DE;
    ~CIgesT308() override;
    void Build() override;
    void MarkReferenced(std::vector<int>& next) const override { AppendAll(next, DE); }
    void MarkConsumed(std::vector<int>& next) const override { AppendAll(next, DE); }
    void PropagateUsage(int s, std::vector<SIgesSpaceRef>& next) override;
    bool IsReadyToBuild() const override { return !built && AllBuilt(DE); }
    void Scale(double) override {}
};

// Colour definition (314).
class CIgesT314 : public CIgesItem {
public:
    std::uint32_t rgb = 0;
};

// Associativity instance (402), forms 1, 3, 7 and 16.
class CIgesT402 : public CIgesItem {
public:
    int NO = -1;
    int NE = 0;
    int NASSOC = 0;
    int NPROP = 0;
    int NV = 0;
    std::vector<int> DE, VIEW, ASSOC, PROP;
    void Build() override;
    void MarkReferenced(std::vector<int>& next) const override;
    void MarkConsumed(std::vector<int>& next) const override { AppendAll(next, DE); }
    void PropagateUsage(int s, std::vector<SIgesSpaceRef>& next) override;
    bool IsReadyToBuild() const override;
    void Scale(double) override {}
};

// Property (406).
class CIgesT406 : public CIgesItem {
public:
    int NP = 0;
    std::vector<int> V;
    std::string NAME;
    // Its values are no directory pointers, so it hands no space on.
    void PropagateUsage(int s, std::vector<SIgesSpaceRef>& next) override;
    void Scale(double) override {}
};

// Singular subfigure instance (408).
class CIgesT408 : public CIgesItem {
public:
    int DE = -1;
    double S = 1.0, X = 0.0, Y = 0.0, Z = 0.0;
    // Millimetres per file unit of the translation of the instance's own
    // matrix, set by the reader before building.
    double translationFactor = 1.0;
    void Build() override;
    void MarkReferenced(std::vector<int>& next) const override { next.push_back(DE); }
    void MarkConsumed(std::vector<int>& next) const override { next.push_back(DE); }
    void PropagateUsage(int s, std::vector<SIgesSpaceRef>& next) override;
    bool IsReadyToBuild() const override { return !built && RefBuilt(DE); }
    void Scale(double factor) override;
};

// View (410).
class CIgesT410 : public CIgesItem {
public:
    int VNO = 0;
    int XVMINP = -1, XVMAXP = -1, YVMINP = -1, YVMAXP = -1, ZVMINP = -1, ZVMAXP = -1;
    double SCALE = 1.0;
    void Scale(double) override {}
};
