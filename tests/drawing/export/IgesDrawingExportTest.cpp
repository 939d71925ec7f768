// The 2D IGES drawing export: small templates written page by page, the
// entity records checked field by field and the files read back with our
// own IGES reader.
#include "drawing/export/CIGSDrawingExport.h"
#include "drawing/export/IgesDrawingFiles.h"

#include "Lumo_Interface/front/CADFileMessages.h"
#include "Lumo_Interface/iges/CIGSFile.h"

#include "drawing/dimension/CBemAngular.h"
#include "drawing/dimension/CBemFlag.h"
#include "drawing/dimension/CBemGde.h"
#include "drawing/dimension/CBemHorz.h"
#include "drawing/dimension/CBemRadius.h"
#include "drawing/dimension/CBemRising.h"
#include "drawing/dimension/CBemText.h"
#include "drawing/layout/TemplateLayout.h"
#include "drawing/sheet/C2DTemplate.h"
#include "drawing/sheet/C2DTemplateContainer.h"
#include "drawing/sheet/SheetParts.h"
#include "drawing/templates/CSchablone.h"

#include "geometry/core/BoundingBox.h"
#include "geometry/core/CDrawAttachment.h"
#include "geometry/core/CEdge.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/DrawDefaults.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CCseg.h"
#include "platform/gfx2d/CGraphics2D.h"
#include "platform/gfx2d/CImage2D.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One entity of a written file: its directory fields and its parameter text.
struct SEntity {
    // Sequence number of the entity's first directory record. It is odd, since an entity has two
    // such records, and other entities refer to it by this number.
    int pointer = 0;
    int type = 0;
    int lineFont = 0;
    int level = 0;
    int view = 0;
    // Eight digits read as one decimal number, two digits per part, so leading zeros vanish:
    // 00010100 becomes 10100, physically dependent with use flag 1.
    int status = 0;
    int color = 0;
    int form = 0;
    std::string label;
    std::string parameters; // columns 1 to 64 of its P records, blanks removed
};

// Holds the entities in file order. The map stores indices instead of addresses because the vector
// still grows while the file is parsed.
struct SFile {
    std::vector<SEntity> entities;
    std::map<int, std::size_t> byPointer;

    // An unknown pointer throws, so a dangling reference in the written file fails the test at
    // once.
    const SEntity& At(int pointer) const { return entities.at(byPointer.at(pointer)); }
    // The returned addresses point into this object and must not outlive it.
    std::vector<const SEntity*> OfType(int type) const
    {
        std::vector<const SEntity*> found;
        for (const SEntity& e : entities)
            if (e.type == type)
                found.push_back(&e);
        return found;
    }
    std::vector<int> Types() const
    {
        std::vector<int> types;
        for (const SEntity& e : entities)
            types.push_back(e.type);
        return types;
    }
};

// Directory fields are 8 columns wide and counted from 0 here, so index 3 covers columns 25 to 32.
// A blank field means the default and gives 0, which std::stoi alone would reject with an
// exception.
int Field(const std::string& record, int index)
{
    const std::string text = record.substr(static_cast<std::size_t>(index) * 8, 8);
    return text.find_first_not_of(' ') == std::string::npos ? 0 : std::stoi(text);
}

// Sorts the 80-column records by the section letter in column 73. A directory entry is two
// records, odd then even, and a parameter record names its entry in columns 66 to 72. The
// directory section comes before the parameters, so the entry looked up is already there.
SFile Parse(const std::string& text)
{
    SFile file;
    std::istringstream lines(text);
    std::string record;
    while (std::getline(lines, record)) {
        if (!record.empty() && record.back() == '\r')
            record.pop_back();
        EXPECT_EQ(record.size(), 80u) << record;
        // The wrong length has been reported by now; skipping the record keeps the column access
        // below from throwing.
        if (record.size() < 80)
            continue;
        const int sequence = std::stoi(record.substr(73, 7));
        if (record[72] == 'D' && sequence % 2 == 1) {
            SEntity e;
            e.pointer = sequence;
            e.type = Field(record, 0);
            e.lineFont = Field(record, 3);
            e.level = Field(record, 4);
            e.view = Field(record, 5);
            e.status = Field(record, 8);
            file.byPointer[sequence] = file.entities.size();
            file.entities.push_back(e);
        } else if (record[72] == 'D') {
            // The second record of a pair completes the entity opened by the first, which is still
            // the last one.
            SEntity& e = file.entities.back();
            e.color = Field(record, 2);
            e.form = Field(record, 4);
            e.label = record.substr(56, 8);
            std::erase(e.label, ' ');
        } else if (record[72] == 'P') {
            // Blanks are removed so that numbers and texts can be searched without regard to
            // padding. Texts lose theirs too, but keep the original length in front: a count can
            // be larger than the characters left.
            std::string data = record.substr(0, 64);
            std::erase(data, ' ');
            file.entities.at(file.byPointer.at(std::stoi(record.substr(65, 7)))).parameters += data;
        }
    }
    return file;
}

