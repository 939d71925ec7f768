#pragma once
// The units under which a STEP value was evaluated. Every evaluated value
// carries them, by the hundred thousand in a large file, so they are shared
// instead of copied: the values evaluated under one representation context
// point at one record. Without a record they read as the default units
// (millimetre, radian, steradian).

#include "Lumo_Interface/step/STEPContext.h"

#include <memory>

class CSTEPContextRef {
public:
    CSTEPContextRef() = default;
    // A record of its own holding a copy of the context.
    CSTEPContextRef(const STEPContext& context) : m_context(std::make_shared<const STEPContext>(context)) {}
    explicit CSTEPContextRef(std::shared_ptr<const STEPContext> context) : m_context(std::move(context)) {}

    const STEPContext& operator*() const { return m_context ? *m_context : Default(); }
    const STEPContext* operator->() const { return &**this; }

private:
    static const STEPContext& Default()
    {
        static const STEPContext kDefault;
        return kDefault;
    }

    std::shared_ptr<const STEPContext> m_context;
};
