#pragma once
// English texts of the pass design in the program's string table.

// Registers them; later calls do nothing. Runs at start-up and before the
// first use of a text, so tools and tests without start-up see them too.
void RegisterPassDesignTexts();
