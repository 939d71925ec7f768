#pragma once
// The renderer state of one view: shader programs, the off-screen targets
// (colour, pick, iso value, a fourth float target, depth), the uniform
// buffers, the camera, lights and material, and the read-back caches.
//
// All GL work happens on the UI thread with the process's one context made
// current through the view's IGLContextBinder. Every frame is drawn into a
// single-sample off-screen framebuffer and then copied to the window (or
// read back for images), which is why no multisampled window is needed.

#include "render/CGLCameraState.h"
#include "render/GLMaterial.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct BoundingBox;
class CGraphics2D;
class CGLBuffer;
class CGLFramebuffer;
class CGLProgram;
class CGLVertexArray;
class IGLContextBinder;
struct ShaderSubroutine;

enum GLProgramSlot : int {
    PROGRAM_STANDARD = 0,
    PROGRAM_OVERLAY = 1,
    PROGRAM_BACKGROUND = 2,
    PROGRAM_TRIANGLE_EDGES = 3,
    PROGRAM_NORMALS = 4,
    PROGRAM_UNSHADED = 5,
    PROGRAM_GRID = 6,
    PROGRAM_POINT_CROSSES = 7,
    PROGRAM_COUNT = 8,
};

enum GLTextureSlot : int {
    TEXTURE_OVERLAY = 0,
    TEXTURE_COLOR = 2,
    TEXTURE_PICK = 3,
    TEXTURE_ISO = 4,
    TEXTURE_FOURTH = 5,
    TEXTURE_DEPTH = 6,
    TEXTURE_DEFAULT_MATERIAL = 7,
    TEXTURE_SLOT_COUNT = 8,
};

// Which targets the following draws write.
enum class GLDrawBuffers {
    All,        // colour, pick, iso value
    ColorOnly,  // colour
    DataOnly,   // pick and iso value, no colour
};

// Per pixel of the pick target: the entity UID drawn there (0: none) and the
// patch number.
struct SPickRecord {
    uint32_t uidLow;
    uint32_t uidHigh;
    uint32_t patch;
    uint32_t unused;
};

// Per pixel of the iso-value target: value, surface u and v, 1 where a value
// was drawn.
struct SIsoRecord {
    float value;
    float u;
    float v;
    float flag;
};

struct SGLTextureSlotRecord {
    unsigned name = 0;
    unsigned target = 0;
};

class CGLRenderContext {
public:
    // Makes the binder's context current, checks that it offers OpenGL 4.3,
    // sets the global GL state, builds programs and targets, and returns the
    // view's renderer. Returns null (after the message "Could not create
    // OpenGL context!" and a log line) when there is no usable context, and
    // null with a log line naming the shader when a program fails to build:
    // the view then has no renderer and does not draw.
    static std::unique_ptr<CGLRenderContext> Create(IGLContextBinder& binder);
    // Number of render contexts alive in the process.
    static int LiveCount();
    // The iso layer size S = min(GL_MAX_TEXTURE_SIZE, 8192) and the maximum
    // texture array layers, queried once by the first creation (0 before).
    static int IsoLayerSize();
    static int MaxArrayTextureLayers();
    // min(maxTextureSize, 8192).
    static int IsoLayerSizeFor(int maxTextureSize);

    CGLRenderContext(const CGLRenderContext&) = delete;
    CGLRenderContext& operator=(const CGLRenderContext&) = delete;
    // Destroy()s when that has not happened yet.
    ~CGLRenderContext();

    // Releases the GL objects of this view. Makes the context current first;
    // when that is impossible the names are only queued (the context's own
    // end frees them).
    void Destroy();

    IGLContextBinder& Binder() const { return *m_binder; }
    // The way to the context from now on (a view handing its renderer on,
    // or one that reaches the context through another canvas): the GL
    // objects belong to the one shared context, not to a canvas.
    void SetBinder(IGLContextBinder& binder) { m_binder = &binder; }

    // Lights and material ------------------------------------------------
    // Stores the material when it differs from the stored one by more than
    // 1e-6 in any component and marks the block dirty.
    void SetMaterial(const Material& m);
    // Uploads the block when dirty.
    void UploadMaterial();
    // SetMaterial(MaterialFromColor(color)) and UploadMaterial.
    void SetMaterialFromColor(uint32_t color);
    // Sets the red, green and blue intensity of all five lights.
    void SetLightIntensity(float intensity);
    const SMaterialInfoBlock& MaterialBlock() const { return m_materialBlock; }
    SMaterialInfoBlock& MaterialBlockForEdit()
    {
        m_materialDirty = true;
        return m_materialBlock;
    }
    bool IsMaterialDirty() const { return m_materialDirty; }

    // Programs --------------------------------------------------------------
    CGLProgram& Program(GLProgramSlot slot) const { return *m_programs[slot]; }
    // Makes the program current; for the standard program also applies the
    // fragment subroutine selection, which GL forgets at every switch.
    void UseProgram(GLProgramSlot slot);
    // Makes the program current unless it is already: GL forgets the
    // subroutine selection at every glUseProgram, even of the same program,
    // so uniform writes before a draw must not switch again.
    void EnsureProgram(const CGLProgram& program);
    // The standard program's fragment subroutine of that name, or null.
    const ShaderSubroutine* FindFragmentSubroutine(const std::string& name) const;
    // Selects the subroutine for a subroutine uniform of the standard
    // program's fragment stage; false when either name is unknown.
    bool SelectFragmentSubroutine(const std::string& uniformName, const std::string& subroutineName);
    // Applies the selection to the current (standard) program.
    void ApplySubroutines();
    // The texture of a slot (name 0 when not made).
    const SGLTextureSlotRecord& TextureSlot(GLTextureSlot slot) const { return m_textures[slot]; }

