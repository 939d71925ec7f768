// Units, uncertainty and the geometric representation context of every
// written file, and the presentation chain that carries an entity's colour.
#include "Lumo_Interface/step/writer/CSTEPWriter.h"

namespace {

// Names and descriptions of these records hold one blank.
constexpr const char* kBlankName = " ";

SP21Value ComplexPart(const char* name, std::vector<SP21Value> parameters = {})
{
    return SP21Value(name, std::move(parameters));
}

SP21Value Enum(const char* text)
{
    return SP21Value::MakeEnumeration(text);
}

} // namespace

// Coordinates in the file are millimetres. The derived value stands for the unit's dimensions,
// which follow from the SI unit name.
std::uint64_t CSTEPWriter::WriteLengthUnit()
{
    const std::uint64_t n = TakeNumber();
    AddInstance(n, "", ComplexPart("LENGTH_UNIT"), ComplexPart("NAMED_UNIT", {SP21Value::MakeDerived()}),
                ComplexPart("SI_UNIT", {Enum("MILLI"), Enum("METRE")}));
    return n;
}

std::uint64_t CSTEPWriter::WritePlaneAngleUnit()
{
    const std::uint64_t n = TakeNumber();
    // The unset value is the SI prefix: plain radians, where the length unit has MILLI in that
    // place.
    AddInstance(n, "", ComplexPart("NAMED_UNIT", {SP21Value::MakeDerived()}), ComplexPart("PLANE_ANGLE_UNIT"),
                ComplexPart("SI_UNIT", {SP21Value::MakeUnset(), Enum("RADIAN")}));
    return n;
}

std::uint64_t CSTEPWriter::WriteSolidAngleUnit()
{
    const std::uint64_t n = TakeNumber();
    AddInstance(n, "", ComplexPart("NAMED_UNIT", {SP21Value::MakeDerived()}),
                ComplexPart("SI_UNIT", {SP21Value::MakeUnset(), Enum("STERADIAN")}), ComplexPart("SOLID_ANGLE_UNIT"));
    return n;
}

// The accuracy is 0.005 in the unit passed in, so 0.005 mm with the unit from WriteLengthUnit. The
// number is wrapped in LENGTH_MEASURE because the attribute accepts several kinds of measure and
// the type has to be named.
std::uint64_t CSTEPWriter::WriteUncertainty(std::uint64_t lengthUnit)
{
    const std::uint64_t n = TakeNumber();
    AddInstance(n, "UNCERTAINTY_MEASURE_WITH_UNIT", ComplexPart("LENGTH_MEASURE", {SP21Value(0.005)}), lengthUnit,
                "distance_accuracy_value", "CONFUSED CURVE UNCERTAINTY");
    return n;
}

// The units go first because the uncertainty needs the length unit and the context needs all of
// them. In a fresh writer WriteDataSection has used #1 and #2, so the units are #3 to #5, the
// uncertainty #6 and the context #7.
std::uint64_t CSTEPWriter::WriteGeometricContext()
{
    const std::uint64_t length = WriteLengthUnit();
    const std::uint64_t angle = WritePlaneAngleUnit();
    const std::uint64_t solidAngle = WriteSolidAngleUnit();
    const std::uint64_t uncertainty = WriteUncertainty(length);
    const std::uint64_t n = TakeNumber();
    // The 3 is the dimension of the coordinate space.
    AddInstance(n, "", ComplexPart("GEOMETRIC_REPRESENTATION_CONTEXT", {SP21Value(3)}),
                ComplexPart("GLOBAL_UNCERTAINTY_ASSIGNED_CONTEXT", {ReferenceList(uncertainty)}),
                ComplexPart("GLOBAL_UNIT_ASSIGNED_CONTEXT",
                     {SP21Value(std::vector<SP21Value>{SP21Value(length), SP21Value(angle), SP21Value(solidAngle)})}),
                ComplexPart("REPRESENTATION_CONTEXT", {SP21Value::MakeString(kBlankName), SP21Value::MakeString(kBlankName)}));
    return n;
}

// Red sits in the lowest byte and bits above 23 are ignored. The colour 0x0080FF gives red 255 /
// 255 = 1, green 128 / 255 = about 0.502 and blue 0.
std::uint64_t CSTEPWriter::WriteFillAreaColour(const STEPStyle& style)
{
    const double red = (style.colour & 0xFFu) / 255.0;
    const double green = ((style.colour >> 8) & 0xFFu) / 255.0;
    const double blue = ((style.colour >> 16) & 0xFFu) / 255.0;
    // The chain is built from the inside out, colour first, so that the returned
    // SURFACE_STYLE_FILL_AREA leads back to it through smaller numbers.
    const std::uint64_t colour = TakeNumber();
    AddInstance(colour, "COLOUR_RGB", kBlankName, red, green, blue);
    const std::uint64_t fillColour = TakeNumber();
    AddInstance(fillColour, "FILL_AREA_STYLE_COLOUR", kBlankName, colour);
    const std::uint64_t fill = TakeNumber();
    AddInstance(fill, "FILL_AREA_STYLE", kBlankName, ReferenceList(fillColour));
    const std::uint64_t n = TakeNumber();
    AddInstance(n, "SURFACE_STYLE_FILL_AREA", fill);
    return n;
}

// Without the HasColour flag no colour records are written and the side style gets an empty list.
std::uint64_t CSTEPWriter::WriteSurfaceStyleUsage(const STEPStyle& style)
{
    std::vector<SP21Value> sideStyles;
    if (style.flags & STEPStyle::HasColour)
        sideStyles.emplace_back(WriteFillAreaColour(style));
    const std::uint64_t side = TakeNumber();
    AddInstance(side, "SURFACE_SIDE_STYLE", kBlankName, std::move(sideStyles));
    const std::uint64_t n = TakeNumber();
    // BOTH applies the style to the front and the back of the face.
    AddInstance(n, "SURFACE_STYLE_USAGE", Enum("BOTH"), side);
    return n;
}

// The item must already have its record, since its number is referred to here. Without a colour
// the assignment is still written, with an empty list of styles.
std::uint64_t CSTEPWriter::WriteStyledItem(std::uint64_t item, const STEPStyle& style)
{
    std::vector<SP21Value> styles;
    if (style.flags & STEPStyle::HasColour)
        styles.emplace_back(WriteSurfaceStyleUsage(style));
    const std::uint64_t assignment = TakeNumber();
    AddInstance(assignment, "PRESENTATION_STYLE_ASSIGNMENT", std::move(styles));
    const std::uint64_t n = TakeNumber();
    AddInstance(n, "STYLED_ITEM", kBlankName, ReferenceList(assignment), item);
    // WriteDataSection gathers these numbers into one presentation representation at its end, so a
    // styled item has to be written before that point.
    styledItems.push_back(n);
    return n;
}
