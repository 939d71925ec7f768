/*
 * Sets up the GL side of a view: Create checks the context and its version, reads the limits and
 * sets the fixed state, then InitResources builds programs, uniform buffers and textures. Drawing
 * code then picks a program with UseProgram or EnsureProgram. Material, lights and subroutine
 * choices are stored in members first and reach GL through UploadMaterial and ApplySubroutines,
 * which do nothing unless the context is current and the object still alive. Destroy takes effect
 * once and lowers the live count, which must be zero before ReleaseGLResourcesAtExit frees the
 * process-wide resources.
 */
#include <epoxy/gl.h>

#include "render/CGLRenderContext.h"

#include "Lumo_Basic/host/MessageBox.h"
#include "Lumo_Basic/log/Log.h"
#include "Lumo_Basic/strings/StringTable.h"
#include "platform/gl/IGLContextBinder.h"
#include "render/CGLDeletable.h"
#include "render/CGLException.h"
#include "render/CGLProgram.h"
#include "render/CIsoTextureMap.h"
#include "render/CShaderPreprocessor.h"
#include "render/ShaderResources.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t kNoContextMessageId = 30480;
const SStringEntry kBuiltInTexts[] = {{kNoContextMessageId, "Could not create OpenGL context!"}};

// Raised in the constructor and lowered in Destroy, so an object that is destroyed but not yet
// deleted no longer counts.
std::atomic<int> g_liveCount{0};
// The limits are shared by the whole process. Zero here means they have not been read yet.
int g_maxTextureSize = 0;
int g_isoLayerSize = 0;
int g_maxArrayLayers = 0;

void ReportNoContext(const std::string& why)
{
    WriteLog(LOG_SEVERE, why);
    ShowMessageBox(LoadResourceStringOr(kNoContextMessageId, kBuiltInTexts), MB_OK);
    WriteLog(LOG_SEVERE, "Could not create OpenGL context!");
}

// The version the shaders need: 4.3 for storage buffers in the vertex stage.
bool HasRequiredVersion(std::string& version)
{
    const char* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    version = text ? text : "";
    // Epoxy reports the version as ten times the major number plus the minor one, so 4.3 is 43.
    return epoxy_gl_version() >= 43;
}

void QueryLimitsOnce()
{
    // If a query fails and leaves zero, the next context tries again.
    if (g_maxTextureSize != 0)
        return;
    glGetIntegerv(GL_MAX_ARRAY_TEXTURE_LAYERS, &g_maxArrayLayers);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &g_maxTextureSize);
    g_isoLayerSize = CGLRenderContext::IsoLayerSizeFor(g_maxTextureSize);
}

void SetGlobalState()
{
    glEnable(GL_DEPTH_TEST);
    // Only the colour target blends; pick ids and iso values are written as
    // they are.
    glDisable(GL_BLEND);
    // The plain glDisable above switches blending off for every draw buffer, so this indexed
    // enable has to come after it.
    glEnablei(GL_BLEND, 0);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_LINE_SMOOTH);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    // At equal depth the later fragment wins, so something drawn again at the same depth still
    // shows.
    glDepthFunc(GL_LEQUAL);
    // The passes set their polygon offset (faces pushed back, wires and
    // triangle edges at their depth); without this the offset is ignored and
    // the section lines and outlines lying on a face fight it for the depth,
    // showing as broken lines and stripes.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_MULTISAMPLE);
    // The triangle-edge colours rely on the first vertex of a segment.
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    glLineWidth(1.0f);
}

// The id is the resource number from which both the source text and its file name are loaded;
// programs refer to shaders by it.
struct SShaderBuild {
    int id;
    GLenum type;
};

// Build order of the shader objects.
constexpr SShaderBuild kShaders[] = {
    {361, GL_VERTEX_SHADER},   {360, GL_FRAGMENT_SHADER}, {410, GL_FRAGMENT_SHADER}, {364, GL_VERTEX_SHADER},
    {362, GL_FRAGMENT_SHADER}, {442, GL_FRAGMENT_SHADER}, {414, GL_VERTEX_SHADER},   {413, GL_FRAGMENT_SHADER},
    {440, GL_GEOMETRY_SHADER}, {441, GL_GEOMETRY_SHADER}, {501, GL_GEOMETRY_SHADER},
};

