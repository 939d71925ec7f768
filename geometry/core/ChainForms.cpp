/*
 * Keeps one shared set of chain functions, replaced as a whole.
 */
#include "geometry/core/ChainForms.h"

namespace {
SChainForms g_forms;
}

void SetChainForms(const SChainForms& forms)
{
    g_forms = forms;
}

const SChainForms& GetChainForms()
{
    return g_forms;
}
