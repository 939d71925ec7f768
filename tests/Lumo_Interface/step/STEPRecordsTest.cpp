/*
 * Checks the plain data types the STEP reader passes around, without parsing a file. Exceptions
 * are built by hand and their formatted message and origin compared with exact strings. Unit
 * records are converted to SI factors, and values are copied to see which parts a copy shares with
 * its source (geometry, units) and which it owns (list elements). The last test ties each way of
 * constructing a value to the kind it reports.
 */
#include "Lumo_Interface/step/CSTEPException.h"
#include "Lumo_Interface/step/SSTEPValue.h"

#include "geometry/core/CGroupArray.h"

#include <gtest/gtest.h>

TEST(STEPException, MessageNamesFilePlaceAndDetail)
{
    // The message format adds its own full stop after the detail, so a detail that already ends in
    // one gives two. The expected strings here keep both.
    const CSTEPException e(10, CSTEPException::SourceP21, "part.stp", 12, 7, "Unexpected char.");
    EXPECT_EQ(e.GetMessage(), "Error reading STEP file part.stp at line 12 in column 7: Unexpected char..");
    EXPECT_STREQ(e.GetSourceFile(), "step_p21");

    // NoPosition is not left out of the message: it prints as 4294967295, the largest unsigned
    // 32-bit number, for line and column alike.
    const CSTEPException none(11, CSTEPException::SourceStep, "x.stp", CSTEPException::NoPosition,
                              CSTEPException::NoPosition, "Could not open file for reading.");
    EXPECT_EQ(none.GetMessage(),
              "Error reading STEP file x.stp at line 4294967295 in column 4294967295: Could not open file for reading..");

    // The short constructor takes no source, file or position. They become the evaluator, an empty
    // name and 0 rather than NoPosition, and the empty name leaves two spaces in the message.
    CSTEPException eval(12, "No geometry in STEP file.");
    EXPECT_STREQ(eval.GetSourceFile(), "step_evaluator");
    EXPECT_EQ(eval.GetInputLine(), 0u);
    EXPECT_EQ(eval.GetFileName(), "");
    const CSTEPException copy = eval;
    EXPECT_EQ(copy.GetMessage(), "Error reading STEP file  at line 0 in column 0: No geometry in STEP file..");

    try {
        // Caught through the base class, so the full text must be reachable without knowing the
        // STEP type.
        throw CSTEPException(13, CSTEPException::SourceCommon, "a", 1, 2, "Unexpected value.");
    } catch (const CExceptionBase& base) {
        EXPECT_EQ(base.GetMessage(), "Error reading STEP file a at line 1 in column 2: Unexpected value..");
    }
}

TEST(STEPRecords, UnitsOfTheDefaultContext)
{
    // The default length unit is the millimetre: metre with a prefix of 1e-3, hence 0.001.
    const STEPContext context;
    EXPECT_DOUBLE_EQ(context.length.ToSI(), 0.001);
    EXPECT_DOUBLE_EQ(context.planeAngle.ToSI(), 1.0);
    EXPECT_DOUBLE_EQ(context.solidAngle.ToSI(), 1.0);
    EXPECT_EQ(context.length.name, STEPUnitName_Metre);

    const struct {
        const char* text;
        std::int32_t code;
        double si;
    } prefixes[] = {{"EXA", 2, 1e18}, {"KILO", 7, 1e3}, {"DECA", 9, 10.0}, {"MILLI", 12, 1e-3},
                    {"ATTO", 17, 1e-18}, {"milli", 0, 1.0}, {"", 0, 1.0}};
    // Matching is case-sensitive: "milli" yields code 0, which scales by 1. The factor of 2 shows
    // that it multiplies the prefix, so KILO gives 2000.
    for (const auto& p : prefixes) {
        EXPECT_EQ(STEPUnit::PrefixFromText(p.text), p.code) << p.text;
        STEPUnit u{STEPUnit_Length, p.code, STEPUnitName_Metre, 2.0};
        EXPECT_DOUBLE_EQ(u.ToSI(), 2.0 * p.si) << p.text;
    }
}

TEST(STEPRecords, CopiesShareGeometry)
{
    SSTEPProduct product{"id", "name", std::make_shared<CGroupArray>()};
    const SSTEPProduct copy = product;
    EXPECT_EQ(copy.geometry.get(), product.geometry.get());

    const SSTEPValue geo(std::shared_ptr<CGeo>(std::make_shared<CGroupArray>()));
    const SSTEPValue geoCopy = geo;
    EXPECT_EQ(std::get<std::shared_ptr<CGeo>>(geoCopy.payload).get(), std::get<std::shared_ptr<CGeo>>(geo.payload).get());

    // The list itself is copied by value, so replacing element 1 of the copy must leave a Real in
    // the original.
    const SSTEPValue list(std::vector<SSTEPValue>{geo, SSTEPValue::MakeReal(2.0)});
    SSTEPValue listCopy = list;
    std::get<std::vector<SSTEPValue>>(listCopy.payload)[1] = SSTEPValue::MakeInteger(3);
    EXPECT_EQ(std::get<std::vector<SSTEPValue>>(list.payload)[1].Kind(), STEPValueKind::Real);

    // Values carry their context's units shared, default units without one.
    SSTEPValue length = SSTEPValue::MakeReal(2.0);
    EXPECT_DOUBLE_EQ(length.context->length.ToSI(), 0.001);
    STEPContext inch;
    // The prefix stays milli, so 25.4 times 0.001 gives 0.0254 m.
    inch.length.factor = 25.4;
    const SSTEPValue context(inch);
    length.context = std::get<CSTEPContextRef>(context.payload);
    const SSTEPValue lengthCopy = length;
    // Compares addresses, not contents: the copy must refer to the same context object.
    EXPECT_EQ(&*lengthCopy.context, &*std::get<CSTEPContextRef>(context.payload));
    EXPECT_DOUBLE_EQ(lengthCopy.context->length.ToSI(), 0.0254);
}

TEST(STEPRecords, KindsAndPresence)
{
    EXPECT_EQ(SSTEPValue().Kind(), STEPValueKind::Empty);
    EXPECT_FALSE(SSTEPValue().IsPresent());
    EXPECT_EQ(SSTEPValue::MakeColour(0xFF).Kind(), STEPValueKind::Colour);
    // Presence follows from the kind, not the number: an enumeration of 0 still counts as present.
    EXPECT_EQ(SSTEPValue::MakeEnumeration(0).Kind(), STEPValueKind::Enumeration);
    EXPECT_TRUE(SSTEPValue::MakeEnumeration(0).IsPresent());
    EXPECT_EQ(SSTEPValue::MakeInteger(0).Kind(), STEPValueKind::Integer);
    EXPECT_EQ(SSTEPValue(CVektor(1, 0, 0)).Kind(), STEPValueKind::Vector);
    EXPECT_EQ(SSTEPValue(CVertex(1, 0, 0)).Kind(), STEPValueKind::Point);
    EXPECT_EQ(SSTEPValue(STEPContext()).Kind(), STEPValueKind::Context);
    EXPECT_EQ(SSTEPValue(std::string("s")).Kind(), STEPValueKind::String);
}