// A list of three shaders fills the array and has no closing 0, so readers must stop at the
// array's end.
struct SProgramBuild {
    GLProgramSlot slot;
    const char* name;
    int shaders[3];
};

// Link order of the programs; 0 ends a shader list.
constexpr SProgramBuild kPrograms[] = {
    {PROGRAM_STANDARD, "standard", {361, 360, 0}},
    {PROGRAM_UNSHADED, "unshaded", {361, 410, 0}},
    {PROGRAM_OVERLAY, "overlay", {364, 362, 0}},
    {PROGRAM_BACKGROUND, "background", {364, 442, 0}},
    {PROGRAM_GRID, "grid", {414, 413, 0}},
    {PROGRAM_POINT_CROSSES, "point crosses", {361, 440, 410}},
    {PROGRAM_TRIANGLE_EDGES, "triangle edges", {361, 441, 410}},
    {PROGRAM_NORMALS, "normals", {361, 501, 410}},
};

bool NearlyEqual(const float* a, const float* b, int n)
{
    for (int i = 0; i < n; ++i)
        if (std::fabs(a[i] - b[i]) > 1e-6f)
            return false;
    return true;
}

void SetLight(Light& l, float x, float y, float z, float intensity)
{
    l = Light{{x, y, z, 0.f}, {intensity, intensity, intensity, 0.f}};
}

} // namespace

// Red sits in the lowest byte, then green, blue and alpha. 0x800000FF gives diffuse red 1, green
// and blue 0 and alpha 128/255, about 0.5.
Material MaterialFromColor(uint32_t color)
{
    Material m{};
    const float alpha = static_cast<float>((color >> 24) & 0xFF) / 255.f;
    m.ambientColor[0] = m.ambientColor[1] = m.ambientColor[2] = 0.1f;
    m.diffuseColor[0] = static_cast<float>(color & 0xFF) / 255.f;
    m.diffuseColor[1] = static_cast<float>((color >> 8) & 0xFF) / 255.f;
    m.diffuseColor[2] = static_cast<float>((color >> 16) & 0xFF) / 255.f;
    // Colours given without alpha would otherwise be invisible, so alpha bytes 0 to 2 count as
    // opaque: 2/255 is 0.0078 and becomes 1, while 3/255 is 0.0118 and is kept.
    m.diffuseColor[3] = alpha < 0.01f ? 1.f : alpha;
    m.specularColor[0] = m.specularColor[1] = m.specularColor[2] = 0.5f;
    m.shininess = 60.f;
    return m;
}

int CGLRenderContext::LiveCount()
{
    return g_liveCount.load();
}

int CGLRenderContext::IsoLayerSize()
{
    return g_isoLayerSize;
}

int CGLRenderContext::MaxArrayTextureLayers()
{
    return g_maxArrayLayers;
}

int CGLRenderContext::IsoLayerSizeFor(int maxTextureSize)
{
    // A limit of 16384 gives 8192, while a limit of 4096 is kept as it is.
    return std::min(maxTextureSize, 8192);
}

std::unique_ptr<CGLRenderContext> CGLRenderContext::Create(IGLContextBinder& binder)
{
    if (!binder.MakeCurrent()) {
        ReportNoContext("The OpenGL context could not be made current.");
        return nullptr;
    }
    std::string version;
    if (!HasRequiredVersion(version)) {
        binder.Release();
        ReportNoContext("OpenGL 4.3 is needed; the context offers " + (version.empty() ? "none" : version) + ".");
        return nullptr;
    }
    // This and the steps after it call GL, so they must follow MakeCurrent and the version check.
    QueryLimitsOnce();
    WriteDebugOutput("Successfully created OpenGL context. Version: " + version);
    WriteLog(LOG_VERBOSE, "Successfully created OpenGL context. Version: ");
    WriteLog(LOG_VERBOSE, version);
    SetGlobalState();

    std::unique_ptr<CGLRenderContext> rc(new CGLRenderContext(binder));
    if (!rc->InitResources()) {
        // Frees what was built before the failure. The destructor calls Destroy again, which then
        // returns at once.
        rc->Destroy();
        return nullptr;
    }
    rc->SetDefaultLightsAndMaterial();
    return rc;
}

