package com.plexaro.quantoplot.test;

import static com.plexaro.quantoplot.interop.Plexaro3DNativeJNI.*;

import com.plexaro.quantoplot.interop.PLXSceneEntity;

// A screen overlay of Java's own (kind 3: the world draws it in its 2D mode)
// that writes "HUD 42" in green at (x, y) with a font, under whatever states
// the frame has: it pushes none of its own.
public class HudTextEntity extends PLXSceneEntity {
  public final long font;
  public final float x;
  public final float y;
  public int renders;

  public HudTextEntity(long font, float x, float y) {
    this.font = font;
    this.x = x;
    this.y = y;
  }

  @Override
  public int getKind() {
    return 3;
  }

  @Override
  public void render() {
    ++renders;
    MVRFont_begin__SWIG_1(font, null);
    MVRFont_renderText__SWIG_0(font, null, 0xFF00FF00L, x, y, "HUD 42");
    MVRFont_end(font, null);
  }
}
