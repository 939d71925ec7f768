/*
 * Writes the pages of a drawing sheet as separate IGES files and tells whether all of them
 * succeeded. The sheet overload gathers the template pointers page by page, and the profile-less
 * overload fills in the current profile; both end in the overload that names the files and writes
 * one after another. The pages only borrow their templates, so the sheet must stay alive and
 * unchanged until the export returns.
 */
#include "drawing/export/IgesDrawingFiles.h"

#include "drawing/export/CIGSDrawingExport.h"

#include "Lumo_Basic/profiles/ProfileLists.h"
#include "Lumo_Interface/front/CADFileMessages.h"
#include "Lumo_Interface/iges/CIGSFile.h"

#include "drawing/sheet/C2DTemplate.h"
#include "drawing/sheet/C2DTemplateContainer.h"

#include <algorithm>
#include <cstdint>

#include <fmt/format.h>

namespace {

bool HasTemplate(const DrawingPage& page)
{
    return std::any_of(page.begin(), page.end(), [](const CSchablone* t) { return t != nullptr; });
}

bool WritePageFile(const std::string& path, const TemplateLayout& layout, const DrawingPage& page,
                   const lumo::S2DExportValues& profile)
{
    // Checked before the file object exists, so a page of null entries opens nothing.
    if (!HasTemplate(page)) {
        CurrentCADFileMessages().Add(path, CADMsg_GeometryEmpty, -1);
        return false;
    }
    CIGSFile file(path);
    if (!file.Open() || !file.WriteStartSection() || !file.WriteGlobalSection())
        return false;
    // Entities belong to the parameter section, so it has to be current before the writer adds the
    // first one.
    file.SetSection(CIGSFile::SECTION_PARAMETER);
    CIGSDrawingExport writer(file, profile);
    if (!writer.WriteDrawing2D(layout, page)) {
        // Nothing reaches the target: an old file of that name stays as it was.
        CurrentCADFileMessages().Add(path, CADMsg_GeometryEmpty, -1);
        return false;
    }
    // Close is reached only when the terminate section was written; each earlier return leaves the
    // file without it.
    return file.WriteTerminateSection() && file.Close();
}

} // namespace

std::string IgesPageFileName(const std::string& path, int page, int pageCount)
{
    if (pageCount <= 1)
        return path;
    // The extension is the last dot of the file name itself, folders split
    // at either kind of slash.
    const std::size_t folderEnd = path.find_last_of("/\\");
    const std::size_t nameStart = folderEnd == std::string::npos ? 0 : folderEnd + 1;
    std::size_t dot = path.rfind('.');
    // A dot inside a folder name or at the start of the file name is no extension. The first of
    // several pages turns "plate.igs" into "plate_1.igs", "a.b/plate" into "a.b/plate_1" and
    // ".igs" into ".igs_1".
    if (dot == std::string::npos || dot < nameStart || dot == nameStart)
        dot = path.size();
    return path.substr(0, dot) + fmt::format("_{}", page + 1) + path.substr(dot);
}

bool ExportDrawingToIges(const std::string& path, const TemplateLayout& layout, const std::vector<DrawingPage>& pages,
                         const lumo::S2DExportValues& profile, std::vector<std::string>* written)
{
    // The log tells about this export only, as after any other CAD export.
    CurrentCADFileMessages().Clear();
    if (pages.empty()) {
        CurrentCADFileMessages().Add(path, CADMsg_GeometryEmpty, -1);
        return false;
    }
    const int count = static_cast<int>(pages.size());
    bool all = true;
    for (int i = 0; i < count; ++i) {
        const std::string file = IgesPageFileName(path, i, count);
        // A failed page does not end the loop. It only makes the final result false and keeps its
        // name out of the list.
        const bool ok = WritePageFile(file, layout, pages[static_cast<std::size_t>(i)], profile);
        if (ok && written)
            written->push_back(file);
        all = ok && all;
    }
    return all;
}

bool ExportDrawingToIges(const std::string& path, const TemplateLayout& layout, const std::vector<DrawingPage>& pages,
                         std::vector<std::string>* written)
{
    return ExportDrawingToIges(path, layout, pages, Get2DExportProfiles().GetCurrent(), written);
}

std::vector<DrawingPage> DrawingPagesOf(C2DTemplateContainer& sheet)
{
    std::vector<DrawingPage> pages;
    for (std::uint32_t i = 0; i < sheet.GetPageCount(); ++i) {
        // Added before its entries are looked at, so a page without templates keeps its place and
        // the file numbers still match the sheet.
        DrawingPage& page = pages.emplace_back();
        // Entries whose widget is not a C2DTemplate are left out.
        for (const TemplatePageEntry& entry : sheet.GetPage(i))
            if (auto* widget = dynamic_cast<C2DTemplate*>(entry.widget))
                page.push_back(&widget->GetTemplate());
    }
    return pages;
}

bool ExportDrawingToIges(const std::string& path, C2DTemplateContainer& sheet, const lumo::S2DExportValues& profile)
{
    return ExportDrawingToIges(path, sheet.GetLayout(), DrawingPagesOf(sheet), profile);
}
