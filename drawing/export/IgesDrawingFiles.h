#pragma once
// The drawing sheet written as 2D IGES drawings, one file per page. Each
// file is complete or not written at all: it goes to a temporary file beside
// the target and is renamed over it. Problems go to the CAD message log.

#include "Lumo_Basic/profiles/SExportProfiles.h"

#include <string>
#include <vector>

class C2DTemplateContainer;
class CSchablone;
struct TemplateLayout;

// The templates of one page, in the order they are written (borrowed).
using DrawingPage = std::vector<CSchablone*>;

// The file of a page (0-based): the chosen name for a one-page sheet, else
// the name with "_" and the page number from 1 before its extension.
std::string IgesPageFileName(const std::string& path, int page, int pageCount);

// Writes every page to its own file, the CAD message log cleared first. A
// page without templates or with a template that writes no geometry leaves
// its file unwritten (code 14), as does a sheet without pages; the other pages are still written. True when
// every page file was written. The dimensions keep the numbers they were
// written under (their export index). The names of the files written go to
// `written` when given, in page order.
bool ExportDrawingToIges(const std::string& path, const TemplateLayout& layout, const std::vector<DrawingPage>& pages,
                         const lumo::S2DExportValues& profile, std::vector<std::string>* written = nullptr);
// The same with the current 2D export profile.
bool ExportDrawingToIges(const std::string& path, const TemplateLayout& layout, const std::vector<DrawingPage>& pages,
                         std::vector<std::string>* written = nullptr);

// The templates of every page of the sheet's last layout (sheet parts and
// drawings, in page order), placed where the layout put them.
std::vector<DrawingPage> DrawingPagesOf(C2DTemplateContainer& sheet);
// The sheet as laid out, with its own drawing layout settings.
bool ExportDrawingToIges(const std::string& path, C2DTemplateContainer& sheet, const lumo::S2DExportValues& profile);
