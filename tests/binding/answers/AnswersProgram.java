package com.plexaro.quantoplot.test;

import static com.plexaro.quantoplot.interop.Plexaro3DNativeJNI.*;
import static com.plexaro.quantoplot.test.Checks.*;

import com.android.malvorn.MalvornJNILIB;

// What natives answer for values and states their rules give an answer for,
// driven from Java: pass types without a name reach the draws (a director's
// overrides, the world's lists, the current render pass, a selection pass
// of Java's own, which then draws no ids), a camera mode without a name
// projects in perspective, null vectors raise their texts once, a screen
// overlay of Java's own writes its text in the world's 2D mode under the
// frame's own states, and a model cube shows its lit near face in a
// left-handed and in a right-handed world. Two engine sessions, with a shut-down between them.
// run returns one line per check that failed ("" when all held).
public final class AnswersProgram {
  static final int W = 160;
  static final int H = 120;
  static final int GREEN = 0x00FF00FF;   // pixel(): 0xRRGGBBAA

  static native int pixel(int x, int y);
  static native void noDither();

  public static String run() {
    startReport();
    withoutEngine();
    for (int round = 0; round < 2; ++round) {
      MalvornJNILIB.init(W, H, "PLXCallbacks");
      noDither();
      chart(round);
      MalvornJNILIB.shutdown();
    }
    return report();
  }

  // --- without an engine ----------------------------------------------------

  private static float[] projection(int mode) {
    long camera = new_MVRCamera__SWIG_1();
    MVRCamera_setProjectionMode(camera, null, mode);
    MVRCamera_computeMatrices(camera, null);
    float[] m = MVRMatrix4_d_get(MVRCamera_getProjectionMatrix(camera, null), null);
    delete_MVRCamera(camera);
    return m;
  }

  private static void withoutEngine() {
    // Orthographic only in mode 1; any other value projects as mode 0 does.
    float[] perspective = projection(0);
    check(perspective[11] == 1.0f && perspective[15] == 0.0f, "mode 0 is a perspective");
    float[] ortho = projection(1);
    check(ortho[11] == 0.0f && ortho[15] == 1.0f, "mode 1 is orthographic");
    for (int mode : new int[] {7, 2, -1, 1 << 24})
      check(java.util.Arrays.equals(projection(mode), perspective), "camera mode " + mode + " is not the perspective");

    // Any pass type reaches a director's overrides.
    PassEntity entity = new PassEntity();
    for (int pass : new int[] {0, 1, 7, 77, -5}) {
      String s = raised(() -> PLXSceneEntity_draw(entity.swigCPtr, entity, pass));
      check(s.isEmpty() && entity.drawsOf(pass) == 1, "draw(" + pass + ") reached " + entity.drawsOf(pass) + " " + s);
      s = raised(() -> PLXSceneEntity_drawRaw(entity.swigCPtr, entity, pass));
      check(s.isEmpty() && entity.drawRawsOf(pass) == 1, "drawRaw(" + pass + ") reached " + entity.drawRawsOf(pass) + " " + s);
    }
    entity.delete();

    // Null vectors raise their own texts, each once, before the engine is
    // looked at; with all of them the engine is what is missing.
    long series = new_PLXPoint3DSceneEntity();
    long x = new_Vectord__SWIG_0(), y = new_Vectord__SWIG_0(), z = new_Vectord__SWIG_0();
    long colors = new_Vectorui__SWIG_0(), sizes = new_Vectorf__SWIG_0(), params = new_PLXPoint3DSceneEntityParams();
    String[][] cases = {
      {raised(() -> PLXPoint3DSceneEntity_updateMeshesVec(series, null, 0, y, z, colors, sizes, params)),
       "java.lang.NullPointerException: vector< double > & reference is null"},
      {raised(() -> PLXPoint3DSceneEntity_updateMeshesVec(series, null, x, y, z, 0, sizes, params)),
       "java.lang.NullPointerException: vector< unsigned int > & reference is null"},
      {raised(() -> PLXPoint3DSceneEntity_updateMeshesVec(series, null, x, y, z, colors, 0, params)),
       "java.lang.NullPointerException: vector< float > & reference is null"},
      {raised(() -> PLXPoint3DSceneEntity_updateMeshesVec(series, null, x, y, z, colors, sizes, params)),
       "java.lang.RuntimeException: the engine is not running"},
      {raised(() -> gatherSelectionInfoRect(0, 0, 2, 2, 0)),
       "java.lang.NullPointerException: std::vector< PLXSelectionInfo > & reference is null"},
    };
    for (String[] c : cases) check(c[0].equals(c[1]), "null texts: " + c[0] + " for " + c[1]);
    delete_PLXPoint3DSceneEntityParams(params);
    delete_Vectorf(sizes);
    delete_Vectorui(colors);
    delete_Vectord(z);
    delete_Vectord(y);
    delete_Vectord(x);
    delete_PLXPoint3DSceneEntity(series);
  }

