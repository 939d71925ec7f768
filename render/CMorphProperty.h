#pragma once
// The current morph value of one mesh as an animatable property: found by
// the mesh's UID at every access, so a property outliving its mesh reads 0
// and writes nothing.

#include "Lumo_Basic/property/CProperty.h"
#include "geometry/core/GeoType.h"

class CMorphAttachment;

class CMorphProperty final : public CProperty {
public:
    explicit CMorphProperty(UID mesh);

    CProperty* Clone() const override;
    // The mesh's current morph value (a double); 0 when mesh or keys are gone.
    std::any GetValue() const override;
    double GetMinimum() const override;
    // The value of the last key; 0 when mesh or keys are gone.
    double GetMaximum() const override;
    // Only doubles are taken; anything else changes nothing.
    void SetValue(const std::any& value) override;

    UID MeshUID() const { return m_mesh; }

private:
    CMorphAttachment* Attachment() const;

    UID m_mesh;
};

// A new morph property (value kind 2, a double) of the mesh; the caller owns it.
CMorphProperty* CreateMorphProperty(UID mesh);
