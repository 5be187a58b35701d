package com.plexaro.quantoplot.test;

import com.plexaro.quantoplot.interop.PLXSceneEntity;

// Counts update, draw and drawRaw per pass; throws from the operation named
// in throwIn (with the message "probe", or none).
public class ProbeEntity extends PLXSceneEntity {
  public int updates;
  public float lastDt;
  public int[] draws = new int[32];
  public int[] drawRaws = new int[32];
  public String throwIn = "";
  public boolean nullMessage;

  private void probe(String op) {
    if (op.equals(throwIn)) throw new IllegalStateException(nullMessage ? null : "probe");
  }

  @Override
  public void update(float dt) {
    updates++;
    lastDt = dt;
    probe("update");
  }

  @Override
  public void draw(int pass) {
    draws[pass]++;
    probe("draw");
  }

  @Override
  public void drawRaw(int pass) {
    drawRaws[pass]++;
    probe("drawRaw");
  }
}
