/*
 * Compiles shaders, links them into a program and records what the linked program offers, so that
 * later lookups by name search plain tables instead of asking GL. The caller runs CompileShader,
 * hands the shaders to Attach and then calls Link, which ends with Reflect. The shaders must still
 * be attached at that point, because Reflect learns from them which stages are present. A failed
 * compile or link is logged in full and thrown as a CGLException that carries the first line of
 * the log.
 */
#include <epoxy/gl.h>

#include "render/CGLProgram.h"

#include "Lumo_Basic/log/Log.h"
#include "platform/gl/IGLContextBinder.h"
#include "render/CGLDeletable.h"
#include "render/CGLException.h"
#include "render/CShaderPreprocessor.h"

namespace {

// Names longer than this are cut by GL; a lookup of the full name then fails.
constexpr GLsizei kNameBuffer = 80;

// Indexed by ShaderStageCode, so the order here must follow that enum: entry 2 is the geometry
// stage in both.
const GLenum kStageEnums[] = {GL_VERTEX_SHADER,          GL_FRAGMENT_SHADER,        GL_GEOMETRY_SHADER,
                              GL_TESS_CONTROL_SHADER,    GL_TESS_EVALUATION_SHADER, GL_COMPUTE_SHADER};

std::string ShaderInfoLog(GLuint shader)
{
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0)
        return {};
    // GL counts the closing null in this length, so a message of 11 characters reports 12. The cut
    // at the first null below removes it; without that the null would end up inside the log text.
    std::string log(static_cast<size_t>(length), '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
    return log;
}

std::string ProgramInfoLog(GLuint program)
{
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0)
        return {};
    std::string log(static_cast<size_t>(length), '\0');
    glGetProgramInfoLog(program, length, nullptr, log.data());
    log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
    return log;
}

std::string NameFromBuffer(const char* buffer, GLsizei length)
{
    // A negative length would turn into a huge size_t, so it is raised to 0 and gives an empty
    // name.
    return std::string(buffer, static_cast<size_t>(std::max<GLsizei>(0, length)));
}

} // namespace

void CompileShader(unsigned shader, const std::string& sourceName, const std::vector<SShaderLineOrigin>& origins)
{
    glCompileShader(shader);
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == GL_TRUE)
        return;
    const std::string log = AnnotateShaderLog(ShaderInfoLog(shader), origins);
    WriteLog(LOG_SEVERE, "Shader compilation failed! " + sourceName + ":\n" + log);
    // The first annotated message names the source and line to open.
    std::string first = log.substr(0, log.find('\n'));
    // A driver may fail without a message; the source name then stands in for the empty first
    // line.
    throw CGLException("Shader compilation failed. " + (first.empty() ? sourceName : first));
}

CGLProgram::CGLProgram()
{
    if (IsGLContextCurrentOnThisThread())
        m_name = glCreateProgram();
}

CGLProgram::~CGLProgram()
{
    if (m_name == 0)
        return;
    // With the context current the program goes at once; otherwise its name waits in the shared
    // queue for the next FlushDeleted.
    if (IsGLContextCurrentOnThisThread())
        glDeleteProgram(m_name);
    else
        QueueGLDeletion(m_name, GL_PROGRAM);
}

void CGLProgram::Attach(unsigned shader)
{
    glAttachShader(m_name, shader);
}

void CGLProgram::Link(const std::string& programName)
{
    glLinkProgram(m_name);
    GLint status = GL_FALSE;
    glGetProgramiv(m_name, GL_LINK_STATUS, &status);
    if (status != GL_TRUE) {
        const std::string log = ProgramInfoLog(m_name);
        WriteLog(LOG_SEVERE, "Linking shader program failed. " + programName + ":\n" + log);
        glDeleteProgram(m_name);
        // With the name at 0 the destructor returns early; otherwise it would delete the same name
        // a second time.
        m_name = 0;
        throw CGLException("Program linking failed. " + programName + ": " + log.substr(0, log.find('\n')));
    }
    m_linked = true;
    Reflect();
}

