// massdis_stats [--axis x|y|z] [--planes N] [--png IMAGE] [--bits] FILE
//
// Imports FILE through the CAD import front end, derives its mass
// distribution along the axis (the longest extent when none is given; the
// height axis is chosen by the smaller envelope volume) with N planes
// (default 2048), and prints the section area at the N cell centres as
// "position;area" lines, header included, to standard output. The wall
// times of the stages go to standard error. With --png the diagram of the
// derived curve, as a project shows it, is written to IMAGE (1600 x 1000).
// With --bits the areas are printed to the bit (hexadecimal floating
// point), followed by a digest of the whole brick matrix that
// GenBrickMatCPU builds for the same axis, so that a change meant to leave
// the results alone can be checked on both paths.
#include "Lumo_Basic/log/Output.h"
#include "Lumo_Basic/lookup/DocumentLookup.h"
#include "Lumo_Basic/profiles/ProfileLists.h"
#include "Lumo_Interface/front/CADFileMessages.h"
#include "Lumo_Interface/front/CADImport.h"
#include "Lumo_Interface/front/CADFormats.h"
#include "Lumo_Techno/massdis/BrickMatrixFill.h"
#include "Lumo_Techno/massdis/CMassDisException.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "Lumo_Techno/massdis/MassCurveGeneration.h"
#include "Lumo_Techno/massdis/diagram/CMassDisDiagram.h"
#include "Lumo_Techno/massdis/diagram/MassDisDocument.h"
#include "Lumo_Techno/massdis/diagram/SMassDisPaintContext.h"
#include "geometry/core/CGeo.h"
#include "geometry/core/CVertexArray.h"
#include "platform/gfx2d/CGraphics2D.h"
#include "platform/gfx2d/CImage2D.h"

#include <fmt/format.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace {

constexpr unsigned kMaxPlanes = 4096; // 4096^2 bricks are about 540 MB
constexpr int kImageWidth = 1600;
constexpr int kImageHeight = 1000;
constexpr int32_t kDocumentId = 1;

int Usage(const char* message)
{
    fmt::print(stderr, "massdis_stats: {}\nusage: massdis_stats [--axis x|y|z] [--planes N] [--png IMAGE] [--bits] FILE\n",
               message);
    return 2;
}

// The one document of the tool: it holds the derived curve, so that the
// diagram finds it by id as it finds a project's.
class CDiagramDocument : public CLookupDocument, public CMassDisDocument, public CLookupHost {
public:
    CDiagramDocument() : m_md(kDocumentId) { SetLookupHost(this); }
    ~CDiagramDocument() override { SetLookupHost(nullptr); }
    CDiagramDocument(const CDiagramDocument&) = delete;
    CDiagramDocument& operator=(const CDiagramDocument&) = delete;

    int32_t GetDocumentId() const override { return kDocumentId; }
    std::vector<CLookupView*> GetLookupViews() const override { return {}; }
    void LockPlan() override { m_lock.lock(); }
    void UnlockPlan() override { m_lock.unlock(); }
    CLookupPlan* GetLookupPlan() override { return nullptr; }
    CLookupCurveList* GetLookupCurveList() override { return &m_md.GetCurves(); }
    CMassenverteilung* GetMassDistribution() override { return &m_md; }
    std::vector<CLookupDocument*> GetAllDocuments() override { return {this}; }
    CLookupView* GetActiveCADView() override { return nullptr; }

private:
    std::recursive_mutex m_lock;
    CMassenverteilung m_md;
};

// Draws the axial curve of the section areas, post-processed as a project's, into a PNG file.
bool WriteDiagram(const SAxialAreas& areas, const CGeo& geometry, const std::string& imagePath)
{
    CDiagramDocument doc;
    std::unique_ptr<CVertexArray> points(AxialCurvePoints(areas));
    {
        CPlanLockGuard lock(doc);
        CMassenverteilung& md = *doc.GetMassDistribution();
        if (!points || md.InsertDerivedCurve(*points, geometry, 1) == 0) {
            fmt::print(stderr, "massdis_stats: no curve to draw\n");
            return false;
        }
    }
    CImage2D image(kImageWidth, kImageHeight);
    CGraphics2D graphics(image);
    CMassDisDiagram diagram(kDocumentId);
    SMassDisPaintContext context;
    context.graphics = &graphics;
    context.pageWidth = kImageWidth;
    context.pageHeight = kImageHeight;
    diagram.Draw(context);
    std::string error;
    if (!image.SavePng(imagePath, &error)) {
        fmt::print(stderr, "massdis_stats: {}\n", error);
        return false;
    }
    return true;
}

