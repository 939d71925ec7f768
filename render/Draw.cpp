/*
 * Draws one entity or dimension item in one pass, to GL or to a 2D page. Draw settles the pass,
 * calls itself for the members of groups and the targets of proxies and multi-instances, and gives
 * a plain entity to the wire, surface and hatch steps. ApplyDrawColor runs ahead of each output,
 * because it leaves the material, pen or brush that the output uses. One descriptor is shared down
 * the whole recursion, so a branch that changes its pass, matrix or instancing puts them back
 * before returning.
 */
#include <epoxy/gl.h>

#include "render/Draw.h"

#include "Lumo_Basic/log/Log.h"
#include "Lumo_Basic/profiles/CColorSetup.h"
#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Basic/settings/CConfigStorage.h"
#include "drawing/dimension/CBemGde.h"
#include "geometry/core/CDrawAttachment.h"
#include "geometry/core/CEdge.h"
#include "geometry/core/CGeo.h"
#include "geometry/core/CGeoProxy.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CMultiInstanceGeo.h"
#include "geometry/core/CTridesign.h"
#include "geometry/core/CTrirepAttachment.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/DrawDefaults.h"
#include "geometry/core/GeoType.h"
#include "geometry/core/HatchLines.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/mesh/CWireframe.h"
#include "platform/gfx2d/CGraphics2D.h"
#include "platform/gl/IGLContextBinder.h"
#include "platform/gfx2d/ResourceCache.h"
#include "render/CGLAttachment.h"
#include "render/CGLProgram.h"
#include "render/CGLRenderContext.h"
#include "render/CTriDrawBufferAttachment.h"
#include "render/CWireDrawBufferAttachment.h"
#include "render/DRAW_DESC.h"

#include <array>
#include <cmath>
#include <mutex>
#include <set>
#include <vector>

using namespace lumo;

