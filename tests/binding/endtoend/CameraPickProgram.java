package com.plexaro.quantoplot.test;

import static com.plexaro.quantoplot.interop.Plexaro3DNativeJNI.*;
import static com.plexaro.quantoplot.test.Checks.*;

import com.android.malvorn.MalvornJNILIB;

// A chart driven from Java the way an application drives it: the engine
// started and stopped through MalvornJNILIB, the world's camera placed and
// read back, data points projected to their pixels and found there in their
// colours, picks read as selection records (through the chart toolkit and
// through a selection pass of Java's own), device states made from
// descriptors Java fills and pushed around the series, a half-transparent
// material, and a second session after a shut-down and a new init with the
// same world, series and camera.
//
// run() answers "" when everything held, else one line per failure.
public final class CameraPickProgram {
  static final float FOV = (float) (Math.PI / 3.0);
  static final int ENTITY_ID = 7;
  static final float[] X = {150, 50, 250}, Y = {100, 40, 170}, Z = {150, 100, 200};
  static final int[] COLOURS = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
  // The engine's descriptor values (graphics/MVRRenderStates.h).
  static final int BLEND_ONE = 2, COMPARISON_NEVER = 1, DEPTH_WRITE_MASK_ZERO = 0, CULL_FRONT = 2;
  static final int PASS_SELECTION = 11;

  private final int width, height;
  private long callbacks, world, series, seriesEntity;
  private final int[] px = new int[3], py = new int[3];
  private float depthOf0;

  private CameraPickProgram(int width, int height) {
    this.width = width;
    this.height = height;
  }

  public static String run(int width, int height) {
    startReport();
    new CameraPickProgram(width, height).runAll();
    return report();
  }

  private static long vector(float x, float y, float z) {
    return new_MVRVector3__SWIG_1(x, y, z);
  }

  private static float[] take(long v) {
    float[] r = {MVRVector3_x_get(v, null), MVRVector3_y_get(v, null), MVRVector3_z_get(v, null)};
    delete_MVRVector3(v);
    return r;
  }

  private void runAll() {
    // A camera of Java's own holds the placement across both sessions.
    long own = new_MVRCamera__SWIG_1();
    long v;
    MVRCamera_setLoc(own, null, v = vector(0, 100, -600), null);
    delete_MVRVector3(v);
    MVRCamera_setAt(own, null, v = vector(0, 100, 0), null);
    delete_MVRVector3(v);
    MVRCamera_setUp(own, null, v = vector(0, 1, 0), null);
    delete_MVRVector3(v);
    MVRCamera_setFovAngle(own, null, FOV);

    startEngine();
    if (!failed()) {
      buildChart();
      placeCamera(own);
      checkCameraAfterStep();
      checkColoursAtProjectedPixels("first session");
      checkPicks("first session");
      checkOwnSelectionPass();
      checkStates();
      checkMaterial();
    }

    // The engine goes and comes back (an Android pause): Java keeps its
    // camera, its world and its series. In between, what needs the engine
    // is refused and plain objects still work.
    MalvornJNILIB.shutdown();
    checkBetweenSessions(own);
    startEngine();
    if (!failed() && world != 0) {
      PLXCallbacks_setActiveWorld(callbacks, null, world, null);
      placeCamera(own);
      step();
      checkColoursAtProjectedPixels("after a new init");
      checkPicks("after a new init");
    }
    deleteChart();
    MalvornJNILIB.shutdown();
    delete_MVRCamera(own);
  }

  private void checkBetweenSessions(long own) {
    try {
      PLXBlendStates_getDefaultBlendState();
      check(false, "a state set's getter ran without an engine");
    } catch (RuntimeException e) {
      check("the engine is not running".equals(e.getMessage()), "without an engine: " + e.getMessage());
    }
    float[] loc = take(MVRCamera_getLoc(own, null));
    check(loc[2] == -600, "Java's camera after the shut-down: z " + loc[2]);
    check(MVRCamera_getNearClip(PLXSceneWorld_getMainCamera(world, null), null) == 10.0f,
          "the world's camera after the shut-down");
  }

