// The drawing layout of the sheet and the CAD export commands.
#include "app/document/CCADDocEx.h"

#include <cctype>
#include <filesystem>

#include "Lumo_Basic/log/Output.h"
#include "Lumo_Basic/profiles/ProfileLists.h"
#include "Lumo_Basic/profiles/SExportProfiles.h"
#include "Lumo_Basic/util/FileType.h"
#include "Lumo_Basic/util/FormatText.h"
#include "Lumo_Interface/front/CADExport.h"
#include "Lumo_Interface/front/CADFileMessages.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CPChangeHint.h"
#include "Lumo_Techno/passdesign/CWalzprodukt.h"
#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "drawing/templates/CPassTemplateBuilder.h"
#include "drawing/templates/CSchablone.h"
#include "app/document/ImportMessages.h"
#include "app/document/SRoundedProfile.h"
#include "drawing/export/IgesDrawingFiles.h"
#include "drawing/layout/TemplateLayout.h"
#include "geometry/core/CGroupArray.h"
#include "platform/gfx2d/CGraphics2D.h"
#include "platform/gfx2d/CImage2D.h"
#include "platform/gfx2d/CPdfDocument2D.h"

namespace {

// At most this many files per 3D export.
constexpr int kMaxExportFiles = 100;
constexpr int kFileTypeIges = 2;
constexpr int kFileTypeVdafs = 3;

// Whether the file name can stand in the format as it is. IGES and VDA-FS
// are 7-bit text files that carry the name in their header: a character
// they cannot hold would be cut or changed there. No format takes control
// characters.
bool NameFitsFormat(const std::string& path, int type)
{
    // Just the last path component is tested: a folder with an umlaut in its name does not stop an
    // export.
    const std::string name = GetFileNameFromPath(path);
    if (name.empty())
        return false;
    const bool asciiOnly = type == kFileTypeIges || type == kFileTypeVdafs;
    // Bytes must be compared as unsigned: as signed chars, those from 0x80 up would be negative
    // and fail the control character test for every format. A UTF-8 "ü" (0xC3 0xBC) is thus
    // refused for IGES and VDA-FS alone.
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f)
            return false;
        if (asciiOnly && c > 0x7e)
            return false;
    }
    return true;
}

// The export names the files it wrote: their names differ from the one
// chosen when the export writes several.
void ReportWritten(const std::string& file)
{
    WriteOutput(OUTPUT_PROJECT, "File written: " + file);
}

bool AnyMember(const CGroupArray* group)
{
    // Null and empty groups count alike, so callers need no null check of their own.
    return group && group->GetSize() > 0;
}

} // namespace

// Puts the index before the extension: "out/part.igs" with index 3 becomes "out/part_Pass_3.igs".
// A negative index, or a profile with newFile off, gives the name back unchanged.
std::string CCADDocEx::MakeExportFileName(const std::string& name, int index) const
{
    if (index < 0 || !Get3DExportProfiles().GetCurrent().newFile)
        return name;
    const std::string suffix = FormatText("_Pass_%d", index);
    const size_t dot = name.find_last_of('.');
    const size_t slash = name.find_last_of("/\\");
    // A dot left of the last slash belongs to a folder. In "v1.2/part" the dot is at 2 and the
    // slash at 4, so the suffix goes to the end: "v1.2/part_Pass_3".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return name + suffix;
    return name.substr(0, dot) + suffix + name.substr(dot);
}

// Returns 1 and touches nothing when the layout equals the current one, 0 once it has been taken
// over.
int CCADDocEx::SetTemplateLayout(const TemplateLayout& layout)
{
    TemplateLayout& current = m_sheet.GetLayout();
    if (layout == current)
        return 1;
    // This comparison has to come before the assignment: `current` refers to the sheet's own
    // layout, and afterwards both sides would be equal. A difference in any of these four values
    // makes the plan drop its templates.
    const bool sameAnnotation = layout.Value(TLV_ARROW_LENGTH) == current.Value(TLV_ARROW_LENGTH) &&
                                layout.Value(TLV_DIM_TEXT_HEIGHT) == current.Value(TLV_DIM_TEXT_HEIGHT) &&
                                layout.Value(TLV_GENERAL_TEXT_HEIGHT) == current.Value(TLV_GENERAL_TEXT_HEIGHT) &&
                                layout.Switch(TLS_MARK_ARC_CENTER) == current.Switch(TLS_MARK_ARC_CENTER);
    current = layout;
    // Set after the assignment, so that the flag holds whatever `layout` carried.
    current.modified = true;
    if (!sameAnnotation) {
        // The guard covers just the plan's notification and is released before the document-wide
        // update below.
        CCPOwnerGuard lock(this);
        if (m_plan)
            m_plan->NotifyChange(CPH_DROP_TEMPLATES, -1, -1);
    }
    OnPlanChanged(CPH_DOCUMENT, -1, -1);
    if (m_sketcher)
        m_sketcher->DropDrawing();
    SetModifiedFlag();
    return 0;
}

