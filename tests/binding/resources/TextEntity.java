package com.plexaro.quantoplot.test;

import static com.plexaro.quantoplot.interop.Plexaro3DNativeJNI.*;

import com.plexaro.quantoplot.interop.PLXSceneEntity;

// A chart entity of Java's own that draws "T=31%" in green with a font in
// screen space at (x, y) (2D mode counts y up from the bottom edge), every
// time the library renders it, as one of the world's screen overlays. The
// render states it draws with (both windings, alpha blending) come from the
// test program: no native of the binding sets render states yet.
public class TextEntity extends PLXSceneEntity {
  public final long font;
  public final float x;
  public final float y;
  public int renders;

  public TextEntity(long font, float x, float y) {
    this.font = font;
    this.x = x;
    this.y = y;
  }

  // Drawn with the world's screen overlays (kind 3), after the 3D passes.
  @Override
  public int getKind() {
    return 3;
  }

  @Override
  public void render() {
    ++renders;
    GraphicsResourcesTest.pushOverlayStates();
    MVRFont_enterScreenSpaceMode();
    MVRFont_begin__SWIG_1(font, null);
    MVRFont_renderText__SWIG_0(font, null, 0xFF00FF00L, x, y, "T=31%");
    MVRFont_end(font, null);
    MVRFont_exitScreenSpaceMode();
    GraphicsResourcesTest.popOverlayStates();
  }
}
