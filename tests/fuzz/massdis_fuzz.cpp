// Fuzz entry point of the mass-distribution readers: the bytes as a curve
// text file, and as a project file whose curves are read, computed and
// written again.
#include "Lumo_Basic/exception/CArchive2Exception.h"
#include "Lumo_Basic/serialize/CArchive2.h"
#include "Lumo_Basic/serialize/CArchiveNode.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "Lumo_Techno/massdis/CurveTextFile.h"
#include "geometry/core/CPoint2DArray.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

// Gives the same bytes to two independent readers: the text reader's points are only counted,
// while the archive tree fills a mass distribution that is recomputed, superposed, written and
// read into a second one.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        std::istringstream in(bytes);
        std::string problem;
        const std::unique_ptr<CPoint2DArray> points = ReadCurvePointsFromTextFile(in, &problem);
        // A null result is an accepted refusal; a returned array holding 0 or 1 points aborts.
        if (points && points->GetSize() < 2)
            std::abort();
    }

    CArchiveNode root;
    // A rejected archive does not end the run: the steps below go on with whatever root holds.
    try {
        CArchive2("fuzz").LoadFromMemory(data, size, root);
    } catch (const CArchive2Exception&) {
    }
    CMassenverteilung md;
    md.SetPosLaengen({0.0, 10.0, 20.0});
    md.ReadText(root);
    md.UpdateAllCurves();
    for (int i = 0; i < md.GetCurveCount(); ++i) {
        md.GetCurve(i).SetCompositeState(1, 1);
        md.GetCurve(i).UpdatePoints(true);
    }
    // Index 0 exists only once a curve was read.
    if (md.GetCurveCount() > 0)
        md.AddToSuperposition(0);
    CArchiveNode out;
    md.WriteText(out);
    CMassenverteilung again;
    again.ReadText(out);
    // Only growth fails: of 3 curves, 2 read back pass, 4 abort.
    if (again.GetCurveCount() > md.GetCurveCount())
        std::abort();
    return 0;
}