    // Camera ----------------------------------------------------------------
    // Stores the size (re-creating the targets when it changed), sets the
    // projection, empties the pick cache and uploads the matrices.
    void SetViewport(int width, int height);
    void ResizeTargets();
    void UploadMatrices();
    void ZoomAt(double factor, int x, int y, int left, int top, int right, int bottom);
    void SetRotation(int axis1, int axis2, double angle1, double angle2);
    bool RotateBy(int dx, int dy, double step);
    bool PanBy(int dx, int dy, double step);
    // The world point under a client pixel at a normalised depth.
    CVertex ScreenToWorld(int x, int y, int left, int top, int right, int bottom, double depth) const;
    // The box's corners through R, V and P: {min x, max x, min y, max y, 0, 0}.
    void ProjectBoundingBox(BoundingBox& box) const;
    CGLCameraState& Camera() { return m_camera; }
    const CGLCameraState& Camera() const { return m_camera; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // Frame -----------------------------------------------------------------
    // Makes the context current; false when it cannot be. Then empties the
    // pick cache, marks the iso cache stale, deletes the GL names queued since
    // the last frame, binds the framebuffer and uniform buffers and the
    // viewport.
    bool BeginFrame();
    // Releases the context from this thread.
    void ReleaseContext();
    // The background gradient (colour words, red in the low byte) over the
    // whole target; writes 0 into pick and iso value.
    void DrawBackground(uint32_t top, uint32_t bottom);
    void SetDrawBuffers(GLDrawBuffers set);
    // Clears pick target, depth and iso-value target (colour stays).
    void ClearDataTargets();
    // Uploads the overlay image (premultiplied BGRA rows, top row first,
    // `stride` bytes apart) and draws it over the picture: with `transparent`
    // pixels whose alpha is below 0.1 are left out, else it covers all.
    void DrawOverlay(const uint8_t* bgra, int width, int height, int stride, bool transparent);
    // Finishes the frame: copies the iso values into the read-back buffer
    // when asked (only while iso colours show), blits the colour target to
    // the window and presents it where the binder has a window.
    void PresentFrame(bool readIsoValues);
    // The colour target as BGRA bytes, top row first (image export, tests).
    std::vector<uint8_t> ReadColorPixels() const;
    // Draws the colour target, opaque, into `graphics` stretched over
    // (0, 0, width, height): the frame of an image or a printed page.
    void BlitToGraphics(CGraphics2D& graphics, int width, int height) const;

    // Picking ---------------------------------------------------------------
    // The UID drawn at client pixel (x, y) of the last frame (x from the left,
    // y from the top, both from 0); 0 for none or outside.
    uint64_t ReadPickAt(int x, int y);
    // The whole pick record there (zeros outside).
    SPickRecord ReadPickRecordAt(int x, int y);
    void InvalidatePickCache() { m_pickCache.clear(); }
    // The iso record at a client pixel of the last frame presented with
    // readIsoValues; zeros when none.
    SIsoRecord ReadIsoValueAt(int x, int y);
    // Whether some pixel of that frame shows a value from lo to hi (both
    // included): a surface there took a colour of the ramp. False when the
    // frame read no values.
    bool AnyIsoValueWithin(float lo, float hi);

private:
    // The read-back iso values in the cache; false when there are none.
    bool FillIsoCache();
    explicit CGLRenderContext(IGLContextBinder& binder);
    // Whether GL may be called now: the context is current on this thread.
    // Calls that find it is not keep their work for the next frame.
    bool GLReady() const;
    bool InitResources();
    void BuildPrograms();
    void SetDefaultLightsAndMaterial();
    void BindUniformBlocks();

    IGLContextBinder* m_binder;
    std::array<std::unique_ptr<CGLProgram>, PROGRAM_COUNT> m_programs;
    std::array<SGLTextureSlotRecord, TEXTURE_SLOT_COUNT> m_textures;
    std::unique_ptr<CGLBuffer> m_isoReadBuffer;
    std::unique_ptr<CGLBuffer> m_fourthReadBuffer;
    std::unique_ptr<CGLBuffer> m_matricesBuffer;
    std::unique_ptr<CGLBuffer> m_materialBuffer;
    std::unique_ptr<CGLFramebuffer> m_framebuffer;
    // Bound for the full-screen quads, whose corners come from the vertex
    // number: GL still wants some vertex array.
    std::unique_ptr<CGLVertexArray> m_emptyArray;
    // Fragment subroutine selection of the standard program: uniform
    // location -> subroutine index.
    std::map<int, int> m_subroutineSelection;
    int m_width = 640;
    int m_height = 480;
    CGLCameraState m_camera;
    SMaterialInfoBlock m_materialBlock{};
    bool m_materialDirty = false;
    bool m_isoCacheStale = true;
    bool m_isoValuesRead = false;
    bool m_destroyed = false;
    bool m_targetsStale = false;
    bool m_matricesStale = false;
    std::vector<SPickRecord> m_pickCache;
    std::vector<SIsoRecord> m_isoCache;
    unsigned m_overlayWidth = 0;
    unsigned m_overlayHeight = 0;
};

// Application exit: when no render context is left, makes the context
// current, deletes the queued GL names and the iso texture map, and releases
// the context. False (and nothing done) while a view still has its renderer.
bool ReleaseGLResourcesAtExit(IGLContextBinder& binder);
