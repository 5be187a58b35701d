package com.plexaro.quantoplot.test;

// What the end-to-end program asks of its test host (registered by the
// gtest that runs it): the pixels of the frame, a clear colour, the chart
// toolkit's state stacks (not bound yet), the device's culling, and the
// release of images the binding hands over (no native frees one).
public final class E2EHost {
  private E2EHost() {}

  // Called after every init: exact pixels (no dithering).
  public static native void afterInit();
  // The pipeline's clear colour.
  public static native void setClearColor(float r, float g, float b);
  // The pixel (x from the left, y from the bottom) as 0xRRGGBBAA.
  public static native int pixel(int x, int y);
  public static native void pushBlendState(long state);
  public static native void pushDepthStencilState(long state);
  public static native void pushRasterizerState(long state);
  public static native void popBlendState();
  public static native void popDepthStencilState();
  public static native void popRasterizerState();
  // The device's culling now: 0 none, 1 front faces, 2 back faces.
  public static native int cullFace();
  // Frees an MVRImage copy the binding handed to Java.
  public static native void deleteImage(long image);
}
