#pragma once
// A filter of a mass-distribution curve: inside its closed range of displayed
// positions every area y becomes faktor * y + offset.

#include "platform/RuntimeClass.h"

#include <cfloat>

class CArchiveNode;
class CPoint2DArray;

class CFilter : public CObject {
    KS_DECLARE_DYNCREATE(CFilter)

public:
    CFilter() = default;
    explicit CFilter(double faktor, double offset = 0.0, double minimum = -DBL_MAX, double maximum = DBL_MAX)
        : faktor(faktor), offset(offset), minimum(minimum), maximum(maximum)
    {
    }
    CFilter(const CFilter&) = default;
    CFilter& operator=(const CFilter&) = default;
    ~CFilter() override = default;

    bool operator==(const CFilter& o) const
    {
        return faktor == o.faktor && offset == o.offset && minimum == o.minimum && maximum == o.maximum;
    }

    // Applies the filter to points ordered by x. Stations 0.001 outside both
    // ends of the range are inserted first, so that the filtered curve ramps
    // into and out of the range instead of jumping at a point outside it.
    void Apply(CPoint2DArray& points) const;

    // One element of the node array "filterarray": a child "filter" with the values.
    void WriteNode(CArchiveNode& element) const;
    // Missing values take the values of a new filter.
    void ReadNode(const CArchiveNode& element);

    double faktor = 1.0;
    double offset = 0.0;
    double minimum = -DBL_MAX; // first filtered position, mm
    double maximum = DBL_MAX;  // last filtered position, mm
};
