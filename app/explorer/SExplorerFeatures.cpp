/*
 * Holds one process-wide set of explorer switches, created on first use and shared by reference.
 */
#include "app/explorer/SExplorerFeatures.h"

SExplorerFeatures& GetExplorerFeatures()
{
    static SExplorerFeatures features;
    return features;
}
