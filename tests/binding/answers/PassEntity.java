package com.plexaro.quantoplot.test;

import com.plexaro.quantoplot.interop.PLXSceneEntity;
import java.util.HashMap;
import java.util.Map;

// Counts the draw and drawRaw calls it receives per pass type, whatever the
// type (a HashMap, so that a type without a name counts as well as 2 or 11).
public class PassEntity extends PLXSceneEntity {
  public final Map<Integer, Integer> draws = new HashMap<>();
  public final Map<Integer, Integer> drawRaws = new HashMap<>();

  @Override
  public void draw(int pass) {
    draws.merge(pass, 1, Integer::sum);
  }

  @Override
  public void drawRaw(int pass) {
    drawRaws.merge(pass, 1, Integer::sum);
  }

  int drawsOf(int pass) {
    return draws.getOrDefault(pass, 0);
  }

  int drawRawsOf(int pass) {
    return drawRaws.getOrDefault(pass, 0);
  }
}
