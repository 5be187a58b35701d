package com.plexaro.quantoplot.test;

import com.plexaro.quantoplot.interop.PLXRenderPassInfo;
import com.plexaro.quantoplot.interop.PLXSceneEntity;

// The first four director callbacks (the render-pass information's), each
// answering a value of its own, and a later one: a module initialised with
// this class resolves the four and stops at the entity's first one, leaving
// the later one unset.
public class PartialCallbacks {
  public static long SwigDirector_PLXRenderPassInfo_getXCalc(PLXRenderPassInfo jself) {
    return 0x71;
  }

  public static long SwigDirector_PLXRenderPassInfo_getYCalc(PLXRenderPassInfo jself) {
    return 0x72;
  }

  public static long SwigDirector_PLXRenderPassInfo_getZCalc(PLXRenderPassInfo jself) {
    return 0x73;
  }

  public static boolean SwigDirector_PLXRenderPassInfo_getHasChanges(PLXRenderPassInfo jself) {
    return false;
  }

  public static int SwigDirector_PLXSceneEntity_getKind(PLXSceneEntity jself) {
    return 5;
  }
}
