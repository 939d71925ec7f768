// Dimensions of a template as IGES annotations: each geometry item becomes
// a note (212), a leader (214), a witness line (106 form 40) or an arc
// (100); the dimension entity (202, 210, 216, 222) refers to them.
#include "drawing/export/CIGSDrawingExport.h"

#include "Lumo_Interface/iges/CIGSFile.h"
#include "Lumo_Interface/iges/IgesWriterScopes.h"

#include "drawing/dimension/CBem.h"
#include "drawing/dimension/CBemAngular.h"
#include "drawing/dimension/CBemGde.h"
#include "drawing/dimension/CBemRadius.h"
#include "drawing/dimension/CBemRising.h"

#include "geometry/core/CVertexArray.h"

#include <cmath>
#include <numbers>

#include <fmt/format.h>

namespace {

using iges_writer::CCounterRaise;
using iges_writer::CValueScope;

// Characters, not bytes: the note counts what it shows.
int CharacterCount(const std::string& text)
{
    // A UTF-8 continuation byte starts with the bits 10, so the mask skips it and each character
    // adds one through its first byte: "ü", stored as C3 BC, counts 1.
    int count = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    return count;
}

} // namespace

bool CIGSDrawingExport::WriteCentreMark(const CVertex& point)
{
    CValueScope use(m_file.useFlag, 1);
    // One polyline has to draw both strokes, so it goes from top to bottom, back to the centre,
    // then left and right. For a centre at (10, 20) it visits (10, 20.4), (10, 19.6), (10, 20),
    // (9.6, 20) and (10.4, 20). Without the return to the centre a slanted line would join the two
    // strokes.
    CVertexArray points;
    points.Add(CVertex(point.x, point.y + 0.4, point.z));
    points.Add(CVertex(point.x, point.y - 0.4, point.z));
    points.Add(point);
    points.Add(CVertex(point.x - 0.4, point.y, point.z));
    points.Add(CVertex(point.x + 0.4, point.y, point.z));
    return m_file.WriteCopiousData(2, 12, points);
}

bool CIGSDrawingExport::WriteWitnessLine(const CVertex& p1, const CVertex& p2)
{
    // Form 40 leaves the stretch between its first two points blank as the gap to the measured
    // point. Giving p1 twice makes that gap zero, so the visible line starts at p1 itself.
    CVertexArray points;
    points.Add(p1);
    points.Add(p1);
    points.Add(p2);
    return m_file.WriteCopiousData(1, 40, points);
}

bool CIGSDrawingExport::WriteNote(const CBemGde& item, double scale)
{
    // The box along the text's own baseline: the note turns it by its
    // rotation, so a turned box would turn the text twice.
    const BoundingBox2D box = item.GetTextBox(scale);
    const std::string text = item.GetDisplayText();
    const double angle = item.style.textAngle;
    const double c = std::cos(angle), s = std::sin(angle);
    const double dx = box.xmin;
    // The note's start point lies a quarter of the box height above its lower edge.
    const double dy = box.ymin + 0.25 * (box.ymax - box.ymin);
    // The offset (dx, dy) is measured along the baseline, so it is turned by the text angle before
    // p1 is added. At 90 degrees an offset of (-10, 1) becomes (-1, -10), which puts the start 1
    // to the left of p1 and 10 below it.
    const double start[3] = {item.p1.x + c * dx - s * dy, item.p1.y + s * dx + c * dy, item.p1.z};
    // Colour 5 is the default only while BeginEntity runs and is put back at once, so entities
    // after the note keep their own. A fixed colour is not overridden.
    const int savedColor = m_file.defaultColor;
    if (!m_file.fixedColor)
        m_file.defaultColor = 5;
    m_file.BeginEntity(212);
    m_file.defaultColor = savedColor;
    // The parameters must follow the order of entity 212, and the chain stops at the first failed
    // write, before the directory entry. An empty text still announces one character. The height
    // written is two thirds of the box height, so a box 6 high gives 4; the slant of pi/2 means
    // upright letters.
    return m_file.WriteToken(fmt::format("212,1,{},", std::max(CharacterCount(text), 1))) &&
           m_file.WriteReal(box.xmax - box.xmin, ',') && m_file.WriteReal((box.ymax - box.ymin) * 2.0 / 3.0, ',') &&
           m_file.WriteInteger(NoteFontCode(), ',') && m_file.WriteReal(std::numbers::pi / 2.0, ',') &&
           m_file.WriteReal(angle, ',') && m_file.WriteToken("0,0,") && m_file.WriteReals(start, 3, ',') &&
           m_file.WriteHollerith(text, ';') && m_file.WriteDirectoryEntry();
}