namespace {

constexpr int kLastColorType = CT_RESERVED_37;
constexpr int kLastPass = 8;
constexpr int kLastDisplayKind = 2;

// Each bad value is reported once: the same entity is drawn every frame.
void LogOnce(const std::string& what, int64_t value)
{
    static std::mutex lock;
    static std::set<std::pair<std::string, int64_t>> seen;
    std::lock_guard guard(lock);
    // Text and value together form the key, so the same number under another text is still
    // reported.
    if (seen.emplace(what, value).second)
        WriteLog(LOG_WARNING, what + " " + std::to_string(value) + " is not known; drawn as nothing.");
}

// Types count from 1; 0 is not a type.
bool IsColorType(int type)
{
    return type >= 1 && type <= kLastColorType;
}

// Swaps red and blue and makes the colour opaque, dropping the top byte: 0x00112233 (blue 11,
// green 22, red 33) becomes 0xFF332211.
uint32_t ToArgb(uint32_t colorref)
{
    return 0xFF000000u | ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
}

// Keeps the caller's pass and program while an entity draws in its own pass.
class CPassOverride {
public:
    CPassOverride(DRAW_DESC& desc, int pass) : m_desc(desc), m_pass(desc.pass)
    {
        // An override of 0 means none. When the pass stays the same the program is not bound
        // again.
        if (pass != 0 && pass != desc.pass) {
            m_active = true;
            desc.pass = pass;
            desc.BindPassProgram();
        }
    }
    // Runs on every way out of Draw, early returns included. The program is not stored but found
    // again from the restored pass.
    ~CPassOverride()
    {
        if (!m_active)
            return;
        m_desc.pass = m_pass;
        m_desc.BindPassProgram();
    }
    // A copy would restore the pass a second time, at the end of its own life.
    CPassOverride(const CPassOverride&) = delete;
    CPassOverride& operator=(const CPassOverride&) = delete;

private:
    DRAW_DESC& m_desc;
    int m_pass;
    bool m_active = false;
};

// Replaces the custom matrix, it does not multiply onto it; the callers upload the identity when
// their target is drawn.
void UploadCustomMatrix(DRAW_DESC& desc, const CTransform& c)
{
    if (!desc.renderContext)
        return;
    desc.renderContext->Camera().custom = c;
    desc.renderContext->UploadMatrices();
}

void DrawWire2D(const CWireframe& wireframe, DRAW_DESC& desc, const CPen2D* pen)
{
    if (!desc.graphics)
        return;
    // Without a pen of the colour rules the lines are opaque black.
    if (!pen)
        pen = GetCachedGdiplusPen(0xFF000000u, 1, 0);
    std::vector<SPointF> points;
    size_t first = 0;
    for (int count : wireframe.stripCounts) {
        // The strips lie one after another in a single point list, so a count that does not fit
        // makes the start of all later strips unknown; drawing ends there.
        if (count <= 0 || first + static_cast<size_t>(count) > wireframe.points.size())
            break;
        points.clear();
        for (int k = 0; k < count; ++k) {
            const auto& p = wireframe.points[first + static_cast<size_t>(k)];
            points.push_back({p[0], -p[1]}); // geometry y up, page y down
        }
        desc.graphics->DrawLines(*pen, points);
        first += static_cast<size_t>(count);
    }
}

// Fills each strip as a polygon of its own, with the same stop at a bad count and the same turned
// y axis as the wires.
void Fill2D(const CWireframe& wireframe, DRAW_DESC& desc, const CSolidBrush& brush)
{
    std::vector<SPointF> points;
    size_t first = 0;
    for (int count : wireframe.stripCounts) {
        if (count <= 0 || first + static_cast<size_t>(count) > wireframe.points.size())
            break;
        points.clear();
        for (int k = 0; k < count; ++k) {
            const auto& p = wireframe.points[first + static_cast<size_t>(k)];
            points.push_back({p[0], -p[1]});
        }
        desc.graphics->FillPolygon(brush, points);
        first += static_cast<size_t>(count);
    }
}

// The tessellation design of the settings, for entities drawn before they
// have a mesh.
CTridesign GetGlobalTridesign()
{
    const STridesignValues& v = GetGlobalSettings().tridesign;
    CTridesign design;
    design = CTridesign(v.sektol, v.trisize, v.tanangle, v.submin, TridesignFullMask);
    return design;
}


// Fills first and draws the lines second, so the outline lies on top. The shape comes from the
// entity, the colours from the colour owner, which is the proxy when one is being drawn.
void DrawWire(CGeo& geo, CGeo& colorOwner, DRAW_DESC& desc, const CDrawAttachment& style)
{
    CWireframe* made = geo.GetOrGenWireframe();
    if (!made)
        return;
    CWireframe& wireframe = *made;
    // The order of the tests matters: ApplyDrawColor sets the brush that the last test looks at.
    if (style.m_nDisplayKind == 2 && ApplyDrawColor(colorOwner, desc, false) && desc.mode == DRAW_MODE_2D &&
        desc.graphics && desc.brush)
        Fill2D(wireframe, desc, *desc.brush);
    const int flags = desc.flags;
    // Only wires of surfaces may take the over-shaded colour, so the flag is taken away for this
    // one entity and put back at the end.
    if (!geo.IsSurface())
        desc.flags &= ~DRAW_SHADED_SHOWN;
    // Line type 0 means no line. The colour is applied again because the fill may have used the
    // second one.
    if (style.m_nLineType != 0 && ApplyDrawColor(colorOwner, desc, true)) {
        if (desc.mode == DRAW_MODE_GL)
            DrawWireBuffer(wireframe, desc);
        else
            DrawWire2D(wireframe, desc, desc.pen);
    }
    desc.flags = flags;
}

// Draws the entity's mesh in GL, making it first when there is none. An unknown colour word draws
// nothing.
void DrawSurface(CGeo& geo, CGeo& colorOwner, DRAW_DESC& desc)
{
    if (desc.mode != DRAW_MODE_GL || !desc.renderContext || !desc.program)
        return;
    if (!ApplyDrawColor(colorOwner, desc, false))
        return;
    // A mesh entity is drawn as it is; another one keeps its mesh in an attachment.
    CTrirep* mesh = dynamic_cast<CTrirep*>(&geo);
    if (!mesh) {
        CTrirepAttachment* ta = geo.GetAttachment<CTrirepAttachment>();
        if (!ta || !ta->GetTrirep()) {
            geo.GenTrirep(GetGlobalTridesign());
            // Looked up again because generating may have added the attachment, or may have given
            // no mesh at all.
            ta = geo.GetAttachment<CTrirepAttachment>();
        }
        mesh = ta ? ta->GetTrirep() : nullptr;
    }
    if (!mesh)
        return;
    const CGLProgram& program = *desc.program;
    // The uniform writes below reach the current program, so it must be this one before the first
    // of them.
    desc.renderContext->EnsureProgram(program);
    const ShaderVariable& pick = program.FindUniform("u_surfIdx");
    if (pick.location >= 0) {
        // Only surfaces are pickable; meshes drawn directly write 0.
        const uint64_t uid = geo.IsSurface() ? geo.GetUID() : 0;
        // The 64-bit id is split into its low and high half: 0x100000002 is written as (2, 1, 0,
        // 0).
        glUniform4ui(pick.location, static_cast<GLuint>(uid & 0xFFFFFFFFu), static_cast<GLuint>(uid >> 32), 0, 0);
    }
    const CGLAttachment& gl = *geo.GetOrCreateAttachment<CGLAttachment>();
    const ShaderVariable& texture = program.FindUniform("u_colorTexture");
    if (!CGLProgram::IsAbsent(texture)) {
        // The entity's own texture when its style asks for it, else the
        // neutral one that leaves the material colour as it is.
        const CDrawAttachment* style = geo.GetAttachment<CDrawAttachment>();
        const bool own = style && (style->m_nFlags & DRAW_FLAG_OWN_TEXTURE) && gl.texture && gl.texture->Name() != 0;
        glActiveTexture(GL_TEXTURE4);
        glBindTexture(GL_TEXTURE_2D,
                      own ? gl.texture->Name() : desc.renderContext->TextureSlot(TEXTURE_DEFAULT_MATERIAL).name);
        // Back to unit 0, so that later texture binds that do not choose a unit leave unit 4
        // alone.
        glActiveTexture(GL_TEXTURE0);
        glUniform1i(texture.location, 4);
    }
    const ShaderVariable& marks = program.FindUniform("u_markBackFaces");
    if (!CGLProgram::IsAbsent(marks)) {
        const CDrawAttachment* style = geo.GetAttachment<CDrawAttachment>();
        // Back faces are marked unless the style calls the body closed; an entity without a style
        // gets the marks.
        glUniform1i(marks.location, style && (style->m_nFlags & DRAW_FLAG_CLOSED_BODY) ? 0 : 1);
    }
    const ShaderVariable& scale = program.FindUniform("u_textureScale");
    if (!CGLProgram::IsAbsent(scale))
        glUniform2f(scale.location, gl.textureScaleU, gl.textureScaleV);
    DrawMesh(*mesh, desc);
}

// Hatches the entity's outline by drawing each line as a temporary edge through Draw, so hatch
// lines follow the same colour and output rules as other edges.
void DrawHatch(CGeo& geo, DRAW_DESC& desc, const CDrawAttachment& style)
{
    // The polyline and the hatch lines are owned here and freed on return.
    std::unique_ptr<CVertexArray> outline(geo.ToPolyline(0, 0.1, 1000.0));
    if (!outline)
        return;
    std::unique_ptr<CVertexArray> lines(HatchContour(
        *outline, CVertex(style.m_hatch.refX, style.m_hatch.refY, 0.0), style.m_hatch.angle, style.m_hatch.spacing));
    if (!lines)
        return;
    const int n = lines->GetSize();
    // Two points make a line, and an odd last point is ignored: 5 points give 2 lines.
    for (int i = 0; i + 1 < n; i += 2) {
        CEdge edge((*lines)[i], (*lines)[i + 1]);
        // The 0x01000000 bit says that the low half is a colour type and not a colour;
        // ApplyDrawColor takes it apart again.
        edge.SetColor(0x01000000u | CT_2D_HATCH);
        edge.SetLineStyle(1);
        Draw(&edge, &desc);
    }
}

} // namespace