CSchablone* CCADDocEx::GetCurrentProductTemplate(int kind)
{
    CCPOwnerGuard lock(this);
    if (!m_plan || kind == 0)
        return nullptr;
    // With no product selected, the plan's last product is used; with no position, position 0.
    auto [product, position] = m_plan->FindSelectedPosition();
    if (product < 0)
        product = m_plan->lastProduct;
    if (position < 0)
        position = 0;
    CWalzprodukt* selected = m_plan->GetProduct(product);
    if (!selected)
        return nullptr;
    InstallPassTemplateBuilder();
    auto* drawing = dynamic_cast<CSchablone*>(
        selected->GetTemplate(m_sheet.GetLayout(), kind, position, GetGlobalSettings().coldWarm != 0));
    // Without geometry there is no contour to mark, so the drawing, or null, goes back as it is.
    if (!drawing || !drawing->geometry)
        return drawing;
    // The position's contour in the drawing is marked; the rest is not.
    constexpr GeoIdent kIdentPositionContour = static_cast<GeoIdent>(43);
    std::vector<CGeo*> contours;
    const int marked = position;
    drawing->geometry->CollectInto(
        [marked](const CGeo* e) { return e && e->GetIdent() == kIdentPositionContour && e->GetIdentIndex() == marked; },
        contours);
    // Everything is deselected first, then the one contour selected; the reverse order would clear
    // the mark again. If the position has no contour here, the earlier selection stays.
    if (!contours.empty() && !contours.front()->IsSelected()) {
        drawing->geometry->SetSelected(false);
        contours.front()->SetSelected(true);
    }
    return drawing;
}

// Unlike GetCurrentProductTemplate, this asks for position 0 of a given product and leaves the
// selection in the drawing alone.
CSchablone* CCADDocEx::GetProductTemplate(int product, int kind)
{
    CCPOwnerGuard lock(this);
    CWalzprodukt* rolled = m_plan && kind != 0 ? m_plan->GetProduct(product) : nullptr;
    if (!rolled)
        return nullptr;
    InstallPassTemplateBuilder();
    return dynamic_cast<CSchablone*>(rolled->GetTemplate(m_sheet.GetLayout(), kind, 0, GetGlobalSettings().coldWarm != 0));
}

uint32_t CCADDocEx::LayOutTemplateSheet()
{
    // An empty sheet is filled on demand; the second test catches the case where that produced
    // nothing, and 0 pages tells the callers so.
    if (m_sheet.Children().empty())
        GetTemplateDrawing();
    if (m_sheet.Children().empty())
        return 0;
    // The layout pass measures text: it needs a graphics, not a window.
    CImage2D image(16, 16);
    CGraphics2D graphics(image);
    Paint(m_sheet, graphics, DrawContext2D{});
    return m_sheet.GetPageCount();
}

