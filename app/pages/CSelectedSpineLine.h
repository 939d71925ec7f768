#pragma once
// The page of a document's spine line: its points and the corner radius at
// each, with a toolbar that starts digitising in the CAD view, appends,
// inserts, deletes and clears points, imports a spine line from a CAD file
// and computes one from the CAD geometry. Every call reads the spine
// again; rows of points that have gone change nothing.

#include "app/pages/CSelectedObject.h"

#include <cstdint>

class CMassenverteilung;

class CSelectedSpineLine : public CSelectedObject {
  public:
    static constexpr std::uint32_t kKind = 39;
    static constexpr int kToolbarId = 475;
    // At most this many points are listed.
    static constexpr int kMaxRows = 500;

    // A point's own row carries an id of its own: with 0 the first point's
    // row could not be told from no row selected at all.
    enum RowId : std::uint64_t { RowPointGroup = 166, RowPoint = 167, RowRadius = 168 };
    static constexpr std::uint64_t ItemRow(int index, std::uint64_t id)
    {
        return (std::uint64_t(index) << 16) | id;
    }

    enum Command : int {
        CmdDigitize = 20300,
        CmdAppend = 20301,
        CmdDelete = 20302,
        CmdInsert = 20303,
        CmdDeleteAll = 20304,
        CmdImport = 20305,
        CmdAutomatic = 20306,
    };

    explicit CSelectedSpineLine(const SSelectionIdent& ident);

    int GetToolbarId() const override { return kToolbarId; }
    int OnCommand(int id) override;
    void OnUpdateCommandUI(ICmdUI& ui) override;
    bool OnChangeSelection(std::uint32_t newRow, std::uint32_t oldRow) override;

  protected:
    void Fill(IPropertyGrid& grid) override;
    int ApplyRow(IGridRow& row) override;

  private:
    CMassenverteilung* FindMassDistribution() const;
    // Asks for a CAD file and makes its first curve the spine line; false
    // when cancelled or the file gave none.
    bool ImportSpineLine();
    // Rebuilds the rows from the spine.
    void Rebuild();

    // The selected row's data id; 0 for none.
    std::uint32_t m_selectedRow = 0;
};
