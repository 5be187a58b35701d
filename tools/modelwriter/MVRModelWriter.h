// The writer of the engine's model files (".mvn"): a model described
// section by section, written field by field, little-endian, in the order
// the engine's reader reads it. Header-only, with no dependency on the
// engine, so that the model tool and the tests can both use it.
//
// Counts are written from the sizes of the lists, except the geometry's
// vertex count, which is the caller's (only 0 or not-0 matters to the
// reader). Name fields are written up to their width and padded with NULs; a
// name as long as its field is written without a NUL. Write can record the
// file offset of every count it writes, so that tests can damage one.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace mvrmodelwriter {

using Matrix = std::array<float, 16>;
using Box = std::array<float, 6>;   // min x, y, z, max x, y, z

inline Matrix Identity() { return Matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }
// The offset sits in elements 12 to 14, so the last four floats are x, y, z, 1. Matrices are
// written in array order, which makes this the layout in the file too.
inline Matrix Translation(float x, float y, float z) {
    Matrix m = Identity();
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

// A range of the geometry's index list. The count is in indices, not triangles: a cube of 12
// triangles drawn as one subset has first 0 and count 36.
struct Subset {
    uint32_t first = 0;
    uint32_t count = 0;
    uint32_t material = 0;
    uint32_t renderMode = 1;   // triangle list
};

// Serves both the static and the skinned list of a Model. The skinned fields reach the file only
// through Model::skinnedGeometries; for a geometry in the static list they are ignored.
struct Geometry {
    uint32_t shaderFlags = 0;
    uint32_t vertexCount = 0;          // when 0, no vertex or index block is written
    std::vector<uint8_t> vertices;     // the vertex block
    uint32_t indexType = 2;            // 16-bit; 1 writes 32-bit indices
    std::vector<uint32_t> indices;     // written only when the vertex count is not 0
    std::vector<Subset> subsets;
    Box box{{0, 0, 0, 0, 0, 0}};
    uint32_t rasterizerState = 0;

    // Skinned geometries only.
    Matrix bindMatrix = Identity();
    uint32_t paletteBase = 0;
    uint32_t paletteCount = 0;
    std::vector<Matrix> boneMatrices;
    std::vector<uint32_t> boneSlots;   // as many as boneMatrices

    // Appends floats to the vertex block.
    void AddFloats(std::initializer_list<float> values) {
        // The old size is where the new floats start: the first six floats fill bytes 0 to 23, the
        // next six start at 24. vertexCount is not touched here, so the caller has to raise it.
        const size_t uiAt = vertices.size();
        vertices.resize(uiAt + 4 * values.size());
        // The address is taken after the resize, which may have moved the block. An empty list is
        // skipped because data() may then be null, which memcpy does not allow.
        if (values.size() != 0) std::memcpy(vertices.data() + uiAt, values.begin(), 4 * values.size());
    }
};

struct Material {
    std::array<float, 4> diffuse{{1, 1, 1, 1}};
    std::array<float, 4> specular{{0.4f, 0.4f, 0.4f, 1}};
    float power = 64;
    float bumpiness = 0.5f;
    float opacity = 1;
    uint8_t diffuseTexture = 0;
    uint8_t normalTexture = 1;
    uint8_t specularTexture = 0;
    uint8_t effect = 0;
};

// The tree is held by value: each node owns its children. A vector of the still incomplete Node as
// a member needs C++17.
struct Node {
    std::string name;
    uint32_t type = 0;
    Matrix local = Identity();
    int32_t renderNode = -1;
    int32_t lightInstance = -1;
    int32_t reserved = -1;
    int32_t boneSlot = -1;
    std::vector<Node> children;
};

struct RenderNode {
    Matrix matrix = Identity();
    std::vector<uint32_t> geometries;
};

// keyTimes and values each get their own count in the file. Nothing checks them against each other
// or against valuesPerKey, so the caller keeps the three consistent.
struct Animation {
    std::string node;
    uint32_t reserved0 = 0;
    uint32_t valuesPerKey = 8;
    uint32_t reserved1 = 0;
    uint32_t playing = 1;
    std::vector<float> keyTimes;
    std::vector<float> values;
};

struct Light {
    uint32_t type = 2;                       // 2 point, 3 spot
    std::array<float, 3> color{{1, 1, 1}};
    float radius = 1;

    // Builds the fixed 132-byte record: type at byte 64, the colour at 68, 72 and 76, the radius
    // at 84. The array starts zeroed, so the bytes not set here are 0.
    std::array<uint8_t, 132> Bytes() const {
        std::array<uint8_t, 132> b{};
        auto put = [&](size_t at, const void* p) { std::memcpy(&b[at], p, 4); };
        put(64, &type);
        for (int i = 0; i < 3; ++i) put(68 + 4 * i, &color[i]);
        put(84, &radius);
        return b;
    }
};

// The members stand in the order Write puts them in the file. Indices between the lists are
// written as given, without a range check.
struct Model {
    uint32_t header = 0;
    std::vector<Geometry> geometries;
    std::vector<Geometry> skinnedGeometries;
    std::vector<std::string> effects;    // char[16] each
    std::vector<std::string> textures;   // char[64] each
    std::vector<Material> materials;
    Matrix rootMatrix = Identity();
    std::vector<Node> rootChildren;
    Box box{{0, 0, 0, 0, 0, 0}};
    std::vector<RenderNode> renderNodes;
    std::vector<RenderNode> skinnedRenderNodes;
    std::vector<Animation> animations;
    std::vector<Light> lights;
    std::vector<uint32_t> lightInstances;
    uint32_t boneSlots = 0;
};

// Offsets of the counts written, by name ("geometries", "geometry0.indices",
// "root.children", ...).
using Offsets = std::map<std::string, size_t>;

// Appends everything to one string, whose current length is therefore the file offset of the next
// field. The string is not cleared between calls, so one Writer serves one Write. The offsets map
// is borrowed, may be null and has to outlive the Writer's use.
class Writer {
public:
    explicit Writer(Offsets* pOffsets) : m_pOffsets(pOffsets) {}

    std::string Write(const Model& m) {
        U32(m.header);
        Count("geometries", m.geometries.size());
        for (size_t i = 0; i < m.geometries.size(); ++i) WriteGeometry("geometry" + std::to_string(i), m.geometries[i]);
        Count("skinnedGeometries", m.skinnedGeometries.size());
        for (size_t i = 0; i < m.skinnedGeometries.size(); ++i) {
            const Geometry& g = m.skinnedGeometries[i];
            const std::string strKey = "skinned" + std::to_string(i);
            WriteGeometry(strKey, g);
            Floats(g.bindMatrix.data(), 16);
            // One count covers both lists that follow the palette fields, matrices first, then
            // slots. If boneSlots had another length than boneMatrices, every later section would
            // be read from the wrong place.
            Count(strKey + ".bones", g.boneMatrices.size());
            U32(g.paletteBase);
            U32(g.paletteCount);
            for (const Matrix& b : g.boneMatrices) Floats(b.data(), 16);
            for (uint32_t s : g.boneSlots) U32(s);
        }
        Count("effects", m.effects.size());
        for (const std::string& e : m.effects) Name(e, 16);
        Count("textures", m.textures.size());
        for (const std::string& t : m.textures) Name(t, 64);
        Count("materials", m.materials.size());
        for (const Material& mat : m.materials) {
            Floats(mat.diffuse.data(), 4);
            Floats(mat.specular.data(), 4);
            F32(mat.power);
            F32(mat.bumpiness);
            F32(mat.opacity);
            const uint8_t slots[4] = {mat.diffuseTexture, mat.normalTexture, mat.specularTexture, mat.effect};
            m_Bytes.append(reinterpret_cast<const char*>(slots), 4);
        }
        Floats(m.rootMatrix.data(), 16);
        Count("root.children", m.rootChildren.size());
        for (size_t i = 0; i < m.rootChildren.size(); ++i) WriteNode("node" + std::to_string(i), m.rootChildren[i]);
        Floats(m.box.data(), 6);
        WriteRenderNodes("renderNode", m.renderNodes);
        WriteRenderNodes("skinnedRenderNode", m.skinnedRenderNodes);
        Count("animations", m.animations.size());
        for (size_t i = 0; i < m.animations.size(); ++i) {
            const Animation& a = m.animations[i];
            const std::string strKey = "animation" + std::to_string(i);
            Name(a.node, 64);
            // Both counts come before the four words and the two arrays, so a reader knows the
            // sizes before it reaches the data.
            Count(strKey + ".keys", a.keyTimes.size());
            Count(strKey + ".values", a.values.size());
            U32(a.reserved0);
            U32(a.valuesPerKey);
            U32(a.reserved1);
            U32(a.playing);
            Floats(a.keyTimes.data(), a.keyTimes.size());
            Floats(a.values.data(), a.values.size());
        }
        Count("lights", m.lights.size());
        for (const Light& l : m.lights) {
            const std::array<uint8_t, 132> b = l.Bytes();
            m_Bytes.append(reinterpret_cast<const char*>(b.data()), b.size());
        }
        Count("lightInstances", m.lightInstances.size());
        for (uint32_t l : m.lightInstances) U32(l);
        // A plain number with no list behind it. It goes through Count so that its offset is
        // recorded as well.
        Count("boneSlots", m.boneSlots);
        return m_Bytes;
    }

private:
    // Shifting makes the byte order independent of the host: 0x10000 is written as 00 00 01 00.
    void U32(uint32_t v) {
        const char b[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                           static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
        m_Bytes.append(b, 4);
    }
    void U16(uint16_t v) {
        const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
        m_Bytes.append(b, 2);
    }
    // The conversion to unsigned keeps the two's complement pattern, so -1 becomes FF FF FF FF.
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    // Copies the bit pattern instead of converting the value: 1.0f is 0x3F800000 and is written as
    // 00 00 80 3F.
    void F32(float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        U32(u);
    }
    void Floats(const float* p, size_t n) {
        for (size_t i = 0; i < n; ++i) F32(p[i]);
    }
    // The offset has to be taken before U32 appends, so that it points at the count's first byte.
    // "geometries" is at 4, right after the header word. A key already in the map is overwritten.
    void Count(const std::string& strKey, size_t n) {
        if (m_pOffsets) (*m_pOffsets)[strKey] = m_Bytes.size();
        U32(static_cast<uint32_t>(n));
    }
    // Cuts first, then pads, so exactly uiField bytes are added: "supershader.fx" has 14
    // characters and gets 2 NULs in a 16-byte field.
    void Name(const std::string& strName, size_t uiField) {
        std::string field = strName.substr(0, uiField);
        field.resize(uiField, '\0');
        m_Bytes += field;
    }
    // Writes the part common to static and skinned geometries. vertexBytes counts bytes but
    // indices counts elements: 24 vertices of 24 bytes and 36 indices give 576 and 36. Both counts
    // are written even when vertexCount is 0 and the blocks themselves are left out.
    void WriteGeometry(const std::string& strKey, const Geometry& g) {
        U32(g.shaderFlags);
        Count(strKey + ".vertexCount", g.vertexCount);
        Count(strKey + ".vertexBytes", g.vertices.size());
        U32(g.indexType);
        Count(strKey + ".indices", g.indices.size());
        if (g.vertexCount != 0) {
            m_Bytes.append(reinterpret_cast<const char*>(g.vertices.data()), g.vertices.size());
            for (uint32_t i : g.indices) {
                // Any type other than 1 keeps only the low 16 bits, so indices must then stay
                // below 65536; 65541 would become 5. No padding follows, so three 16-bit indices
                // take 6 bytes and the subset count comes directly after them.
                if (g.indexType == 1)
                    U32(i);
                else
                    U16(static_cast<uint16_t>(i));
            }
        }
        Count(strKey + ".subsets", g.subsets.size());
        for (const Subset& s : g.subsets) {
            U32(s.first);
            U32(s.count);
            U32(s.material);
            U32(s.renderMode);
        }
        Floats(g.box.data(), 6);
        U32(g.rasterizerState);
    }
    // Writes the node's whole 152-byte record, then its children depth first, each with its own
    // subtree before the next sibling. The keys follow the path: the second child of the first
    // root child records "node0.1.children".
    void WriteNode(const std::string& strKey, const Node& n) {
        Name(n.name, 64);
        U32(n.type);
        Floats(n.local.data(), 16);
        Count(strKey + ".children", n.children.size());
        I32(n.renderNode);
        I32(n.lightInstance);
        I32(n.reserved);
        I32(n.boneSlot);
        for (size_t i = 0; i < n.children.size(); ++i) WriteNode(strKey + "." + std::to_string(i), n.children[i]);
    }
    // The key is a singular stem: "renderNode" gives "renderNodes" for the list's count and
    // "renderNode0.geometries" for the first node's.
    void WriteRenderNodes(const std::string& strKey, const std::vector<RenderNode>& nodes) {
        Count(strKey + "s", nodes.size());
        for (size_t i = 0; i < nodes.size(); ++i) {
            Floats(nodes[i].matrix.data(), 16);
            Count(strKey + std::to_string(i) + ".geometries", nodes[i].geometries.size());
            for (uint32_t g : nodes[i].geometries) U32(g);
        }
    }

    Offsets* m_pOffsets;
    std::string m_Bytes;
};

// Uses a fresh Writer for each call, so the recorded offsets count from the start of the returned
// string.
inline std::string WriteModel(const Model& m, Offsets* pOffsets = nullptr) { return Writer(pOffsets).Write(m); }

}  // namespace mvrmodelwriter
