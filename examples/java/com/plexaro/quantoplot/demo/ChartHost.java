package com.plexaro.quantoplot.demo;

// What the demo's host program (examples/mvr_main.cpp) keeps in C++, as an
// application's host does: the pipeline's clear colour, which no native
// sets, and writing the frame to a PNG file (the EGL surface is the host's
// too). The host registers these natives before it runs WeatherChart.
final class ChartHost {
    private ChartHost() {}

    // The clear colour of the rendering pipeline at that address.
    static native void setClearColor(long pipeline, float r, float g, float b, float a);

    // The frame drawn last, written to a PNG file; false when it cannot be.
    static native boolean writePNG(String path, int width, int height);
}
