#pragma once
// The header information of a STEP file (FILE_DESCRIPTION, FILE_NAME,
// FILE_SCHEMA). Texts are UTF-8.

#include <string>
#include <vector>

struct SP21Header {
    std::vector<std::string> description;
    std::string name;
    std::string implementationLevel = "2;1";
    std::string timeStamp;
    std::vector<std::string> author;
    std::vector<std::string> organization;
    std::string preprocessorVersion;
    std::string originatingSystem;
    std::string authorization;
    std::vector<std::string> schemaIdentifiers;
};
