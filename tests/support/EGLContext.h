// A headless OpenGL ES context, as an application would create it, for the
// tests, the host tools, the benchmarks and the demo: Mesa's surfaceless
// platform, an RGBA8888 pbuffer with a 24-bit depth buffer and no
// multisampling, so that the default framebuffer exists and pixels read back
// exactly. The library itself never touches EGL.
#pragma once

#include <cstdint>
#include <vector>

namespace mvrtest {

// Keeps Mesa's driver and LLVM loaded once a context has brought them in.
// Destroying the last context unloads them, after which LeakSanitizer can no
// longer name the module of the allocations LLVM keeps for the process (and
// the suppression of tests/support/lsan.supp cannot match). Create calls it.
void PinDriverLibraries();

class EGLTestContext {
public:
    // Creates the display, surface and context and makes them current on the
    // calling thread (dithering off, the viewport the whole surface), and pins
    // the driver libraries. Returns false (and prints why) when no context
    // can be made.
    bool Create(int width, int height);
    // Releases the surface and the context. The display stays initialised
    // for the life of the program: terminating it unloads Mesa's driver,
    // after which LeakSanitizer can no longer tell the driver's own
    // process-lifetime allocations from ours.
    void Destroy();
    // For programs that end with EGL shut down (tools, the demo): Destroy,
    // then terminates the display and releases the thread's EGL state.
    void Terminate();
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
