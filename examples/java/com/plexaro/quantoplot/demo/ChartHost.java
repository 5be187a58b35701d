package com.plexaro.quantoplot.demo;

// What the demo's host program (examples/mvr_main.cpp) does in C++ for the
// chart: the objects the Java binding does not reach yet (the pipeline's
// clear colour) and writing the frame to a PNG file. The host registers
// these natives before it runs WeatherChart.
final class ChartHost {
    private ChartHost() {}

    // The clear colour of the rendering pipeline at that address.
    static native void setClearColor(long pipeline, float r, float g, float b, float a);

    // The frame drawn last, written to a PNG file; false when it cannot be.
    static native boolean writePNG(String path, int width, int height);
}