  private void step() {
    MalvornJNILIB.step();
  }

  private void startEngine() {
    MalvornJNILIB.init(width, height, "PLXCallbacks");
    E2EHost.afterInit();
    E2EHost.setClearColor(0.25f, 0.25f, 0.25f);
    callbacks = PLXCallbacks_getCallBacks();
    check(callbacks != 0, "no chart callbacks after init");
  }

  private void buildChart() {
    world = new_PLXSceneWorld();
    PLXSceneWorld_init(world, null);
    PLXCallbacks_setActiveWorld(callbacks, null, world, null);
    series = new_PLXPoint3DSceneEntity();
    seriesEntity = PLXPoint3DSceneEntity_SWIGUpcast(series);
    PLXSceneEntity_setEntityId(seriesEntity, null, ENTITY_ID);
    PLXSceneWorld_addEntity(world, null, seriesEntity, null);
    PLXPoint3DSceneEntity_setPointSize(series, null, 8.0f);
    PLXPoint3DSceneEntity_updateMeshes(series, null, X, Y, Z, COLOURS, new float[] {1, 1, 1}, 3);
  }

  private void deleteChart() {
    if (world == 0) return;
    PLXSceneWorld_removeEntity(world, null, seriesEntity, null);
    delete_PLXPoint3DSceneEntity(series);
    if (callbacks != 0) PLXCallbacks_setActiveWorld(callbacks, null, 0, null);
    delete_PLXSceneWorld(world);
    world = series = seriesEntity = 0;
  }

  // The world's main camera takes the placement of Java's camera.
  private void placeCamera(long own) {
    long camera = PLXSceneWorld_getMainCamera(world, null);
    long v;
    MVRCamera_setLoc(camera, null, v = MVRCamera_getLoc(own, null), null);
    delete_MVRVector3(v);
    MVRCamera_setAt(camera, null, v = MVRCamera_getAt(own, null), null);
    delete_MVRVector3(v);
    MVRCamera_setUp(camera, null, v = MVRCamera_getUp(own, null), null);
    delete_MVRVector3(v);
    MVRCamera_setFovAngle(camera, null, MVRCamera_getFovAngle(own, null));
    MVRCamera_setProjectionMode(camera, null, 0);
    MVRCamera_computeMatrices(camera, null);
  }

  // After a step the camera stands as the world and the pipeline leave it:
  // near clip 10 (the world's init), the default far clip, the field of view
  // Java set, the target's aspect ratio, perspective.
  private void checkCameraAfterStep() {
    step();
    background();
    long camera = PLXSceneWorld_getMainCamera(world, null);
    check(MVRCamera_getNearClip(camera, null) == 10.0f, "near clip " + MVRCamera_getNearClip(camera, null));
    check(MVRCamera_getFarClip(camera, null) == 4000.0f, "far clip " + MVRCamera_getFarClip(camera, null));
    check(MVRCamera_getFovAngle(camera, null) == FOV, "field of view " + MVRCamera_getFovAngle(camera, null));
    float aspect = (float) width / (float) height;
    check(Math.abs(MVRCamera_getAspectRatio(camera, null) - aspect) < 1e-6f,
          "aspect ratio " + MVRCamera_getAspectRatio(camera, null) + ", expected " + aspect);
    check(MVRCamera_getProjectionMode(camera, null) == 0, "projection mode " + MVRCamera_getProjectionMode(camera, null));
    check("PLEXARO CAMERA".equals(MVRCamera_m_strName_get(camera, null)), "camera name " + MVRCamera_m_strName_get(camera, null));
    float[] at = take(MVRCamera_getAt(camera, null));
    check(at[0] == 0 && at[1] == 100 && at[2] == 0, "target " + at[0] + ", " + at[1] + ", " + at[2]);
  }

