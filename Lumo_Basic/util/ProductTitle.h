#pragma once
// The program's title for title blocks, exchange-file headers and the about
// box: product name and version of the identity record.

#include <string>

// "%s %s" with the product name and the version text, every comma replaced by
// a point. Built on the first call (again while it comes out empty) and kept
// for the process's lifetime; any thread.
std::string GetProductTitle();
