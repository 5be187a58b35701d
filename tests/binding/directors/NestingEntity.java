package com.plexaro.quantoplot.test;

import com.plexaro.quantoplot.interop.PLXSceneEntity;

// Records the thread of its update, then runs the library's update (a native
// call), which updates the children through their directors.
public class NestingEntity extends PLXSceneEntity {
  public int updates;
  public Thread thread;

  @Override
  public void update(float dt) {
    updates++;
    thread = Thread.currentThread();
    super.update(dt);
  }
}
