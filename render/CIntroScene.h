#pragma once
// The animated start-up logo: two letters as bent solids, their flat morph
// meshes, a colour-cycle disc and two guide lines, each found again by the
// player through its ident. Exists only while the intro plays; never stored.

#include "geometry/core/GeoType.h"

#include <string>
#include <vector>

class CBezSurf;
class CCseg;
class CGeo;
class CGroupArray;

enum EIntroIdent : GeoIdent {
    INTRO_DISC = 15,          // moving piece C
    INTRO_FIRST_LETTER = 16,  // moving piece A
    INTRO_SECOND_LETTER = 17, // moving piece B
    INTRO_DEPTH_GUIDE = 18,   // half its width in x: the distance the pieces fly in from
    INTRO_OFFSET_GUIDE = 19,  // its smallest x: the offset of the assembled logo
    INTRO_FIRST_MORPH = 20,
    INTRO_SECOND_MORPH = 21,
};

// Radius of the cylinder the letters are bent onto and of the disc.
inline constexpr double kIntroRadius = 114.69155902616464;

class CIntroScene {
public:
    // The whole scene (the group itself hidden), or null when it cannot be
    // built; owned by the caller. With a GL context current on this thread
    // the disc gets its colour-cycle texture.
    static CGroupArray* BuildIntroAnimation();

    // width x height RGBA floats, row major, every row equal, alpha 1: a
    // colour cycle violet, magenta, orange, yellow and back.
    static std::vector<float> CreateColorCycleTexture(int width, int height);
};

// A surface whose control net has one row per control point of the path
// and one column per control point of the profile: the profile is placed
// at every path point in the frame of the path's best-fit plane (profile x
// across the path in that plane, profile y along the plane's normal). Null
// when either curve has no chain form. Owned by the caller.
CBezSurf* SweepAlong(const CCseg& profile, const CGeo& path, const std::string& name);
