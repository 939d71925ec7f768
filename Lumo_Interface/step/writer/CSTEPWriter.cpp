/*
 * Collects STEP records in memory and later prints them as Part 21 text. The header and data
 * writers first point `section` at one of the two vectors in the caller's SP21Sections, and the
 * Add functions append to whichever vector it points at, so the section has to be chosen before a
 * record is added. Numbers come from the shared counter just before a record is built, which keeps
 * references pointing backwards. WriteText runs last and walks both vectors in the order they were
 * filled, without changing them.
 */
#include "Lumo_Interface/step/writer/CSTEPWriter.h"

#include "Lumo_Interface/step/CP21Writer.h"
#include "Lumo_Interface/step/SP21Header.h"

#include "geometry/core/CVertex.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace {

SP21Value StringList(const std::vector<std::string>& texts)
{
    std::vector<SP21Value> list;
    for (const std::string& text : texts)
        list.push_back(SP21Value::MakeString(text));
    return SP21Value(std::move(list));
}

SP21Value Triple(double x, double y, double z)
{
    return SP21Value(std::vector<SP21Value>{SP21Value(x), SP21Value(y), SP21Value(z)});
}

// A record of another kind returns before the terminator, so no stray ";" reaches the text.
void WriteRecord(CP21Writer& out, const SP21Record& record)
{
    if (record.kind == SP21Record::Instance) {
        out.WriteInstanceName(record.number);
        out.Emit("=");
        out.WriteValue(record.value);
    } else if (record.kind == SP21Record::HeaderEntity) {
        out.WriteValue(record.value);
    } else {
        return;
    }
    out.Emit(";\r\n");
}

} // namespace

SP21Value ReferenceList(std::uint64_t number)
{
    // The 64-bit unsigned type is what makes this a reference; an int would become a plain
    // integer.
    return SP21Value(std::vector<SP21Value>{SP21Value(number)});
}

CSTEPWriter::CSTEPWriter(const SP21Header* header_, const SSTEPProduct* model_, SP21Sections& sections)
    : header(header_), model(model_), section(&sections.header), m_sections(sections)
{
}

void CSTEPWriter::AddInstanceRecord(std::uint64_t number, std::string_view keyword, std::vector<SP21Value> attributes)
{
    // The counter has 64 bits but a record stores 32, so 4294967295 is the last number that fits.
    // Checking before the cast stops 4294967296 from wrapping to 0.
    if (number > UINT32_MAX)
        throw std::length_error("STEP writer: too many records");
    SP21Record record;
    record.kind = SP21Record::Instance;
    record.number = static_cast<std::uint32_t>(number);
    record.value = keyword.empty() ? SP21Value::MakeComplex(std::move(attributes))
                                   : SP21Value(std::string(keyword), std::move(attributes));
    section->push_back(std::move(record));
}

void CSTEPWriter::AddHeaderEntity(std::string keyword, std::vector<SP21Value> parameters)
{
    SP21Record record;
    record.kind = SP21Record::HeaderEntity;
    record.value = SP21Value(std::move(keyword), std::move(parameters));
    section->push_back(std::move(record));
}

std::uint64_t CSTEPWriter::WriteCartesianPoint(const CVertex& p)
{
    const std::uint64_t n = TakeNumber();
    AddInstance(n, "CARTESIAN_POINT", "", Triple(p.x, p.y, p.z));
    return n;
}

std::uint64_t CSTEPWriter::WriteDirection(const CVektor& v)
{
    const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // For (0, 3, 4) the length is 5 and f is 0.2, giving (0, 0.6, 0.8). A zero vector keeps f = 1,
    // which avoids the division by zero.
    const double f = length < 1e-20 ? 1.0 : 1.0 / length;
    const std::uint64_t n = TakeNumber();
    AddInstance(n, "DIRECTION", "", Triple(v.x * f, v.y * f, v.z * f));
    return n;
}

void CSTEPWriter::WriteHeaderSection()
{
    section = &m_sections.header;
    const SP21Header empty;
    // Without a header the same three entities are still written, filled from a default
    // SP21Header.
    const SP21Header& h = header ? *header : empty;
    AddHeaderEntity("FILE_DESCRIPTION", {StringList(h.description), SP21Value::MakeString("2;1")});
    AddHeaderEntity("FILE_NAME", {SP21Value::MakeString(h.name), SP21Value::MakeString(h.timeStamp),
                                  StringList(h.author), StringList(h.organization),
                                  SP21Value::MakeString(h.preprocessorVersion),
                                  SP21Value::MakeString(h.originatingSystem), SP21Value::MakeString(h.authorization)});
    AddHeaderEntity("FILE_SCHEMA", {StringList({kSchema})});
}

void CSTEPWriter::WriteText(CP21Writer& out) const
{
    out.Emit("ISO-10303-21;\r\n");
    out.Emit("HEADER;\r\n");
    for (const SP21Record& record : m_sections.header)
        WriteRecord(out, record);
    out.Emit("ENDSEC;\r\n");
    out.Emit("DATA;\r\n");
    for (const SP21Record& record : m_sections.data)
        WriteRecord(out, record);
    out.Emit("ENDSEC;\r\n");
    out.Emit("END-ISO-10303-21;\r\n");
}
