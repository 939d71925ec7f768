#pragma once
// One linked GLSL program and what reflection found in it: active uniforms,
// attributes, and per stage the subroutines and subroutine uniforms, looked
// up by name by the draw code.

#include <map>
#include <string>
#include <string_view>
#include <vector>

struct SShaderLineOrigin;

struct ShaderVariable {
    std::string name;
    int location = -1; // -1 when GL has none
    unsigned type = 0; // GL type enum
};

struct ShaderSubroutine {
    std::string name;
    int index = -1;
};

struct ShaderSubroutineUniform {
    std::string name;
    int location = -1;
    std::vector<ShaderSubroutine> compatible;
};

// Stage codes of the reflection tables, visited in this order.
enum ShaderStageCode : int {
    STAGE_VERTEX = 0,
    STAGE_FRAGMENT = 1,
    STAGE_GEOMETRY = 2,
    STAGE_TESS_CONTROL = 3,
    STAGE_TESS_EVALUATION = 4,
    STAGE_COMPUTE = 5,
};

// Compiles a shader whose source is set. On failure logs the driver's
// messages with the source name and line of each (see AnnotateShaderLog) and
// throws CGLException naming the source. Needs a current context.
void CompileShader(unsigned shader, const std::string& sourceName, const std::vector<SShaderLineOrigin>& origins);

class CGLProgram {
public:
    // Creates the GL program object (needs a current context).
    CGLProgram();
    CGLProgram(const CGLProgram&) = delete;
    CGLProgram& operator=(const CGLProgram&) = delete;
    // Deletes the program now when the context is current here, else at the
    // next frame.
    ~CGLProgram();

    unsigned Name() const { return m_name; }
    bool IsLinked() const { return m_linked; }

    void Attach(unsigned shader);
    // Links the attached shaders and fills the tables. On failure logs the
    // driver's message under the program's name, deletes the program object
    // and throws CGLException naming the program.
    void Link(const std::string& programName);

    // Linear search by exact name; NotFound() when absent.
    const ShaderVariable& FindUniform(std::string_view name) const;
    const ShaderVariable& FindAttribute(std::string_view name) const;
    // The shared "absent" entry: empty name, location -1, type GL_INT.
    static const ShaderVariable& NotFound();
    static bool IsAbsent(const ShaderVariable& v) { return &v == &NotFound(); }

    const std::vector<ShaderVariable>& Uniforms() const { return m_uniforms; }
    const std::vector<ShaderVariable>& Attributes() const { return m_attributes; }
    // Tables of one stage; empty when the stage has none (or no shader).
    const std::vector<ShaderSubroutine>& Subroutines(int stage) const;
    const std::vector<ShaderSubroutineUniform>& SubroutineUniforms(int stage) const;
    bool HasSubroutineTables(int stage) const { return m_subroutines.count(stage) != 0; }

private:
    void Reflect();

    std::vector<ShaderVariable> m_uniforms;
    std::vector<ShaderVariable> m_attributes;
    std::map<int, std::vector<ShaderSubroutine>> m_subroutines;
    std::map<int, std::vector<ShaderSubroutineUniform>> m_subroutineUniforms;
    unsigned m_name = 0;
    bool m_linked = false;
};
