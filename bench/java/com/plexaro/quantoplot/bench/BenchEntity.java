package com.plexaro.quantoplot.bench;

import com.plexaro.quantoplot.interop.PLXSceneEntity;

// A Java entity whose update override the director upcall benchmark reaches.
public class BenchEntity extends PLXSceneEntity {
  public float total;

  @Override
  public void update(float dt) {
    total += dt;
  }
}
