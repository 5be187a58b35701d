#pragma once

// The kind of device the graphics layer drives. The OpenGL ES device reports
// MVR_RENDERER_TYPE_GLES2, also on an ES 3 context; shader cache file names and
// the matrix upload path depend on it. The reflected registration of this
// enumeration belongs to the engine layer.
enum eMVRRendererType : int {
    MVR_RENDERER_TYPE_UNDEFINED = 0,
    MVR_RENDERER_TYPE_D3D11 = 1,
    MVR_RENDERER_TYPE_D3D11_LEVEL10 = 2,
    MVR_RENDERER_TYPE_D3D9 = 3,
    MVR_RENDERER_TYPE_GL = 4,
    MVR_RENDERER_TYPE_GLES2 = 5,
    MVR_RENDERER_TYPE_GLES3 = 6,
    MVR_RENDERER_TYPE_METAL = 7,
    MVR_RENDERER_TYPE_VULKAN = 8,
    MVR_RENDERER_TYPE_D3D12 = 9,
};
