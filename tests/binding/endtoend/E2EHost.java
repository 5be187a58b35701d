package com.plexaro.quantoplot.test;

// What the end-to-end program asks of its test host (registered by the
// gtest that runs it): the pixels of the frame, a clear colour, the device
// descriptors and the toolkit's state stacks (not bound yet), and the
// release of images the binding hands over.
public final class E2EHost {
  private E2EHost() {}

  // Called after every init: exact pixels (no dithering).
  public static native void afterInit();
  // The pipeline's clear colour.
  public static native void setClearColor(float r, float g, float b);
  // The pixel (x from the left, y from the bottom) as 0xRRGGBBAA.
  public static native int pixel(int x, int y);
  // Descriptors the host keeps until the test ends: render target 0
  // blending src x srcFactor + dest x destFactor; a depth test with the
  // comparison and writes; culling mode.
  public static native long blendDescriptor(int srcFactor, int destFactor);
  public static native long depthDescriptor(boolean test, int comparison, boolean write);
  public static native long rasterizerDescriptor(int cullMode);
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