// Needs the context current, because the programs, textures and buffers take their GL names here.
// Their contents come later, in InitResources.
CGLRenderContext::CGLRenderContext(IGLContextBinder& binder) : m_binder(&binder)
{
    ++g_liveCount;
    for (auto& p : m_programs)
        p = std::make_unique<CGLProgram>();
    // Follows the order of the texture slots. A target of 0 means the slot gets no texture here
    // and keeps its name as it was.
    static constexpr GLenum kTargets[TEXTURE_SLOT_COUNT] = {GL_TEXTURE_2D, 0, GL_TEXTURE_2D, GL_TEXTURE_2D,
                                                            GL_TEXTURE_2D, GL_TEXTURE_2D, GL_TEXTURE_2D,
                                                            GL_TEXTURE_2D};
    for (int i = 0; i < TEXTURE_SLOT_COUNT; ++i) {
        if (kTargets[i] == 0)
            continue;
        glGenTextures(1, &m_textures[i].name);
        m_textures[i].target = kTargets[i];
    }
    m_isoReadBuffer = std::make_unique<CGLBuffer>();
    m_fourthReadBuffer = std::make_unique<CGLBuffer>();
    m_matricesBuffer = std::make_unique<CGLBuffer>();
    m_materialBuffer = std::make_unique<CGLBuffer>();
}

CGLRenderContext::~CGLRenderContext()
{
    Destroy();
}

void CGLRenderContext::BuildPrograms()
{
    // Registered before the loop, so that sources including it can be resolved when they are
    // preprocessed.
    RegisterShaderInclude("common.glsl", std::string(LoadShaderResource(443)));
    std::vector<std::pair<int, GLuint>> shaders;
    auto deleteShaders = [&] {
        for (auto it = shaders.rbegin(); it != shaders.rend(); ++it)
            glDeleteShader(it->second);
    };
    try {
        for (const SShaderBuild& s : kShaders) {
            const GLuint shader = glCreateShader(s.type);
            // Recorded before the compile, so that a shader whose compilation throws is still
            // deleted by the handler below.
            shaders.emplace_back(s.id, shader);
            const std::string file(ShaderResourceFile(s.id));
            std::vector<SShaderLineOrigin> origins;
            // The text has to live until glShaderSource has copied it, since source points into
            // it. The origins let CompileShader translate log lines back to the files they came
            // from.
            const std::string text = PreprocessShaderSource(std::string(LoadShaderResource(s.id)), file, origins);
            const char* source = text.c_str();
            glShaderSource(shader, 1, &source, nullptr);
            CompileShader(shader, file, origins);
        }
        auto shaderOf = [&](int id) {
            for (auto& [sid, name] : shaders)
                if (sid == id)
                    return name;
            return GLuint{0};
        };
        // Shaders are shared: 361, for example, is compiled once and attached to five programs.
        // That is why the shader objects are deleted after the last link and not after each one.
        for (const SProgramBuild& p : kPrograms) {
            CGLProgram& program = *m_programs[p.slot];
            for (int id : p.shaders)
                if (id != 0)
                    program.Attach(shaderOf(id));
            program.Link(p.name);
        }
    } catch (...) {
        deleteShaders();
        throw;
    }
    // A shader attached to a program is merely flagged here; GL frees it once the program is gone,
    // so the linked programs are unaffected.
    deleteShaders();
}