// Setup 0 and an id that is not found both lead to the default screen colour.
uint32_t PassColor(const DRAW_DESC& desc, int colorType)
{
    if (desc.colorSetup != 0)
        if (const CColorSetup* setup = GetColorSetups().GetById(static_cast<int32_t>(desc.colorSetup)))
            return setup->GetColor(colorType);
    return GetDefaultColor(colorType, OUTPUT_SCREEN);
}

// Picks the colour for the pass and the entity's state, then leaves it as GL material, or in 2D as
// pen (wire) or brush. Highlighting wins over selection, and both win over the entity's own
// colour. On false nothing has been set and the caller must not draw.
bool ApplyDrawColor(CGeo& owner, DRAW_DESC& desc, bool wire)
{
    const int p = desc.pass;
    int type;
    if (p == 2 || p == 3 || p == 5)
        type = owner.IsHighlighted() ? CT_WIRE_MARKED : owner.IsSelected() ? CT_WIRE_SELECT : CT_WIRE_GEO;
    else
        type = owner.IsHighlighted() ? CT_SHADE_MARKED
               : owner.IsSelected()  ? CT_SHADE_SELECT
               : (p == 7 || p == 8)  ? CT_BEZIER_POINTS
                                     : CT_SHADE_GEO;
    uint32_t c = PassColor(desc, type);
    if (type == CT_WIRE_GEO && (desc.flags & DRAW_SHADED_SHOWN)) {
        c = PassColor(desc, CT_OVERLAY);
    } else if (type == CT_WIRE_GEO || type == CT_SHADE_GEO) {
        uint32_t w = owner.GetColor();
        const CDrawAttachment* style = owner.GetAttachment<CDrawAttachment>();
        // A filled entity has two colours: the second for the area, the first for its lines.
        if (style && style->m_nDisplayKind == 2 && !wire)
            w = owner.GetColor2();
        // With the bit clear the word is the colour itself, as 0x800000FF is red with top byte
        // 0x80. With it set, 0x01000005 means type 5 of the setup. A literal colour therefore
        // needs an even top byte.
        if (!(w & 0x01000000u)) {
            // The whole word: its top byte is the entity's opacity.
            c = w;
        } else if (w != kColorNone) {
            const int own = static_cast<int>(w & 0xFFFFu);
            // Only the low half names the type; the bits above it carry nothing here.
            if (!IsColorType(own)) {
                LogOnce("Colour word", w);
                return false;
            }
            c = PassColor(desc, own);
        }
    }
    if (desc.mode == DRAW_MODE_GL) {
        if (desc.renderContext)
            desc.renderContext->SetMaterialFromColor(c);
    } else {
        const uint32_t argb = ToArgb(c);
        const CDrawAttachment* style = owner.GetAttachment<CDrawAttachment>();
        // The style's line type goes into the pen, 1 when there is no style.
        if (wire)
            desc.pen = GetCachedGdiplusPen(argb, static_cast<unsigned>(style ? style->m_nLineType : 1), 0);
        else
            desc.brush = GetCachedSolidBrush(argb);
    }
    return true;
}

