/*
 * Covers the render context from creation to drawing: program linking and reflection, subroutine
 * selection, the failure path without a context, shader error reports and material uploads. Most
 * tests borrow one shared context, so a test that changes lasting state has to put it back.
 * Failures are observed from two sides, by the exception or null result the caller gets and by the
 * log text caught in a sink registered for that scope.
 */
#include "support/GLTestScene.h"

#include "Lumo_Basic/events/UIThreadTasks.h"
#include "Lumo_Basic/host/MessageBox.h"
#include "Lumo_Basic/log/Log.h"
#include "render/CGLException.h"
#include "render/CShaderPreprocessor.h"

#include <gtest/gtest.h>

#include <mutex>

using namespace gltest;

namespace {

// Stores each message as its level, a blank and the text, so a search for "4 Could not" checks
// level and wording at once. Write and All take the same mutex, which keeps a message logged on
// another thread from changing the list while it is joined.
class CCollectingSink : public CLogSink {
public:
    void Write(int level, const std::string& text) override
    {
        std::lock_guard lock(m_lock);
        lines.push_back(std::to_string(level) + " " + text);
    }
    std::string All()
    {
        std::lock_guard lock(m_lock);
        std::string all;
        for (const std::string& l : lines)
            all += l + "\n";
        return all;
    }
    std::vector<std::string> lines;

private:
    std::mutex m_lock;
};

// Ties the registration to a scope. The member sink is built before the constructor body registers
// it and destroyed after the destructor body removes it, so the log holds no pointer to a dead
// sink.
class ScopedSink {
public:
    ScopedSink() { RegisterLogSink(0, &sink); }
    ~ScopedSink() { RemoveLogSink(&sink); }
    CCollectingSink sink;
};

// Refuses to make a context current while its other answers look normal, so that creation fails on
// this one point.
class CFailingBinder final : public IGLContextBinder {
public:
    bool MakeCurrent() override { return false; }
    void Release() override {}
    void Present() override {}
    std::pair<int, int> FramebufferSize() const override { return {320, 240}; }
    bool HasWindowFramebuffer() const override { return true; }
};

TEST(RenderContext, EveryProgramLinksAndReflectsWhatTheDrawCodeLooksUp)
{
    ASSERT_TRUE(SharedBinder().IsOK()) << SharedBinder().Error();
    CGLRenderContext* rc = SharedRenderContext();
    ASSERT_NE(rc, nullptr);
    for (int slot = 0; slot < PROGRAM_COUNT; ++slot) {
        EXPECT_TRUE(rc->Program(GLProgramSlot(slot)).IsLinked()) << slot;
        EXPECT_NE(rc->Program(GLProgramSlot(slot)).Name(), 0u) << slot;
    }
    const CGLProgram& standard = rc->Program(PROGRAM_STANDARD);
    EXPECT_GE(standard.FindUniform("u_isoColorLimits").location, 0);
    EXPECT_GE(standard.FindUniform("u_surfIdx").location, 0);
    // A name that the program does not have gives an entry recognised by IsAbsent rather than an
    // error. The unshaded program does have this uniform, so the lookup is per program.
    EXPECT_TRUE(CGLProgram::IsAbsent(standard.FindUniform("u_overlaycolor")));
    EXPECT_FALSE(CGLProgram::IsAbsent(rc->Program(PROGRAM_UNSHADED).FindUniform("u_overlaycolor")));
    EXPECT_EQ(standard.FindAttribute("i_position").location, 1);
    EXPECT_EQ(standard.FindAttribute("i_normal").location, 2);

    // The colour subroutines of the lit fragment stage.
    ASSERT_NE(rc->FindFragmentSubroutine("s_getMaterialColor"), nullptr);
    ASSERT_NE(rc->FindFragmentSubroutine("s_getPatchColor"), nullptr);
    EXPECT_EQ(rc->FindFragmentSubroutine("s_missing"), nullptr);
    const auto& uniforms = standard.SubroutineUniforms(STAGE_FRAGMENT);
    // Only u_getColor may choose a subroutine in this stage, and both colour functions must be
    // compatible with it.
    ASSERT_EQ(uniforms.size(), 1u);
    EXPECT_EQ(uniforms[0].name, "u_getColor");
    EXPECT_EQ(uniforms[0].compatible.size(), 2u);
    EXPECT_FALSE(rc->SelectFragmentSubroutine("u_getColor", "s_missing"));

    // The selection is applied at every switch to the lit program: the patch
    // colour subroutine shows the opaque blue vertex colour, the material
    // one the red material.
    ASSERT_TRUE(rc->BeginFrame());
    rc->SetRotation(1, 2, 0, 0);
    rc->Camera().zoom = 1.0;
    rc->Camera().pan = CVertex();
    rc->SetViewport(320, 240);
    CTriangleMesh mesh;
    mesh.AddBox({-50, -50, 0}, {50, 50, 10});
    mesh.Upload();
    for (bool patch : {true, false}) {
        ASSERT_TRUE(rc->SelectFragmentSubroutine("u_getColor", patch ? "s_getPatchColor" : "s_getMaterialColor"));
        rc->BeginFrame();
        rc->DrawBackground(0, 0);
        rc->SetDrawBuffers(GLDrawBuffers::All);
        rc->ClearDataTargets();
        // Starting from another program forces the draw below to switch to the lit one. GL drops
        // the subroutine selection on glUseProgram, so the switch is where the stored choice has
        // to be applied again.
        rc->UseProgram(PROGRAM_UNSHADED);
        // The material colour has red in its lowest byte and the vertex colour is blue, so the two
        // subroutines give clearly different pixels.
        mesh.Draw(*rc, PROGRAM_STANDARD, 1, 0x000000FF, {0.f, 0.f, 1.f, 1.f});
        rc->PresentFrame(false);
        const std::vector<uint8_t> pixels = rc->ReadColorPixels();
        const size_t centre = (size_t{120} * 320 + 160) * 4;
        const int blue = pixels[centre], red = pixels[centre + 2];
        EXPECT_GT(patch ? blue : red, (patch ? red : blue) + 60) << patch;
    }
    // The selection stays in the shared context, so the material colour is chosen again for later
    // tests.
    rc->SelectFragmentSubroutine("u_getColor", "s_getMaterialColor");
}

TEST(RenderContext, WithoutAContextTheViewGetsNoRendererAndAMessage)
{
    MarkUIThread();
    std::vector<std::string> boxes;
    // Takes the place of the message box, recording the text and answering OK, so the test does
    // not wait for a user.
    SetMessageBoxCallback([&](const std::string& text, unsigned) {
        boxes.push_back(text);
        return int(IDOK);
    });
    ScopedSink log;
    // Compared again at the end: a failed Create must not leave a context counted as live.
    const int live = CGLRenderContext::LiveCount();
    CFailingBinder binder;
    EXPECT_EQ(CGLRenderContext::Create(binder), nullptr);
    // A context of a version the driver does not offer cannot be made either.
    CEglBinder tooNew(64, 64, 9, 9);
    EXPECT_FALSE(tooNew.IsOK());
    EXPECT_EQ(CGLRenderContext::Create(tooNew), nullptr);
    // The callback holds a reference to the local list, so it is removed before that list goes out
    // of scope.
    SetMessageBoxCallback(nullptr);
    EXPECT_EQ(CGLRenderContext::LiveCount(), live);
    ASSERT_EQ(boxes.size(), 2u);
    for (const std::string& text : boxes)
        EXPECT_EQ(text, "Could not create OpenGL context!");
    EXPECT_NE(log.sink.All().find("4 Could not create OpenGL context!"), std::string::npos);
}

TEST(RenderContext, ABrokenShaderNamesItsSourceAndLine)
{
    ASSERT_TRUE(SharedBinder().IsOK()) << SharedBinder().Error();
    ASSERT_TRUE(SharedBinder().MakeCurrent());
    RegisterShaderInclude("broken_common.glsl", "// shared\nfloat shared_value;\n");
    std::vector<SShaderLineOrigin> origins;
    const std::string text = PreprocessShaderSource(
        "#version 400\n#include \"broken_common.glsl\"\nvoid main()\n{\n    undeclared_name = 1.0;\n}\n",
        "broken.frag", origins);
    const GLuint shader = glCreateShader(GL_FRAGMENT_SHADER);
    const char* source = text.c_str();
    // A null length array means the string ends at its null byte. GL copies the text during the
    // call, so the pointer is not needed later.
    glShaderSource(shader, 1, &source, nullptr);
    ScopedSink log;
    try {
        CompileShader(shader, "broken.frag", origins);
        ADD_FAILURE() << "the broken shader compiled";
    } catch (const CGLException& e) {
        EXPECT_NE(e.GetMessageText().find("broken.frag:5:"), std::string::npos) << e.GetMessageText();
    }
    // Placed after the catch so that the shader is deleted whether or not compiling threw.
    glDeleteShader(shader);
    EXPECT_NE(log.sink.All().find("broken.frag:5:"), std::string::npos) << log.sink.All();
}

TEST(RenderContext, AProgramThatCannotLinkSaysSoAndNamesItself)
{
    ASSERT_TRUE(SharedBinder().IsOK()) << SharedBinder().Error();
    ASSERT_TRUE(SharedBinder().MakeCurrent());
    std::vector<SShaderLineOrigin> origins;
    // The function is declared but has no body. That is legal for compiling, so the error appears
    // only when the program is linked.
    const std::string text = PreprocessShaderSource(
        "#version 400\nvec4 missing_colour();\nout vec4 o;\nvoid main()\n{\n    o = missing_colour();\n}\n",
        "unlinked.frag", origins);
    const GLuint shader = glCreateShader(GL_FRAGMENT_SHADER);
    const char* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    CompileShader(shader, "unlinked.frag", origins);
    ScopedSink log;
    {
        // The inner scope destroys the program, and with it the attachment, before the shader is
        // deleted.
        CGLProgram program;
        program.Attach(shader);
        try {
            program.Link("unlinked");
            ADD_FAILURE() << "the program linked";
        } catch (const CGLException& e) {
            // rfind with position 0 returns 0 only if the message begins with this text, so it
            // works as a prefix test.
            EXPECT_EQ(e.GetMessageText().rfind("Program linking failed. unlinked: ", 0), 0u) << e.GetMessageText();
        }
    }
    glDeleteShader(shader);
    EXPECT_NE(log.sink.All().find("Linking shader program failed."), std::string::npos) << log.sink.All();
}

TEST(RenderContext, MaterialChangesBelowTheToleranceUploadNothing)
{
    ASSERT_TRUE(SharedBinder().IsOK()) << SharedBinder().Error();
    CGLRenderContext* rc = SharedRenderContext();
    ASSERT_NE(rc, nullptr);
    ASSERT_TRUE(rc->BeginFrame());
    rc->SetMaterialFromColor(0x00808080);
    // The material must start out uploaded, or the checks below could not tell which change made
    // it dirty.
    ASSERT_FALSE(rc->IsMaterialDirty());
    Material m = rc->MaterialBlock().material;
    // The step is small but still changes a float near 0.5, where neighbouring values are about
    // 6e-8 apart. The materials really differ, and only the tolerance prevents an upload.
    for (float& f : m.diffuseColor)
        f += 1e-7f;
    rc->SetMaterial(m);
    EXPECT_FALSE(rc->IsMaterialDirty());
    // This adds 0.001 to the shininess, enough to count as a change.
    m.shininess += 1e-5f * 100.f;
    rc->SetMaterial(m);
    EXPECT_TRUE(rc->IsMaterialDirty());
    rc->UploadMaterial();
    EXPECT_FALSE(rc->IsMaterialDirty());

    const struct {
        uint32_t color;
        float r, g, b, a;
    } colors[] = {
        {0x00000000, 0, 0, 0, 1},          // default alpha byte 0: opaque
        {0x010000FF, 1, 0, 0, 1},          // alpha byte 1: opaque
        {0x80FF0000, 0, 0, 1, 128 / 255.f}, // half-transparent blue
    };
    // The bytes from low to high are red, green, blue and alpha. 0x80FF0000 gives full blue with
    // alpha 128 / 255, about 0.5, while alpha bytes 0 and 1 both mean opaque.
    for (const auto& c : colors) {
        const Material mc = MaterialFromColor(c.color);
        EXPECT_FLOAT_EQ(mc.diffuseColor[0], c.r) << std::hex << c.color;
        EXPECT_FLOAT_EQ(mc.diffuseColor[1], c.g) << std::hex << c.color;
        EXPECT_FLOAT_EQ(mc.diffuseColor[2], c.b) << std::hex << c.color;
        EXPECT_FLOAT_EQ(mc.diffuseColor[3], c.a) << std::hex << c.color;
        EXPECT_FLOAT_EQ(mc.shininess, 60.f);
    }
    // The layer size follows the driver's texture limit but is capped at 8192.
    EXPECT_EQ(CGLRenderContext::IsoLayerSizeFor(16384), 8192);
    EXPECT_EQ(CGLRenderContext::IsoLayerSizeFor(4096), 4096);
    EXPECT_GT(CGLRenderContext::IsoLayerSize(), 0);
}

} // namespace
