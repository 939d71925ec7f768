/*
 * Stores 2D and 3D export profiles in archive nodes and compares them. ReadNode and WriteNode of a
 * profile share their keys, so a setting added to one has to be added to the other under the same
 * name and type. Element and displacement choices of a 3D profile are kept even when they are not
 * among the offered ones. ChosenElements and ChosenDisplacement replace such values when asked and
 * leave the stored field alone.
 */
#include "Lumo_Basic/profiles/SExportProfiles.h"

#include "Lumo_Basic/serialize/CArchiveNode.h"
#include "Lumo_Basic/strings/StringTable.h"

namespace lumo {

// Compares for equality with the four single choices, so a value that combines several of them
// counts as not offered and falls back to cold products.
int64_t S3DExportValues::ChosenElements() const
{
    const bool offered =
        elements == kProductsCold || elements == kProductsWarm || elements == kFinishedCold || elements == kFinishedWarm;
    return offered ? elements : kProductsCold;
}

// Follows the same rule as ChosenElements, with no displacement as the fallback.
uint8_t S3DExportValues::ChosenDisplacement() const
{
    const bool offered = segmentDisplacement == kDisplaceBySegmentWidth || segmentDisplacement == kNoDisplacement ||
                         segmentDisplacement == kUserDefinedDistance;
    return offered ? segmentDisplacement : kNoDisplacement;
}

S3DExportProfile::S3DExportProfile()
{
    // Neither ReadNode nor WriteNode touches the switches, so reading a profile leaves them as
    // they are.
    switches.fill(true);
}

// Written and read whatever the product code: a profile node left empty
// would lose every 3D export setting at the next start.
void S3DExportProfile::ReadNode(const CArchiveNode& node)
{
    // The field is one byte wide, so the mask makes the narrowing explicit: 256 reads as 0 and 257
    // as 1.
    precision = static_cast<uint8_t>(node.GetInt("precision", 0) & 0xFF);
    exportNurbs = node.GetBool("export_nurbs", false);
    export3DBoundary = node.GetBool("export_3d_boundary", true);
    decimalPoint = node.GetBool("decimal_point", false);
    useDataReduce = node.GetBool("use_data_reduce", false);
    stlAscii = node.GetBool("stl_export_ascii", false);
    // Unlike the flags around them, the two tessellation values and the displacement below keep
    // their present value when the key is missing. Reading into a used profile can therefore leave
    // old numbers in place.
    stlSektol = node.GetDouble("stl_sektol", stlSektol);
    stlTrisize = node.GetDouble("stl_trisize", stlTrisize);
    newFile = node.GetBool("new_file", false);
    deleteFlashArea = node.GetBool("delete_flash_area", false);
    deleteFrontFace = node.GetBool("delete_front_face", false);
    // Stored as a number although the field is a bool. Any non-zero low byte counts as true: 2
    // gives true, 256 gives false.
    rotationAxis = (node.GetInt("rotation_axis", 0) & 0xFF) != 0;
    rotateContact = node.GetBool("rotate_contact", false);
    translateContact = node.GetBool("translate_contact", false);
    minusD2 = node.GetBool("minus_d2", false);
    flatTool = node.GetBool("flat_tool", false);
    // Taken as read, without checking it against the offered choices; that is left to
    // ChosenElements.
    elements = node.GetInt("elements", 1);
    exportSolid = static_cast<uint8_t>(node.GetInt("export_solid", 0) & 0xFF);
    symmetry = node.GetInt("symmetry", 15);
    segmentDisplacement = static_cast<uint8_t>(node.GetInt("segment_displacement", 0) & 0xFF);
    displacement = node.GetDouble("displacement", displacement);
}

void S3DExportProfile::WriteNode(CArchiveNode& node) const
{
    node.SetInt("precision", precision);
    node.SetBool("export_nurbs", exportNurbs);
    node.SetBool("export_3d_boundary", export3DBoundary);
    node.SetBool("decimal_point", decimalPoint);
    node.SetBool("use_data_reduce", useDataReduce);
    node.SetBool("stl_export_ascii", stlAscii);
    node.SetDouble("stl_sektol", stlSektol);
    node.SetDouble("stl_trisize", stlTrisize);
    node.SetBool("new_file", newFile);
    node.SetBool("delete_flash_area", deleteFlashArea);
    node.SetBool("delete_front_face", deleteFrontFace);
    // Has to stay an integer, because ReadNode asks for this key with GetInt.
    node.SetInt("rotation_axis", rotationAxis ? 1 : 0);
    node.SetBool("rotate_contact", rotateContact);
    node.SetBool("translate_contact", translateContact);
    node.SetBool("minus_d2", minusD2);
    node.SetBool("flat_tool", flatTool);
    // The field is wider than the stored integer, so only its low 32 bits are written: 4294967297
    // (2 to the power 32, plus 1) is stored as 1.
    node.SetInt("elements", static_cast<int32_t>(static_cast<uint32_t>(elements & 0xFFFFFFFF)));
    node.SetInt("export_solid", exportSolid);
    node.SetInt("symmetry", symmetry);
    node.SetInt("segment_displacement", segmentDisplacement);
    node.SetDouble("displacement", displacement);
}

bool S3DExportProfile::operator==(const S3DExportProfile& o) const
{
    // Besides saving work, this makes a profile equal to itself even if one of its doubles is NaN.
    if (this == &o)
        return true;
    // The casts select the comparison of the value base. Comparing the profiles themselves here
    // would call this operator again without end.
    return name == o.name && identifier == o.identifier &&
           static_cast<const S3DExportValues&>(*this) == static_cast<const S3DExportValues&>(o);
}

void S2DExportProfile::ReadNode(const CArchiveNode& node)
{
    // The list renames the entry after its node right afterwards; kept for older files.
    name = node.GetString("name", LoadResourceString(kNewEntryNameId));
    // A fresh set of values supplies the fallbacks, so a missing key gives the built-in default
    // whatever this profile held before. The defaults thus stay in one place, the value struct;
    // changing one there also changes how files without that key are read.
    const S2DExportValues d;
    igesFont = node.GetInt("iges_font", d.igesFont);
    degreeSign = node.GetInt("degreesign", d.degreeSign);
    entity230 = node.GetInt("entity_230", d.entity230);
    splineConvert = node.GetInt("splineconvert", d.splineConvert);
    useDrawing = node.GetBool("use_drawing", d.useDrawing);
    bemInPart = node.GetBool("bem_in_part", d.bemInPart);
    arcPoint = node.GetBool("arcpoint", d.arcPoint);
    showPreviousContour = node.GetBool("show_previous_contour", d.showPreviousContour);
    showProductContour = node.GetBool("show_product_contour", d.showProductContour);
    colorContour = node.GetInt("color_contour", d.colorContour);
    colorHelpline = node.GetInt("color_helpline", d.colorHelpline);
    colorDashed = node.GetInt("color_dashed", d.colorDashed);
    colorCenterline = node.GetInt("color_centerline", d.colorCenterline);
    colorAnnotation = node.GetInt("color_annotation", d.colorAnnotation);
    colorDimtext = node.GetInt("color_dimtext", d.colorDimtext);
    colorText = node.GetInt("color_text", d.colorText);
    colorHatch = node.GetInt("color_hatch", d.colorHatch);
    colorArcpoint = node.GetInt("color_arcpoint", d.colorArcpoint);
}

void S2DExportProfile::WriteNode(CArchiveNode& node) const
{
    // Written for ReadNode's sake, though the list's own node name decides in the end.
    node.SetString("name", name);
    node.SetInt("iges_font", igesFont);
    node.SetInt("degreesign", degreeSign);
    node.SetInt("entity_230", entity230);
    node.SetInt("splineconvert", splineConvert);
    node.SetBool("use_drawing", useDrawing);
    node.SetBool("bem_in_part", bemInPart);
    node.SetBool("arcpoint", arcPoint);
    node.SetBool("show_previous_contour", showPreviousContour);
    node.SetBool("show_product_contour", showProductContour);
    node.SetInt("color_contour", colorContour);
    node.SetInt("color_helpline", colorHelpline);
    node.SetInt("color_dashed", colorDashed);
    node.SetInt("color_centerline", colorCenterline);
    node.SetInt("color_annotation", colorAnnotation);
    node.SetInt("color_dimtext", colorDimtext);
    node.SetInt("color_text", colorText);
    node.SetInt("color_hatch", colorHatch);
    node.SetInt("color_arcpoint", colorArcpoint);
}

bool S2DExportProfile::operator==(const S2DExportProfile& o) const
{
    if (this == &o)
        return true;
    // Name and identifier count as well, so two profiles with identical settings but different
    // names are unequal. The casts serve the same purpose as in the 3D profile.
    return name == o.name && identifier == o.identifier &&
           static_cast<const S2DExportValues&>(*this) == static_cast<const S2DExportValues&>(o);
}

} // namespace lumo
