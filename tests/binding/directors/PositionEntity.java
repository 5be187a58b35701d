package com.plexaro.quantoplot.test;

import com.plexaro.quantoplot.interop.MVRVector3;
import com.plexaro.quantoplot.interop.PLXSceneEntity;

// Answers getPosition with the vector it holds (null when none).
public class PositionEntity extends PLXSceneEntity {
  public MVRVector3 position;

  @Override
  public MVRVector3 getPosition() {
    return position;
  }
}
