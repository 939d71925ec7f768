#pragma once
// The application shell's texts in the string table, per language.

// Registers them once; later calls do nothing. Any thread.
void RegisterShellTexts();