// The numbers of an entity's parameters after its type (Hollerith texts skipped).
std::vector<double> Values(const SEntity& e)
{
    std::vector<double> values;
    const std::string& p = e.parameters;
    // Index 0 is the first parameter after the type number. Texts are left out, so later values
    // move forward by one for each. A text must not contain a comma or semicolon, because the
    // split knows nothing of its length.
    std::size_t at = p.find(',') + 1;
    while (at < p.size()) {
        const std::size_t end = p.find_first_of(",;", at);
        const std::string field = p.substr(at, end - at);
        if (field.find('H') == std::string::npos)
            values.push_back(std::stod(field));
        if (end == std::string::npos || p[end] == ';')
            break;
        at = end + 1;
    }
    return values;
}

// The reference points into the dimension's own items and is good until these are rebuilt. A
// missing type throws, as there is nothing to return.
const CBemGde& FirstOfType(const CBem& dimension, int itemType)
{
    for (const auto& item : dimension.items)
        if (item->style.itemType == itemType)
            return *item;
    throw std::runtime_error("no such item");
}

// Hands the same entity back, so it can be styled inside the call that adds it. The types used
// here are 2 for contours, 6 for dashed lines and 10 for centre lines, as the colour checks show.
CGeo* Styled(CGeo* entity, int lineType)
{
    entity->SetLineStyle(lineType);
    return entity;
}

// A closed square as a hatched segment chain.
CGeo* HatchedSquare(double x, double y, double size)
{
    // The first corner is repeated as the fifth point, which closes the chain.
    CVertexArray corners;
    for (const CVertex& p : {CVertex(x, y, 0), CVertex(x + size, y, 0), CVertex(x + size, y + size, 0),
                             CVertex(x, y + size, 0), CVertex(x, y, 0)})
        corners.Add(p);
    CCseg* square = CCseg::FromPolyline(corners);
    // Setting the line style returns the draw attachment, which also carries the hatch: display
    // kind 1, at 45 degrees, 2 apart.
    CDrawAttachment* draw = square->SetLineStyle(2);
    draw->m_nDisplayKind = 1;
    draw->m_hatch.angle = std::numbers::pi / 4;
    draw->m_hatch.spacing = 2.0;
    return square;
}

SBemStyle Style()
{
    SBemStyle style;
    style.arrowLength = 3.0;
    style.textHeight = 3.5;
    return style;
}

// The fields are set before the rebuild, since the note is written from the items that it makes.
CBemText* Caption(const std::string& text, const CVertex& at, double angle = 0.0)
{
    auto* caption = new CBemText();
    caption->style = Style();
    caption->style.textAngle = angle;
    caption->position = at;
    caption->texts[0] = text;
    caption->RebuildGeometry();
    return caption;
}

// A groove drawing: a contour line, a dashed arc, a hatched square, a
// horizontal dimension and a caption; placed 10 mm in and 50 mm down.
std::unique_ptr<CSchablone> SmallTemplate(const std::string& name = "GROOVE")
{
    auto drawing = std::make_unique<CSchablone>();
    drawing->kind = TEMPLATE_GROOVE;
    drawing->name = name;
    drawing->origin = CVertex(10.0, -50.0, 0.0);
    drawing->AddGeometry(Styled(new CEdge(CVertex(0, 0, 0), CVertex(40, 0, 0)), 2));
    drawing->AddGeometry(Styled(new CCircle(CVertex(20, 0, 0), 10.0, 0.0, std::numbers::pi), 6));
    // Added before the caption, so annotations[0] is the linear dimension that the first export
    // test looks up.
    drawing->AddDimension(new CBemHorz(Style(), CVertex(0, 0, 0), CVertex(40, 0, 0), CVertex(20, -10, 0)));
    drawing->AddDimension(Caption("Kaliber 1", CVertex(0, 15, 0)));
    return drawing;
}

// A private folder for the files of one test.
class CTempFolder {
public:
    CTempFolder()
    {
        // mkdtemp replaces the X characters in place and therefore needs a writable buffer of its
        // own. On failure the path stays empty.
        std::string pattern = (fs::temp_directory_path() / "igs2dXXXXXX").string();
        m_path = mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
    }
    ~CTempFolder()
    {
        // The overload with an error code is used because a destructor must not throw.
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    std::string File(const std::string& name) const { return (m_path / name).string(); }

private:
    fs::path m_path;
};

// Binary mode keeps the bytes as written, line ends included. A file that cannot be opened reads
// as an empty string.
std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One page written into a file frame in memory.
SFile WritePage(const std::vector<CSchablone*>& page, const lumo::S2DExportValues& profile, bool* result = nullptr,
                const TemplateLayout& layout = TemplateLayout())
{
    // The scope makes this log the current one while the page is written, so messages stay out of
    // any other log.
    CADFileMessages log;
    CScopedCADFileMessages scope(log);
    CIGSFile file("page.igs");
    EXPECT_TRUE(file.Open());
    // The writer adds entities to an open file that is already in its parameter section; the steps
    // keep this order.
    file.SetSection(CIGSFile::SECTION_PARAMETER);
    CIGSDrawingExport writer(file, profile);
    const bool written = writer.WriteDrawing2D(layout, page);
    if (result)
        *result = written;
    // The writer raises these counters around dependent entities. One left raised would give later
    // entities the wrong status.
    EXPECT_EQ(file.physicalDependency + file.logicalDependency + file.hierarchy, 0) << "counters restored";
    return Parse(file.GetFileText());
}

} // namespace

