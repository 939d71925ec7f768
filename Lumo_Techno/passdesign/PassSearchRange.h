#pragma once
// What the pass-count search and the reduction distribution both ask of a
// plan: the range of pass counts searched, and a position's product area.

#include <utility>

class CWalzprodukt;

// The search range of the finished product's index for a count of pre-passes.
std::pair<int, int> PassSearchRange(int prePassCount);

// The product area of a position of a product; 0 where it has no section.
double ProductAreaAt(const CWalzprodukt* product, int position);
