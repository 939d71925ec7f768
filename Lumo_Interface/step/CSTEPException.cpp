/*
 * Holds an error's place in the STEP input with its detail text, and formats them into the user's
 * sentence only when GetMessage is called, so a name set later through SetFileName still appears.
 */
#include "Lumo_Interface/step/CSTEPException.h"

#include <fmt/format.h>

#include <utility>

CSTEPException::CSTEPException(int sourceLine, const char* sourceFile, std::string fileName, std::uint64_t line,
                               std::uint64_t column, std::string detail, std::string userText)
    : CExceptionBase(std::move(userText), sourceLine, sourceFile),
      m_fileName(std::move(fileName)),
      m_inputLine(line),
      m_inputColumn(column),
      m_detail(std::move(detail))
{
}

// Leaves the file name empty and the position 0; CSTEPFile::Read catches such errors from Generate
// and throws them anew with its path.
CSTEPException::CSTEPException(int sourceLine, std::string detail, std::string userText)
    : CSTEPException(sourceLine, SourceEvaluator, {}, 0, 0, std::move(detail), std::move(userText))
{
}

CSTEPException::~CSTEPException() = default;

std::string CSTEPException::GetMessage() const
{
    // The text prints positions as 32-bit numbers, so "no position" reads 4294967295.
    return fmt::format("Error reading STEP file {} at line {} in column {}: {}.", m_fileName,
                       static_cast<std::uint32_t>(m_inputLine), static_cast<std::uint32_t>(m_inputColumn), m_detail);
}
