#pragma once
// Items of a VDA-FS file: one per named statement. The reader fills them in
// its first phase; in the second, the wanted ones mark what they refer to and
// those that nothing refers to become kernel geometry.
//
// Items refer to other items by plain pointers and never own them; the file
// object owns every item it created until the read is over.

#include "Lumo_Interface/vdafs/VDAItemKind.h"

#include "geometry/core/CKnots.h"
#include "geometry/core/CMatrix2D.h"
#include "geometry/core/CVertex.h"
#include "geometry/surfaces/CPatch.h"

#include <memory>
#include <string>
#include <vector>

class CCpoly;
class CGeo;
class CVertexArray;

// Conversions a file may still make in its second phase. Nested groups that
// list one group many times would otherwise copy geometry without bound.
struct SVDAConversionBudget {
    long long remaining = 0;
    bool exhausted = false;

    bool Take()
    {
        if (remaining <= 0) {
            exhausted = true;
            return false;
        }
        --remaining;
        return true;
    }
};

class CVDAItem {
  public:
    CVDAItem(VDAItemKind itemKind, std::string itemName) : name(std::move(itemName)), kind(itemKind) {}
    virtual ~CVDAItem();
    CVDAItem(const CVDAItem&) = delete;
    CVDAItem& operator=(const CVDAItem&) = delete;

    std::string name;
    bool enabled = true;
    bool referenced = false;
    VDAItemKind kind;
    // Nesting depth of the references below this item (groups in groups).
    int depth = 0;

    // Marks the items this one refers to, recursively, as referenced. The
    // walk below an item runs once: marking is idempotent, and shared
    // subgroups would otherwise be walked once per path.
    void MarkReferenced();
    // New kernel geometry for the item, owned by the caller, or null.
    virtual CGeo* ToGeometry() { return nullptr; }

  protected:
    virtual void MarkChildren() {}
    // Runs the child's walk, then flags it.
    static void Reference(CVDAItem* child);

  private:
    bool m_marked = false;
};

// (CONS item, first parameter, last parameter) of a face loop or TOP side.
struct SVDAConsUse {
    CVDAItem* cons = nullptr;
    double s1 = 0.0;
    double s2 = 0.0;
};

class CVDA_POINT : public CVDAItem {
  public:
    explicit CVDA_POINT(std::string itemName) : CVDAItem(VDA_POINT, std::move(itemName)) {}
    CVertex point;
    CGeo* ToGeometry() override;
};

class CVDA_PSET : public CVDAItem {
  public:
    explicit CVDA_PSET(std::string itemName) : CVDAItem(VDA_PSET, std::move(itemName)) {}
    int count = 0;
    std::vector<CVertex> points;
    CGeo* ToGeometry() override;
};

class CVDA_MDI : public CVDAItem {
  public:
    explicit CVDA_MDI(std::string itemName) : CVDAItem(VDA_MDI, std::move(itemName)) {}
    int count = 0;
    std::vector<CVertex> points;
    std::vector<CVertex> directions;
};

class CVDA_CIRCLE : public CVDAItem {
  public:
    explicit CVDA_CIRCLE(std::string itemName) : CVDAItem(VDA_CIRCLE, std::move(itemName)) {}
    CVertex centre;
    CVertex axis1;
    CVertex axis2;
    double radius = 0.0;
    double startAngle = 0.0; // degrees
    double endAngle = 0.0;   // degrees
    CGeo* ToGeometry() override;
};

class CVDA_CURVE : public CVDAItem {
  public:
    explicit CVDA_CURVE(std::string itemName);
    ~CVDA_CURVE() override;
    std::unique_ptr<CCpoly> curve;
    CGeo* ToGeometry() override;
};

class CVDA_SURF : public CVDAItem {
  public:
    explicit CVDA_SURF(std::string itemName) : CVDAItem(VDA_SURF, std::move(itemName)) {}
    CKnots sKnots;
    CKnots tKnots;
    CMatrix2D<CPatch> patches; // columns = patches in s
    CGeo* ToGeometry() override;
};

class CVDA_CONS : public CVDAItem {
  public:
    explicit CVDA_CONS(std::string itemName);
    ~CVDA_CONS() override;
    CVDAItem* surface = nullptr;
    CVDAItem* curve = nullptr;
    double first = 0.0;
    double last = 0.0;
    std::unique_ptr<CCpoly> trimCurve; // coefficients (u, v, 0)

  protected:
    void MarkChildren() override;
};

class CVDA_FACE : public CVDAItem {
  public:
    explicit CVDA_FACE(std::string itemName) : CVDAItem(VDA_FACE, std::move(itemName)) {}
    CVDAItem* surface = nullptr;
    int loopCount = 0; // as read; loops may hold fewer when the statement failed
    std::vector<std::vector<SVDAConsUse>> loops;
    // The surface's geometry trimmed by the loops; null when the surface
    // item yields no surface.
    CGeo* ToGeometry() override;

  protected:
    void MarkChildren() override;
};

class CVDA_TOP : public CVDAItem {
  public:
    explicit CVDA_TOP(std::string itemName) : CVDAItem(VDA_TOP, std::move(itemName)) {}
    int count = 0;
    std::vector<int> continuity;
    std::vector<CVDAItem*> faces;                // two per pair
    std::vector<std::vector<SVDAConsUse>> sides; // two per pair
};

class CVDA_GROUP : public CVDAItem {
  public:
    CVDA_GROUP(std::string itemName, SVDAConversionBudget* conversionBudget)
        : CVDAItem(VDA_GROUP, std::move(itemName)), budget(conversionBudget)
    {
    }
    int count = 0;
    std::vector<CVDAItem*> members;
    SVDAConversionBudget* budget;
    CGeo* ToGeometry() override;

  protected:
    void MarkChildren() override;
};

class CVDA_HEADER : public CVDAItem {
  public:
    explicit CVDA_HEADER(std::string itemName) : CVDAItem(VDA_HEADER, std::move(itemName)) {}
    int count = 0;
    std::vector<std::string> lines;
};

// The (u, v, 0) polyline of one face loop, closed; empty when its entries
// give no points.
CVertexArray BuildVDALoop(const std::vector<SVDAConsUse>& loop);