  // Every data point's pixel: x from the left, y from the bottom.
  private void project() {
    long camera = PLXSceneWorld_getMainCamera(world, null);
    float[] box = take(PLXSceneWorld_getWorldDimensions(world, null));
    float[] scale = take(PLXSceneWorld_getGlobalScale(world, null));
    // Java has no float of its own to lend: a matrix's first element takes the depth.
    long scratch = new_MVRMatrix4__SWIG_0();
    long depth = MVRMatrix4_m_get(scratch, null);
    int[] sx = new int[1], sy = new int[1];
    for (int i = 0; i < 3; ++i) {
      long p = vector((X[i] - box[0] / 2) * scale[0], Y[i] * scale[1], (Z[i] - box[2] / 2) * scale[2]);
      MVRCamera_transformIntoScreenCoords(camera, null, p, null, sx, sy, depth);
      delete_MVRVector3(p);
      px[i] = sx[0];
      py[i] = sy[0];
      if (i == 0) depthOf0 = MVRMatrix4__11_get(scratch, null);
    }
    delete_MVRMatrix4(scratch);
    check(depthOf0 > 0 && depthOf0 < 1, "depth of point 0 " + depthOf0);
  }

  private static int channel(int rgba, int shift) {
    return (rgba >>> shift) & 0xFF;
  }

  private static boolean near(int rgba, int r, int g, int b, int tolerance) {
    return Math.abs(channel(rgba, 24) - r) <= tolerance && Math.abs(channel(rgba, 16) - g) <= tolerance
        && Math.abs(channel(rgba, 8) - b) <= tolerance;
  }