TEST(IgesDrawingExport, TemplateBecomesASubfigurePlacedOnThePaper)
{
    CTempFolder folder;
    const std::string path = folder.File("drawing.igs");
    std::unique_ptr<CSchablone> drawing = SmallTemplate();
    const TemplateLayout layout; // A1 landscape: 841 x 594
    lumo::S2DExportValues profile;
    CADFileMessages log;
    CScopedCADFileMessages scope(log);
    ASSERT_TRUE(ExportDrawingToIges(path, layout, {{drawing.get()}}, profile));
    EXPECT_TRUE(log.Empty());

    const std::string text = Slurp(path);
    const SFile file = Parse(text);
    // Entities come before those that refer to them: contour line and arc, then two witness lines,
    // note and leader ahead of their dimension 216, the caption's note, and finally the subfigure
    // definition and its instance.
    EXPECT_EQ(file.Types(), (std::vector<int>{110, 100, 106, 106, 212, 214, 216, 212, 308, 408}));
    // Drawing, property and view entities belong to the drawing mode, which is off by default.
    EXPECT_TRUE(file.OfType(404).empty() && file.OfType(406).empty() && file.OfType(410).empty());

    // Line fonts and colours of the 2D export profile; every entry on level 1.
    const SEntity& line = file.entities[0];
    EXPECT_EQ(line.lineFont, 1);
    EXPECT_EQ(line.color, profile.colorContour);
    const SEntity& arc = file.entities[1];
    EXPECT_EQ(arc.lineFont, 2);
    EXPECT_EQ(arc.color, profile.colorDashed);
    for (const SEntity& e : file.entities)
        EXPECT_EQ(e.level, 1) << e.type;
    // Members belong to the subfigure only; dimension parts also to their dimension.
    EXPECT_EQ(line.status, 10000);
    const SEntity& linear = *file.OfType(216).front();
    EXPECT_EQ(linear.status, 10100);
    EXPECT_EQ(linear.color, profile.colorAnnotation);
    EXPECT_EQ(file.entities[2].form, 40);
    EXPECT_EQ(file.entities[2].status, 10100) << "witness line: physically dependent, use flag 1";
    EXPECT_EQ(file.entities[5].form, 2) << "leader with an arrow";
    EXPECT_EQ(file.OfType(212).back()->color, 5);
    // The export leaves the directory pointer of the written entity in the dimension.
    EXPECT_EQ(drawing->annotations[0]->exportIndex, linear.pointer);

    // The 216 refers to its note, its dimension line (one leader with both
    // arrows) and both witness lines.
    const std::vector<double> refs = Values(linear);
    ASSERT_EQ(refs.size(), 5u);
    EXPECT_EQ(file.At(static_cast<int>(refs[0])).type, 212);
    EXPECT_EQ(file.At(static_cast<int>(refs[1])).type, 214);
    // The second leader is 0, the null pointer, because the single leader carries both arrows.
    EXPECT_EQ(refs[2], 0.0);
    EXPECT_EQ(file.At(static_cast<int>(refs[3])).form, 40);
    EXPECT_EQ(file.At(static_cast<int>(refs[4])).form, 40);

    // The subfigure is named after the template and placed at its origin,
    // turned from the page's downward y to IGES's upward y.
    const SEntity& definition = *file.OfType(308).front();
    // The depth is 0 and the name has 6 bytes. Four members follow, of which 1 and 3 are the line
    // and the arc; the other two are the dimension and the caption. The dimension's own parts are
    // not listed.
    EXPECT_NE(definition.parameters.find("308,0,6HGROOVE,4,1,3,"), std::string::npos) << definition.parameters;
    EXPECT_EQ(definition.status, 10201);
    const SEntity& instance = file.entities.back();
    // The y is the paper height minus the drop from the top edge, 594 - 50 = 544. The last values
    // are z and the scale.
    EXPECT_EQ(Values(instance), (std::vector<double>{static_cast<double>(definition.pointer), 10.0, 544.0, 0.0, 1.0}));
    EXPECT_EQ(instance.status, 0);

    // Our own reader places the template's curves where the instance puts them.
    CGroupArray* read = nullptr;
    CIGSFile reader(path);
    reader.Read(&read);
    // The reader fills a raw pointer, and this takes ownership of the group so that a failing
    // check cannot leak it.
    std::unique_ptr<CGroupArray> owned(read);
    ASSERT_TRUE(owned);
    const BoundingBox box = owned->GetBoundingBox();
    EXPECT_NEAR(box.xmin, 10.0, 1e-9);
    // The 40 long line ends at 10 + 40, and the arc of radius 10 tops out at 544 + 10 = 554.
    EXPECT_NEAR(box.xmax, 50.0, 1e-9);
    EXPECT_NEAR(box.ymin, 544.0, 1e-9);
    EXPECT_NEAR(box.ymax, 554.0, 1e-6) << "the arc's top";
}

