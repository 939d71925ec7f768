#pragma once
// The program's identity: product name, identity string, version text and
// release date. The log file, the product title, the update check, message
// titles and the CAD writers read it; start-up may overwrite it before any of
// them runs, and nothing changes it afterwards, so readers need no lock.

#include <cstdint>
#include <ctime>
#include <string>

struct SProductIdentity {
    // Compared with 4 by the export profiles and the about box.
    std::uint16_t productKind = 4;
    std::uint16_t productSubKind = 1;
    std::string productName = "Kestrova";
    // Names the creating system in exchange files.
    std::string identString = "Kestrova_110";
    std::string versionText = "1.10";
    // Broken-down local time of the release (30 April 2024, midnight).
    std::tm releaseDate = MakeReleaseDate(2024, 4, 30);

    static std::tm MakeReleaseDate(int year, int month, int day);
};

// The process-wide record, filled with this build's values; the application
// copies its own values into it at the very start of start-up.
SProductIdentity& GetProductIdentity();