  // True when a pixel within 2 of (x, y) has the colour.
  private boolean colourNear(int x, int y, int r, int g, int b, int tolerance) {
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx)
        if (near(E2EHost.pixel(x + dx, y + dy), r, g, b, tolerance)) return true;
    return false;
  }

  // The background of the frame just drawn, read in two corners no point
  // covers: the clear colour the program set.
  private int[] background() {
    int bg = E2EHost.pixel(1, 1);
    check(near(bg, 64, 64, 64, 1) && bg == E2EHost.pixel(width - 2, height - 2),
          "the background is not the clear colour: " + hex(bg) + ", " + hex(E2EHost.pixel(width - 2, height - 2)));
    return new int[] {channel(bg, 24), channel(bg, 16), channel(bg, 8)};
  }

  private static String hex(int rgba) {
    return String.format("%08x", rgba);
  }

  private void expectColours(String when, int[][] rgb, int tolerance) {
    for (int i = 0; i < 3; ++i)
      check(colourNear(px[i], py[i], rgb[i][0], rgb[i][1], rgb[i][2], tolerance),
            when + ": point " + i + " at (" + px[i] + ", " + py[i] + ") reads " + hex(E2EHost.pixel(px[i], py[i]))
                + ", expected " + rgb[i][0] + " " + rgb[i][1] + " " + rgb[i][2]);
  }

  private static final int[][] OPAQUE = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

  private void checkColoursAtProjectedPixels(String when) {
    project();
    expectColours(when, OPAQUE, 2);
  }

  // With the selection pass on, the record at each point's pixel names the
  // series and the point (the record's index counts from 1).
  private void checkPicks(String when) {
    setIsEnabledSelectionPass(true);
    step();
    for (int i = 0; i < 3; ++i) {
      int yTop = height - 1 - py[i];
      long info = getSelectionInfo(px[i], yTop);
      long entity = PLXSelectionInfo_m_pEntity_get(info, null);
      int index = PLXSelectionInfo_m_uiSelectionIndex_get(info, null);
      check(entity == seriesEntity, when + ": the pick of point " + i + " names entity " + entity);
      check(index == i + 1, when + ": the pick of point " + i + " has index " + index);
      check(PLXSelectionInfo_m_uiHeightMapIndexI_get(info, null) == 0, when + ": a height-map index without a map");
      delete_PLXSelectionInfo(info);
      check(getSelectionID(px[i], yTop) == (((long) ENTITY_ID << 32) | i), when + ": the id of point " + i);
    }
    long none = getSelectionInfo(1, 1);
    check(PLXSelectionInfo_m_pEntity_get(none, null) == 0, when + ": a pick of the background names an entity");
    delete_PLXSelectionInfo(none);
    setIsEnabledSelectionPass(false);
  }

  // A selection pass of Java's own, driven by hand over the same world: its
  // ids are the selection manager's, mapped back to the series and the point.
  private void checkOwnSelectionPass() {
    long pipeline = PLXCallbacks_getRenderingPipeline(callbacks, null);
    long pass = new_MVRSelectionPass(pipeline, world);
    long base = MVRSelectionPass_SWIGUpcast(pass);
    check(MVRRenderPass_m_Type_get(base, null) == PASS_SELECTION, "own pass type " + MVRRenderPass_m_Type_get(base, null));
    check(MVRRenderPass_m_bEnabled_get(base, null), "own pass not enabled");
    int yTop = height - 1 - py[0];
    check(MVRSelectionPass_readPixel(pass, null, px[0], yTop) == 0, "own pass reads an id before any selection frame");
    // Any int is stored as the pass type, unchecked; the selection type goes back.
    MVRRenderPass_m_Type_set(base, null, 99);
    check(MVRRenderPass_m_Type_get(base, null) == 99, "m_Type_set(99) stored " + MVRRenderPass_m_Type_get(base, null));
    MVRRenderPass_m_Type_set(base, null, PASS_SELECTION);
    check(MVRRenderPass_m_Type_get(base, null) == PASS_SELECTION, "the selection type did not go back");

    MVRSelectionPass_update(pass, null, 0.033f);
    MVRSelectionPass_submitRendering(pass, null, PLXSceneWorld_getPLXEntities(world, null));
    long manager = MVRSelectionManager_getInstance();
    long helper = PLXSceneEntity_getSelectionHelper(seriesEntity, null);
    check(manager != 0 && helper != 0, "no selection manager or helper");
    for (int i = 0; i < 3 && manager != 0 && helper != 0; ++i) {
      int id = MVRSelectionPass_readPixel(pass, null, px[i], height - 1 - py[i]);
      check(id == MVRSelectionHelper_encodeSelectionID(helper, null, i), "own pass id of point " + i + ": " + id);
      long info = MVRSelectionManager_getSelectionInfo(manager, null, id);
      check(MVRSelectionInfo_m_pEntity_get(info, null) == seriesEntity, "manager record of point " + i + " names another entity");
      check(MVRSelectionInfo_m_uiSelectionIndex_get(info, null) == i, "manager record of point " + i + " has another index");
      delete_MVRSelectionInfo(info);
    }
    // Outside the copy: the last column and row, and far beyond, read 0.
    check(MVRSelectionPass_readPixel(pass, null, width - 1, yTop) == 0, "own pass reads the last column");
    check(MVRSelectionPass_readPixel(pass, null, px[0], height - 1) == 0, "own pass reads the last row");
    check(MVRSelectionPass_readPixel(pass, null, 0xFFFFFFFFL, 1L << 40) == 0, "own pass reads far outside");
    // A block: a short array is refused before anything is read, null too.
    int[] block = new int[9];
    check(MVRSelectionPass_readPixels(pass, null, px[0] - 1, yTop - 1, 3, 3, block), "readPixels refused a block inside");
    check(block[4] == MVRSelectionHelper_encodeSelectionID(helper, null, 0), "readPixels centre " + block[4]);
    try {
      MVRSelectionPass_readPixels(pass, null, px[0], yTop, 3, 3, new int[8]);
      check(false, "readPixels took an array of 8 for 9 ids");
    } catch (IndexOutOfBoundsException e) {
      check(true, "");
    }
    try {
      MVRSelectionPass_readPixels(pass, null, px[0], yTop, 1, 1, null);
      check(false, "readPixels took a null array");
    } catch (NullPointerException e) {
      check("null array".equals(e.getMessage()), "readPixels null: " + e.getMessage());
    }
    // The image: Java gets a copy of its own, and a copy goes back in.
    long image = MVRSelectionPass_m_SelectionImage_get(pass, null);
    MVRSelectionPass_m_SelectionImage_set(pass, null, image);
    E2EHost.deleteImage(image);
    check(MVRSelectionPass_readPixel(pass, null, px[1], height - 1 - py[1]) == MVRSelectionHelper_encodeSelectionID(helper, null, 1),
          "the image set back reads another id");
    try {
      MVRSelectionPass_m_SelectionImage_set(pass, null, 0);
      check(false, "m_SelectionImage_set took 0");
    } catch (NullPointerException e) {
      check("Attempt to dereference null MVRImage".equals(e.getMessage()), "image null: " + e.getMessage());
    }
    delete_MVRSelectionPass(pass);
  }

  // Blend, depth and rasterizer states made from descriptors (and the chart's
  // default blend state) pushed around the series change what is drawn.
  private void checkStates() {
    // Render target 0 adds source and destination.
    long blendDescriptor = new_MVRBlendDescriptor();
    long target0 = MVRBlendDescriptor_RenderTarget_get(blendDescriptor, null);
    MVRRenderTargetBlendDescriptor_BlendEnable_set(target0, null, true);
    MVRRenderTargetBlendDescriptor_SrcBlend_set(target0, null, BLEND_ONE);
    MVRRenderTargetBlendDescriptor_DestBlend_set(target0, null, BLEND_ONE);
    long blend = new_MVRBlendState__SWIG_1(blendDescriptor, null);
    // The descriptor is read when the state is made only.
    MVRRenderTargetBlendDescriptor_BlendEnable_set(target0, null, false);
    // A depth test that never passes, made into an empty state.
    long depthDescriptor = new_MVRDepthStencilDescriptor();
    MVRDepthStencilDescriptor_DepthEnable_set(depthDescriptor, null, true);
    MVRDepthStencilDescriptor_DepthFunc_set(depthDescriptor, null, COMPARISON_NEVER);
    MVRDepthStencilDescriptor_DepthWriteMask_set(depthDescriptor, null, DEPTH_WRITE_MASK_ZERO);
    long depth = new_MVRDepthStencilState__SWIG_0();
    MVRDepthStencilState_create(depth, null, depthDescriptor, null);
    check(MVRDepthStencilState_m_uiStencilRef_get(depth, null) == 0, "stencil reference of a new state");
    // Front faces culled.
    long rasterizerDescriptor = new_MVRRasterizerDescriptor();
    MVRRasterizerDescriptor_CullMode_set(rasterizerDescriptor, null, CULL_FRONT);
    long rasterizer = new_MVRRasterizerState__SWIG_1(rasterizerDescriptor, null);
    // A null descriptor builds nothing and changes nothing.
    String[][] nulls = {{"blend", "MVRBlendDescriptor & reference is null"},
                        {"depth", "MVRDepthStencilDescriptor & reference is null"},
                        {"rasterizer", "MVRRasterizerDescriptor & reference is null"},
                        {"create", "MVRDepthStencilDescriptor & reference is null"}};
    for (String[] n : nulls) {
      try {
        long made = 0;
        switch (n[0]) {
          case "blend": made = new_MVRBlendState__SWIG_1(0, null); break;
          case "depth": made = new_MVRDepthStencilState__SWIG_1(0, null); break;
          case "rasterizer": made = new_MVRRasterizerState__SWIG_1(0, null); break;
          default: MVRDepthStencilState_create(depth, null, 0, null); break;
        }
        check(false, "a null " + n[0] + " descriptor was taken: " + made);
      } catch (NullPointerException e) {
        check(n[1].equals(e.getMessage()), "null " + n[0] + " descriptor: " + e.getMessage());
      }
    }
    long defaultBlend = PLXBlendStates_getDefaultBlendState();
    check(defaultBlend != 0 && defaultBlend == PLXBlendStates_getDefaultBlendState(), "the default blend state");
    check(PLXDepthStencilStates_getDepthTestDisabledState() != 0, "the depth-test-disabled state");
    check(PLXRasterizerStates_getCoplanarLinesState() != 0, "the coplanar-lines state");

    StateEntity open = new StateEntity(null);
    StateEntity close = new StateEntity(open);
    PLXSceneWorld_removeEntity(world, null, seriesEntity, null);
    PLXSceneWorld_addEntity(world, null, open.swigCPtr, open);
    PLXSceneWorld_addEntity(world, null, seriesEntity, null);
    PLXSceneWorld_addEntity(world, null, close.swigCPtr, close);

    open.kind = StateEntity.BLEND;
    open.state = blend;
    step();
    int[] bg = background();
    int[][] added = new int[3][3];
    for (int i = 0; i < 3; ++i)
      for (int c = 0; c < 3; ++c) added[i][c] = Math.min(255, OPAQUE[i][c] + bg[c]);
    check(added[0][1] != 0 || added[0][2] != 0, "an additive blend over this background looks opaque");
    expectColours("additive blend state", added, 3);
    open.state = defaultBlend;
    step();
    expectColours("the chart's default blend state", OPAQUE, 2);
    open.kind = StateEntity.DEPTH;
    open.state = depth;
    step();
    bg = background();
    expectColours("a depth test that never passes", new int[][] {bg, bg, bg}, 2);
    open.kind = StateEntity.RASTERIZER;
    open.state = rasterizer;
    step();
    check(open.cullFaceSeen == 1, "culling under the rasterizer state: " + open.cullFaceSeen);
    expectColours("the rasterizer state (points draw both faces)", OPAQUE, 2);
    open.kind = StateEntity.NONE;
    step();
    expectColours("no state pushed", OPAQUE, 2);

    PLXSceneWorld_removeEntity(world, null, open.swigCPtr, open);
    PLXSceneWorld_removeEntity(world, null, close.swigCPtr, close);
    open.delete();
    close.delete();
    delete_MVRBlendState(blend);
    delete_MVRDepthStencilState(depth);
    delete_MVRRasterizerState(rasterizer);
    delete_MVRBlendDescriptor(blendDescriptor);
    delete_MVRDepthStencilDescriptor(depthDescriptor);
    delete_MVRRasterizerDescriptor(rasterizerDescriptor);
  }

  // A material whose diffuse alpha is 0.5 blends the series with the background.
  private void checkMaterial() {
    long material = new_MVRMaterial();
    long diffuse = MVRMaterial_m_vDiffuseColor_get(material, null);
    long specular = MVRMaterial_m_vSpecularColor_get(material, null);
    long power = MVRMaterial_m_vSpecularPowerBumpiness_get(material, null);
    check(MVRVector4_x_get(diffuse, null) == 1 && MVRVector4_w_get(diffuse, null) == 1, "default diffuse");
    check(MVRVector4_x_get(specular, null) == 0.4f && MVRVector4_w_get(specular, null) == 1, "default specular");
    check(MVRVector2_x_get(power, null) == 64 && MVRVector2_y_get(power, null) == 0.5f, "default power and bumpiness");
    MVRVector4_w_set(diffuse, null, 0.5f);   // through the borrowed member
    PLXPoint3DSceneEntity_setSupportTransparency(series, null, true);
    PLXPoint3DSceneEntity_updateMeshes(series, null, X, Y, Z, COLOURS, new float[] {1, 1, 1}, 3);
    PLXPoint3DSceneEntity_setMaterial(series, null, material, null);
    step();
    int[] bg = background();
    int[][] blended = new int[3][3];
    for (int i = 0; i < 3; ++i)
      for (int c = 0; c < 3; ++c) blended[i][c] = (OPAQUE[i][c] + bg[c] + 1) / 2;
    expectColours("a material of alpha 0.5", blended, 6);
    // Opaque again, for the next session.
    MVRVector4_w_set(diffuse, null, 1.0f);
    PLXPoint3DSceneEntity_setSupportTransparency(series, null, false);
    PLXPoint3DSceneEntity_updateMeshes(series, null, X, Y, Z, COLOURS, new float[] {1, 1, 1}, 3);
    PLXPoint3DSceneEntity_setMaterial(series, null, material, null);
    delete_MVRMaterial(material);
  }
}