bool CIGSDrawingExport::WriteLeader(const CBemGde& item)
{
    const double arrow = item.style.arrowLength;
    // Form 4 is a leader without a head. It stays in force for an arrow length of zero or less,
    // whatever terminator the style names.
    int form = 4;
    if (arrow > 0.0 && item.style.startTerminator == BEM_TERM_ARROW)
        form = 2;
    else if (arrow > 0.0 && item.style.startTerminator == BEM_TERM_DOT)
        form = 12;
    // With BEM_NO_ARC the only segment ends where it starts, at p1, so the leader has no length
    // beyond its head.
    const CVertex& end = item.style.HasFlag(BEM_NO_ARC) ? item.p1 : item.p2;
    m_file.BeginEntity(214);
    m_file.entryForm = form;
    // Entity 214 wants head length, head width, the common z, the arrow tip and then the end of
    // the segment. The z therefore comes before x and y, and an arrow of 3 gets a head 1 wide.
    const double values[7] = {arrow, arrow / 3.0, item.p1.z, item.p1.x, item.p1.y, end.x, end.y};
    return m_file.WriteToken("214,1,") && m_file.WriteReals(values, 7, ';') && m_file.WriteDirectoryEntry();
}

bool CIGSDrawingExport::WriteDimensionItem(const CBemGde& item, double scale)
{
    switch (item.style.itemType) {
    case BEM_ITEM_TEXT: return WriteNote(item, scale);
    case BEM_ITEM_TERMINATED_LINE: return WriteLeader(item);
    case BEM_ITEM_ARC: return m_file.WriteCircularArc(item.arc);
    case BEM_ITEM_LINE: return WriteWitnessLine(item.p1, item.p2);
    default: return false;
    }
}

// Has to run before the dimension entity is begun, because that entity names its note, leaders and
// witness lines by numbers that exist only once they are written. Roles that find no item stay 0,
// the IGES null pointer.
bool CIGSDrawingExport::WriteDimensionItems(const CBem& dimension, double scale, SItemPointers& pointers)
{
    CValueScope use(m_file.useFlag, 1);
    // Marks the items as physically dependent, since they exist only as parts of their dimension.
    CCounterRaise dependent(m_file.physicalDependency);
    bool any = false;
    for (const auto& item : dimension.items) {
        // A null item, or one that cannot be written, is passed over and the remaining items are
        // still tried.
        if (!item || !WriteDimensionItem(*item, scale))
            continue;
        any = true;
        // Read straight after the write, because the next item moves lastEntity on.
        const int written = m_file.lastEntity;
        switch (item->style.itemType) {
        case BEM_ITEM_TEXT:
            if (!pointers.note)
                pointers.note = written;
            break;
        case BEM_ITEM_TERMINATED_LINE:
            // Slots fill in item order: leaders written as 11 and 13 become leader1 = 11 and
            // leader2 = 13. An arc is written too but has no slot.
            if (!pointers.leader1)
                pointers.leader1 = written;
            else if (!pointers.leader2)
                pointers.leader2 = written;
            break;
        case BEM_ITEM_LINE:
            if (!pointers.witness1)
                pointers.witness1 = written;
            else if (!pointers.witness2)
                pointers.witness2 = written;
            break;
        default: break;
        }
    }
    return any;
}

bool CIGSDrawingExport::WriteLinearDimension(const SItemPointers& p)
{
    CValueScope use(m_file.useFlag, 1);
    m_file.BeginEntity(216);
    // Zeros hold the places of missing parts so that the later pointers keep their positions: note
    // 9 with leaders 11 and 13 but no witness lines gives "216,9,11,13,0,0;".
    return m_file.WriteToken(fmt::format("216,{},{},{},{},{};\n", p.note, p.leader1, p.leader2, p.witness1, p.witness2)) &&
           m_file.WriteDirectoryEntry();
}

