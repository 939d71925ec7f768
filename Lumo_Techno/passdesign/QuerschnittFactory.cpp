/*
 * Turns the shape bits of a type word into an object of the matching class, either fresh, filled
 * from data or copied. All three ways go through one switch, so they accept the same shapes, and
 * the caller owns the result.
 */
#include "Lumo_Techno/passdesign/QuerschnittFactory.h"

#include "Lumo_Techno/passdesign/CFlach.h"
#include "Lumo_Techno/passdesign/CKreis.h"
#include "Lumo_Techno/passdesign/CLinse.h"
#include "Lumo_Techno/passdesign/COval.h"
#include "Lumo_Techno/passdesign/CQuadrat.h"
#include "Lumo_Techno/passdesign/CRaute.h"
#include "Lumo_Techno/passdesign/CRechteck.h"
#include "Lumo_Techno/passdesign/CrossSectionType.h"

namespace {

// Make is a lambda with a template parameter for the class; a new shape needs just one more case
// here.
template <class Make>
CQuerschnitt* ByShape(uint32_t type, Make make)
{
    switch (type & CS_SHAPE_MASK) {
    case CS_CIRCLE: return make.template operator()<CKreis>();
    case CS_SQUARE: return make.template operator()<CQuadrat>();
    case CS_LENS: return make.template operator()<CLinse>();
    case CS_SQUARE_FLAT: return make.template operator()<CFlach>();
    case CS_RECTANGLE: return make.template operator()<CRechteck>();
    case CS_RHOMB: return make.template operator()<CRaute>();
    case CS_OVAL: return make.template operator()<COval>();
    default: return nullptr;
    }
}

} // namespace

CQuerschnitt* CreateQuerschnittByType(uint32_t type)
{
    return ByShape(type, []<class T>() -> CQuerschnitt* { return new T; });
}

CQuerschnitt* CreateQuerschnittFromData(const SCSData& data)
{
    // The variant bits play no part in choosing the class: 0x32 gives a CQuadrat just as 0x02
    // does. An unknown shape stays null and skips the assignment.
    CQuerschnitt* section = CreateQuerschnittByType(data.type);
    if (section)
        section->AssignData(data);
    return section;
}

CQuerschnitt* CopyQuerschnittByType(const CQuerschnitt& section)
{
    // The class follows the type word in the data, not the object's own class.
    return ByShape(section.data.type, [&]<class T>() -> CQuerschnitt* { return new T(section); });
}