  // --- with an engine -------------------------------------------------------

  private static boolean green(int p) {
    return ((p >>> 16) & 0xFF) > 128 && (p >>> 24) < 64 && ((p >>> 8) & 0xFF) < 64;
  }

  private static void light(long cb, float z) {
    long direction = new_MVRVector4__SWIG_1(0, 0, z, 0);
    MVRDirectionalLight_m_Direction_set(PLXCallbacks_getMainLight(cb, null), null, direction, null);
    delete_MVRVector4(direction);
  }

  // A white model cube in a left-handed and in a right-handed world: the
  // face the camera sees is its near one, lit by a light that travels along
  // the view and dark under one that travels toward the camera, in both
  // (under the right-handed world's mirror too).
  private static void modelCube(long world, long cb, String r) {
    long cube = new_PLXModelSceneEntity__SWIG_1("models//UnitCube.dae.mvn");
    long base = PLXModelSceneEntity_SWIGUpcast(cube);
    long v = new_MVRVector3__SWIG_1(80, 80, 80);
    PLXModelSceneEntity_setScale(cube, null, v, null);
    delete_MVRVector3(v);
    v = new_MVRVector3__SWIG_1(120, 180, 0);
    PLXModelSceneEntity_setPosition(cube, null, v, null);
    delete_MVRVector3(v);
    PLXSceneWorld_addEntity(world, null, base, null);
    for (boolean left : new boolean[] {true, false}) {
      String w = r + (left ? "left-handed" : "right-handed") + " model cube: ";
      PLXSceneWorld_setLeftHanded(world, null, left);
      light(cb, 1);
      MalvornJNILIB.step();
      MalvornJNILIB.step();
      int[] p = ChartBox.project(world, 270, 180, 150);
      int lit = pixel(p[0], p[1]);
      check(((lit >>> 24) & 0xFF) > 200 && ((lit >>> 16) & 0xFF) > 200, w + "the near face lit: " + Integer.toHexString(lit));
      light(cb, -1);
      MalvornJNILIB.step();
      int dark = pixel(p[0], p[1]);
      check(((dark >>> 16) & 0xFF) < 60, w + "the near face dark against the light: " + Integer.toHexString(dark));
    }
    PLXSceneWorld_setLeftHanded(world, null, true);
    PLXSceneWorld_removeEntity(world, null, base, null);
    delete_PLXModelSceneEntity(cube);
  }

  // From a thread other than the engine's, a native's argument checks come
  // first (a null reference raises its own text), then the thread rule.
  private static void otherThread(long world, String r) {
    final String[] got = new String[3];
    long descriptor = new_MVRBlendDescriptor();
    Thread t = new Thread(() -> {
      got[0] = raised(() -> new_MVRBlendState__SWIG_1(0, null));
      got[1] = raised(() -> new_MVRBlendState__SWIG_1(descriptor, null));
      got[2] = raised(() -> PLXSceneWorld_setCurrentRenderPass(world, null, 3));
    });
    t.start();
    try {
      t.join();
    } catch (InterruptedException e) {
      check(false, r + "interrupted");
    }
    delete_MVRBlendDescriptor(descriptor);
    check("java.lang.NullPointerException: MVRBlendDescriptor & reference is null".equals(got[0]),
          r + "another thread, null descriptor: " + got[0]);
    check(got[1] != null && got[1].startsWith("java.lang.IllegalStateException: "), r + "another thread: " + got[1]);
    check(got[2] != null && got[2].startsWith("java.lang.IllegalStateException: "), r + "another thread, object: " + got[2]);
  }