void ToStandardError(OutputChannel, const std::string& text)
{
    fmt::print(stderr, "{}\n", text);
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

const char* AxisName(AxisCode code)
{
    switch (AxisOfCode(code)) {
    case 0: return "x";
    case 1: return "y";
    case 2: return "z";
    default: return "?";
    }
}

// FNV-1a over the bytes of the bricks' fields, brick by brick, with the
// matrix's frame first.
std::uint64_t BrickMatrixDigest(const SBrickMatrix& m)
{
    std::uint64_t h = 14695981039346656037ull;
    const auto add = [&h](const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i)
            h = (h ^ bytes[i]) * 1099511628211ull;
    };
    const int axes[3] = {int(m.mainAxis), int(m.heightAxis), int(m.thirdAxis)};
    add(axes, sizeof axes);
    add(&m.n, sizeof m.n);
    for (const SBrick& b : m.bricks) {
        add(&b.label, sizeof b.label);
        add(&b.value, sizeof b.value);
        add(&b.lo, sizeof b.lo);
        add(&b.hi, sizeof b.hi);
        add(&b.mark, sizeof b.mark);
    }
    return h;
}

} // namespace

int main(int argc, char** argv)
{
    AxisCode axis = kAxisNone;
    unsigned planes = SBrickMatrix::kDefaultCount;
    std::string path;
    std::string imagePath;
    bool bits = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--axis" && i + 1 < argc) {
            const std::string_view v = argv[++i];
            if (v == "x")
                axis = kAxisPosX;
            else if (v == "y")
                axis = kAxisPosY;
            else if (v == "z")
                axis = kAxisPosZ;
            else
                return Usage("the axis is x, y or z");
        } else if (arg == "--planes" && i + 1 < argc) {
            const std::string_view v = argv[++i];
            const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), planes);
            if (ec != std::errc() || end != v.data() + v.size() || planes < 2 || planes > kMaxPlanes)
                return Usage("the plane count is a whole number from 2 to 4096");
        } else if (arg == "--png" && i + 1 < argc) {
            imagePath = argv[++i];
            if (imagePath.empty())
                return Usage("the image needs a file name");
        } else if (arg == "--bits") {
            bits = true;
        } else if (!arg.empty() && arg[0] == '-') {
            return Usage("unknown option");
        } else if (path.empty()) {
            path = arg;
        } else {
            return Usage("one file only");
        }
    }
    if (path.empty())
        return Usage("no file");

    // Standard output carries the table alone: timer reports and output
    // lines of the layers go to standard error.
    std::fflush(stdout);
    const int table = dup(STDOUT_FILENO);
    if (table < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return Usage("cannot redirect standard output");
    SetOutputCallback(&ToStandardError);
    RegisterCADFormats();

    lumo::SMassDisProfile& profile = GetMassDisProfiles().GetCurrent();
    profile.scheme = 1;
    profile.symmetry = 15;
    profile.autoDirection = true;

    auto start = std::chrono::steady_clock::now();
    CADFileMessages log;
    CGeo* imported = nullptr;
    const bool ok = ImportCADFile(path, 0, imported, log);
    std::unique_ptr<CGeo> geometry(imported);
    const double importTime = Seconds(start);
    for (const CADFileMessage& m : log.Entries())
        fmt::print(stderr, "import message {} (line {})\n", m.code, m.line);
    if (!ok || !geometry) {
        fmt::print(stderr, "massdis_stats: {} could not be imported\n", path);
        return 1;
    }

    SAxialAreas areas;
    SBrickMatTimes times;
    try {
        areas = GenAxialAreasCPU(nullptr, *geometry, SBrickMatOptions{planes, axis, &times});
    } catch (const CMassDisException& e) {
        fmt::print(stderr, "massdis_stats: no mass distribution (code {})\n", e.code);
        return 1;
    } catch (const std::exception& e) {
        fmt::print(stderr, "massdis_stats: {}\n", e.what());
        return 1;
    }

    std::string out = "position;area\n";
    for (unsigned i = 0; i < areas.n; ++i)
        out += bits ? fmt::format("{:a};{:a}\n", areas.mainOrigin + (i + 0.5) * areas.mainWidth, areas.areas[i])
                    : fmt::format("{:.6f};{:.6f}\n", areas.mainOrigin + (i + 0.5) * areas.mainWidth, areas.areas[i]);
    if (bits) {
        SBrickMatrix matrix;
        try {
            GenBrickMatCPU(nullptr, matrix, *geometry, SBrickMatOptions{planes, axis, nullptr});
        } catch (const std::exception& e) {
            fmt::print(stderr, "massdis_stats: no brick matrix: {}\n", e.what());
            return 1;
        }
        out += fmt::format("bricks;{:016x}\n", BrickMatrixDigest(matrix));
        matrix.Release();
    }
    const bool drawn = imagePath.empty() || WriteDiagram(areas, *geometry, imagePath);
    FILE* tableFile = fdopen(table, "w");
    if (!tableFile || std::fwrite(out.data(), 1, out.size(), tableFile) != out.size() || std::fclose(tableFile) != 0)
        return 1;

    fmt::print(stderr, "axes: main {} height {} third {}\n", AxisName(areas.mainAxis), AxisName(areas.heightAxis),
               AxisName(areas.thirdAxis));
    fmt::print(stderr, "import: {:.3f} s\nsectioning: {:.3f} s\nenvelope: {:.3f} s\nbrick matrix: {:.3f} s\n",
               importTime, times.sectioning, times.envelope, times.bricks);
    return drawn ? 0 : 1;
}