TEST(IgesDrawingExport, NotesKeepTheirTextAlongTheirOwnBaseline)
{
    CSchablone drawing;
    drawing.name = "T";
    drawing.AddGeometry(Styled(new CEdge(CVertex(0, 0, 0), CVertex(10, 0, 0)), 2));
    drawing.AddDimension(Caption("Größe", CVertex(5, 5, 0), std::numbers::pi / 2));
    lumo::S2DExportValues profile;
    profile.igesFont = 99; // out of range: the default font
    // The lambda returns the file text by value, so file, log and scope can end with it.
    const SFile file = Parse([&] {
        CADFileMessages log;
        CScopedCADFileMessages scope(log);
        CIGSFile out("x.igs");
        out.Open();
        out.SetSection(CIGSFile::SECTION_PARAMETER);
        CIGSDrawingExport(out, profile).WriteDrawing2D(TemplateLayout(), {&drawing});
        return out.GetFileText();
    }());
    const SEntity& note = *file.OfType(212).front();
    const CBemGde& item = *drawing.annotations[0]->items[0];
    const BoundingBox2D box = item.GetTextBox(1.0);
    const std::vector<double> v = Values(note);
    // The twelve numbers are string count, characters, width, height, font, slant, rotation,
    // mirror and direction codes, and the start point. The text itself is skipped.
    ASSERT_EQ(v.size(), 12u) << note.parameters;
    EXPECT_EQ(v[0], 1.0);
    EXPECT_EQ(v[1], 5.0) << "characters, not bytes";
    EXPECT_NEAR(v[2], box.Width(), 1e-9) << "width along the text";
    EXPECT_NEAR(v[3], box.Height() * 2.0 / 3.0, 1e-9);
    // 18 is the font used in place of the invalid 99.
    EXPECT_EQ(v[4], 18.0);
    EXPECT_NEAR(v[6], std::numbers::pi / 2, 1e-12);
    // The start point: the box corner lifted by a quarter of its height, turned with the text.
    const double lift = box.ymin + 0.25 * box.Height();
    // A quarter turn takes the local point (xmin, lift) to (-lift, xmin), hence the minus sign and
    // the swapped axes.
    EXPECT_NEAR(v[9], item.p1.x - lift, 1e-9);
    EXPECT_NEAR(v[10], item.p1.y + box.xmin, 1e-9);
    // Five characters, two of which take two bytes in UTF-8, give the count 7.
    EXPECT_NE(note.parameters.find("7HGröße;"), std::string::npos) << "Hollerith counts UTF-8 bytes";
}

TEST(IgesDrawingExport, DrawingWithViewsAndPaperAnnotations)
{
    std::unique_ptr<CSchablone> first = SmallTemplate("FIRST");
    std::unique_ptr<CSchablone> second = SmallTemplate("SECOND");
    second->origin = CVertex(200.0, -100.0, 0.0);
    lumo::S2DExportValues profile;
    // The drawing mode adds views, properties and the drawing entity; bemInPart false takes the
    // dimensions out of the subfigures and puts them on the paper.
    profile.useDrawing = true;
    profile.bemInPart = false;
    bool written = false;
    // The null entry is skipped without leaving a gap: there are two views, numbered 1 and 2.
    const SFile file = WritePage({first.get(), nullptr, second.get()}, profile, &written);
    ASSERT_TRUE(written);

    // Paper size and units first, with no view of their own.
    const SEntity& size = file.entities[0];
    EXPECT_EQ(size.type, 406);
    EXPECT_EQ(size.form, 16);
    // The leading 2 is the number of property values that follow, here the paper's width and
    // height.
    EXPECT_EQ(Values(size), (std::vector<double>{2.0, 841.0, 594.0}));
    EXPECT_EQ(file.entities[1].form, 17);
    EXPECT_NE(file.entities[1].parameters.find("406,2,2,2HMM;"), std::string::npos);

    const std::vector<const SEntity*> views = file.OfType(410);
    ASSERT_EQ(views.size(), 2u);
    for (int n = 0; n < 2; ++n) {
        const SEntity& view = *views[static_cast<std::size_t>(n)];
        EXPECT_EQ(view.level, 256);
        EXPECT_EQ(view.label, "VIEW");
        EXPECT_EQ(view.view, 0);
        const std::vector<double> v = Values(view);
        // View number and scale, six clipping planes, then no associativities and one property,
        // the name, at index 10.
        ASSERT_EQ(v.size(), 11u);
        EXPECT_EQ(v[0], n + 1.0);
        EXPECT_EQ(v[1], 1.0) << "groove scale of the layout";
        // Left, top, right and bottom planes of the template's box.
        const BoundingBox2D box = first->GetBoundingBox(true);
        const double bounds[4] = {box.xmin, box.ymax, box.xmax, box.ymin};
        for (int k = 0; k < 4; ++k) {
            const SEntity& plane = file.At(static_cast<int>(v[2 + k]));
            EXPECT_EQ(plane.type, 108);
            // A plane is given by four coefficients; the fourth is its distance.
            EXPECT_NEAR(Values(plane)[3], bounds[k], 1e-9) << k;
        }
        const SEntity& name = file.At(static_cast<int>(v[10]));
        EXPECT_EQ(name.form, 15);
        EXPECT_EQ(name.status, 10000);
        EXPECT_NE(name.parameters.find(n == 0 ? "5HFIRST;" : "6HSECOND;"), std::string::npos);
    }
    // What follows a view belongs to it.
    EXPECT_EQ(file.OfType(308)[0]->view, views[0]->pointer);
    EXPECT_EQ(file.OfType(308)[1]->view, views[1]->pointer);

    // Dimensions left the subfigures: moved onto the paper, listed by the drawing.
    const SEntity& drawing = file.entities.back();
    EXPECT_EQ(drawing.type, 404);
    EXPECT_EQ(drawing.view, 0);
    const std::vector<double> d = Values(drawing);
    // In order: the view count, two views with pointer and position each, the annotation count and
    // four pointers, a zero, the property count and three pointers. That puts the annotations at 8
    // to 11 and the properties at 14 to 16.
    ASSERT_EQ(d.size(), 1u + 6u + 1u + 4u + 1u + 1u + 3u) << drawing.parameters;
    EXPECT_EQ(d[0], 2.0);
    EXPECT_EQ(d[1], views[0]->pointer);
    EXPECT_EQ(d[7], 4.0) << "two dimensions per template";
    const std::vector<const SEntity*> linear = file.OfType(216);
    ASSERT_EQ(linear.size(), 2u);
    EXPECT_EQ(d[8], linear[0]->pointer);
    EXPECT_EQ(linear[0]->view, views[0]->pointer);
    EXPECT_NE(file.OfType(308)[0]->parameters.find("5HFIRST,2,"), std::string::npos) << "geometry only in the subfigure";
    const SEntity& movedLeader = file.At(static_cast<int>(Values(*linear[0])[1]));
    // Index 4 is the x of the arrowhead. On the paper the template's origin, 10, is added to the
    // item's own coordinate.
    EXPECT_NEAR(Values(movedLeader)[4], 10.0 + FirstOfType(*first->annotations[0], BEM_ITEM_TERMINATED_LINE).p1.x, 1e-9)
        << movedLeader.parameters;
    EXPECT_EQ(d[12], 0.0) << "no associativities";
    EXPECT_EQ(d[13], 3.0);
    const SEntity& page = file.At(static_cast<int>(d[14]));
    // The count 7 includes the blank that the parser has removed from the text.
    EXPECT_NE(page.parameters.find("7HPage:1;"), std::string::npos) << page.parameters;
    EXPECT_EQ(d[15], size.pointer);
    EXPECT_EQ(d[16], file.entities[1].pointer);
}

