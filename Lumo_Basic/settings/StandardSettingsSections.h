#pragma once
// Wires the program's settings into the sections: global and print settings,
// colour setups and the five profile lists with their feature switches and
// built-in entries. Called once at start-up, before InitDefaultSettings (an
// explicit call, so no static initialiser of a library decides it).

void RegisterStandardSettingsSections();
