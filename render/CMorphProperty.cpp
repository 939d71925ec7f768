/*
 * Exposes a mesh's morph value to code that works on properties, looking up the mesh by UID and
 * then its attachment at each access, so that no pointer to either is kept.
 */
#include "render/CMorphProperty.h"

#include "geometry/core/CGeo.h"
#include "render/CMorphAttachment.h"

CMorphProperty::CMorphProperty(UID mesh) : m_mesh(mesh)
{
    m_kind = 2;
}

CMorphAttachment* CMorphProperty::Attachment() const
{
    const CGeo* geo = CGeo::FindByUIDGlobal(m_mesh);
    return geo ? FindMorphAttachment(*geo) : nullptr;
}

CProperty* CMorphProperty::Clone() const
{
    return new CMorphProperty(*this);
}

std::any CMorphProperty::GetValue() const
{
    const CMorphAttachment* morph = Attachment();
    return morph ? morph->CurrentValue() : 0.0;
}

double CMorphProperty::GetMinimum() const
{
    return 0.0;
}

double CMorphProperty::GetMaximum() const
{
    const CMorphAttachment* morph = Attachment();
    // The last key counts as the largest, so this is the true maximum only if keys were added in
    // ascending order of value.
    return morph && !morph->Keys().empty() ? morph->Keys().back().value : 0.0;
}

void CMorphProperty::SetValue(const std::any& value)
{
    const double* v = std::any_cast<double>(&value);
    if (!v)
        return;
    if (CMorphAttachment* morph = Attachment())
        morph->SetCurrentValue(*v);
}

CMorphProperty* CreateMorphProperty(UID mesh)
{
    return new CMorphProperty(mesh);
}