TEST(IgesDrawingExport, SplineContoursAndHatchedAreas)
{
    struct SCase {
        int splineConvert;
        int entity230;
        bool useDrawing;
        bool bemInPart;
        std::vector<int> types;
    };
    // Each row lists the expected types in file order. In the last row two paper properties come
    // first, then four planes, the name and the view. The contour has a subfigure of its own
    // there, so that both the template and the hatch can use it, and the page name and the drawing
    // close the file.
    const std::vector<SCase> cases = {
        // Converted to lines and arcs; the hatch refers to the composite.
        {1, 1, false, true, {110, 110, 110, 110, 102, 230, 308, 408}},
        {0, 1, false, true, {112, 230, 308, 408}},
        // Single hatch lines instead of a sectioned area.
        {0, 0, false, true, {112, 106, 308, 408}},
        // On the paper the hatch refers to an instance of the contour.
        {0, 1, true, false, {406, 406, 108, 108, 108, 108, 406, 410, 112, 308, 408, 230, 308, 408, 406, 404}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "convert " << c.splineConvert << " 230 " << c.entity230 << " drawing "
                                        << c.useDrawing);
        CSchablone drawing;
        drawing.AddGeometry(HatchedSquare(0, 0, 20));
        lumo::S2DExportValues profile;
        profile.splineConvert = c.splineConvert;
        profile.entity230 = c.entity230;
        profile.useDrawing = c.useDrawing;
        profile.bemInPart = c.bemInPart;
        const SFile file = WritePage({&drawing}, profile);
        EXPECT_EQ(file.Types(), c.types);
        for (const SEntity* hatch : file.OfType(230)) {
            EXPECT_EQ(hatch->color, profile.colorHatch);
            // Index 0 is the boundary curve, 5 the distance between the hatch lines and 6 their
            // angle.
            const std::vector<double> v = Values(*hatch);
            const SEntity& boundary = file.At(static_cast<int>(v[0]));
            EXPECT_EQ(boundary.type, c.useDrawing ? 408 : c.splineConvert ? 102 : 112);
            EXPECT_NEAR(v[5], 2.0, 1e-12);
            EXPECT_NEAR(v[6], std::numbers::pi / 4, 1e-5);
        }
        for (const SEntity* lines : file.OfType(106)) {
            EXPECT_EQ(lines->form, 31);
            // Index 1 is the number of points. The square's diagonal of 28.3 holds about 14 lines
            // at a spacing of 2, so roughly 28 ends are expected.
            EXPECT_GT(Values(*lines)[1], 10.0) << "hatch line ends";
        }
    }

    // A circle has no polyline to hatch: no hatch lines, the circle alone.
    CSchablone round;
    CGeo* circle = Styled(new CCircle(CVertex(0, 0, 0), 5.0, 0.0, 2 * std::numbers::pi), 2);
    // A circle can come without a draw attachment; the call makes sure that one exists before the
    // hatch is set.
    CDrawAttachment* draw = GetOrCreateDrawAttachment(*circle);
    draw->m_nDisplayKind = 1;
    draw->m_hatch.spacing = 1.0;
    round.AddGeometry(circle);
    lumo::S2DExportValues lines;
    lines.entity230 = 0;
    EXPECT_EQ(WritePage({&round}, lines).Types(), (std::vector<int>{100, 308, 408}));
}

