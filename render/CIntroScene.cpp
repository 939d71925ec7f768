/*
 * Builds the intro group from outlines: each letter becomes a bent solid behind a proxy and a
 * triangle mesh with two morph keys, joined by a disc and two guide lines that the player only
 * measures. Build makes every piece under a smart pointer and hands them to the group last, so a
 * piece that fails ends in null with the rest freed. The disc is textured only if a GL context is
 * current. Scale 0.8 and the x positions 110 and 220 used here must agree with the placements
 * CIntroPlayback computes.
 */
#include <epoxy/gl.h>

#include "render/CIntroScene.h"

#include "geometry/core/CDrawAttachment.h"
#include "geometry/core/CGeoException.h"
#include "geometry/core/CGeoProxy.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CMatrix2D.h"
#include "geometry/core/CTransform.h"
#include "geometry/core/CTridesign.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/DrawDefaults.h"
#include "geometry/curves/CCseg.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/mesh/MergedTrirep.h"
#include "geometry/surfaces/CBezSurf.h"
#include "platform/gl/IGLContextBinder.h"
#include "render/CGLAttachment.h"
#include "render/CMorphAttachment.h"

#include <cmath>
#include <memory>
#include <new>
#include <numbers>
#include <utility>

namespace {

constexpr uint32_t kLetterColor = 0x9C9C00;
constexpr uint32_t kDiscColor = 0xC08000;
constexpr int kTextureWidth = 921;
constexpr int kTextureHeight = 658;
// Depth of a letter's rim below its face.
constexpr double kRimDepth = 20.0;

using Outline = std::vector<std::pair<double, double>>;

// Letter outlines in the design grid: 240 high and 200 wide about the
// origin, strokes about 40 wide, counter-clockwise. Centred, so that bending
// wraps them symmetrically about the front of the sphere.
const Outline kFirstLetter = {{-100, -120}, {-60, -120}, {-60, -25}, {45, -120}, {100, -120}, {-30, 0},
                              {100, 120},   {45, 120},   {-60, 25},  {-60, 120}, {-100, 120}};
const Outline kSecondLetter = {{-100, 120}, {-25, -120}, {25, -120}, {100, 120}, {55, 120}, {0, -60}, {-55, 120}};

// Closing repeats the first point as the last. The outline must not be empty then, since front()
// is read.
CVertexArray ToPolygon(const Outline& outline, bool closed)
{
    CVertexArray polygon;
    for (const auto& [x, y] : outline)
        polygon.Add(CVertex(x, y, 0.0));
    if (closed)
        polygon.Add(CVertex(outline.front().first, outline.front().second, 0.0));
    return polygon;
}

// Face and rim of one letter, the face at z = 0 and the rim reaching down.
std::unique_ptr<CGroupArray> BuildLetter(const Outline& outline, const std::string& name)
{
    auto letter = std::make_unique<CGroupArray>(name);
    std::unique_ptr<CCseg> path(CCseg::FromPolyline(ToPolygon(outline, true)));
    // SweepAlong lays profile y along the normal of the path's plane, so with a normal of +z the
    // line from y = 0 to -20 becomes a wall reaching 20 below the face.
    std::unique_ptr<CCseg> profile(CCseg::FromLine(CVertex(0, 0, 0), CVertex(0, -kRimDepth, 0)));
    if (!path || !profile)
        return nullptr;
    letter->Add(new CBezSurf(ToPolygon(outline, true), name + " face"));
    // A rim that cannot be made is left out, and the letter goes on with its face alone.
    if (CBezSurf* rim = SweepAlong(*profile, *path, name + " rim"))
        letter->Add(rim);
    letter->SetColor(kLetterColor);
    return letter;
}

CTridesign LetterDesign()
{
    return CTridesign(0.1, 10.0, 0.5235987755982988, 1, TridesignFullMask);
}

// Two bends with the axes swapped curve the shape in both directions. The solid and its morph key
// both go through here, which keeps their shapes alike.
void Bend(CGeo& geo)
{
    geo.Bend(kIntroRadius, kAxisPosX, kAxisPosY);
    geo.Bend(kIntroRadius, kAxisPosY, kAxisPosX);
}

// The second letter starts on the far side of the sphere, turned so that
// the half turn that parts it from the first one brings it round reading
// the right way.
CTransform SecondLetterPlacement()
{
    CTransform turn;
    turn.RotateAboutAxis(CVektor(0, 1, 0), std::numbers::pi);
    return turn;
}

// The letter group bent for its proxy, and the morph mesh: flat at `flatAt`,
// keyed from the bent shape scaled by 0.8 and moved along x to where the
// player leaves the letter (0) to its own flat shape (1).
bool BuildLetterPieces(const Outline& outline, const std::string& name, const CVektor& flatAt,
                       const CTransform* placement, std::unique_ptr<CGroupArray>& bent, std::unique_ptr<CTrirep>& morph)
{
    bent = BuildLetter(outline, name);
    if (!bent)
        return false;
    // Taken before the bending, because both morph keys are clones of this flat mesh. That gives
    // them the same vertices in the same order, so each vertex has one start and one end.
    std::unique_ptr<CTrirep> flat(BuildMergedTrirep(*bent, LetterDesign()));
    if (!flat || flat->triangles.empty())
        return false;
    flat->ComputeNormals();

    const CVektor lift(0, 0, kIntroRadius);
    // The lift to z = kIntroRadius has to come before Bend, here and for the morph key below, or
    // the two shapes would differ.
    bent->Translate(lift);
    Bend(*bent);
    if (placement)
        bent->Transform(*placement);
    // Drops any triangles left from the flat letter, which would not fit the bent surfaces.
    bent->DeleteTrirep();

    std::unique_ptr<CTrirep> shape(static_cast<CTrirep*>(flat->Clone()));
    morph.reset(static_cast<CTrirep*>(flat->Clone()));
    if (!shape || !morph)
        return false;
    shape->Translate(lift);
    Bend(*shape);
    // The second letter's placement is not applied to this key: by the end of the parting the
    // player's half turn has cancelled it.
    shape->Scale(CVertex(0.8, 0.8, 0.8));
    shape->Translate(CVektor(flatAt.x, 0, 0));
    morph->Translate(flatAt);
    morph->SetColor(kLetterColor);
    CMorphAttachment* keys = GetOrCreateMorphAttachment(*morph);
    keys->AddKey(*shape, 0.0);
    // The mesh serves as its own end key, so it must already stand at flatAt when the key is
    // added.
    keys->AddKey(*morph, 1.0);
    return true;
}

CBezSurf* BuildDisc()
{
    CVertexArray circle;
    constexpr int kCorners = 96;
    // Corner 0 lies at (radius, 0) and corner 24 at (0, radius). The first corner is not repeated
    // at the end, unlike in the letter outlines.
    for (int i = 0; i < kCorners; ++i) {
        const double a = 2 * std::numbers::pi * i / kCorners;
        circle.Add(CVertex(kIntroRadius * std::cos(a), kIntroRadius * std::sin(a), 0.0));
    }
    auto* disc = new CBezSurf(circle, "Disc");
    // The quarter turn about x tips the circle from the xy plane into the xz plane; the half turn
    // about y then turns it within that plane.
    disc->Rotate(CVektor(1, 0, 0), std::numbers::pi / 2);
    disc->Rotate(CVektor(0, 1, 0), std::numbers::pi);
    disc->SetColor(kDiscColor);
    return disc;
}

void AttachColorCycleTexture(CGeo& disc)
{
    // Leaving here is no failure: the disc keeps its plain colour and the scene is still built.
    if (!IsGLContextCurrentOnThisThread())
        return;
    std::shared_ptr<CGLTexture> texture = CGLTexture::Create(GL_TEXTURE_2D);
    if (texture->Name() == 0)
        return;
    const std::vector<float> texels = CIntroScene::CreateColorCycleTexture(kTextureWidth, kTextureHeight);
    glBindTexture(GL_TEXTURE_2D, texture->Name());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // GL copies the 921 x 658 x 4 = 2,424,072 floats during the call, so the vector may go when
    // the function returns.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kTextureWidth, kTextureHeight, 0, GL_RGBA, GL_FLOAT, texels.data());
    // The default minifying filter needs mipmaps. With level 0 alone the texture would be
    // incomplete, so this setting is required.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Puts back GL's default of 4 for later uploads.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    CGLAttachment* gl = disc.GetOrCreateAttachment<CGLAttachment>();
    gl->texture = std::move(texture);
    // u and v run over the disc's diameter: the texture spans it once.
    gl->textureScaleU = gl->textureScaleV = static_cast<float>(1.0 / (2 * kIntroRadius));
    GetOrCreateDrawAttachment(disc)->m_nFlags |= 1;
}

CGeo* WithIdent(CGeo* geo, GeoIdent ident, bool visible)
{
    geo->SetIdent(ident);
    geo->SetVisible(visible ? 1 : 0);
    return geo;
}

CGroupArray* Build()
{
    std::unique_ptr<CGroupArray> first, second;
    std::unique_ptr<CTrirep> firstMorph, secondMorph;
    const CTransform placement = SecondLetterPlacement();
    // The flat letters are 200 wide, so centres at x = 0 and 220 leave a gap of 20 between them.
    if (!BuildLetterPieces(kFirstLetter, "First letter", CVektor(0, 0, kIntroRadius), nullptr, first, firstMorph) ||
        !BuildLetterPieces(kSecondLetter, "Second letter", CVektor(220, 0, kIntroRadius), &placement, second,
                           secondMorph))
        return nullptr;
    std::unique_ptr<CBezSurf> disc(BuildDisc());
    AttachColorCycleTexture(*disc);
    std::unique_ptr<CCseg> depthGuide(CCseg::FromLine(CVertex(-220, 0, 0), CVertex(220, 0, 0)));
    // x = 110 is the midpoint of the flat letters' centres at 0 and 220. The player's half turn
    // lands the second letter at twice this value, so the two numbers move together.
    std::unique_ptr<CCseg> offsetGuide(CCseg::FromLine(CVertex(110, 120, 0), CVertex(110, -120, 0)));
    if (!depthGuide || !offsetGuide)
        return nullptr;

    // The checks that return null are all done by now; from here on the pieces are released one by
    // one into the group.
    auto scene = std::make_unique<CGroupArray>("Intro");
    scene->Add(WithIdent(new CGeoProxy(*first.release(), true), INTRO_FIRST_LETTER, true));
    scene->Add(WithIdent(new CGeoProxy(*second.release(), true), INTRO_SECOND_LETTER, true));
    scene->Add(WithIdent(new CGeoProxy(*disc.release(), true), INTRO_DISC, true));
    scene->Add(WithIdent(firstMorph.release(), INTRO_FIRST_MORPH, true));
    scene->Add(WithIdent(secondMorph.release(), INTRO_SECOND_MORPH, false));
    scene->Add(WithIdent(depthGuide.release(), INTRO_DEPTH_GUIDE, false));
    scene->Add(WithIdent(offsetGuide.release(), INTRO_OFFSET_GUIDE, false));
    scene->SetVisible(0);
    return scene.release();
}

} // namespace