bool CCADDocEx::Export3D(const std::string& path, int type)
{
    // Type 0 asks for the format to be taken from the extension; if it is still 0 afterwards, the
    // export is refused.
    if (type == 0)
        type = FileTypeFromExtension(GetFileExtension(path));
    if (type == 0 || !NameFitsFormat(path, type)) {
        WriteOutput(OUTPUT_PROJECT, "The file name cannot be written in this format: " + path);
        return false;
    }
    int written = 0;
    // Index 0 may be empty without ending the export; from 1 on, the first empty group ends it.
    // With 0 empty, 1 and 2 filled and 3 empty, two files are attempted.
    for (int i = 0; i < kMaxExportFiles; ++i) {
        std::unique_ptr<CGroupArray> group(Get3DOutput(i));
        if (!AnyMember(group.get())) {
            if (i == 0)
                continue;
            break;
        }
        const std::string file = MakeExportFileName(path, i);
        // A fresh log for each file keeps a fatal message of one from counting against the next.
        CADFileMessages log;
        ExportCADFile(group.get(), file, type, log);
        ShowCADFileMessages(log);
        if (log.FirstFatalIndex() < 0 && std::filesystem::exists(file)) {
            ReportWritten(file);
            ++written;
        }
    }
    if (written == 0)
        WriteOutput(OUTPUT_PROJECT, NothingToExportText());
    // One written file is enough for success, even if others failed.
    return written > 0;
}

std::string CCADDocEx::NothingToExportText()
{
    // Every choice of the profile's "Export Elements" writes products or the
    // finished part: only a plan without them leaves nothing to write.
    return "Nothing to export: the calibration plan has no products to write.";
}

bool CCADDocEx::Export2DIges(const std::string& path)
{
    if (!NameFitsFormat(path, kFileTypeIges)) {
        WriteOutput(OUTPUT_PROJECT, "The file name cannot be written in this format: " + path);
        return false;
    }
    // The layout pass must run before the pages are collected.
    if (LayOutTemplateSheet() == 0) {
        WriteOutput(OUTPUT_PROJECT, "Nothing to export: the drawing sheet is empty.");
        return false;
    }
    const std::vector<DrawingPage> pages = DrawingPagesOf(m_sheet);
    if (pages.empty()) {
        WriteOutput(OUTPUT_PROJECT, "Nothing to export: the drawing sheet is empty.");
        return false;
    }
    // The empty case has returned above, so the subtraction cannot wrap below zero.
    m_sheet.SetCurrentPage(static_cast<uint32_t>(pages.size() - 1));
    CScopedCADFileMessages scoped(GetCADFileMessages());
    std::vector<std::string> written;
    const bool ok = ExportDrawingToIges(path, m_sheet.GetLayout(), pages, &written);
    ShowCADFileMessages(GetCADFileMessages());
    // Files already written are reported even when the export as a whole fails.
    for (const std::string& file : written)
        ReportWritten(file);
    return ok;
}

// Returns the number of pages printed, or 0 on any failure.
int CCADDocEx::PrintSheetToPdf(const std::string& path)
{
    const uint32_t pages = LayOutTemplateSheet();
    if (pages == 0) {
        WriteOutput(OUTPUT_PROJECT, "Nothing to print: the drawing sheet is empty.");
        return 0;
    }
    const TemplateLayout& layout = m_sheet.GetLayout();
    // At 150 dpi a millimetre is about 5.91 pixels, so a width of 210 mm takes about 1240.
    constexpr double kDpi = 150.0;
    CPdfDocument2D pdf(path, layout.PaperExtentX(), layout.PaperExtentY(), kDpi);
    if (!pdf.IsOpen()) {
        WriteOutput(OUTPUT_PROJECT, "Cannot create File: " + GetFileNameFromPath(path));
        return 0;
    }
    // The loop moves the sheet's current page, so the one shown is remembered and put back before
    // Finish, whose failure returns early.
    const uint32_t shown = m_sheet.GetCurrentPage();
    // Page coordinates are millimetres: the printer's pixels are dpi / 25.4 of them.
    const float pixelsPerMm = static_cast<float>(kDpi / 25.4);
    for (uint32_t page = 0; page < pages; ++page) {
        if (page > 0)
            pdf.NewPage();
        m_sheet.SetCurrentPage(page);
        CGraphics2D& graphics = pdf.Graphics();
        // Save and Restore confine the scale to one page; left in place on a reused graphics, the
        // factors would multiply.
        graphics.Save();
        graphics.ScaleTransform(pixelsPerMm, pixelsPerMm);
        m_sheet.Draw(graphics, DrawContext2D{});
        graphics.Restore();
    }
    m_sheet.SetCurrentPage(shown);
    std::string error;
    if (!pdf.Finish(&error)) {
        WriteOutput(OUTPUT_PROJECT, error);
        return 0;
    }
    return static_cast<int>(pages);
}
