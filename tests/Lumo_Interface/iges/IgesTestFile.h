#pragma once
// Small IGES files written by the tests: a start record, the global
// parameters, two directory records per entity and its parameter records.
#include <string>
#include <vector>

#include <fmt/format.h>

namespace igestest {

struct SEntity {
    int type;
    std::string parameters;   // after the type number, ending with ';'
    int form = 0;
    std::string status = "00000000";
    int color = 0;
    int transform = 0;
    std::string label = "";
    int subscript = 0;
};

// The global section of a millimetre file; unit flag and delimiters are the
// parts the tests vary.
inline std::string GlobalSection(int unitFlag = 2, const std::string& unitName = "2HMM")
{
    return fmt::format("1H,,1H;,4Htest,8Htest.igs,4Htest,4Htest,32,38,6,308,15,4Htest,1.0,{},{},1,1.0,"
                       "15H20260101.000000,1.0E-6,100.0,4Hnone,4Hnone,11,0;",
                       unitFlag, unitName);
}

// Parameter text is cut into records of 64 columns wherever it stands, so
// that fields and Hollerith texts also run across records.
inline std::string MakeIges(const std::vector<SEntity>& entities, const std::string& global = GlobalSection())
{
    std::string text;
    auto line = [&text](std::string data, char section, int sequence, std::size_t width = 72) {
        data.resize(width, ' ');
        text += data + fmt::format("{:c}{:7d}\n", section, sequence);
    };
    line("written by the tests", 'S', 1);
    int g = 0;
    for (std::size_t at = 0; at < global.size(); at += 72)
        line(global.substr(at, 72), 'G', ++g);

    std::vector<std::vector<std::string>> parameterLines;
    for (const SEntity& e : entities) {
        const std::string data = fmt::format("{},{}", e.type, e.parameters);
        std::vector<std::string> chunks;
        for (std::size_t at = 0; at < data.size(); at += 64)
            chunks.push_back(data.substr(at, 64));
        parameterLines.push_back(chunks);
    }
    int d = 0;
    int p = 1;
    for (std::size_t i = 0; i < entities.size(); ++i) {
        const SEntity& e = entities[i];
        line(fmt::format("{:8d}{:8d}{:8d}{:8d}{:8d}{:8d}{:8d}{:8d}{:>8}", e.type, p, 0, 1, 0, 0, e.transform, 0,
                         e.status),
             'D', ++d);
        line(fmt::format("{:8d}{:8d}{:8d}{:8d}{:8d}{:8}{:8}{:>8}{:8d}", e.type, 0, e.color,
                         parameterLines[i].size(), e.form, "", "", e.label, e.subscript),
             'D', ++d);
        p += static_cast<int>(parameterLines[i].size());
    }
    int sequence = 0;
    for (std::size_t i = 0; i < entities.size(); ++i)
        for (const std::string& chunk : parameterLines[i]) {
            std::string data = chunk;
            data.resize(64, ' ');
            line(data + fmt::format("{:8d}", 2 * static_cast<int>(i) + 1).substr(1), 'P', ++sequence);
        }
    line(fmt::format("S{:7d}G{:7d}D{:7d}P{:7d}", 1, g, d, sequence), 'T', 1);
    return text;
}

} // namespace igestest
