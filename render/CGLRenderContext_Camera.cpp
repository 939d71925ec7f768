/*
 * Keeps the camera as a zoom, a pan and an orientation made of two axis codes with two angles, and
 * turns these into the matrices that shaders and CPU-side projection use. Mouse-style input
 * changes the zoom, pan or angles; UploadMatrices then rebuilds the view matrix and copies the
 * matrices to the uniform buffer, or marks them stale for the next frame when GL cannot be called.
 * SetRotation, RotateBy and PanBy do not upload, so their caller must follow them with
 * UploadMatrices. Until then ScreenToWorld and ProjectBoundingBox still work with the previous
 * view matrix.
 */
#include <epoxy/gl.h>

#include "render/CGLRenderContext.h"

#include "geometry/core/BoundingBox.h"
#include "render/CGLDeletable.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

// The axis code of the cross product of two perpendicular axis codes.
int CrossAxis(int a, int b)
{
    // The order of the operands decides the sign: swapping a and b gives the opposite axis.
    return DominantSignedAxisCode(Cross(AxisCodeToVector(a), AxisCodeToVector(b)));
}

// Codes 1 to 3 and 4 to 6 are paired as opposites: 2 gives 5, and 5 gives 2.
int OppositeAxis(int code)
{
    return code <= 3 ? code + 3 : code - 3;
}

double SignOf(double v)
{
    return v < 0.0 ? -1.0 : 1.0;
}

// R0^T: the inverse of a rotation (translation parts are zero).
CTransform Transposed3(const CTransform& r)
{
    CTransform t;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            t(i, j) = r(j, i);
    return t;
}

} // namespace

void CGLRenderContext::SetViewport(int width, int height)
{
    if (width != m_width || height != m_height) {
        m_width = width;
        m_height = height;
        ResizeTargets();
        if (GLReady())
            glViewport(0, 0, width, height);
    }
    // Orthographic: one unit of view space is one pixel, and depths within
    // +-100000 units stay inside the clip range.
    CTransform& p = m_camera.projection;
    p.SetIdentity();
    p(0, 0) = m_width > 0 ? 2.0 / m_width : 0.0;
    p(1, 1) = m_height > 0 ? 2.0 / m_height : 0.0;
    p(2, 2) = -0.00001;
    m_pickCache.clear();
    UploadMatrices();
}

void CGLRenderContext::UploadMatrices()
{
    // The view is rebuilt before the context check, so CPU-side projection follows the camera even
    // when the upload has to wait.
    CTransform& v = m_camera.view;
    v.SetIdentity();
    v(0, 0) = v(1, 1) = v(2, 2) = m_camera.zoom;
    v.Translate(CVektor(m_camera.pan));
    if (!GLReady()) {
        m_matricesStale = true; // uploaded by the next frame
        return;
    }
    m_matricesStale = false;

    glBindBuffer(GL_UNIFORM_BUFFER, m_matricesBuffer->Name());
    auto* p = static_cast<float*>(glMapBuffer(GL_UNIFORM_BUFFER, GL_READ_WRITE));
    if (p) {
        // Row-major blocks: each matrix row by row. Slot 3 (the inverse) is
        // left alone; only the grid program declares it.
        const CTransform* slots[5] = {&m_camera.view, &m_camera.rotation, &m_camera.projection, nullptr,
                                      &m_camera.custom};
        // Slot s starts at float s * 16, so the last one begins at float 64 and the buffer must
        // hold at least 80 floats.
        for (int s = 0; s < 5; ++s) {
            if (!slots[s])
                continue;
            for (int i = 0; i < 16; ++i)
                p[s * 16 + i] = static_cast<float>(slots[s]->Data()[i]);
        }
        glUnmapBuffer(GL_UNIFORM_BUFFER);
    }
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
}

// A point p shows at zoom * (p + pan) pixels from the centre, and the pan is corrected so that
// this stays equal for the cursor's point. With zoom 1, pan 0, factor 2 and the cursor 100 pixels
// right of the centre, pan.x becomes -50, and 2 * (100 - 50) is again 100. The factor must not be
// 0, since the new zoom is a divisor.
void CGLRenderContext::ZoomAt(double factor, int x, int y, int left, int top, int right, int bottom)
{
    if (std::fabs(1.0 - factor) >= 1e-6) {
        const double z = m_camera.zoom * factor;
        const int cx = (left + right) / 2;
        const int cy = (top + bottom) / 2;
        // Keeps the point under the cursor where it is on the screen.
        m_camera.pan.x += (x - cx) * (1.0 - factor) / z;
        m_camera.pan.y += (cy - y) * (1.0 - factor) / z;
        m_camera.zoom = z;
    }
    m_pickCache.clear();
    UploadMatrices();
}

void CGLRenderContext::SetRotation(int axis1, int axis2, double angle1, double angle2)
{
    m_camera.axis1 = axis1;
    m_camera.axis2 = axis2;
    m_camera.angle1 = angle1;
    m_camera.angle2 = angle2;
    m_camera.rotation = CTransform::FromAxisCodes(axis1, axis2, angle1 * kDegToRad, angle2 * kDegToRad);
}

