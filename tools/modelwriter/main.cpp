// mvr_modelwriter: writes the four unit models the chart layer draws its
// columns and markers with, as engine model files:
//   UnitCube.dae.mvn      a cube of side 1 with flat normals
//   UnitSphere.dae.mvn    a sphere of radius 0.5
//   UnitPyramid.dae.mvn   a 1 x 1 base at y = -0.5, the apex at (0, 0.5, 0)
//   UnitCylinder.dae.mvn  radius 0.5 along y, from y = -0.5 to 0.5, capped
// Each one: one static geometry of 24-byte vertices (position, normal;
// shader flags 0x10000) with 16-bit indices drawn as a triangle list in one
// subset, one opaque material with the effect "supershader.fx", one render
// node under the root, centred on the origin within -0.5 .. 0.5. Triangles
// are clockwise seen from outside (the engine's front faces).
//
//   mvr_modelwriter <output folder>
#include <cmath>
#include <cstdio>
#include <string>

#include "MVRModelWriter.h"

namespace {

using namespace mvrmodelwriter;

struct Vec {
    float x, y, z;
};

Vec Sub(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Normalised(Vec a) {
    const float l = std::sqrt(Dot(a, a));
    return l > 0 ? Vec{a.x / l, a.y / l, a.z / l} : Vec{0, 0, 1};
}

class Builder {
public:
    uint16_t Vertex(Vec p, Vec n) {
        m_Geometry.AddFloats({p.x, p.y, p.z, n.x, n.y, n.z});
        return static_cast<uint16_t>(m_Geometry.vertexCount++);
    }
    // The triangle as given, or reversed, so that it is clockwise seen from
    // the side its outward direction points to.
    void Triangle(uint16_t a, uint16_t b, uint16_t c, Vec pa, Vec pb, Vec pc, Vec outward) {
        if (Dot(Cross(Sub(pb, pa), Sub(pc, pa)), outward) < 0) std::swap(b, c);
        m_Geometry.indices.insert(m_Geometry.indices.end(), {a, b, c});
    }
    // A flat triangle with its own three vertices.
    void FlatTriangle(Vec a, Vec b, Vec c, Vec outward) {
        Vec n = Normalised(Cross(Sub(b, a), Sub(c, a)));
        if (Dot(n, outward) < 0) n = {-n.x, -n.y, -n.z};
        Triangle(Vertex(a, n), Vertex(b, n), Vertex(c, n), a, b, c, outward);
    }
    // A flat quad a b c d (in order around it) with four vertices of its own.
    void FlatQuad(Vec a, Vec b, Vec c, Vec d, Vec n) {
        const uint16_t ia = Vertex(a, n), ib = Vertex(b, n), ic = Vertex(c, n), id = Vertex(d, n);
        Triangle(ia, ib, ic, a, b, c, n);
        Triangle(ia, ic, id, a, c, d, n);
    }

    Model Finish(const std::string& strName) {
        Geometry& g = m_Geometry;
        g.shaderFlags = 0x10000;
        g.indexType = 2;
        g.subsets = {Subset{0, static_cast<uint32_t>(g.indices.size()), 0, 1}};
        g.box = Box{{-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f}};
        Model m;
        m.geometries = {g};
        m.effects = {"supershader.fx"};
        m.materials = {Material()};
        Node node;
        node.name = strName;
        node.renderNode = 0;
        m.rootChildren = {node};
        m.box = g.box;
        RenderNode r;
        r.geometries = {0};
        m.renderNodes = {r};
        return m;
    }

private:
    Geometry m_Geometry;
};

Model Cube() {
    Builder b;
    const float h = 0.5f;
    for (int axis = 0; axis < 3; ++axis) {
        for (int side = -1; side <= 1; side += 2) {
            // The face at coordinate side * h of the axis, corners around it.
            auto corner = [&](float u, float v) {
                float c[3];
                c[axis] = side * h;
                c[(axis + 1) % 3] = u;
                c[(axis + 2) % 3] = v;
                return Vec{c[0], c[1], c[2]};
            };
            float n[3] = {0, 0, 0};
            n[axis] = static_cast<float>(side);
            b.FlatQuad(corner(-h, -h), corner(h, -h), corner(h, h), corner(-h, h), Vec{n[0], n[1], n[2]});
        }
    }
    return b.Finish("UnitCube");
}

Model Sphere() {
    Builder b;
    const int kRings = 16, kSegments = 24;
    const float kPi = 3.14159265358979f;
    for (int r = 0; r <= kRings; ++r) {
        const float fTheta = kPi * static_cast<float>(r) / kRings;
        for (int s = 0; s <= kSegments; ++s) {
            const float fPhi = 2 * kPi * static_cast<float>(s) / kSegments;
            const Vec n{std::sin(fTheta) * std::cos(fPhi), std::cos(fTheta), std::sin(fTheta) * std::sin(fPhi)};
            b.Vertex(Vec{0.5f * n.x, 0.5f * n.y, 0.5f * n.z}, n);
        }
    }
    auto position = [&](int r, int s) {
        const float fTheta = kPi * static_cast<float>(r) / kRings;
        const float fPhi = 2 * kPi * static_cast<float>(s) / kSegments;
        return Vec{0.5f * std::sin(fTheta) * std::cos(fPhi), 0.5f * std::cos(fTheta),
                   0.5f * std::sin(fTheta) * std::sin(fPhi)};
    };
    auto index = [&](int r, int s) { return static_cast<uint16_t>(r * (kSegments + 1) + s); };
    for (int r = 0; r < kRings; ++r) {
        for (int s = 0; s < kSegments; ++s) {
            const Vec p00 = position(r, s), p01 = position(r, s + 1), p10 = position(r + 1, s),
                      p11 = position(r + 1, s + 1);
            const Vec out = Normalised(Vec{p00.x + p11.x, p00.y + p11.y, p00.z + p11.z});
            // The pole rows have one zero-area triangle per quad: left out.
            if (r != 0) b.Triangle(index(r, s), index(r, s + 1), index(r + 1, s), p00, p01, p10, out);
            if (r != kRings - 1) b.Triangle(index(r, s + 1), index(r + 1, s + 1), index(r + 1, s), p01, p11, p10, out);
        }
    }
    return b.Finish("UnitSphere");
}

Model Pyramid() {
    Builder b;
    const Vec apex{0, 0.5f, 0};
    const Vec base[4] = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, 0.5f}, {-0.5f, -0.5f, 0.5f}};
    for (int i = 0; i < 4; ++i) {
        const Vec a = base[i], c = base[(i + 1) % 4];
        const Vec out{(a.x + c.x) * 0.5f, 0.25f, (a.z + c.z) * 0.5f};
        b.FlatTriangle(a, c, apex, out);
    }
    b.FlatQuad(base[0], base[1], base[2], base[3], Vec{0, -1, 0});
    return b.Finish("UnitPyramid");
}