bool CIGSDrawingExport::WriteAngularDimension(int note, int witness1, int witness2, const CVertex& vertex,
                                              double radius, int leader1, int leader2)
{
    CValueScope use(m_file.useFlag, 1);
    // Hierarchy 1 is the "global defer" of IGES: the directory attributes of the dimension do not
    // pass down to the entities it points to.
    CValueScope deferred(m_file.hierarchy, 1);
    m_file.BeginEntity(202);
    const double values[3] = {vertex.x, vertex.y, radius};
    return m_file.WriteToken(fmt::format("202,{},{},{},", note, witness1, witness2)) &&
           m_file.WriteReals(values, 3, ',') && m_file.WriteToken(fmt::format("{},{};\n", leader1, leader2)) &&
           m_file.WriteDirectoryEntry();
}

bool CIGSDrawingExport::WriteRisingDimension(const CBemRising& rising, const SItemPointers& p)
{
    // Just one of the two flags is enough for an angular dimension; with neither, the rise is
    // written as a linear one.
    if (!rising.style.HasFlag(BEM_ANGLE_DEGREES) && !rising.style.HasFlag(BEM_ARC))
        return WriteLinearDimension(p);
    // The angle is measured about the centre, on the arc through p3.
    const double radius = Distance(rising.p3, rising.centre);
    return WriteAngularDimension(p.note, p.witness1, p.witness2, rising.centre, radius, p.leader1, p.leader2);
}

bool CIGSDrawingExport::WriteDimension(CBem& dimension, double scale)
{
    SItemPointers p;
    bool written = false;
    switch (dimension.kind) {
    case BEM_KIND_TEXT:
        // A plain text needs no dimension entity. Its first item is written alone, and the number
        // of that item becomes the export index.
        written = !dimension.items.empty() && dimension.items.front() &&
                  WriteDimensionItem(*dimension.items.front(), scale);
        break;
    case BEM_KIND_HORZ:
    case BEM_KIND_VERT:
        WriteDimensionItems(dimension, scale, p);
        written = WriteLinearDimension(p);
        break;
    case BEM_KIND_RADIUS: {
        // The cast is checked before any item is written, so a kind that does not match its class
        // adds nothing to the file. The angular and rising cases do the same.
        const auto* radius = dynamic_cast<const CBemRadius*>(&dimension);
        if (!radius)
            return false;
        WriteDimensionItems(dimension, scale, p);
        CValueScope use(m_file.useFlag, 1);
        // Opened after the items are written, so the deferral covers the 222 entity and not its
        // note or leader.
        CValueScope deferred(m_file.hierarchy, 1);
        m_file.BeginEntity(222);
        const double centre[2] = {radius->p3.x, radius->p3.y};
        written = m_file.WriteToken(fmt::format("222,{},{},", p.note, p.leader1)) &&
                  m_file.WriteReals(centre, 2, ';') && m_file.WriteDirectoryEntry();
        break;
    }
    case BEM_KIND_GUIDE_TEXT: {
        WriteDimensionItems(dimension, scale, p);
        CValueScope use(m_file.useFlag, 1);
        m_file.BeginEntity(210);
        // The 1 is the number of leaders that follow in the label.
        written = m_file.WriteToken(fmt::format("210,{},1,{};\n", p.note, p.leader1)) && m_file.WriteDirectoryEntry();
        break;
    }
    case BEM_KIND_ANGULAR: {
        const auto* angular = dynamic_cast<const CBemAngular*>(&dimension);
        if (!angular)
            return false;
        WriteDimensionItems(dimension, scale, p);
        written = WriteAngularDimension(p.note, p.witness1, p.witness2, angular->GetVertex(),
                                        angular->GetArcRadius(), p.leader1, p.leader2);
        break;
    }
    case BEM_KIND_RISING: {
        const auto* rising = dynamic_cast<const CBemRising*>(&dimension);
        if (!rising)
            return false;
        WriteDimensionItems(dimension, scale, p);
        written = WriteRisingDimension(*rising, p);
        break;
    }
    default: return false;
    }
    // The dimension entity comes after its items, so lastEntity is its own number here. When
    // nothing was written the earlier index stays.
    if (written)
        dimension.exportIndex = m_file.lastEntity;
    return written;
}