CGroupArray* CIntroScene::BuildIntroAnimation()
{
    // Only running out of memory and geometry errors become null; other exceptions reach the
    // caller.
    try {
        return Build();
    } catch (const std::bad_alloc&) {
        return nullptr;
    } catch (const CGeoException&) {
        return nullptr;
    }
}

std::vector<float> CIntroScene::CreateColorCycleTexture(int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    struct Piece {
        int start;
        float from[3];
        float to[3];
    };
    // Starts are fixed columns, not fractions of the width, and must stay in ascending order
    // because the search below keeps the last piece that starts at or before x.
    static constexpr Piece kPieces[] = {
        {0, {105, 45, 145}, {220, 5, 142}},    {171, {220, 5, 142}, {242, 110, 35}},
        {341, {242, 110, 35}, {255, 200, 0}},  {512, {255, 200, 0}, {242, 110, 35}},
        {682, {242, 110, 35}, {220, 5, 142}},  {853, {220, 5, 142}, {105, 45, 145}},
    };
    std::vector<float> row(static_cast<size_t>(width) * 4);
    for (int x = 0; x < width; ++x) {
        const Piece* piece = &kPieces[0];
        for (const Piece& p : kPieces)
            if (x >= p.start)
                piece = &p;
        // Column 200 belongs to the piece starting at 171, so d is 29 and red is 220 + 22 * 29 /
        // 171, about 223.7, or 0.877 after the division by 255.
        const float d = static_cast<float>(x - piece->start);
        for (int c = 0; c < 3; ++c)
            row[static_cast<size_t>(x) * 4 + static_cast<size_t>(c)] =
                (piece->from[c] + (piece->to[c] - piece->from[c]) * d / 171.f) / 255.f;
        row[static_cast<size_t>(x) * 4 + 3] = 1.f;
    }
    std::vector<float> texels;
    texels.reserve(row.size() * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        texels.insert(texels.end(), row.begin(), row.end());
    return texels;
}

CBezSurf* SweepAlong(const CCseg& profile, const CGeo& path, const std::string& name)
{
    std::unique_ptr<CCseg> chain(path.ToCseg());
    if (!chain || chain->controlPoints.elements.size() < 2 || profile.controlPoints.elements.size() < 2 ||
        profile.order.GetSize() == 0 || chain->order.GetSize() == 0)
        return nullptr;
    const std::vector<CVertex>& p = chain->controlPoints.elements;
    const std::vector<CVertex>& q = profile.controlPoints.elements;
    // One normal serves the whole path, so the profile does not twist from point to point.
    const CVektor n = Normalized(chain->controlPoints.BestFitPlane().normal);
    auto side = [&](size_t from, size_t to) {
        const CVektor d = p[to] - p[from];
        // Coincident points have no direction; the length test keeps a near-zero vector out of
        // Normalized.
        return d.Length() > 1e-12 ? Normalized(d) : CVektor();
    };
    CMatrix2D<CVertex> net(static_cast<std::uint32_t>(q.size()), static_cast<std::uint32_t>(p.size()));
    for (size_t i = 0; i < p.size(); ++i) {
        // End points take the direction of their one side. Inner points add the unit directions of
        // both sides, which bisects the corner whatever the side lengths.
        CVektor t;
        if (i == 0)
            t = side(0, 1);
        else if (i + 1 == p.size())
            t = side(i - 1, i);
        else
            t = side(i - 1, i) + side(i, i + 1);
        // The two sides can cancel out where the path turns back on itself, or vanish at repeated
        // points; the line between the neighbours then gives the direction.
        if (t.Length() < 1e-12)
            t = side(i == 0 ? 0 : i - 1, i + 1 < p.size() ? i + 1 : i);
        t = Normalized(t);
        const CVektor across = Normalized(Cross(n, t));
        // Profile points run fastest: with 2 of them, path point 3 fills elements 6 and 7. The
        // letter rims have profile x and z of 0, so their points move along n alone.
        for (size_t j = 0; j < q.size(); ++j)
            net.elements[i * q.size() + j] = p[i] + across * q[j].x + n * q[j].y + t * q[j].z;
    }
    try {
        return new CBezSurf(net, profile.order, chain->order, nullptr, name);
    } catch (const CGeoException&) {
        return nullptr;
    }
}