Model Cylinder() {
    Builder b;
    const int kSegments = 32;
    const float kPi = 3.14159265358979f;
    auto rim = [&](int s, float y) {
        const float fPhi = 2 * kPi * static_cast<float>(s) / kSegments;
        return Vec{0.5f * std::cos(fPhi), y, 0.5f * std::sin(fPhi)};
    };
    for (int s = 0; s < kSegments; ++s) {
        const Vec a0 = rim(s, -0.5f), a1 = rim(s + 1, -0.5f), b0 = rim(s, 0.5f), b1 = rim(s + 1, 0.5f);
        const Vec n0 = Normalised(Vec{a0.x, 0, a0.z}), n1 = Normalised(Vec{a1.x, 0, a1.z});
        const uint16_t i0 = b.Vertex(a0, n0), i1 = b.Vertex(a1, n1), j0 = b.Vertex(b0, n0), j1 = b.Vertex(b1, n1);
        const Vec out = Normalised(Vec{a0.x + a1.x, 0, a0.z + a1.z});
        b.Triangle(i0, i1, j1, a0, a1, b1, out);
        b.Triangle(i0, j1, j0, a0, b1, b0, out);
    }
    for (int side = -1; side <= 1; side += 2) {
        const float y = 0.5f * static_cast<float>(side);
        const Vec n{0, static_cast<float>(side), 0};
        const uint16_t centre = b.Vertex(Vec{0, y, 0}, n);
        for (int s = 0; s < kSegments; ++s) {
            const Vec p0 = rim(s, y), p1 = rim(s + 1, y);
            const uint16_t i0 = b.Vertex(p0, n), i1 = b.Vertex(p1, n);
            b.Triangle(centre, i0, i1, Vec{0, y, 0}, p0, p1, n);
        }
    }
    return b.Finish("UnitCylinder");
}

bool WriteFile(const std::string& strPath, const std::string& strBytes) {
    FILE* pFile = std::fopen(strPath.c_str(), "wb");
    if (!pFile) return false;
    const bool bOk = std::fwrite(strBytes.data(), 1, strBytes.size(), pFile) == strBytes.size();
    return std::fclose(pFile) == 0 && bOk;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mvr_modelwriter <output folder>\n");
        return 2;
    }
    const std::string strFolder = argv[1];
    const struct {
        const char* pName;
        Model (*pMake)();
    } models[] = {{"UnitCube.dae.mvn", Cube},
                  {"UnitSphere.dae.mvn", Sphere},
                  {"UnitPyramid.dae.mvn", Pyramid},
                  {"UnitCylinder.dae.mvn", Cylinder}};
    for (const auto& m : models) {
        const std::string strPath = strFolder + "/" + m.pName;
        if (!WriteFile(strPath, WriteModel(m.pMake()))) {
            std::fprintf(stderr, "mvr_modelwriter: cannot write %s\n", strPath.c_str());
            return 1;
        }
    }
    return 0;
}
