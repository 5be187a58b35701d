package com.plexaro.quantoplot.test;

import com.plexaro.quantoplot.interop.PLXSceneEntity;

// Deletes its native object from inside its own update override.
public class SelfDeletingEntity extends PLXSceneEntity {
  public int updates;

  @Override
  public void update(float dt) {
    updates++;
    delete();
  }
}
