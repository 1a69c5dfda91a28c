// Software renderer of the box models for the contact sheet: boxes built as the
// game builds them (faces, texture rectangles, mirroring, pivots and rotations),
// drawn with a depth buffer, the alpha test and flat light.
#include "model_view.h"

#include <cmath>
#include <vector>

#include "synth_math.h"

namespace {

// Draws a box model in three stages. buildModel lists the parts of the chosen kind, addPart turns
// each part into six textured quads already rotated and moved into place, and ModelView_draw
// projects the quads without perspective and fills them as triangles. The layer number set on a
// part travels with its quads and there selects the skin and a small depth advantage. Model units
// match texels, y points down and the front faces negative z.
struct Vertex {
    double x, y, z, u, v;
};

// Corners go round the edge in order, so the triangles 0-1-2 and 0-2-3 cover the quad. Layer 0
// uses the main skin and layer 1 uses skin2.
struct Quad {
    Vertex v[4];
    int layer;
};

// The box corner x0, y0, z0 is relative to the pivot px, py, pz, and the angles are in radians.
// The whole-number w, h, d give both the size of the box and the size of its texture rectangles.
struct PartDef {
    int tx, ty;
    double x0, y0, z0;
    int w, h, d;
    double grow;
    double px, py, pz;
    double xRot, yRot, zRot;
    bool mirror;
    int layer;
};

void addPart(std::vector<Quad>& out, const PartDef& p)
{
    // Growing changes the geometry but not the texture rectangles, so the same texels stretch: a
    // head 8 wide with grow 1 spans -5 to 5.
    double x0 = p.x0 - p.grow, y0 = p.y0 - p.grow, z0 = p.z0 - p.grow;
    double x1 = p.x0 + p.w + p.grow, y1 = p.y0 + p.h + p.grow, z1 = p.z0 + p.d + p.grow;
    // Swapping the x ends flips the texture left to right. It also reverses the winding, which
    // does no harm because the drawing neither culls back faces nor lights by the sign of the
    // normal.
    if (p.mirror) {
        double t = x0;
        x0 = x1;
        x1 = t;
    }
    Vertex u0{x0, y0, z0, 0, 0}, u1{x1, y0, z0, 0, 0}, u2{x1, y1, z0, 0, 0}, u3{x0, y1, z0, 0, 0};
    Vertex l0{x0, y0, z1, 0, 0}, l1{x1, y0, z1, 0, 0}, l2{x1, y1, z1, 0, 0}, l3{x0, y1, z1, 0, 0};
    int w = p.w, h = p.h, d = p.d;
    struct Poly {
        Vertex a, b, c, e;
        int ua, va, ub, vb;
    };
    // The faces unfold into a net 2d + 2w wide and d + h high, with the top and bottom in the
    // first d rows. For an 8 x 8 x 8 head at (0, 0) the front face takes texels 8 to 16 both ways.
    const Poly polys[6] = {
        {l1, u1, u2, l2, d + w, d, d + w + d, d + h},
        {u0, l0, l3, u3, 0, d, d, d + h},
        {l1, l0, u0, u1, d, 0, d + w, d},
        {u2, u3, l3, l2, d + w, 0, d + w + w, d},
        {u1, u0, u3, u2, d, d, d + w, d + h},
        {l0, l1, l2, l3, d + w + d, d, d + w + d + w, d + h},
    };
    // Rotation z, then y, then x (applied to the vertex in reverse), then the pivot.
    auto place = [&](Vertex v) {
        double cx = Sm_cos(p.xRot), sx = Sm_sin(p.xRot), cy = Sm_cos(p.yRot), sy = Sm_sin(p.yRot);
        double cz = Sm_cos(p.zRot), sz = Sm_sin(p.zRot);
        double x = v.x, y = v.y * cx - v.z * sx, z = v.y * sx + v.z * cx;
        double x2 = x * cy + z * sy, z2 = -x * sy + z * cy;
        double x3 = x2 * cz - y * sz, y3 = x2 * sz + y * cz;
        return Vertex{x3 + p.px, y3 + p.py, z2 + p.pz, v.u, v.v};
    };
    for (const Poly& poly : polys) {
        Quad q;
        q.layer = p.layer;
        Vertex vs[4] = {poly.a, poly.b, poly.c, poly.e};
        double us[4] = {(double)poly.ub, (double)poly.ua, (double)poly.ua, (double)poly.ub};
        double vv[4] = {(double)poly.va, (double)poly.va, (double)poly.vb, (double)poly.vb};
        for (int i = 0; i < 4; i++) {
            // Each corner is pulled in by a tenth of a texel (0.1 / 64 across, 0.1 / 32 down), so
            // a face over texels 8 to 16 samples from 8.1 to 15.9 and does not pick up its
            // neighbour's edge.
            vs[i].u = (p.tx + us[i]) / 64.0 + (i == 1 || i == 2 ? 0.0015625 : -0.0015625);
            vs[i].v = (p.ty + vv[i]) / 32.0 + (i < 2 ? 0.003125 : -0.003125);
            q.v[i] = place(vs[i]);
        }
        out.push_back(q);
    }
}

PartDef part(int tx, int ty, double x0, double y0, double z0, int w, int h, int d, double px, double py, double pz,
             int layer = 0)
{
    return PartDef{tx, ty, x0, y0, z0, w, h, d, 0, px, py, pz, 0, 0, 0, false, layer};
}

std::vector<Quad> buildModel(ModelKind kind)
{
    std::vector<PartDef> parts;
    const double halfPi = 1.5707964;
    auto humanoid = [&](bool thin, bool armsForward, int layer, double grow) {
        PartDef head = part(0, 0, -4, -8, -4, 8, 8, 8, 0, 0, 0, layer);
        PartDef body = part(16, 16, -4, 0, -2, 8, 12, 4, 0, 0, 0, layer);
        PartDef ra = thin ? part(40, 16, -1, -2, -1, 2, 12, 2, -5, 2, 0, layer)
                          : part(40, 16, -3, -2, -2, 4, 12, 4, -5, 2, 0, layer);
        PartDef la = thin ? part(40, 16, -1, -2, -1, 2, 12, 2, 5, 2, 0, layer)
                          : part(40, 16, -1, -2, -2, 4, 12, 4, 5, 2, 0, layer);
        // Both arms read the same texture rectangle, so the left one is mirrored to match the
        // right.
        la.mirror = true;
        head.grow = body.grow = ra.grow = la.grow = grow;
        if (armsForward) {
            // A quarter turn about x sends the hanging arm towards negative z, the front. The
            // small y angles then bring the hands slightly together.
            ra.xRot = la.xRot = -halfPi;
            ra.yRot = -0.1;
            la.yRot = 0.1;
        } else {
            ra.zRot = 0.1;
            la.zRot = -0.1;
        }
        parts.push_back(head);
        parts.push_back(body);
        parts.push_back(ra);
        parts.push_back(la);
        // The second layer covers head, body and arms, and has no legs.
        if (layer == 0) {
            PartDef rl =
                thin ? part(0, 16, -1, 0, -1, 2, 12, 2, -2, 12, 0) : part(0, 16, -2, 0, -2, 4, 12, 4, -2, 12, 0);
            PartDef ll = thin ? part(0, 16, -1, 0, -1, 2, 12, 2, 2, 12, 0) : part(0, 16, -2, 0, -2, 4, 12, 4, 2, 12, 0);
            ll.mirror = true;
            parts.push_back(rl);
            parts.push_back(ll);
        }
    };
    auto quadruped = [&](int L, int layer) {
        // The body box is modelled upright and laid flat by the quarter turn, which maps y to -z
        // and z to y. With L = 6 it then spans y 10 to 18, and the legs reach from 18 down to 24.
        PartDef body = part(28, 8, -5, -10, -7, 10, 16, 8, 0, 17 - L, 2, layer);
        body.xRot = halfPi;
        // Head first and body second is a fixed order, because the sheep replaces parts[0] and
        // parts[1].
        parts.push_back(part(0, 0, -4, -4, -8, 8, 8, 8, 0, 18 - L, -6, layer));
        parts.push_back(body);
        parts.push_back(part(0, 16, -2, 0, -2, 4, L, 4, -3, 24 - L, 7, layer));
        parts.push_back(part(0, 16, -2, 0, -2, 4, L, 4, 3, 24 - L, 7, layer));
        parts.push_back(part(0, 16, -2, 0, -2, 4, L, 4, -3, 24 - L, -5, layer));
        parts.push_back(part(0, 16, -2, 0, -2, 4, L, 4, 3, 24 - L, -5, layer));
    };
    switch (kind) {
    case kModelHumanoid: humanoid(false, false, 0, 0); break;
    case kModelZombie: humanoid(false, true, 0, 0); break;
    case kModelArmouredZombie:
        humanoid(false, true, 0, 0);
        humanoid(false, true, 1, 1.0);
        break;
    case kModelSkeleton: humanoid(true, true, 0, 0); break;
    case kModelCreeper:
        parts.push_back(part(0, 0, -4, -8, -4, 8, 8, 8, 0, 6, 0));
        parts.push_back(part(16, 16, -4, 0, -2, 8, 12, 4, 0, 6, 0));
        for (int i = 0; i < 4; i++)
            parts.push_back(part(0, 16, -2, 0, -2, 4, 6, 4, (i % 2) ? 2 : -2, 18, i < 2 ? -4 : 4));
        break;
    case kModelPig: quadruped(6, 0); break;
    case kModelSheep: {
        quadruped(12, 0);
        // The sheep keeps the four long legs from quadruped and swaps in its own head and body.
        parts[0] = part(0, 0, -3, -4, -6, 6, 6, 8, 0, 6, -8);
        PartDef body = part(28, 8, -4, -10, -7, 8, 16, 6, 0, 5, 2);
        body.xRot = halfPi;
        parts[1] = body;
        // The wool on top.
        PartDef wh = part(0, 0, -3, -4, -4, 6, 6, 6, 0, 6, -8, 1);
        wh.grow = 0.6;
        PartDef wb = part(28, 8, -4, -10, -7, 8, 16, 6, 0, 5, 2, 1);
        wb.grow = 1.75;
        wb.xRot = halfPi;
        parts.push_back(wh);
        parts.push_back(wb);
        const double lp[4][2] = {{-3, 7}, {3, 7}, {-3, -5}, {3, -5}};
        for (auto& l : lp) {
            // The wool covers the upper 6 units of legs that are 12 long.
            PartDef wl = part(0, 16, -2, 0, -2, 4, 6, 4, l[0], 12, l[1], 1);
            wl.grow = 0.5;
            parts.push_back(wl);
        }
        break;
    }
    case kModelSpider: {
        parts.push_back(part(32, 4, -4, -4, -8, 8, 8, 8, 0, 15, -3));
        parts.push_back(part(0, 0, -3, -3, -3, 6, 6, 6, 0, 15, 0));
        parts.push_back(part(0, 12, -5, -4, -6, 10, 8, 12, 0, 15, 9));
        const double q = 0.7853982, e = 0.3926991, k = 0.5811946;
        // Legs come in left and right pairs, and within a pair both angles change sign. Even
        // entries hinge at x = -4 and reach left, odd ones hinge at x = 4 and reach right.
        const double angles[8][2] = {{q, -q}, {-q, q}, {e, -k}, {-e, k}, {-e, -k}, {e, k}, {-q, -q}, {q, q}};
        const double zs[8] = {2, 2, 1, 1, 0, 0, -1, -1};
        for (int i = 0; i < 8; i++) {
            PartDef leg = (i % 2 == 0) ? part(18, 0, -15, -1, -1, 16, 2, 2, -4, 15, zs[i])
                                       : part(18, 0, -1, -1, -1, 16, 2, 2, 4, 15, zs[i]);
            leg.yRot = angles[i][0];
            leg.zRot = angles[i][1];
            parts.push_back(leg);
        }
        break;
    }
    }
    std::vector<Quad> quads;
    for (const PartDef& p : parts) addPart(quads, p);
    return quads;
}

}  // namespace

