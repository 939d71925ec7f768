// reference_import [--threads N] [--parallel-mesh] FILE...: the yardstick for
// our import's speed. Reads each STEP (.step/.stp) or IGES (.igs/.iges) file
// with the reference kernel, transfers its roots to shapes and meshes them
// with the kernel's incremental mesher, then prints one line per file:
//     FILE read_s transfer_s mesh_s total_s triangles
// and a closing "total" line with the sums. A file that cannot be read or
// meshed prints its line with the figures reached and makes the exit status 1.
//
// The mesh is asked for as ours is at the default design: a chord tolerance
// relative to each piece's own size (2e-3 of it, our kRelativeChord of a
// face's diagonal; the kernel takes an edge's size and gives a face the
// largest of its edges') and an angle between normals of 91 degrees (our
// default tanangle). The triangle count shows how close the two meshes are.
//
// --parallel-mesh turns on the mesher's own parallel mode; --threads N makes
// the kernel's parallel work run on a pool of N threads of its own (without
// it the kernel takes as many as the machine has logical processors). The
// read and transfer run on one thread either way.
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Tool.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <IGESControl_Reader.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <OSD_Parallel.hxx>
#include <OSD_ThreadPool.hxx>
#include <Poly_Triangulation.hxx>
#include <STEPControl_Reader.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The same shares as our tessellation's defaults (see the header comment).
constexpr double kRelativeDeflection = 2e-3;
constexpr double kAngularDeflection = 1.5882496193148399;

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

struct SFigures {
    double read = 0.0;
    double transfer = 0.0;
    double mesh = 0.0;
    long long triangles = 0;
    double Total() const { return read + transfer + mesh; }
};

std::string LowerExtension(const std::string& path)
{
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos)
        return {};
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

std::unique_ptr<XSControl_Reader> ReaderFor(const std::string& path)
{
    const std::string ext = LowerExtension(path);
    if (ext == "step" || ext == "stp")
        return std::make_unique<STEPControl_Reader>();
    if (ext == "igs" || ext == "iges")
        return std::make_unique<IGESControl_Reader>();
    return nullptr;
}

long long CountTriangles(const TopoDS_Shape& shape)
{
    long long count = 0;
    for (TopExp_Explorer faces(shape, TopAbs_FACE); faces.More(); faces.Next()) {
        TopLoc_Location location;
        const Handle(Poly_Triangulation)& mesh = BRep_Tool::Triangulation(TopoDS::Face(faces.Current()), location);
        if (!mesh.IsNull())
            count += mesh->NbTriangles();
    }
    return count;
}

// Reads, transfers and meshes one file; false when a stage failed.
bool Measure(const std::string& path, bool parallelMesh, SFigures& figures)
{
    std::unique_ptr<XSControl_Reader> reader = ReaderFor(path);
    if (!reader) {
        std::fprintf(stderr, "%s: not a STEP or IGES file name\n", path.c_str());
        return false;
    }
    try {
        const Clock::time_point start = Clock::now();
        const IFSelect_ReturnStatus status = reader->ReadFile(path.c_str());
        const Clock::time_point read = Clock::now();
        figures.read = Seconds(start, read);
        if (status != IFSelect_RetDone) {
            std::fprintf(stderr, "%s: the reference kernel could not read the file\n", path.c_str());
            return false;
        }
        reader->TransferRoots();
        const TopoDS_Shape shape = reader->OneShape();
        const Clock::time_point transferred = Clock::now();
        figures.transfer = Seconds(read, transferred);
        if (shape.IsNull()) {
            std::fprintf(stderr, "%s: the reference kernel transferred no shape\n", path.c_str());
            return false;
        }
        BRepMesh_IncrementalMesh mesher(shape, kRelativeDeflection, Standard_True, kAngularDeflection, parallelMesh);
        figures.mesh = Seconds(transferred, Clock::now());
        figures.triangles = CountTriangles(shape);
        return mesher.IsDone();
    } catch (const Standard_Failure& failure) {
        std::fprintf(stderr, "%s: the reference kernel failed: %s\n", path.c_str(), failure.GetMessageString());
        return false;
    }
}

int Usage(const char* program)
{
    std::fprintf(stderr, "usage: %s [--threads N] [--parallel-mesh] FILE...\n", program);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    bool parallelMesh = false;
    int threads = 0;
    std::vector<std::string> files;
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        if (arg == "--parallel-mesh") {
            parallelMesh = true;
        } else if (arg == "--threads") {
            if (++k >= argc)
                return Usage(argv[0]);
            threads = std::atoi(argv[k]);
            if (threads < 1)
                return Usage(argv[0]);
        } else if (arg.starts_with("--")) {
            return Usage(argv[0]);
        } else {
            files.push_back(arg);
        }
    }
    if (files.empty())
        return Usage(argv[0]);
    // The kernel's own pool is the one whose size can be chosen: it is made
    // on first use, so it is made here at the size asked for.
    if (threads > 0) {
        OSD_Parallel::SetUseOcctThreads(Standard_True);
        OSD_ThreadPool::DefaultPool(threads);
    }
    // The readers' reports would land between the table's lines and cost
    // time the figures should not hold.
    Message::DefaultMessenger()->ChangePrinters().Clear();

    SFigures sum;
    int failures = 0;
    for (const std::string& path : files) {
        SFigures figures;
        if (!Measure(path, parallelMesh, figures))
            ++failures;
        std::printf("%s %.6f %.6f %.6f %.6f %lld\n", path.c_str(), figures.read, figures.transfer, figures.mesh,
                    figures.Total(), figures.triangles);
        std::fflush(stdout);
        sum.read += figures.read;
        sum.transfer += figures.transfer;
        sum.mesh += figures.mesh;
        sum.triangles += figures.triangles;
    }
    std::printf("total %.6f %.6f %.6f %.6f %lld\n", sum.read, sum.transfer, sum.mesh, sum.Total(), sum.triangles);
    return failures == 0 ? 0 : 1;
}
