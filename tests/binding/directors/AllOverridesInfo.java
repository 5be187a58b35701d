package com.plexaro.quantoplot.test;

import com.plexaro.quantoplot.interop.PLXCoordinateCalculator;
import com.plexaro.quantoplot.interop.PLXRenderPassInfo;

// Overrides all four operations (every flag set); collected by the tests.
public class AllOverridesInfo extends PLXRenderPassInfo {
  @Override public PLXCoordinateCalculator getXCalc() { return null; }
  @Override public PLXCoordinateCalculator getYCalc() { return null; }
  @Override public PLXCoordinateCalculator getZCalc() { return null; }
  @Override public boolean getHasChanges() { return true; }
}