TEST(IgesDrawingExport, DimensionKinds)
{
    CSchablone drawing;
    drawing.AddGeometry(Styled(new CEdge(CVertex(0, 0, 0), CVertex(40, 0, 0)), 2));
    drawing.AddGeometry(Styled(new CEdge(CVertex(0, 0, 0), CVertex(0, 40, 0)), 10));
    // Centre inside the box, then outside it.
    drawing.AddDimension(new CBemRadius(Style(), CVertex(30, 20, 0), CVertex(25, 15, 0), CVertex(20, 10, 0)));
    drawing.AddDimension(new CBemRadius(Style(), CVertex(30, 20, 0), CVertex(25, 15, 0), CVertex(80, 10, 0)));
    SBemStyle degrees = Style();
    degrees.flags = BEM_ANGLE_DEGREES;
    auto* rising = new CBemRising(degrees, CVertex(0, 10, 0), CVertex(10, 0, 0), CVertex(0, 12, 0));
    drawing.AddDimension(rising);
    // Without a mode flag this one measures along a line, so its value is set by hand and the
    // rebuild follows.
    auto* plain = new CBemRising();
    plain->style = Style();
    plain->p1 = CVertex(0, 0, 0);
    plain->p2 = CVertex(10, 0, 0);
    plain->p3 = CVertex(0, 5, 0);
    plain->value = 10.0;
    plain->RebuildGeometry();
    drawing.AddDimension(plain);
    auto* angular = new CBemAngular();
    angular->p1 = CVertex(5, 0, 0);
    angular->p2 = CVertex(15, 0, 0);
    angular->p3 = CVertex(0, 5, 0);
    angular->p4 = CVertex(0, 15, 0);
    angular->arcPoint = CVertex(6, 8, 0);
    drawing.AddDimension(angular);
    auto* flag = new CBemFlag();
    flag->p2 = CVertex(10, 0, 0);
    // A marker value: it would change if the export wrote the flag and stored a pointer in it.
    flag->exportIndex = 77;
    flag->RebuildGeometry();
    drawing.AddDimension(flag);

    lumo::S2DExportValues profile;
    profile.arcPoint = true;
    const SFile file = WritePage({&drawing}, profile);
    EXPECT_EQ(file.entities[1].lineFont, 4);
    EXPECT_EQ(file.entities[1].color, profile.colorCenterline);

    // Radius: its note, its leader and the centre of its arc.
    const std::vector<const SEntity*> radii = file.OfType(222);
    ASSERT_EQ(radii.size(), 2u);
    const std::vector<double> r = Values(*radii[0]);
    // The pointers to note and leader, then x and y of the arc's centre, which is the third point
    // given to the constructor.
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(file.At(static_cast<int>(r[0])).type, 212);
    EXPECT_EQ(file.At(static_cast<int>(r[1])).type, 214);
    EXPECT_EQ(r[2], 20.0);
    EXPECT_EQ(r[3], 10.0);
    EXPECT_EQ(radii[0]->status, 10101);
    // Only the centre inside the template's box gets its cross.
    const std::vector<const SEntity*> crosses = file.OfType(106);
    std::vector<const SEntity*> centreMarks;
    for (const SEntity* e : crosses)
        if (e->form == 12)
            centreMarks.push_back(e);
    ASSERT_EQ(centreMarks.size(), 1u);
    // One polyline of five points draws the whole cross: from 10.4 down to 9.6, back to the
    // centre, then left to 19.6 and right to 20.4. The arms are 0.4 long.
    EXPECT_EQ(Values(*centreMarks[0]), (std::vector<double>{2, 5, 20, 10.4, 0, 20, 9.6, 0, 20, 10, 0, 19.6, 10, 0,
                                                             20.4, 10, 0}));

    // Rising in degrees: an angular dimension about its centre on the arc through p3.
    const std::vector<const SEntity*> angles = file.OfType(202);
    ASSERT_EQ(angles.size(), 2u);
    const std::vector<double> a = Values(*angles[0]);
    // The note, two witness lines, the vertex, the radius and two leaders. The radius 12 is the
    // distance of p3, not the 10 of the measured points.
    ASSERT_EQ(a.size(), 8u);
    EXPECT_EQ(file.At(static_cast<int>(a[1])).form, 40);
    EXPECT_EQ(file.At(static_cast<int>(a[2])).form, 40);
    EXPECT_EQ(a[3], 0.0);
    EXPECT_EQ(a[4], 0.0);
    EXPECT_NEAR(a[5], 12.0, 1e-12);
    // Rising in plain mode: a linear dimension; angular: vertex where its lines cross.
    EXPECT_EQ(file.OfType(216).size(), 1u);
    // Its lines are the two axes, which cross at the origin, and the arc point (6, 8) is 10 away
    // from there.
    const std::vector<double> b = Values(*angles[1]);
    EXPECT_EQ(b[0], 0.0) << "an angular dimension has no items";
    EXPECT_NEAR(b[3], 0.0, 1e-12);
    EXPECT_NEAR(b[4], 0.0, 1e-12);
    EXPECT_NEAR(b[5], angular->GetArcRadius(), 1e-12);
    EXPECT_EQ(angular->exportIndex, angles[1]->pointer);
    EXPECT_EQ(flag->exportIndex, 77) << "flags are not written";
}