// With a proxy given, its colour and its selected or highlighted state count instead of the
// entity's, while shape, style and visibility remain those of the entity.
void Draw(CGeo* geo, DRAW_DESC* desc, CGeoProxy* proxy)
{
    if (!geo || !desc)
        return;
    // GL output needs the context on this thread; without it nothing is drawn.
    if (desc->mode == DRAW_MODE_GL && !IsGLContextCurrentOnThisThread())
        return;
    if (desc->pass < 0 || desc->pass > kLastPass) {
        LogOnce("Draw pass", desc->pass);
        return;
    }
    // Drawing adds a draw attachment to an entity that has none, so the style can be read without
    // further tests.
    CDrawAttachment& style = *GetOrCreateDrawAttachment(*geo);
    if (style.m_nDisplayKind < 0 || style.m_nDisplayKind > kLastDisplayKind) {
        LogOnce("Display kind", style.m_nDisplayKind);
        return;
    }
    desc->uvOffset = CVertex(style.m_uvOffset[0], style.m_uvOffset[1], 0.0);
    // Has to stand before the pass is read into p, so that the choices below follow the entity's
    // own pass.
    CPassOverride override(*desc, style.m_nPassOverride);
    const int p = desc->pass;
    // A visible entity gives wires in pass 2 and surfaces in passes 1, 3, 4, 5 and 8; in passes 0,
    // 6 and 7 it gives neither. A hidden one never gives surfaces but asks for wires in every
    // pass, which the test further down mostly stops.
    const bool surfaces = (p == 1 || p == 3 || p == 4 || p == 5 || p == 8) && geo->IsVisible();
    const bool wires = !geo->IsVisible() || p == 2;
    CGeo& colorOwner = proxy ? static_cast<CGeo&>(*proxy) : *geo;

    if (auto* group = dynamic_cast<CGroupArray*>(geo)) {
        // Has the group generate its meshes before the loop, with the same design DrawSurface
        // would use for a member without one.
        if (surfaces && desc->mode == DRAW_MODE_GL)
            group->GenTrirepMT(GetGlobalTridesign());
        // Members go by their own visibility, colour and pass. No proxy is handed on, so the
        // colour of a proxy to a group does not reach them.
        for (CGeo* member : group->GetMembers())
            if (member)
                Draw(member, desc, nullptr);
        return;
    }
    if (auto* p2 = dynamic_cast<CGeoProxy*>(geo)) {
        CGeo* target = p2->IsVisible() ? p2->GetTarget() : nullptr;
        if (!target)
            return;
        UploadCustomMatrix(*desc, p2->GetTransform());
        desc->instanceOffset = 1;
        // The proxy goes along as colour owner. Matrix and instance offset are put back
        // afterwards, or the next entity would be drawn with them.
        Draw(target, desc, p2);
        desc->instanceOffset = 0;
        UploadCustomMatrix(*desc, CTransform());
        return;
    }
    if (auto* multi = dynamic_cast<CMultiInstanceGeo*>(geo)) {
        if (!multi->IsVisible() || !multi->GetTarget())
            return;
        UploadCustomMatrix(*desc, multi->GetTransform());
        // At most 128 instances are drawn: 5 stay 5, 300 become 128.
        desc->instanceCount = static_cast<int>(std::min<uint64_t>(multi->GetInstanceCount(), 128));
        desc->instanceUVOffset = multi->GetInstanceVector();
        // Without a proxy, so all instances show the target's own colour.
        Draw(multi->GetTarget(), desc, nullptr);
        UploadCustomMatrix(*desc, CTransform());
        desc->instanceCount = 1;
        desc->instanceUVOffset = CVertex();
        return;
    }
    // A hidden entity gets past here only when its colour owner is selected or highlighted, or
    // when the caller asks for hidden ones.
    if (!(colorOwner.IsSelected() || colorOwner.IsHighlighted() || (desc->flags & DRAW_HIDDEN_TOO) || geo->IsVisible()))
        return;
    if (wires)
        DrawWire(*geo, colorOwner, *desc, style);
    if (surfaces)
        DrawSurface(*geo, colorOwner, *desc);
    if (style.m_nDisplayKind == 1 && geo->GetType() == GT_CSEG)
        DrawHatch(*geo, *desc, style);
}

