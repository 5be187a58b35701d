// Model files of the tests, described for the model writer.
#pragma once

#include <cstring>

#include "tools/modelwriter/MVRModelWriter.h"

namespace mvrtest {

namespace mw = mvrmodelwriter;

// A triangle of 24-byte vertices (position, normal) in the z = 0 plane.
inline mw::Geometry Triangle24(bool bIndexed, uint32_t uiMaterial) {
    mw::Geometry g;
    g.shaderFlags = 0x10000;
    g.vertexCount = 3;
    g.AddFloats({0, 0, 0, 0, 0, -1});
    g.AddFloats({0, 1, 0, 0, 0, -1});
    g.AddFloats({1, 0, 0, 0, 0, -1});
    if (bIndexed) g.indices = {0, 1, 2};
    g.subsets = {mw::Subset{0, 3, uiMaterial, 1}};
    g.box = mw::Box{{0, 0, 0, 1, 1, 0}};
    return g;
}

// A skinned triangle: 56-byte vertices (position, blend indices, blend
// weights, normal), each vertex bound wholly to one of two bones.
inline mw::Geometry SkinnedTriangle() {
    mw::Geometry g;
    g.shaderFlags = 0x210000;
    g.vertexCount = 3;
    g.AddFloats({0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, -1});
    g.AddFloats({0, 1, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, -1});
    g.AddFloats({1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, -1});
    g.indices = {0, 1, 2};
    g.subsets = {mw::Subset{0, 3, 0, 1}};
    g.box = mw::Box{{0, 0, 0, 1, 1, 0}};
    g.paletteBase = 0;
    g.paletteCount = 2;
    g.boneMatrices = {mw::Identity(), mw::Translation(0, 0, 1)};
    g.boneSlots = {0, 1};
    return g;
}

// A model with every section filled: two static geometries (one indexed,
// one not), a skinned one, an effect, a file texture, an opaque and a
// transparent material, a node tree with a bone chain, a render node of each
// kind, an animation, a point light with one instance, two bone slots.
inline mw::Model RichModel() {
    mw::Model m;
    m.header = 0x12345678;
    m.geometries = {Triangle24(true, 0), Triangle24(false, 1)};
    m.skinnedGeometries = {SkinnedTriangle()};
    m.effects = {"supershader.fx"};
    m.textures = {"wood.dds"};
    mw::Material opaque;
    opaque.diffuseTexture = 2;
    mw::Material glass;
    glass.opacity = 0.5f;
    glass.effect = 255;
    glass.diffuse = {{0, 1, 0, 1}};
    m.materials = {opaque, glass};
    mw::Node body;
    body.name = "Body";
    body.renderNode = 0;
    body.lightInstance = 0;
    mw::Node arm;
    arm.name = "Arm";
    arm.type = 1;
    arm.boneSlot = 1;
    arm.local = mw::Translation(0, 1, 0);
    mw::Node hand;
    hand.name = "Hand";
    hand.type = 1;
    hand.boneSlot = 0;
    arm.children = {hand};
    body.children = {arm};
    mw::Node shoulder;
    shoulder.name = "Arm";   // a second node of that name, later in depth-first order
    m.rootChildren = {body, shoulder};
    m.box = mw::Box{{-1, -1, -1, 1, 1, 1}};
    mw::RenderNode r;
    r.matrix = mw::Translation(1, 2, 3);
    r.geometries = {0, 1};
    m.renderNodes = {r};
    mw::RenderNode s;
    s.geometries = {0};
    m.skinnedRenderNodes = {s};
    mw::Animation a;
    a.node = "Arm";
    a.keyTimes = {0, 1};
    a.values = {0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3, 1, 0, 0, 0, 1};
    m.animations = {a};
    mw::Light light;
    light.color = {{1, 0.5f, 0.25f}};
    light.radius = 7;
    m.lights = {light};
    m.lightInstances = {0};
    m.boneSlots = 2;
    return m;
}

}  // namespace mvrtest