  private static void chart(int round) {
    String r = "round " + round + ": ";
    long cb = PLXCallbacks_getCallBacks();
    long world = new_PLXSceneWorld();
    PLXSceneWorld_init(world, null);
    PLXCallbacks_setActiveWorld(cb, null, world, null);
    ChartBox.placeCamera(world);
    long camera = PLXSceneWorld_getMainCamera(world, null);

    long series = new_PLXPoint3DSceneEntity();
    long seriesBase = PLXPoint3DSceneEntity_SWIGUpcast(series);
    PLXSceneWorld_addEntity(world, null, seriesBase, null);
    PLXPoint3DSceneEntity_setPointSize(series, null, 24);
    PLXPoint3DSceneEntity_updateMeshes(series, null, new float[] {150}, new float[] {100}, new float[] {150},
                                       new int[] {0xFFFF0000}, new float[] {1}, 1);
    PassEntity entity = new PassEntity();
    PLXSceneWorld_addEntity(world, null, entity.swigCPtr, entity);
    long font = new_MVRFont__SWIG_2("arial", 24);
    HudTextEntity hud = new HudTextEntity(font, 20.0f, 30.0f);
    PLXSceneWorld_addEntity(world, null, hud.swigCPtr, hud);

    MalvornJNILIB.step();
    MalvornJNILIB.step();

    // The overlay's text in the 2D mode, under the frame's back-face culling.
    check(hud.renders > 0, r + "the overlay rendered");
    int inside = 0, outside = 0;
    for (int y = -6; y < 30; ++y)
      for (int x = 0; x < 90; ++x) {
        if (green(pixel(20 + x, 30 + y))) ++inside;
        if (green(pixel(W - 1 - x, H - 1 - (y + 6)))) ++outside;
      }
    check(inside > 40, r + "green text pixels where the overlay writes: " + inside);
    check(outside == 0, r + "green pixels elsewhere: " + outside);
    int[] p = ChartBox.project(world, 150, 100, 150);
    check(((pixel(p[0], p[1]) >>> 24) & 0xFF) > 200, r + "the red point is drawn: " + Integer.toHexString(pixel(p[0], p[1])));

    // Pass types without a name reach the world's draws and the directors.
    for (int pass : new int[] {0, 1, 7, 77}) {
      int before = entity.drawsOf(pass), beforeRaw = entity.drawRawsOf(pass);
      String s = raised(() -> PLXSceneWorld_drawEntities(world, null, pass, camera, null));
      check(s.isEmpty() && entity.drawsOf(pass) == before + 1, r + "drawEntities(" + pass + "): " + s);
      s = raised(() -> PLXSceneWorld_drawEntitiesRaw(world, null, pass, camera, null));
      check(s.isEmpty() && entity.drawRawsOf(pass) == beforeRaw + 1, r + "drawEntitiesRaw(" + pass + "): " + s);
      s = raised(() -> PLXSceneEntity_draw(seriesBase, null, pass));
      check(s.isEmpty(), r + "the series' draw(" + pass + "): " + s);
    }
    String s = raised(() -> PLXSceneWorld_setCurrentRenderPass(world, null, 0));
    check(s.isEmpty(), r + "setCurrentRenderPass(0): " + s);
    int before = entity.drawsOf(0);
    PLXSceneWorld_renderObjects(world, null, camera, null);
    check(entity.drawsOf(0) == before + 1, r + "renderObjects draws the current pass 0");

    // A selection pass of Java's own with a type without a name: stored as
    // given, it draws the world with it, and no entity draws ids for it.
    long pipeline = PLXCallbacks_getRenderingPipeline(cb, null);
    long pass = new_MVRSelectionPass(pipeline, world);
    long base = MVRSelectionPass_SWIGUpcast(pass);
    MVRRenderPass_m_Type_set(base, null, 77);
    check(MVRRenderPass_m_Type_get(base, null) == 77, r + "m_Type_set(77) stored " + MVRRenderPass_m_Type_get(base, null));
    int rawBefore = entity.drawRawsOf(77);
    MVRSelectionPass_update(pass, null, 0.033f);
    MVRSelectionPass_submitRendering(pass, null, PLXSceneWorld_getPLXEntities(world, null));
    check(entity.drawRawsOf(77) == rawBefore + 1, r + "the pass drew the world with type 77");
    check(MVRSelectionPass_readPixel(pass, null, p[0], H - 1 - p[1]) == 0, r + "ids drawn for a pass type without a name");
    delete_MVRSelectionPass(pass);
    // The frames after it draw as before.
    MalvornJNILIB.step();
    check(((pixel(p[0], p[1]) >>> 24) & 0xFF) > 200, r + "the point after the own pass");

    modelCube(world, cb, r);
    otherThread(world, r);

    PLXSceneWorld_removeEntity(world, null, hud.swigCPtr, hud);
    PLXSceneWorld_removeEntity(world, null, entity.swigCPtr, entity);
    PLXSceneWorld_removeEntity(world, null, seriesBase, null);
    hud.delete();
    entity.delete();
    delete_MVRFont(font);
    delete_PLXPoint3DSceneEntity(series);
    PLXCallbacks_setActiveWorld(cb, null, 0, null);
    delete_PLXSceneWorld(world);
  }
}