void CGLProgram::Reflect()
{
    char buffer[kNameBuffer];
    GLint count = 0;
    glGetProgramiv(m_name, GL_ACTIVE_UNIFORMS, &count);
    // The assign drops the entries of an earlier link, so the table describes the latest one.
    // References returned by FindUniform before that no longer hold.
    m_uniforms.assign(static_cast<size_t>(std::max(0, count)), ShaderVariable{});
    for (GLint i = 0; i < count; ++i) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(m_name, static_cast<GLuint>(i), kNameBuffer, &length, &size, &type, buffer);
        ShaderVariable& v = m_uniforms[static_cast<size_t>(i)];
        v.name = NameFromBuffer(buffer, length);
        // Uniforms that live in a uniform block are active too, but have no location, so they stay
        // in the table with -1. FindUniform still finds them, and IsAbsent is false for them.
        v.location = glGetUniformLocation(m_name, v.name.c_str());
        v.type = type;
    }

    count = 0;
    glGetProgramiv(m_name, GL_ACTIVE_ATTRIBUTES, &count);
    m_attributes.assign(static_cast<size_t>(std::max(0, count)), ShaderVariable{{}, -1, GL_INT});
    for (GLint i = 0; i < count; ++i) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveAttrib(m_name, static_cast<GLuint>(i), kNameBuffer, &length, &size, &type, buffer);
        ShaderVariable& v = m_attributes[static_cast<size_t>(i)];
        v.name = NameFromBuffer(buffer, length);
        v.location = glGetAttribLocation(m_name, v.name.c_str());
        v.type = type;
    }

    m_subroutines.clear();
    m_subroutineUniforms.clear();
    GLint attachedCount = 0;
    glGetProgramiv(m_name, GL_ATTACHED_SHADERS, &attachedCount);
    // The attached shaders are asked for their types below to learn which stages the program has.
    std::vector<GLuint> attached(static_cast<size_t>(std::max(0, attachedCount)));
    if (attachedCount > 0)
        glGetAttachedShaders(m_name, attachedCount, nullptr, attached.data());
    for (int stage = STAGE_VERTEX; stage <= STAGE_COMPUTE; ++stage) {
        const GLenum stageEnum = kStageEnums[stage];
        // Stages without a shader have no tables; asking GL about them is an error.
        bool present = false;
        for (GLuint s : attached) {
            GLint type = 0;
            glGetShaderiv(s, GL_SHADER_TYPE, &type);
            present = present || static_cast<GLenum>(type) == stageEnum;
        }
        if (!present)
            continue;
        GLint subroutineCount = 0;
        glGetProgramStageiv(m_name, stageEnum, GL_ACTIVE_SUBROUTINES, &subroutineCount);
        // Indexing the map creates the entry even when the stage has no subroutines.
        // HasSubroutineTables therefore tells that a shader of the stage is attached, not that its
        // tables hold anything.
        std::vector<ShaderSubroutine>& subs = m_subroutines[stage];
        subs.resize(static_cast<size_t>(std::max(0, subroutineCount)));
        for (GLint k = 0; k < subroutineCount; ++k) {
            GLsizei length = 0;
            glGetActiveSubroutineName(m_name, stageEnum, static_cast<GLuint>(k), kNameBuffer, &length, buffer);
            // The loop counter is the index GL knows the subroutine by, and it is the value handed
            // back to GL when one is selected.
            subs[static_cast<size_t>(k)] = {NameFromBuffer(buffer, length), k};
        }
        GLint uniformCount = 0;
        glGetProgramStageiv(m_name, stageEnum, GL_ACTIVE_SUBROUTINE_UNIFORMS, &uniformCount);
        std::vector<ShaderSubroutineUniform>& uniforms = m_subroutineUniforms[stage];
        uniforms.resize(static_cast<size_t>(std::max(0, uniformCount)));
        for (GLint k = 0; k < uniformCount; ++k) {
            ShaderSubroutineUniform& u = uniforms[static_cast<size_t>(k)];
            GLint compatibleCount = 0;
            glGetActiveSubroutineUniformiv(m_name, stageEnum, static_cast<GLuint>(k), GL_NUM_COMPATIBLE_SUBROUTINES,
                                           &compatibleCount);
            // GL lists the compatible subroutines as indices into the table filled above, so that
            // loop has to run first. With subs {a, b, c} and indices {2, 0}, the uniform gets
            // copies of c and a, each with its own GL index.
            std::vector<GLint> indices(static_cast<size_t>(std::max(0, compatibleCount)));
            if (compatibleCount > 0)
                glGetActiveSubroutineUniformiv(m_name, stageEnum, static_cast<GLuint>(k), GL_COMPATIBLE_SUBROUTINES,
                                               indices.data());
            u.compatible.clear();
            for (GLint index : indices)
                if (index >= 0 && index < static_cast<GLint>(subs.size()))
                    u.compatible.push_back(subs[static_cast<size_t>(index)]);
            GLsizei length = 0;
            glGetActiveSubroutineUniformName(m_name, stageEnum, static_cast<GLuint>(k), kNameBuffer, &length, buffer);
            u.name = NameFromBuffer(buffer, length);
            u.location = glGetSubroutineUniformLocation(m_name, stageEnum, u.name.c_str());
        }
    }
}

const ShaderVariable& CGLProgram::NotFound()
{
    // IsAbsent compares addresses, so there must be exactly one such object. A copy of it would no
    // longer count as absent.
    static const ShaderVariable absent{{}, -1, GL_INT};
    return absent;
}

const ShaderVariable& CGLProgram::FindUniform(std::string_view name) const
{
    for (const ShaderVariable& v : m_uniforms)
        if (v.name == name)
            return v;
    return NotFound();
}

const ShaderVariable& CGLProgram::FindAttribute(std::string_view name) const
{
    for (const ShaderVariable& v : m_attributes)
        if (v.name == name)
            return v;
    return NotFound();
}

const std::vector<ShaderSubroutine>& CGLProgram::Subroutines(int stage) const
{
    // A shared empty list lets the method return a reference without adding an entry to the map,
    // which would change what HasSubroutineTables reports.
    static const std::vector<ShaderSubroutine> none;
    auto it = m_subroutines.find(stage);
    return it == m_subroutines.end() ? none : it->second;
}

const std::vector<ShaderSubroutineUniform>& CGLProgram::SubroutineUniforms(int stage) const
{
    static const std::vector<ShaderSubroutineUniform> none;
    auto it = m_subroutineUniforms.find(stage);
    return it == m_subroutineUniforms.end() ? none : it->second;
}