bool CGLRenderContext::InitResources()
{
    try {
        BuildPrograms();
    } catch (const CGLException& e) {
        // Failures of the shader build end here and become a false result; other exceptions pass
        // through to the caller of Create.
        WriteDebugOutput(e.GetMessageText());
        WriteLog(LOG_SEVERE, "The view draws nothing: " + e.GetMessageText());
        return false;
    }

    // The process's iso texture map comes with the first render context.
    EnsureIsoTextureMap(g_isoLayerSize, g_maxArrayLayers);

    CGLProgram& standard = *m_programs[PROGRAM_STANDARD];
    // glUniform1i writes to the current program, so the program must be in use first. The values
    // are texture unit numbers: 4 is the unit on which the default material texture is bound
    // below. A uniform the linker removed has location -1, which GL ignores.
    glUseProgram(standard.Name());
    glUniform1i(standard.FindUniform("isoMap").location, 2);
    glUniform1i(standard.FindUniform("isoColors").location, 3);
    glUniform1i(standard.FindUniform("u_colorTexture").location, 4);
    glUseProgram(0);

    glBindBuffer(GL_UNIFORM_BUFFER, m_matricesBuffer->Name());
    glBufferData(GL_UNIFORM_BUFFER, 320, nullptr, GL_STREAM_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, m_materialBuffer->Name());
    glBufferData(GL_UNIFORM_BUFFER, sizeof(SMaterialInfoBlock), nullptr, GL_STREAM_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    UploadMatrices();
    // The storage just allocated has undefined contents. Setting the flag makes sure
    // UploadMaterial does not skip this first transfer.
    m_materialDirty = true;
    UploadMaterial();
    BindUniformBlocks();

    // Checked before the selection below, which could only report the missing subroutine through
    // its return value.
    if (!standard.HasSubroutineTables(STAGE_FRAGMENT) || !FindFragmentSubroutine("s_getMaterialColor")) {
        WriteLog(LOG_SEVERE, "The standard program has no colour subroutines; the view draws nothing.");
        return false;
    }
    SelectFragmentSubroutine("u_getColor", "s_getMaterialColor");

    // A starting size, so that the targets exist before the view reports its real one.
    m_width = 640;
    m_height = 480;
    ResizeTargets();

    // The default material texture leaves the material colour unchanged
    // (alpha 0); it waits on unit 4 for draws that bring no texture.
    const float texel[4] = {1.f, 1.f, 1.f, 0.f};
    glActiveTexture(GL_TEXTURE4);
    glBindTexture(GL_TEXTURE_2D, m_textures[TEXTURE_DEFAULT_MATERIAL].name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_FLOAT, texel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glActiveTexture(GL_TEXTURE0);
    return true;
}

// Buffers and shader blocks meet at numbered binding points: matrices at 1, material at 2. The
// buffers are attached to those points once and each listed program has its blocks pointed at
// them, so switching programs needs no rebinding.
void CGLRenderContext::BindUniformBlocks()
{
    glBindBufferBase(GL_UNIFORM_BUFFER, 1, m_matricesBuffer->Name());
    glBindBufferBase(GL_UNIFORM_BUFFER, 2, m_materialBuffer->Name());
    for (GLProgramSlot slot : {PROGRAM_STANDARD, PROGRAM_UNSHADED, PROGRAM_GRID, PROGRAM_POINT_CROSSES,
                               PROGRAM_TRIANGLE_EDGES, PROGRAM_NORMALS}) {
        const GLuint program = m_programs[slot]->Name();
        const GLuint matrices = glGetUniformBlockIndex(program, "Matrices");
        // A program that does not use the block reports an invalid index, and passing that on
        // would be a GL error.
        if (matrices != GL_INVALID_INDEX)
            glUniformBlockBinding(program, matrices, 1);
        const GLuint material = glGetUniformBlockIndex(program, "MaterialInfo");
        if (material != GL_INVALID_INDEX)
            glUniformBlockBinding(program, material, 2);
    }
}

void CGLRenderContext::SetDefaultLightsAndMaterial()
{
    SetLight(m_materialBlock.lights[0], -1, 1, -1, 0.7f);
    SetLight(m_materialBlock.lights[1], 1, 1, -1, 0.7f);
    SetLight(m_materialBlock.lights[2], 1, -1, -1, 0.7f);
    SetLight(m_materialBlock.lights[3], 1, 0, 0, 0.7f);
    SetLight(m_materialBlock.lights[4], 0, -1, 0, 0.7f);
    // The lights are written straight into the block, past SetMaterial, so the flag is set by
    // hand. SetMaterial alone would leave it clear if the material happened to be equal.
    m_materialDirty = true;
    Material m{};
    m.ambientColor[0] = m.ambientColor[1] = m.ambientColor[2] = 0.1f;
    m.diffuseColor[0] = m.diffuseColor[1] = m.diffuseColor[2] = 0.5f;
    m.specularColor[0] = m.specularColor[1] = m.specularColor[2] = 0.7f;
    m.shininess = 80.f;
    SetMaterial(m);
    UploadMaterial();
}

void CGLRenderContext::Destroy()
{
    if (m_destroyed)
        return;
    // Set before the cleanup, so from here on GLReady is false and the drawing calls return early.
    m_destroyed = true;
    // The result may be false when the window is already gone. The cleanup still runs, but names
    // are then queued instead of deleted.
    const bool current = m_binder->MakeCurrent();
    m_matricesBuffer.reset();
    m_materialBuffer.reset();
    m_framebuffer.reset();
    m_emptyArray.reset();
    // The resets above merely queued their names; this deletes them, along with names left by
    // other owners, if the context is current.
    CGLDeletable::FlushDeleted();
    m_pickCache.clear();
    m_pickCache.shrink_to_fit();
    m_isoCache.clear();
    m_isoCache.shrink_to_fit();
    m_isoReadBuffer.reset();
    m_fourthReadBuffer.reset();
    for (SGLTextureSlotRecord& t : m_textures) {
        if (current)
            glDeleteTextures(1, &t.name);
        else
            QueueGLDeletion(t.name, GL_TEXTURE);
        // Clears the name, so nothing can delete or bind it again through this slot.
        t = {};
    }
    for (auto& p : m_programs)
        p.reset();
    // The two pixel-pack buffers were queued after the flush above.
    CGLDeletable::FlushDeleted();
    --g_liveCount;
}

// Stores the material without sending it; UploadMaterial does that. A material within 1e-6 of the
// stored one in every component is ignored, which saves an upload when many objects of one colour
// are drawn in a row.
void CGLRenderContext::SetMaterial(const Material& m)
{
    const Material& old = m_materialBlock.material;
    if (NearlyEqual(old.ambientColor, m.ambientColor, 4) && NearlyEqual(old.diffuseColor, m.diffuseColor, 4) &&
        NearlyEqual(old.specularColor, m.specularColor, 4) && std::fabs(old.shininess - m.shininess) <= 1e-6f)
        return;
    m_materialBlock.material = m;
    m_materialDirty = true;
}

bool CGLRenderContext::GLReady() const
{
    return !m_destroyed && IsGLContextCurrentOnThisThread();
}

void CGLRenderContext::UploadMaterial()
{
    if (!m_materialDirty || !GLReady())
        return;
    glBindBuffer(GL_UNIFORM_BUFFER, m_materialBuffer->Name());
    // Copies the whole block, lights included. If mapping fails the flag stays set, and the next
    // call tries again.
    void* p = glMapBuffer(GL_UNIFORM_BUFFER, GL_READ_WRITE);
    if (p) {
        std::memcpy(p, &m_materialBlock, sizeof m_materialBlock);
        glUnmapBuffer(GL_UNIFORM_BUFFER);
        m_materialDirty = false;
    }
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
}

void CGLRenderContext::SetMaterialFromColor(uint32_t color)
{
    SetMaterial(MaterialFromColor(color));
    UploadMaterial();
}

// Changes the five lights in memory only. The new intensity shows after the next UploadMaterial,
// which SetMaterialFromColor also triggers, even for an unchanged colour.
void CGLRenderContext::SetLightIntensity(float intensity)
{
    for (Light& l : m_materialBlock.lights)
        l.intensity[0] = l.intensity[1] = l.intensity[2] = intensity;
    m_materialDirty = true;
}

void CGLRenderContext::UseProgram(GLProgramSlot slot)
{
    if (!GLReady())
        return;
    glUseProgram(m_programs[slot]->Name());
    // GL forgets the subroutine choices whenever a program is made current, so they must be sent
    // again after each glUseProgram.
    if (slot == PROGRAM_STANDARD)
        ApplySubroutines();
}

void CGLRenderContext::EnsureProgram(const CGLProgram& program)
{
    if (!GLReady())
        return;
    GLint current = 0;
    // Asks GL instead of trusting a stored value, since other code may have changed the program.
    // If the right one is already current nothing is sent, so a new subroutine choice then needs
    // its own ApplySubroutines call.
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    if (static_cast<GLuint>(current) == program.Name())
        return;
    for (int slot = 0; slot < PROGRAM_COUNT; ++slot)
        if (m_programs[slot].get() == &program) {
            // Going through UseProgram restores the subroutines of the standard program; a bare
            // glUseProgram would lose them.
            UseProgram(static_cast<GLProgramSlot>(slot));
            return;
        }
    glUseProgram(program.Name());
}

// The pointer leads into the program's own table, so it must not be kept beyond Destroy.
const ShaderSubroutine* CGLRenderContext::FindFragmentSubroutine(const std::string& name) const
{
    for (const ShaderSubroutine& s : m_programs[PROGRAM_STANDARD]->Subroutines(STAGE_FRAGMENT))
        if (s.name == name)
            return &s;
    return nullptr;
}

// Records the choice under the uniform's location; ApplySubroutines sends it. An unknown uniform
// or a subroutine that does not fit it returns false and leaves the earlier choice in place.
bool CGLRenderContext::SelectFragmentSubroutine(const std::string& uniformName, const std::string& subroutineName)
{
    for (const ShaderSubroutineUniform& u : m_programs[PROGRAM_STANDARD]->SubroutineUniforms(STAGE_FRAGMENT)) {
        if (u.name != uniformName)
            continue;
        for (const ShaderSubroutine& s : u.compatible)
            if (s.name == subroutineName) {
                m_subroutineSelection[u.location] = s.index;
                return true;
            }
    }
    return false;
}

void CGLRenderContext::ApplySubroutines()
{
    if (!GLReady())
        return;
    const GLuint program = m_programs[PROGRAM_STANDARD]->Name();
    GLint n = 0;
    // This counts locations, not uniforms, and GL accepts the array below only with exactly this
    // length.
    glGetProgramStageiv(program, GL_FRAGMENT_SHADER, GL_ACTIVE_SUBROUTINE_UNIFORM_LOCATIONS, &n);
    if (n <= 0)
        return;
    // Indexed by uniform location, which is what GL expects here.
    std::vector<GLuint> indices(static_cast<size_t>(n), 0);
    // Locations without a choice keep index 0. With n = 2 and a single choice of index 3 at
    // location 1, GL receives {0, 3}.
    for (auto [location, index] : m_subroutineSelection)
        if (location >= 0 && location < n)
            indices[static_cast<size_t>(location)] = static_cast<GLuint>(index);
    glUniformSubroutinesuiv(GL_FRAGMENT_SHADER, n, indices.data());
}

// Refuses and changes nothing while a render context is alive. Meant to be called after the last
// one is destroyed; true means the iso texture map was released.
bool ReleaseGLResourcesAtExit(IGLContextBinder& binder)
{
    if (CGLRenderContext::LiveCount() != 0)
        return false;
    if (binder.MakeCurrent()) {
        CGLDeletable::FlushDeleted();
        ReleaseIsoTextureMap(); // its textures go while the context is current
        binder.Release();
    } else {
        ReleaseIsoTextureMap(); // queued; the context's end frees them
    }
    return true;
}
