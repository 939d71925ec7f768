#pragma once
// The one exception of the STEP reader and writer.
//
// Carries the STEP file's name as the thrower knows it, the input line and
// column (1-based; 0 when unknown to the evaluator, NoPosition when there is
// none) and a short detail text. GetMessage builds the sentence shown to the
// user from these four.

#include "Lumo_Basic/exception/CExceptionBase.h"

#include <cstdint>
#include <limits>
#include <string>

class CSTEPException : public CExceptionBase {
public:
    // Line and column of an error that has no place in the input.
    static constexpr std::uint64_t NoPosition = std::numeric_limits<std::uint64_t>::max();

    // Throwing sources.
    static constexpr const char* SourceStep = "step";
    static constexpr const char* SourceP21 = "step_p21";
    static constexpr const char* SourceEvaluator = "step_evaluator";
    static constexpr const char* SourceCommon = "step_common";

    CSTEPException(int sourceLine, const char* sourceFile, std::string fileName, std::uint64_t line,
                   std::uint64_t column, std::string detail, std::string userText = {});
    // An evaluator error: no file name, line and column 0.
    CSTEPException(int sourceLine, std::string detail, std::string userText = {});
    CSTEPException(const CSTEPException&) = default;
    CSTEPException& operator=(const CSTEPException&) = default;
    ~CSTEPException() override;

    // "Error reading STEP file <name> at line <l> in column <c>: <detail>.";
    // line and column print as 32-bit unsigned numbers.
    std::string GetMessage() const override;

    const std::string& GetFileName() const { return m_fileName; }
    void SetFileName(std::string fileName) { m_fileName = std::move(fileName); }
    std::uint64_t GetInputLine() const { return m_inputLine; }
    std::uint64_t GetInputColumn() const { return m_inputColumn; }
    const std::string& GetDetail() const { return m_detail; }

private:
    std::string m_fileName;
    std::uint64_t m_inputLine;
    std::uint64_t m_inputColumn;
    std::string m_detail;
};
