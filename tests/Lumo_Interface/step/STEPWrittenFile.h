#pragma once
// A written STEP file read back record by record with our own parser, and
// the structure its shells must have to be read as solids elsewhere.
#include "P21TestSupport.h"

#include "geometry/core/CVertex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace p21test {

// One record of a written file, by number.
class CWrittenFile {
public:
    explicit CWrittenFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        m_text = text.str();
        m_sections = ParseText(m_text, path);
        for (const SP21Record& r : m_sections.data)
            m_byNumber[r.number] = &r;
    }

    const std::string& Text() const { return m_text; }
    const SP21Sections& Sections() const { return m_sections; }

    const SP21Value& Body(std::uint64_t n) const { return m_byNumber.at(n)->value; }
    // The keyword of a simple instance, "()" for a complex one.
    std::string Keyword(std::uint64_t n) const
    {
        const SP21Value& v = Body(n);
        return v.kind == P21ValueKind::Typed ? v.Typed().name : std::string("()");
    }
    SP21Values Params(std::uint64_t n) const { return Body(n).Typed().parameters; }
    std::vector<std::string> Keywords() const
    {
        std::vector<std::string> out;
        for (const SP21Record& r : m_sections.data)
            out.push_back(Keyword(r.number));
        return out;
    }
    // Numbers of the simple instances with the keyword, in file order.
    std::vector<std::uint64_t> Find(const std::string& keyword) const
    {
        std::vector<std::uint64_t> out;
        for (const SP21Record& r : m_sections.data)
            if (Keyword(r.number) == keyword)
                out.push_back(r.number);
        return out;
    }
    CVertex Point(std::uint64_t n) const
    {
        EXPECT_EQ(Keyword(n), "CARTESIAN_POINT");
        const auto& xyz = Params(n).at(1).Elements();
        return CVertex(xyz.at(0).Real(), xyz.at(1).Real(), xyz.at(2).Real());
    }

    // Every reference names an instance written before the one that holds it.
    void ExpectReferencesBackwards() const
    {
        std::uint64_t expected = 1;
        for (const SP21Record& r : m_sections.data) {
            EXPECT_EQ(r.number, expected++) << "numbers ascend without gaps";
            ExpectReferencesBelow(r.value, r.number);
        }
    }

private:
    void ExpectReferencesBelow(const SP21Value& v, std::uint64_t limit) const
    {
        switch (v.kind) {
        case P21ValueKind::Reference:
            EXPECT_GT(v.Reference(), 0u);
            EXPECT_LT(v.Reference(), limit);
            break;
        case P21ValueKind::List:
        case P21ValueKind::Complex:
            for (const SP21Value& e : v.Elements())
                ExpectReferencesBelow(e, limit);
            break;
        case P21ValueKind::Typed:
            for (const SP21Value& e : v.Typed().parameters)
                ExpectReferencesBelow(e, limit);
            break;
        default:
            break;
        }
    }

    std::string m_text;
    SP21Sections m_sections;
    std::map<std::uint64_t, const SP21Record*> m_byNumber;
};


// What a shell of faces holds, read entity by entity.
struct SShellStructure {
    int faces = 0;
    int edges = 0;
    // Loops whose oriented edges do not follow each other end to start.
    int openLoops = 0;
    // Edges not used exactly once in each direction by the shell's loops.
    int freeEdges = 0;
    // Bare surfaces and other members that are no face.
    int notFaces = 0;
};

inline SShellStructure ReadShell(const CWrittenFile& file, std::uint64_t shell)
{
    SShellStructure s;
    std::map<std::uint64_t, std::pair<int, int>> uses; // edge -> (forward, backward)
    for (const SP21Value& member : file.Params(shell).at(1).Elements()) {
        const std::uint64_t face = member.Reference();
        if (file.Keyword(face) != "ADVANCED_FACE") {
            ++s.notFaces;
            continue;
        }
        ++s.faces;
        for (const SP21Value& boundRef : file.Params(face).at(1).Elements()) {
            const SP21Values bound = file.Params(boundRef.Reference());
            const bool boundSense = bound.at(2).Text() == "T";
            const std::uint64_t loop = bound.at(1).Reference();
            if (file.Keyword(loop) != "EDGE_LOOP") {
                ++s.openLoops;
                continue;
            }
            std::vector<std::pair<std::uint64_t, std::uint64_t>> steps; // vertex from, vertex to
            for (const SP21Value& orientedRef : file.Params(loop).at(1).Elements()) {
                const SP21Values oriented = file.Params(orientedRef.Reference());
                const std::uint64_t edge = oriented.at(3).Reference();
                const bool forward = (oriented.at(4).Text() == "T") == boundSense;
                const SP21Values curve = file.Params(edge);
                const std::uint64_t a = curve.at(1).Reference(), b = curve.at(2).Reference();
                steps.emplace_back(forward ? a : b, forward ? b : a);
                auto& count = uses[edge];
                (forward ? count.first : count.second)++;
            }
            for (std::size_t i = 0; i < steps.size(); ++i)
                if (steps[i].second != steps[(i + 1) % steps.size()].first) {
                    ++s.openLoops;
                    break;
                }
            if (steps.empty())
                ++s.openLoops;
        }
    }
    s.edges = static_cast<int>(uses.size());
    for (const auto& [edge, count] : uses)
        if (count.first != 1 || count.second != 1)
            ++s.freeEdges;
    return s;
}

} // namespace p21test