Image ModelView_draw(ModelKind kind, const Image& skin, const Image* skin2, double yawDegrees, int size)
{
    std::vector<Quad> quads = buildModel(kind);
    Image img = Image_make(size, size);
    // Larger depth is nearer the viewer, so the buffer starts far below any model depth.
    std::vector<double> depth((size_t)size * size, -1e9);
    double yaw = yawDegrees * kPi / 180, pitch = 0.35;
    double cyw = Sm_cos(yaw), syw = Sm_sin(yaw), cp = Sm_cos(pitch), sp = Sm_sin(pitch);
    // The lambda below captures these by reference. The first pass measures the model with scale 1
    // and no offset, and the values set afterwards apply to the same lambda when drawing.
    double scale = 1, offX = 0, offY = 0;
    // Model space to the view: y flipped to point up and z flipped as the game's mob
    // renderer does, then turned by yaw and tilted by pitch.
    auto view = [&](const Vertex& v, double* sx, double* sy, double* sz) {
        // Flipping y and z together is a half turn about x, not a mirror image, so left and right
        // stay correct.
        double x = v.x, y = -v.y, z = -v.z;
        double x2 = x * cyw + z * syw, z2 = -x * syw + z * cyw;
        double y3 = y * cp - z2 * sp, z3 = y * sp + z2 * cp;
        *sx = offX + x2 * scale;
        *sy = offY - y3 * scale;
        *sz = z3;
    };
    // Fit the model into the picture.
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    // Second-layer quads are measured whether or not skin2 is given, so the scale does not depend
    // on it.
    for (const Quad& q : quads)
        for (const Vertex& v : q.v) {
            double sx, sy, sz;
            view(v, &sx, &sy, &sz);
            minX = std::fmin(minX, sx), maxX = std::fmax(maxX, sx);
            minY = std::fmin(minY, sy), maxY = std::fmax(maxY, sy);
        }
    // The larger extent fills 88 percent of the picture: size 100 and an extent of 40 give 2.2
    // pixels a unit. The floor of 1 keeps the divisor away from zero.
    scale = size * 0.88 / std::fmax(std::fmax(maxX - minX, maxY - minY), 1.0);
    offX = size / 2.0 - (minX + maxX) / 2 * scale;
    offY = size / 2.0 - (minY + maxY) / 2 * scale;
    for (const Quad& q : quads) {
        const Image& tex = (q.layer == 1 && skin2) ? *skin2 : skin;
        if (q.layer == 1 && !skin2) continue;
        double sx[4], sy[4], sz[4];
        for (int i = 0; i < 4; i++) view(q.v[i], &sx[i], &sy[i], &sz[i]);
        // Flat light from the normal in view space.
        double ax = sx[1] - sx[0], ay = sy[1] - sy[0], az = sz[1] - sz[0];
        double bx = sx[2] - sx[0], by = sy[2] - sy[0], bz = sz[2] - sz[0];
        double nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
        double len = std::sqrt(nx * nx + ny * ny + nz * nz);
        // A quad whose first three corners lie on one line has no usable normal to divide by.
        if (len < 1e-9) continue;
        nx /= len, ny /= len, nz /= len;
        // The absolute value lights both windings alike and keeps the factor between 0.55 and just
        // under 1.
        double light = 0.55 + 0.45 * std::fabs(nz * 0.8 - ny * 0.5 + nx * 0.3);
        for (int t = 0; t < 2; t++) {
            int ia = 0, ib = t == 0 ? 1 : 2, ic = t == 0 ? 2 : 3;
            double minX = std::fmin(sx[ia], std::fmin(sx[ib], sx[ic])),
                   maxX = std::fmax(sx[ia], std::fmax(sx[ib], sx[ic]));
            double minY = std::fmin(sy[ia], std::fmin(sy[ib], sy[ic])),
                   maxY = std::fmax(sy[ia], std::fmax(sy[ib], sy[ic]));
            double den = (sy[ib] - sy[ic]) * (sx[ia] - sx[ic]) + (sx[ic] - sx[ib]) * (sy[ia] - sy[ic]);
            // den is twice the signed area, so a triangle seen edge-on is left out. Either sign
            // works, because the weights are divided by it.
            if (std::fabs(den) < 1e-12) continue;
            for (int py = Sm_floor(minY); py <= maxY; py++)
                for (int px = Sm_floor(minX); px <= maxX; px++) {
                    if (px < 0 || py < 0 || px >= size || py >= size) continue;
                    double cx = px + 0.5, cy = py + 0.5;
                    double wa = ((sy[ib] - sy[ic]) * (cx - sx[ic]) + (sx[ic] - sx[ib]) * (cy - sy[ic])) / den;
                    double wb = ((sy[ic] - sy[ia]) * (cx - sx[ic]) + (sx[ia] - sx[ic]) * (cy - sy[ic])) / den;
                    double wc = 1 - wa - wb;
                    // The tolerance keeps rounding from opening gaps along the diagonal the two
                    // triangles share.
                    if (wa < -1e-9 || wb < -1e-9 || wc < -1e-9) continue;
                    // The second layer gets a nudge towards the viewer, so it wins where it
                    // coincides with the first.
                    double z = wa * sz[ia] + wb * sz[ib] + wc * sz[ic] + q.layer * 0.01;
                    size_t di = (size_t)py * size + px;
                    if (z <= depth[di]) continue;
                    // Plain linear weights are exact here because the projection is parallel.
                    double u = wa * q.v[ia].u + wb * q.v[ib].u + wc * q.v[ic].u;
                    double v = wa * q.v[ia].v + wb * q.v[ib].v + wc * q.v[ic].v;
                    // Texture coordinates are scaled for a skin of 64 x 32 texels.
                    Rgba c = Image_get(tex, Sm_floor(u * 64), Sm_floor(v * 32));
                    if (c.a == 0) continue;
                    // Depth is stored after the alpha test, so a clear texel does not hide quads
                    // drawn later behind it.
                    depth[di] = z;
                    Image_set(img, px, py, Rgba_scale(c, light));
                }
        }
    }
    return img;
}
