package com.plexaro.quantoplot.test;

import static com.plexaro.quantoplot.interop.Plexaro3DNativeJNI.*;

// The view the Java test programs draw their charts in: the world's camera
// in front of the 300 x 200 x 300 chart box, and where a data point of the
// world lands on the screen.
public final class ChartBox {
  private ChartBox() {}

  // The world's perspective camera in front of the box, looking at its middle.
  public static void placeCamera(long world) {
    long camera = PLXSceneWorld_getMainCamera(world, null);
    MVRCamera_m_ProjectionMode_set(camera, null, 0);  // perspective
    float[][] vectors = {{0, 100, -600}, {0, 100, 0}, {0, 1, 0}};
    long[] fields = {MVRCamera_m_Loc_get(camera, null), MVRCamera_m_At_get(camera, null),
                     MVRCamera_m_Up_get(camera, null)};
    for (int i = 0; i < 3; ++i) MVRVector3_v_set(fields[i], null, vectors[i]);
    MVRCamera_m_fFovAngle_set(camera, null, (float) (Math.PI / 3.0));
    MVRCamera_m_fNearClip_set(camera, null, 10.0f);
    MVRCamera_m_fFarClip_set(camera, null, 4000.0f);
  }

  // The pixel {x, y from the bottom} of a data point of the world.
  public static int[] project(long world, float x, float y, float z) {
    long camera = PLXSceneWorld_getMainCamera(world, null);
    long scale = PLXSceneWorld_getGlobalScale(world, null);
    long point = new_MVRVector3__SWIG_1((x - 150.0f) * MVRVector3_x_get(scale, null),
                                        y * MVRVector3_y_get(scale, null), (z - 150.0f) * MVRVector3_z_get(scale, null));
    long depth = new_MVRVector3__SWIG_0();  // three floats: room for the depth
    int[] px = new int[1], py = new int[1];
    MVRCamera_transformIntoScreenCoords(camera, null, point, null, px, py, depth);
    delete_MVRVector3(depth);
    delete_MVRVector3(point);
    delete_MVRVector3(scale);
    return new int[] {px[0], py[0]};
  }
}
