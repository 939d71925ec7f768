#pragma once
// The line preprocessor every shader source passes before compilation: it
// resolves #include "name" from a process-wide registry of include texts and
// trims every line. The GLSL compiler sees one flat text; the preprocessor
// also tells for each output line which source and line it came from, so a
// compiler message can name the file the developer has to open.

#include <string>
#include <vector>

struct SShaderLineOrigin {
    std::string source; // source or include name
    int line = 0;       // 1-based line in it
};

// Stores (or replaces) the text of an include name (exact match).
void RegisterShaderInclude(const std::string& name, std::string text);

// Expands the source: every line trimmed of " \t\r\n" and ended with a line
// feed; a line "#include "name"" (directive name in any case) is replaced by
// the expanded text of the registered include and a line feed. Throws
// CGLException on a malformed or unknown include and on includes nested
// deeper than 32 (a cycle).
std::string PreprocessShaderSource(const std::string& source);
// The same, and fills `origins` with one entry per output line.
std::string PreprocessShaderSource(const std::string& source, const std::string& sourceName,
                                   std::vector<SShaderLineOrigin>& origins);

// Rewrites a compiler log so that each message that points at a line of the
// flat text ("0:12(5): error: ..." or "ERROR: 0:12: ...") starts with the
// source and line it came from ("standard.frag:10: 0:12(5): error: ...").
std::string AnnotateShaderLog(const std::string& log, const std::vector<SShaderLineOrigin>& origins);