TEST(IgesDrawingExport, FailuresWriteNoFile)
{
    CTempFolder folder;
    const TemplateLayout layout;
    std::unique_ptr<CSchablone> drawing = SmallTemplate();
    CADFileMessages log;
    CScopedCADFileMessages scope(log);

    // A target in a folder that does not exist.
    const std::string unwritable = folder.File("missing/drawing.igs");
    // The parent folder is missing, so the failure comes from creating the file and not from the
    // drawing, which is the same one that exports well elsewhere.
    EXPECT_FALSE(ExportDrawingToIges(unwritable, layout, {{drawing.get()}}, {}));
    ASSERT_FALSE(log.Empty());
    EXPECT_EQ(log.Entries().back().code, CADMsg_CannotCreate);
    EXPECT_FALSE(fs::exists(unwritable));

    // An empty sheet, an empty page and a template without geometry: nothing
    // written, and an old file of the name stays as it was.
    const std::string path = folder.File("old.igs");
    // The temporary stream closes at the end of this statement, so the old content is on disk
    // before the first export.
    std::ofstream(path) << "old";
    CSchablone empty;
    // A caption alone does not count: without geometry the template is treated as empty.
    empty.AddDimension(Caption("alone", CVertex(0, 0, 0)));
    const std::vector<std::vector<DrawingPage>> sheets = {{}, {{}}, {{nullptr}}, {{&empty}}};
    for (const std::vector<DrawingPage>& sheet : sheets) {
        // Cleared for each case so that the count of one message belongs to that case alone.
        log.Clear();
        std::vector<std::string> written;
        EXPECT_FALSE(ExportDrawingToIges(path, layout, sheet, {}, &written));
        EXPECT_TRUE(written.empty()) << "no file is named as written";
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].code, CADMsg_GeometryEmpty);
        EXPECT_EQ(Slurp(path), "old");
    }
    // One entry, the old file itself. A leftover temporary would make it two.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.File("")), fs::directory_iterator()), 1)
        << "no temporary left behind";

    log.Clear();
    EXPECT_FALSE(ExportDrawingToIges("", layout, {{drawing.get()}}, {}));
    EXPECT_EQ(log.Entries().at(0).code, CADMsg_InvalidPath);
}

TEST(IgesDrawingExport, OneFilePerPage)
{
    CTempFolder folder;
    std::unique_ptr<CSchablone> a = SmallTemplate("A");
    std::unique_ptr<CSchablone> b = SmallTemplate("B");
    CADFileMessages log;
    CScopedCADFileMessages scope(log);
    std::vector<std::string> written;
    ASSERT_TRUE(ExportDrawingToIges(folder.File("sheet.igs"), TemplateLayout(), {{a.get()}, {b.get()}}, {}, &written));
    // With more than one page the number goes before the extension and starts at 1. The plain name
    // is then not used.
    EXPECT_EQ(written, (std::vector<std::string>{folder.File("sheet_1.igs"), folder.File("sheet_2.igs")}));
    EXPECT_FALSE(fs::exists(folder.File("sheet.igs")));
    EXPECT_NE(Slurp(folder.File("sheet_1.igs")).find("1HA,"), std::string::npos);
    EXPECT_NE(Slurp(folder.File("sheet_2.igs")).find("1HB,"), std::string::npos);

    // Pages are counted from 0, and a single page keeps its name. A dot in a folder name or at the
    // start of a file name begins no extension, and a backslash separates folders like a slash
    // does.
    const struct {
        const char* path;
        int page, count;
        const char* expected;
    } names[] = {
        {"out.igs", 0, 1, "out.igs"},
        {"out.igs", 2, 3, "out_3.igs"},
        {"/a.b/out", 0, 2, "/a.b/out_1"},
        {"C:\\x.y\\out.iges", 1, 2, "C:\\x.y\\out_2.iges"},
        {"dir/.hidden", 0, 2, "dir/.hidden_1"},
    };
    for (const auto& n : names)
        EXPECT_EQ(IgesPageFileName(n.path, n.page, n.count), n.expected) << n.path;
}

