#pragma once
// One mass-distribution curve of a project: the raw points as entered or
// derived (x position mm, y area mm²; for rotation profiles x radius and y
// height) with a header, filters, composite states and labels, and the points
// shown, exported and compared, computed from them lazily: shifted to the
// curve's start, converted to the cold state for pass-plan curves, filtered
// and clamped at 0. From those follow the volume, the legend, the volumes
// between the finished product's stations and the composite texts.
//
// Curves live by value in the curve list of their mass distribution, which is
// their owner. Copies are deep and drop the computed data; copies keep the
// id, new curves draw one from the process-wide counter.

#include "Lumo_Basic/util/CUpdateProxy.h"
#include "Lumo_Techno/massdis/CFilterArray.h"
#include "Lumo_Techno/massdis/CMasListItemInfo.h"
#include "Lumo_Techno/massdis/SMassDisLabel.h"
#include "geometry/core/CPoint2DArray.h"

#include <cstdint>
#include <string>
#include <vector>

class CArchiveNode;
class CMassenverteilung;

class CMasListItem : public CObject {
    KS_DECLARE_DYNCREATE(CMasListItem)

public:
    // Without owner, with a new header.
    CMasListItem();
    explicit CMasListItem(CMassenverteilung* owner);
    CMasListItem(CMassenverteilung* owner, const CMasListItemInfo& header);
    CMasListItem(const CMasListItem& other);
    CMasListItem(CMasListItem&& other) noexcept;
    CMasListItem& operator=(const CMasListItem& other);
    CMasListItem& operator=(CMasListItem&& other) noexcept;
    ~CMasListItem() override;

    CMassenverteilung* GetOwner() const { return m_owner; }
    void SetOwner(CMassenverteilung* owner) { m_owner = owner; }
    int32_t GetId() const { return id; }
    // A fresh id from the process-wide counter.
    void NewId();

    const CMasListItemInfo& GetHeader() const { return m_header; }
    // Replaces the header and drops what the change makes stale; true when
    // nothing differed.
    bool SetHeader(const CMasListItemInfo& header);
    const std::string& GetName() const { return m_header.name; }
    int32_t GetType() const { return m_header.type; }
    bool IsPassPlanCurve() const { return IsPassPlanCurveType(m_header.type); }

    const CPoint2DArray& GetRawPoints() const { return m_rawPoints; }
    // Write access to the raw points; the computed data is dropped when it ends.
    CUpdateProxy<CPoint2DArray> GetPointsUpdate();
    // Empty until UpdatePoints has built them.
    const CPoint2DArray& GetComputedPoints() const { return m_computedPoints; }

    const CFilterArray& GetFilters() const { return filters; }
    // Appends a filter (the full range unless given) and drops the computed data.
    void AddFilter(const CFilter& filter);
    // False for an index outside the list.
    bool RemoveFilter(int index);
    // False when the index is outside the list or all four values are the current ones.
    bool SetFilterValues(int index, double faktor, double offset, double minimum, double maximum);

    const std::vector<int32_t>& GetComposites() const { return composites; }
    // Operation 0 clears state index, 1 starts a composite there, 2 continues
    // the composite before it, 3 clears every state, 4 clears the states from
    // index on. The list is first sized to the owner's station count. True
    // when anything changed.
    bool SetCompositeState(int index, int operation);
    int CountActiveComposites() const;

    const std::string& GetLegend() const { return legend; }
    const std::vector<std::string>& GetSegmentTexts() const { return segmentTexts; }
    const std::vector<double>& GetSegmentVolumes() const { return segmentVolumes; }

    const std::vector<SMassDisLabel>& GetLabels() const { return labels; }
    // Stores a label given in displayed coordinates, its x moved to raw coordinates.
    void AddLabel(const SMassDisLabel& label);
    void ClearLabels() { labels.clear(); }

    // The name; pass-plan curves add "(cold)" or "(warm)".
    std::string GetCaption() const;
    void UpdateLegend();

    void InvalidateComputed();
    // Drops the segment volumes and composite texts alone: the stations they
    // lie between have moved. The next UpdatePoints builds them anew from the
    // computed points it keeps.
    void InvalidateSegments();
    // Builds the computed points, volume, legend, segment volumes and
    // composite texts unless cached. Hidden curves other than the finished
    // product are built only when forced.
    void UpdatePoints(bool force);

    // Makes this curve (the superposition) the upper envelope of itself and other.
    void Superimpose(const CMasListItem& other);

    // Adds the curve's node to the parent, named after the curve. A name that
    // another child of the parent already has gets a distinct node name, and
    // the node then keeps the true name under "name".
    void WriteText(CArchiveNode& parent) const;
    // Reads the values of a curve node (not the name, which the node's key gives).
    void ReadText(const CArchiveNode& node);
    // The curve name a node stands for: its "name" value, else its key.
    static std::string NameOfNode(const std::string& key, const CArchiveNode& node);

private:
    void BuildComputedPoints();
    double ColdFactor() const;
    bool OwnerIsRotation() const;
    void ComputeSegmentVolumes();
    void ComputeCompositeTexts();
    void EnsureSegmentVolumes();
    int ResizeComposites();

    CMassenverteilung* m_owner = nullptr;
    CMasListItemInfo m_header;
    CPoint2DArray m_rawPoints;
    CFilterArray filters;
    std::vector<int32_t> composites;
    int32_t id = 0;
    std::string legend;
    std::vector<std::string> segmentTexts;
    CPoint2DArray m_computedPoints;
    int m_computedColdWarm = -1; // the display state the computed data was built for
    bool m_segmentsStale = false; // the stations moved since the segment volumes were built
    std::vector<double> segmentVolumes;
    std::vector<SMassDisLabel> labels;
};
