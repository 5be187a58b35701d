package com.plexaro.quantoplot.test;

import com.plexaro.quantoplot.interop.PLXSceneEntity;

// Overrides update alone: every other operation must run the library's code.
public class UpdateOnlyEntity extends PLXSceneEntity {
  public int updates;
  public float lastDt;
  public int disconnects;

  @Override
  public void update(float dt) {
    updates++;
    lastDt = dt;
  }

  @Override
  public void swigDirectorDisconnect() {
    disconnects++;
    super.swigDirectorDisconnect();
  }
}