// Text appears in 2D output only; the item's geometry follows in either mode, even when the text
// is empty.
void DrawBem(CBemGde* item, DRAW_DESC* desc)
{
    if (!item || !desc)
        return;
    const std::string text = item->GetDisplayText();
    if (item->style.itemType == BEM_ITEM_TEXT && !text.empty() && desc->mode == DRAW_MODE_2D && desc->graphics) {
        CGraphics2D& g = *desc->graphics;
        const float height = static_cast<float>(item->style.textHeight);
        const CFont2D* font = GetCachedGdiplusFont("Arial", height, FONT_STYLE_REGULAR);
        const CSolidBrush* brush = GetCachedSolidBrush(0xFF000000u);
        SStringFormat format;
        const uint32_t flags = item->style.textAlign;
        // Bits 2 and 4 together centre the text, 2 alone aligns it to the far side, 4 alone or
        // neither to the near side.
        format.align = (flags & 6) == 6 ? ETextAlign::Center : (flags & 2) ? ETextAlign::Far : ETextAlign::Near;
        CVertex at = item->p1;
        // Bits 8 and 16 together put the baseline on the point, 8 alone the lower edge; otherwise
        // the format's default line alignment stays.
        if ((flags & 24) == 24) {
            // Baseline through the point: move up by the ascent (the metric
            // twin of the drawing face has 0.905 of its em height).
            const double lift = 0.905 * height;
            const double a = item->style.textAngle;
            // The lift goes at right angles to the text direction, in geometry with y up. Height
            // 10 at angle 0 moves the point up by 9.05; at a quarter turn it moves left by 9.05.
            at.x += -std::sin(a) * lift;
            at.y += std::cos(a) * lift;
        } else if (flags & 8) {
            format.lineAlign = ETextAlign::Far;
        }
        if (font && brush) {
            // Save and Restore keep the shift and rotation from reaching whatever is drawn next.
            g.Save();
            g.TranslateTransform(float(at.x), float(-at.y));
            // Angles are in radians and anticlockwise, while the page turns clockwise, so 30
            // degrees becomes 330.
            g.RotateTransform(float(360.0 - item->style.textAngle * 180.0 / 3.14159265358979323846));
            g.DrawString(text, *font, *brush, SPointF{0.f, 0.f}, format);
            g.Restore();
        }
    }
    if (item->geometry)
        Draw(item->geometry.get(), desc);
}

