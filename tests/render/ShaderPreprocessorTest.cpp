/*
 * Checks the step that flattens shader sources before they are compiled: lines are trimmed,
 * includes are replaced by registered texts, and each output line remembers where it came from.
 * AnnotateShaderLog later uses those origins to turn line numbers in a compiler log into file and
 * line. The fixture registers the include texts before each test, including one that includes
 * itself.
 */
#include "render/CGLException.h"
#include "render/CShaderPreprocessor.h"

#include <gtest/gtest.h>

namespace {

struct SExpandCase {
    const char* what;
    const char* source;
    const char* expected;
};

class ShaderPreprocessor : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The leading blanks and the carriage return are there on purpose, to show that included
        // lines are trimmed like those of the main source.
        RegisterShaderInclude("inner.glsl", "  float inner;\r\n");
        RegisterShaderInclude("outer.glsl", "#include \"inner.glsl\"\nfloat outer;\n");
        RegisterShaderInclude("loop.glsl", "#include \"loop.glsl\"\n");
    }
};

TEST_F(ShaderPreprocessor, ExpandsIncludesAndTrimsLines)
{
    // An included text keeps its final line break and the directive's own line adds another, so an
    // include leaves a blank line behind it. With two levels, as in outer.glsl, there is one after
    // each.
    const SExpandCase cases[] = {
        {"plain lines lose blanks and carriage returns", "  #version 430\r\n\tvoid main() {}  \n",
         "#version 430\nvoid main() {}\n"},
        {"directive name in any case, blanks around the argument", "   #INCLUDE   \"inner.glsl\"  \n",
         "float inner;\n\n"},
        {"included texts are expanded themselves", "#include \"outer.glsl\"\n", "float inner;\n\nfloat outer;\n\n"},
        {"a blank after '#' makes an ordinary line", "# include \"nowhere\"\n", "# include \"nowhere\"\n"},
        {"other directives pass, continued defines keep their backslash", "#define A \\\n  1\n",
         "#define A \\\n1\n"},
        {"a line of blanks becomes empty", " \t \n", "\n"},
    };
    for (const SExpandCase& c : cases)
        EXPECT_EQ(PreprocessShaderSource(c.source), c.expected) << c.what;
}

TEST_F(ShaderPreprocessor, RejectsBadIncludes)
{
    // The first three lack one or both quotes around the name, so they fail before any lookup. The
    // last is well formed but names a text that was not registered.
    const struct {
        const char* source;
        const char* message;
    } cases[] = {
        {"#include inner.glsl", "Invalid #include directive, expected string parameter."},
        {"#include \"inner.glsl", "Invalid #include directive, expected string parameter."},
        {"#include \"", "Invalid #include directive, expected string parameter."},
        {"#include \"missing.glsl\"", "Could not find include: \"missing.glsl\""},
    };
    for (const auto& c : cases) {
        try {
            PreprocessShaderSource(c.source);
            // Reached only if no exception came, which would otherwise let a bad directive pass
            // unnoticed.
            ADD_FAILURE() << c.source << " was accepted";
        } catch (const CGLException& e) {
            EXPECT_EQ(e.GetMessageText(), c.message) << c.source;
        }
    }
    // A cycle ends with an error, not with the stack.
    EXPECT_THROW(PreprocessShaderSource("#include \"loop.glsl\""), CGLException);
}

TEST_F(ShaderPreprocessor, CompilerMessagesPointAtTheSourceLine)
{
    std::vector<SShaderLineOrigin> origins;
    const std::string flat = PreprocessShaderSource("#version 400\n#include \"outer.glsl\"\nbroken here;\n",
                                                    "main.frag", origins);
    ASSERT_EQ(flat, "#version 400\nfloat inner;\n\nfloat outer;\n\nbroken here;\n");
    // One origin for each flattened line, blank ones included; a missing entry would shift all
    // later messages.
    ASSERT_EQ(origins.size(), 6u);
    const struct {
        const char* log;
        const char* annotated;
    } cases[] = {
        {"0:6(1): error: syntax error", "main.frag:3: 0:6(1): error: syntax error\n"},
        {"ERROR: 0:2: 'inner' : redefinition", "inner.glsl:1: ERROR: 0:2: 'inner' : redefinition\n"},
        {"0:4(7): warning: unused", "outer.glsl:2: 0:4(7): warning: unused\n"},
        {"error: no place given", "error: no place given\n"},
        {"0:99(1): error: past the end", "0:99(1): error: past the end\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AnnotateShaderLog(c.log, origins), c.annotated) << c.log;
}

} // namespace
