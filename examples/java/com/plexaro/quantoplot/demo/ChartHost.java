package com.plexaro.quantoplot.demo;

// What the demo's host program (examples/mvr_main.cpp) does in C++ for the
// chart: the objects the Java binding does not reach yet (the camera's
// placement, the pipeline's clear colour),
// the projection of a data point to its pixel, and writing the frame to a
// PNG file. The host registers these natives before it runs WeatherChart.
final class ChartHost {
    private ChartHost() {}

    // Places the camera at that address so that it sees the whole chart box.
    static native void placeCamera(long camera);

    // The clear colour of the rendering pipeline at that address.
    static native void setClearColor(long pipeline, float r, float g, float b, float a);

    // The pixel (x from the left, y from the bottom) and the depth of a world
    // position seen by the camera at that address.
    static native float[] toScreen(long camera, float x, float y, float z);

    // The frame drawn last, written to a PNG file; false when it cannot be.
    static native boolean writePNG(String path, int width, int height);
}
