// A headless OpenGL ES context for tests, as an application would create it:
// Mesa's surfaceless platform, an RGBA8888 pbuffer with a 24-bit depth buffer
// and no multisampling, so that the default framebuffer exists and pixels read
// back exactly. The library itself never touches EGL.
#pragma once

#include <cstdint>
#include <vector>

namespace mvrtest {

class EGLTestContext {
public:
    // Creates the display, surface and context and makes them current on the
    // calling thread. Returns false (and prints why) when no context can be made.
    bool Create(int width, int height);
    void Destroy();
    ~EGLTestContext() { Destroy(); }

    bool IsCurrent() const { return m_context != nullptr; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // Reads the RGBA bytes of one pixel of the current framebuffer (origin
    // bottom-left, as glReadPixels).
    static void ReadPixel(int x, int y, uint8_t rgba[4]);
    // Reads the whole current framebuffer, rows bottom-up.
    std::vector<uint8_t> ReadAll() const;

private:
    void* m_display = nullptr;
    void* m_surface = nullptr;
    void* m_context = nullptr;
    int m_width = 0;
    int m_height = 0;
};

}  // namespace mvrtest
