package com.plexaro.quantoplot.test.series;

// What the test host lends the series programs that the binding does not
// reach yet; the gtest that runs them registers these natives.
final class Host {
    private Host() {}

    // The frame, rows from the top, each pixel r | g << 8 | b << 16 | a << 24.
    static native int[] frame();
    static native void disableDither();
    // The chart toolkit's template mesh (0 cube, 1 sphere, 2 pyramid, 3 cylinder).
    static native long templateMesh(int which);
    // The frame as a PNG file of that name in the build tree.
    static native boolean savePng(String name);
}
