package com.plexaro.quantoplot.bench;

import static com.plexaro.quantoplot.interop.Plexaro3DNativeJNI.*;

// Batches built from Java: the chart toolkit's plain batch one vertex
// native at a time (the float and the float[] form), the points batch from
// a vertex array in one native, and a lines mesh's data from float[] arrays.
public class GeometryLoop {
  private static final float[] s_V = new float[3];

  public static void batchVertex3f(int count) {
    begin(1);
    for (int n = 0; n < count; ++n) vertex3f(n & 63, (n >> 6) & 63, 100);
    end__SWIG_1();
  }

  public static void batchVertex3fv(int count) {
    begin(1);
    final float[] v = s_V;
    for (int n = 0; n < count; ++n) {
      v[0] = n & 63;
      v[1] = (n >> 6) & 63;
      v[2] = 100;
      vertex3fv(v);
    }
    end__SWIG_1();
  }

  public static void batchPoints(long array, int count) {
    beginPoints(0);
    pointVertices(sIMVertex_array_cast(array, null), null, count);
    endPoints();
  }

  public static void linesSetData(long lines, float[] x, float[] y, float[] z, int[] colours, int count) {
    PLXLinesMesh_setData__SWIG_2(lines, null, 1, x, y, z, colours, count, false);
  }
}
