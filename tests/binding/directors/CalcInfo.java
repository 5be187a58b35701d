package com.plexaro.quantoplot.test;

import com.plexaro.quantoplot.interop.PLXCoordinateCalculator;
import com.plexaro.quantoplot.interop.PLXRenderPassInfo;

// Overrides getXCalc and getHasChanges; getYCalc and getZCalc stay pure.
public class CalcInfo extends PLXRenderPassInfo {
  public long calc;

  @Override
  public PLXCoordinateCalculator getXCalc() {
    return calc == 0 ? null : new PLXCoordinateCalculator(calc);
  }

  @Override
  public boolean getHasChanges() {
    return true;
  }
}