bool CGLRenderContext::RotateBy(int dx, int dy, double step)
{
    if (dx == 0 && dy == 0)
        return false;
    const CTransform r0 = m_camera.rotation;

    // Follow the dominant direction only.
    if (2 * std::abs(dx) < std::abs(dy))
        dx = 0;
    if (2 * std::abs(dy) < std::abs(dx))
        dy = 0;
    // The limit is the largest whole number of steps within 12 degrees, but at least one step:
    // step 5 gives 10, step 20 gives 20. The step must be positive.
    const double limit = std::max(1.0, std::floor(12.0 / step)) * step;
    const double dAlpha = std::clamp(dx * step, -limit, limit);
    const double dBeta = std::clamp(dy * step, -limit, limit);

    int a = m_camera.axis1;
    int b = m_camera.axis2;
    const double alpha = m_camera.angle1;
    double beta = m_camera.angle2;

    // The orientation stays a pair of axis codes and two angles within
    // +-60 degrees, re-based in steps of 90 degrees.
    double alpha1 = alpha + dAlpha;
    // Alpha 55 plus 10 gives 65, which becomes -25 against a new first axis perpendicular to the
    // old pair.
    if (std::fabs(alpha1) > 60.0) {
        a = alpha > 0.0 ? OppositeAxis(CrossAxis(b, a)) : CrossAxis(b, a);
        alpha1 -= 90.0 * SignOf(alpha1);
    }
    const double beta1 = beta + dBeta;
    // Beta is re-based only with alpha at 0. Until then beta is held and alpha moves one step
    // towards 0 per call: with step 5, alpha 12 and beta 58, three vertical moves of 5 degrees
    // give alpha 7, then 2, then 0 with beta 63 - 90 = -27.
    if (std::fabs(beta1) <= 60.0) {
        beta = beta1;
    } else if (step >= std::fabs(alpha1)) {
        alpha1 = 0.0;
        b = beta < 0.0 ? OppositeAxis(CrossAxis(a, b)) : CrossAxis(a, b);
        beta = beta1 - 90.0 * SignOf(beta1);
    } else {
        alpha1 -= step * SignOf(alpha1);
    }
    SetRotation(a, b, alpha1, beta);

    // Keep the world point at the screen centre fixed: p = R1 R0^T p.
    CTransform turn = m_camera.rotation;
    turn.Multiply(Transposed3(r0));
    CVertex pan = m_camera.pan;
    TransformVector(pan, turn);
    m_camera.pan = pan;
    return true;
}

bool CGLRenderContext::PanBy(int dx, int dy, double step)
{
    if (dx == 0 && dy == 0)
        return false;
    // Pan is scaled by the zoom in the view matrix, so pixels are divided by it: at zoom 4 and
    // step 1, 8 pixels are 2 units.
    m_camera.pan.x += dx * step / m_camera.zoom;
    m_camera.pan.y += dy * step / m_camera.zoom;
    return true;
}

CVertex CGLRenderContext::ScreenToWorld(int x, int y, int left, int top, int right, int bottom, double depth) const
{
    const double width = right - left;
    const double height = bottom - top;
    // Maps 0..width to -1..1, and y the other way round because client rows run downwards: x = 600
    // of 800 gives 0.5. An empty rectangle falls back to the centre.
    const double ndcX = width != 0.0 ? 2.0 * x / width - 1.0 : 0.0;
    const double ndcY = height != 0.0 ? 1.0 - 2.0 * y / height : 0.0;
    CTransform m = m_camera.projection;
    m.Multiply(m_camera.view);
    m.Multiply(m_camera.rotation);
    double d = m.Determinant();
    // Compared with exactly 0 because valid determinants are tiny: an 800 x 600 view at zoom 1
    // gives about -8.3e-11. A zero-sized viewport does give 0, and the substitute avoids the
    // division by zero.
    if (d == 0.0)
        d = 0.01;
    m.Adjugate();
    const double in[4] = {ndcX, ndcY, depth, 1.0};
    double out[3];
    for (int i = 0; i < 3; ++i) {
        out[i] = 0.0;
        for (int j = 0; j < 4; ++j)
            out[i] += m(i, j) / d * in[j];
    }
    return CVertex(out[0], out[1], out[2]);
}

void CGLRenderContext::ProjectBoundingBox(BoundingBox& box) const
{
    BoundingBox result;
    // The bits of the corner number choose max or min for x, y and z: corner 5 is xmax, ymin,
    // zmax. All eight are needed because the rotation can make any of them an extreme.
    for (int corner = 0; corner < 8; ++corner) {
        CVertex p((corner & 1) ? box.xmax : box.xmin, (corner & 2) ? box.ymax : box.ymin,
                  (corner & 4) ? box.zmax : box.zmin);
        TransformPoint(p, m_camera.rotation);
        TransformPoint(p, m_camera.view);
        TransformPoint(p, m_camera.projection);
        result.Grow(p);
    }
    box = BoundingBox(result.xmin, result.xmax, result.ymin, result.ymax, 0.0, 0.0);
}
