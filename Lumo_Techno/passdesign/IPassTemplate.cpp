/*
 * An atomic pointer holds the builder, null until one is installed, so callers must test it.
 */
#include "Lumo_Techno/passdesign/IPassTemplate.h"

#include <atomic>

namespace {
std::atomic<IPassTemplateBuilder*> g_builder{nullptr};
}

void SetPassTemplateBuilder(IPassTemplateBuilder* builder)
{
    g_builder.store(builder);
}

IPassTemplateBuilder* GetPassTemplateBuilder()
{
    return g_builder.load();
}