TEST(IgesDrawingExport, SheetPagesAsTheContainerLaidThemOut)
{
    C2DTemplateContainer sheet;
    for (int page = 0; page < 2; ++page) {
        // A page is begun before its parts are added. The template comes last, which is why the
        // last entry of a page is the drawing when the names are checked.
        sheet.BeginPage();
        for (auto& part : SheetParts(sheet.GetLayout()).ForPage(page))
            sheet.AddChild(std::make_unique<C2DTemplate>(*part, 1.0), part->kind);
        std::unique_ptr<CSchablone> drawing = SmallTemplate(page == 0 ? "FIRST" : "SECOND");
        drawing->kind = TEMPLATE_PRODUCT_CROSSSECTION;
        sheet.AddChild(std::make_unique<C2DTemplate>(*drawing, 1.0), drawing->kind);
    }
    CImage2D image(16, 16);
    CGraphics2D graphics(image);
    // The picture is not looked at. The sheet is painted before its pages are read, so the origins
    // compared below are those it has after painting.
    Paint(sheet, graphics, DrawContext2D{});

    const std::vector<DrawingPage> pages = DrawingPagesOf(sheet);
    ASSERT_EQ(pages.size(), 2u);
    CTempFolder folder;
    CADFileMessages log;
    CScopedCADFileMessages scope(log);
    ASSERT_TRUE(ExportDrawingToIges(folder.File("sheet.igs"), sheet, {}));
    for (std::size_t page = 0; page < 2; ++page) {
        SCOPED_TRACE(page);
        const SFile file = Parse(Slurp(folder.File(fmt::format("sheet_{}.igs", page + 1))));
        // Every template of the page, sheet parts included, is one placed
        // subfigure (groups of several curves inside are subfigures of their own).
        std::vector<const SEntity*> instances;
        for (const SEntity* e : file.OfType(408))
            if (e->status == 0)
                instances.push_back(e);
        ASSERT_EQ(instances.size(), pages[page].size());
        const CSchablone& drawing = *pages[page].back();
        EXPECT_EQ(drawing.name, page == 0 ? "FIRST" : "SECOND");
        const std::vector<double> at = Values(*instances.back());
        EXPECT_NEAR(at[1], drawing.origin.x, 1e-9);
        // The same conversion as for a single template: the origin's y is negative downwards, and
        // adding the paper height turns it upwards.
        EXPECT_NEAR(at[2], drawing.origin.y + sheet.GetLayout().PaperExtentY(), 1e-9);
        EXPECT_GT(at[2], 0.0) << "on the paper";
    }
}

TEST(IgesDrawingExport, PaperAnnotationsMoveWithTheirArcs)
{
    // A rising dimension in degrees draws its dimension arc as an arc item:
    // on the paper the arc must move with the rest of the dimension.
    CSchablone drawing;
    drawing.origin = CVertex(30.0, -70.0, 0.0);
    drawing.AddGeometry(Styled(new CEdge(CVertex(0, 0, 0), CVertex(40, 0, 0)), 2));
    SBemStyle degrees = Style();
    degrees.flags = BEM_ANGLE_DEGREES;
    drawing.AddDimension(new CBemRising(degrees, CVertex(0, 10, 0), CVertex(10, 0, 0), CVertex(0, 12, 0)));
    // A reference into the drawing, read again after the export. The check therefore also fails if
    // the export leaves the item moved.
    const CCircle& arc = FirstOfType(*drawing.annotations[0], BEM_ITEM_ARC).arc;

    lumo::S2DExportValues profile;
    profile.useDrawing = true;
    profile.bemInPart = false;
    const SFile file = WritePage({&drawing}, profile);
    const CVertex placement = CIGSDrawingExport::PlacementOf(drawing, TemplateLayout());
    const std::vector<const SEntity*> arcs = file.OfType(100);
    ASSERT_EQ(arcs.size(), 1u);
    const std::vector<double> v = Values(*arcs[0]);
    // Depth, centre, start and end point: the centre is at 1 and 2.
    ASSERT_EQ(v.size(), 7u);
    EXPECT_NEAR(v[1], placement.x + arc.center.x, 1e-9);
    EXPECT_NEAR(v[2], placement.y + arc.center.y, 1e-9);
    const SEntity& angle = *file.OfType(202).front();
    EXPECT_NEAR(Values(angle)[3], v[1], 1e-9) << "vertex and arc share the centre";
    EXPECT_NEAR(Values(angle)[4], v[2], 1e-9);
}

TEST(IgesDrawingExport, EachExportStartsWithAnEmptyMessageLog)
{
    CTempFolder folder;
    std::unique_ptr<CSchablone> drawing = SmallTemplate();
    CADFileMessages log;
    CScopedCADFileMessages scope(log);
    // A message from before the export. It has to be gone afterwards, or a caller could take it
    // for a failure of this export.
    log.Add("earlier.igs", CADMsg_GeometryEmpty, -1);
    ASSERT_TRUE(ExportDrawingToIges(folder.File("drawing.igs"), TemplateLayout(), {{drawing.get()}}, {}));
    EXPECT_TRUE(log.Empty()) << "messages of an earlier import or export are gone";
}

TEST(IgesDrawingExport, EveryHatchOnThePaperIsListedByTheDrawing)
{
    // Hatches kept out of the subfigure are dependent entities: one the
    // drawing does not list belongs to nothing and drops out of the drawing.
    CSchablone drawing;
    drawing.AddGeometry(HatchedSquare(0, 0, 20));
    drawing.AddGeometry(HatchedSquare(30, 0, 10));
    lumo::S2DExportValues profile;
    profile.useDrawing = true;
    profile.bemInPart = false;
    const SFile file = WritePage({&drawing}, profile);
    const std::vector<const SEntity*> hatches = file.OfType(230);
    ASSERT_EQ(hatches.size(), 2u);
    const std::vector<double> d = Values(*file.OfType(404).front());
    ASSERT_GE(d.size(), 7u) << "one view, then the annotations";
    // One view takes indices 1 to 3, so the annotation count is at 4 and the two pointers follow
    // in the order in which the squares were added.
    EXPECT_EQ(d[4], 2.0);
    EXPECT_EQ(d[5], hatches[0]->pointer);
    EXPECT_EQ(d[6], hatches[1]->pointer);
}
