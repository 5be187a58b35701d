#pragma once

// GPU resources of the surface and waterfall series, rebuilt from Java data
// only when the values they were built from change. A cache holds the
// resource, the key of the last update and a factory that builds a resource
// from a key. Meshes follow the mesh rule (keep the resource while the key
// compares equal), height-map textures the texture rule (refill in place
// while the sizes stay). GL thread only.

#include <cmath>
#include <functional>

#include "foundation/MVRMemory.h"
#include "foundation/MVRVector.h"

class MVRSelectionHelper;
class MVRTexture;

// The mesh resolution factor Java supplies: the grid mesh gets (w − 1) ×
// resolution by (h − 1) × resolution cells.
typedef int ePLXGridMeshResolution;

struct PLXGridMeshResourceParams {
    int m_iWidth;
    int m_iHeight;
    ePLXGridMeshResolution m_eResolution;
    MVRVector3 m_vWorldDims;
    MVRSelectionHelper* m_pSelectionHelper;

    // Sizes and resolution equal, world x and z within 0.01 (y and the
    // helper are not compared).
    bool operator==(const PLXGridMeshResourceParams& o) const {
        return m_iWidth == o.m_iWidth && m_iHeight == o.m_iHeight && m_eResolution == o.m_eResolution &&
               std::fabs(m_vWorldDims.x - o.m_vWorldDims.x) < 0.01f &&
               std::fabs(m_vWorldDims.z - o.m_vWorldDims.z) < 0.01f;
    }
};

struct PLXFreeSurfaceMeshResourceParams {
    int m_iWidth;
    int m_iHeight;
    MVRSelectionHelper* m_pSelectionHelper;
    bool operator==(const PLXFreeSurfaceMeshResourceParams& o) const {
        return m_iWidth == o.m_iWidth && m_iHeight == o.m_iHeight;
    }
};

struct PLXGridHeightmapTextureResourceParams {
    int m_iWidth;
    int m_iHeight;
    float* m_pHeights;
    MVRVector4* m_pPackedFloatParams;
    bool operator==(const PLXGridHeightmapTextureResourceParams& o) const {
        return m_iWidth == o.m_iWidth && m_iHeight == o.m_iHeight;
    }
};

struct PLXGridHeightmapOffsetsTextureResourceParams {
    int m_iWidth;
    int m_iHeight;
    float* m_pOffsets;
    bool operator==(const PLXGridHeightmapOffsetsTextureResourceParams& o) const {
        return m_iWidth == o.m_iWidth && m_iHeight == o.m_iHeight;
    }
};

struct PLXFreeSurfaceMeshDisplacementMapResourceParams {
    int m_iWidth;
    int m_iHeight;
    float* m_pValues;
    MVRVector4* m_pPackedFloatParams;
    bool operator==(const PLXFreeSurfaceMeshDisplacementMapResourceParams& o) const {
        return m_iWidth == o.m_iWidth && m_iHeight == o.m_iHeight;
    }
};

struct PLXHeightmapTextureResourceParams {
    int m_iWidth;
    int m_iHeight;
    float* m_pHeights;
    MVRVector4* m_pPackedFloatParams;
    bool operator==(const PLXHeightmapTextureResourceParams& o) const {
        return m_iWidth == o.m_iWidth && m_iHeight == o.m_iHeight;
    }
};

template <class T, class Params>
class PLXCachedResource {
public:
    typedef std::function<T*(Params&)> Factory;

    PLXCachedResource() : m_pResource(nullptr), m_bValid(false), m_Key() {}
    explicit PLXCachedResource(Factory factory) : m_pResource(nullptr), m_bValid(false), m_Key(), m_Factory(factory) {}
    ~PLXCachedResource() { reset(); }

    PLXCachedResource(const PLXCachedResource&) = delete;
    PLXCachedResource& operator=(const PLXCachedResource&) = delete;

    // The mesh rule: while valid, with a resource, and the key equal, the new
    // key is stored (all fields) and the resource kept: false. Otherwise the
    // key is stored, the old resource deleted and the factory builds a new
    // one: true. An empty factory raises std::bad_function_call, and an
    // exception of the factory passes on; either leaves no resource.
    bool update(const Params& key) {
        if (m_bValid && m_pResource != nullptr && m_Key == key) {
            m_Key = key;
            return false;
        }
        Rebuild(key);
        return true;
    }

    // The texture rule: while valid, with a resource, and the sizes equal
    // (the keys' ==), the new key is stored and refill (resource, key) runs on
    // the resource in place: false. Otherwise the resource is rebuilt as by
    // the mesh rule: true.
    template <class Refill>
    bool updateInPlace(const Params& key, Refill refill) {
        if (m_bValid && m_pResource != nullptr && m_Key == key) {
            m_Key = key;
            refill(m_pResource, m_Key);
            return false;
        }
        Rebuild(key);
        return true;
    }

    // Not valid any more, the resource deleted.
    void reset() {
        m_bValid = false;
        MVRDeleteAndClear(m_pResource);
    }

    T* get() const { return m_pResource; }

    T* m_pResource;     // owned
    bool m_bValid;
    Params m_Key;
    Factory m_Factory;

private:
    void Rebuild(const Params& key) {
        m_Key = key;
        m_bValid = true;
        MVRDeleteAndClear(m_pResource);
        m_pResource = m_Factory(m_Key);
    }
};

// The waterfall's height-map texture cache: refilled in place while the
// sizes stay, with the packed-float parameters of the last creation or
// refill.
class PLXHeightmapTextureResource {
public:
    PLXHeightmapTextureResource();

    MVRTexture* get() const { return m_Cache.get(); }
    MVRVector4* getPackedFloatParams() { return &m_vPackedFloatParams; }
    void reset() { m_Cache.reset(); }
    void update(float* pHeights, int iWidth, int iHeight);

    PLXCachedResource<MVRTexture, PLXHeightmapTextureResourceParams> m_Cache;
    // (0, 0, 0, 0) until the first update.
    MVRVector4 m_vPackedFloatParams;
};