// Gives a box whose left side is a point at half height, the last corner repeating the first. The
// rectangle (10, 20, 40, 8) gives (10, 24), (14, 20), (50, 20), (50, 28), (14, 28), (10, 24). The
// width should be at least half the height, or the slanted sides reach past the right edge.
std::array<SPointF, 6> BuildFlagPolygon(const SRectF& r)
{
    const float h = r.h / 2;
    const float w = r.w;
    const std::array<SPointF, 6> shape = {SPointF{0, 0}, SPointF{h, -h}, SPointF{w, -h},
                                          SPointF{w, h},  SPointF{h, h},  SPointF{0, 0}};
    std::array<SPointF, 6> out;
    for (size_t i = 0; i < shape.size(); ++i)
        out[i] = {shape[i].x + r.x, shape[i].y + r.y + h};
    return out;
}

// Unlike in DrawBem, the point is already in page coordinates, so its y is not turned. The angle
// is in radians, anticlockwise.
void DrawRotatedText(CGraphics2D& g, std::string_view text, SPointF at, double size, double angle,
                     const SStringFormat* format)
{
    if (text.empty())
        return;
    const CFont2D* font = GetCachedGdiplusFont("Arial", static_cast<float>(size), FONT_STYLE_REGULAR);
    const CSolidBrush* brush = GetCachedSolidBrush(0xFF000000u);
    if (!font || !brush)
        return;
    SStringFormat f;
    // Only the two alignments are taken over; everything else in the caller's format stays at its
    // default.
    if (format) {
        f.align = format->align;
        f.lineAlign = format->lineAlign;
    }
    g.Save();
    g.TranslateTransform(at.x, at.y);
    g.RotateTransform(static_cast<float>(360.0 - angle * 180.0 / 3.14159265358979323846));
    g.DrawString(text, *font, *brush, SPointF{0.f, 0.f}, f);
    g.Restore();
}
