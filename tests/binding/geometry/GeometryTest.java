package com.plexaro.quantoplot.test;

import static com.plexaro.quantoplot.interop.Plexaro3DNativeJNI.*;
import static com.plexaro.quantoplot.test.Checks.*;

import com.android.malvorn.MalvornJNILIB;

// Java draws its own geometry through the binding: an entity of its own
// draws with the chart toolkit's immediate batches (and misuses their
// brackets), pushes and pops rasterizer states, draws a lines mesh it
// filled from float[] arrays and picks it, instanced cubes, a points mesh
// from a vertex array, and an engine mesh it made and filled itself. The
// engine is started, shut down and started again in between.
//
// The test program (test_binding_geometry.cpp) registers the natives below:
// the frame's pixels and what the binding does not reach yet (a white
// diffuse texture, the clear colour).
public final class GeometryTest {
  private GeometryTest() {}

  public static final int W = 160;
  public static final int H = 120;

  // The frame's pixel (x from the left, y from the bottom) as 0xRRGGBBAA.
  static native int pixel(int x, int y);
  // The texture manager's white texture as the diffuse texture.
  static native void whiteDiffuse();
  // The pipeline's clear colour.
  static native void clearColour(float r, float g, float b);

  private static String hex(int v) {
    return String.format("%08x", v);
  }

  // Colour channels within 3 of each other.
  static boolean near(int a, int b) {
    for (int shift = 0; shift < 32; shift += 8)
      if (Math.abs(((a >>> shift) & 0xFF) - ((b >>> shift) & 0xFF)) > 3) return false;
    return true;
  }

  static final int GREEN = 0x00FF00FF, BLUE = 0x0000FFFF, RED = 0xFF0000FF, YELLOW = 0xFFFF00FF;

  private static boolean s_bVertexTextures;

  // es2: the device has no instancing; vertexTextures: its vertex programs
  // read textures (without, the toolkit's grid effects are the base effect).
  public static String run(boolean es2, boolean vertexTextures) {
    s_bVertexTextures = vertexTextures;
    startReport();
    prefix("records: ");
    records();
    for (int round = 0; round < 2; ++round) {
      prefix("round " + round + ": ");
      MalvornJNILIB.init(W, H, "PLXCallbacks");
      chart(es2);
      MalvornJNILIB.shutdown();
      // Between a shut-down and the next start the toolkit's natives refuse;
      // the plain records work.
      check(raised(() -> begin(1)).equals("java.lang.RuntimeException: the engine is not running"),
            "begin without an engine");
      check(raised(() -> new_PLXLinesMesh(1, true, false))
                .equals("java.lang.RuntimeException: the engine is not running"), "a lines mesh without an engine");
      long v = new_sIMVertex();
      check(v != 0, "a vertex record without an engine");
      delete_sIMVertex(v);
    }
    return report();
  }

  // --- records that need no engine ---------------------------------------

  private static void records() {
    long v = new_sIMVertex();
    long pos = sIMVertex_m_Position_get(v, null);
    checkEq(pos, v, "the position is the record's first 16 bytes");
    checkEq(sIMVertex_m_TexCoord_get(v, null), v + 16, "the texture coordinate follows");
    check(MVRVector4_x_get(pos, null) == 0 && MVRVector4_w_get(pos, null) == 0, "a new record reads 0");
    checkEq(sIMVertex_m_uiColor_get(v, null), 0, "colour 0");
    sIMVertex_m_uiColor_set(v, null, -1);
    checkEq(sIMVertex_m_uiColor_get(v, null), -1, "all 32 bits of the colour");
    sIMVertex_m_uiSelectionColorB_set(v, null, 0x80000001);
    checkEq(sIMVertex_m_uiSelectionColorB_get(v, null), 0x80000001, "selection colour B");
    long p4 = new_MVRVector4__SWIG_1(1, 2, 3, 4);
    sIMVertex_m_Position_set(v, null, p4, null);
    check(MVRVector4_y_get(pos, null) == 2 && MVRVector4_w_get(pos, null) == 4, "position copied in");
    long t2 = new_MVRVector2__SWIG_1(5, 6);
    sIMVertex_m_TexCoord_set(v, null, t2, null);
    check(MVRVector2_y_get(sIMVertex_m_TexCoord_get(v, null), null) == 6, "texture coordinate copied in");
    check(raised(() -> sIMVertex_m_Position_set(v, null, 0, null))
              .equals("java.lang.NullPointerException: Attempt to dereference null MVRVector4"),
          "a null position");
    sIMVertex_m_Position_set(0, null, p4, null);   // a null record: nothing
    delete_MVRVector4(p4);
    delete_MVRVector2(t2);

    // Arrays know their length: outside it, code 4.
    long a = new_sIMVertex_array(4);
    check(raised(() -> sIMVertex_array_getitem(a, null, 4))
              .equals("java.lang.IndexOutOfBoundsException: vector index out of range"),
          "getitem past the array");
    check(raised(() -> sIMVertex_array_setitem(a, null, -1, v, null))
              .equals("java.lang.IndexOutOfBoundsException: vector index out of range"),
          "setitem before the array");
    sIMVertex_array_setitem(a, null, 3, v, null);
    long copy = sIMVertex_array_getitem(a, null, 3);
    checkEq(sIMVertex_m_uiColor_get(copy, null), -1, "the last element");
    delete_sIMVertex(copy);
    delete_sIMVertex_array(a);
    delete_sIMVertex(v);

    // argbToAbgr: element 0 in, bytes 0 and 2 exchanged, written back.
    int[] c = {0x11223344, 7};
    checkEq(argbToAbgr(c), 0x11443322, "argbToAbgr's result");
    checkEq(c[0], 0x11443322, "argbToAbgr writes element 0 back");
    checkEq(c[1], 7, "and only element 0");
    check(raised(() -> argbToAbgr(null)).equals("java.lang.NullPointerException: array null"), "a null array");
    check(raised(() -> argbToAbgr(new int[0]))
              .equals("java.lang.IndexOutOfBoundsException: Array must contain at least 1 element"),
          "an empty array");

    long inst = new_PLXIndexedMeshInstance();
    check(PLXIndexedMeshInstance_m_fSize_get(inst, null) == 0
              && MVRVector4_x_get(PLXIndexedMeshInstance_m_vScale_get(inst, null), null) == 0,
          "a new instance record reads 0");
    PLXIndexedMeshInstance_selectionColorB(inst, null, -2);
    checkEq(PLXIndexedMeshInstance_m_uiSelectionColorB_get(inst, null), -2, "instance selection colour B");
    delete_PLXIndexedMeshInstance(inst);
  }

  // --- the chart -------------------------------------------------------------

  private static long vector3(float x, float y, float z) {
    return new_MVRVector3__SWIG_1(x, y, z);
  }

  // An orthographic camera of one unit a pixel, the origin at the
  // bottom-left corner.
  private static void placeCamera(long world) {
    long cam = PLXSceneWorld_getMainCamera(world, null);
    MVRCamera_setProjectionMode(cam, null, 1);
    MVRCamera_setOrthoWidth(cam, null, W);
    MVRCamera_setOrthoHeight(cam, null, H);
    long loc = vector3(W / 2.0f, H / 2.0f, 0), at = vector3(W / 2.0f, H / 2.0f, 1), up = vector3(0, 1, 0);
    MVRCamera_setLoc(cam, null, loc, null);
    MVRCamera_setAt(cam, null, at, null);
    MVRCamera_setUp(cam, null, up, null);
    MVRCamera_setFarClip(cam, null, 1000);
    delete_MVRVector3(loc);
    delete_MVRVector3(at);
    delete_MVRVector3(up);
  }

  private static void step(GeometryEntity e, int scene) {
    e.scene = scene;
    MalvornJNILIB.step();
  }

  private static void chart(boolean es2) {
    long cb = PLXCallbacks_getCallBacks();
    long world = new_PLXSceneWorld();
    PLXSceneWorld_init(world, null);
    PLXCallbacks_setActiveWorld(cb, null, world, null);
    placeCamera(world);
    clearColour(0.25f, 0.25f, 0.25f);

    GeometryEntity e = new GeometryEntity();
    e.es2 = es2;
    PLXSceneEntity_setEntityId(e.swigCPtr, e, 7);
    PLXSceneWorld_addEntity(world, null, e.swigCPtr, e);

    // The chart callbacks own the toolkit's set-up: these change nothing
    // (the frames below draw with it).
    init__SWIG_0(5);
    shutdown();
    toolkitEdges();

    step(e, GeometryEntity.NOTHING);
    final int bg = pixel(2, 2);
    check(e.renders > 0, "the Java entity rendered");

    arrays();

    // The triangle: its colour inside, the background outside; the array
    // forms draw the small blue one.
    step(e, GeometryEntity.TRIANGLE);
    check(near(pixel(80, 45), GREEN), "inside the triangle: " + hex(pixel(80, 45)));
    check(pixel(5, 110) == bg, "outside the triangle: " + hex(pixel(5, 110)));
    check(pixel(20, 90) == bg, "beside the triangle: " + hex(pixel(20, 90)));
    check(near(pixel(142, 104), BLUE), "the triangle of the array forms: " + hex(pixel(142, 104)));

    // The wireframe state: this backend does not apply fill modes, so the
    // triangle stays filled; the state is popped again.
    step(e, GeometryEntity.WIREFRAME);
    check(near(pixel(80, 45), GREEN), "under the wireframe state: " + hex(pixel(80, 45)));

    // Culling pushed over no culling hides one winding; after its pop both
    // windings draw again.
    step(e, GeometryEntity.CULLING);
    boolean ccw = pixel(25, 20) != bg, cw = pixel(65, 20) != bg;
    check(ccw != cw, "back-face culling hides one winding: " + ccw + " " + cw);
    check(pixel(105, 20) != bg && pixel(140, 20) != bg, "after the pop both windings draw");

    // Misused brackets: only the batch that began and ended right draws,
    // and the batch left open draws nothing, now or in the next frame.
    step(e, GeometryEntity.BRACKET_FAULTS);
    check(pixel(30, 20) == bg, "the batch a second begin dropped: " + hex(pixel(30, 20)));
    check(near(pixel(80, 20), YELLOW), "the batch that ended: " + hex(pixel(80, 20)));
    check(pixel(130, 20) == bg, "the batch left open: " + hex(pixel(130, 20)));
    step(e, GeometryEntity.AFTER_FAULTS);
    check(pixel(130, 20) == bg, "the next frame is clean: " + hex(pixel(130, 20)));
    check(pixel(80, 20) == bg, "nothing of the last frame's batches: " + hex(pixel(80, 20)));
    // A batch begun between frames does not survive a frame.
    begin(1);
    vertex3f(0, 0, 100);
    step(e, GeometryEntity.NOTHING);
    vertex3f(160, 0, 100);
    vertex3f(80, 120, 100);
    end__SWIG_1();
    check(pixel(80, 60) == bg, "a batch across a frame draws nothing: " + hex(pixel(80, 60)));
    // Ends and freezes without their begin draw and make nothing.
    endLines();
    endLit__SWIG_1();
    endPoints();
    checkEq(createMesh(), 0, "createMesh without a batch");
    checkEq(createLinesMesh(), 0, "createLinesMesh without a batch");
    long cube = getTemplateMesh(0);
    checkEq(createInstancesMesh(cube, null), 0, "createInstancesMesh without a batch");
    // A lines batch begun drops the plain batch it shares its builder with.
    begin(1);
    beginLines(1, false);
    lineVertex3f(10, 10, 100);
    lineVertex3f(20, 20, 100);
    long linesMesh = createLinesMesh();
    check(linesMesh != 0, "a lines batch freezes into a mesh");
    delete_MVRIndexedMesh(linesMesh);
    // Refusals of the array forms before anything is read.
    check(raised(() -> vertex3fv(new float[2]))
              .equals("java.lang.IndexOutOfBoundsException: incorrect array size"), "a short vertex3fv array");
    check(raised(() -> color4fv(new float[3]))
              .equals("java.lang.IndexOutOfBoundsException: incorrect array size"), "a short color4fv array");
    check(raised(() -> lineVertex3fv(null)).equals("java.lang.NullPointerException: null array"),
          "a null lineVertex3fv array");

    lines(e, world);
    instances(e, bg);
    points(e, bg);
    engineMesh(e, es2, bg);
    heightMap(e, bg);
    meshes();

    PLXSceneWorld_removeEntity(world, null, e.swigCPtr, e);
    e.delete();
    PLXCallbacks_setActiveWorld(cb, null, 0, null);
    delete_PLXSceneWorld(world);
  }

  private static void toolkitEdges() {
    checkEq(getTemplateTexture(4), getTemplateTexture(0), "template texture 4 is entry 0");
    checkEq(getTemplateTexture(-1), getTemplateTexture(0), "a negative template texture is entry 0");
    checkEq(getTemplateMesh(7), getTemplateMesh(0), "template mesh 7 is entry 0");
    check(getTemplateTexture(1) != getTemplateTexture(0) && getTemplateTexture(1) != 0, "the circle sprite");
    check(raised(() -> new_PLXPointMarker(3, 0, null, 0, null, 8))
              .equals("java.lang.RuntimeException: Unexpected point marker type!"), "marker type 3");
    long marker = new_PLXPointMarker(2, 0, null, getTemplateMesh(0), null, 8);
    checkEq(PLXPointMarker_getType(marker, null), 2, "the marker's type");
    long plane = new_MVRPlane__SWIG_5();
    check(raised(() -> PLXPointMarker_setClipPlane(marker, null, plane, null, 6))
              .equals("java.lang.IndexOutOfBoundsException: clip plane index out of range"), "clip plane 6");
    PLXPointMarker_setClipPlane(marker, null, plane, null, 5);
    delete_MVRPlane(plane);
    check(raised(() -> PLXPointMarker_draw(marker, null))
              .equals("java.lang.RuntimeException: Must call ImmediatePointsContext.Freeze() to complete the vertices "
                      + "before calling Draw()"), "a marker drawn before its mesh is frozen");
    delete_PLXPointMarker(marker);
    long lines = new_PLXLinesMesh(2, true, false);
    check(raised(() -> PLXLinesMesh_draw__SWIG_0(lines, null))
              .equals("java.lang.RuntimeException: Must call PLXLinesMesh::Freeze() to complete the vertices before "
                      + "calling Draw()"), "lines drawn before freeze");
    check(raised(() -> PLXLinesMesh_setData__SWIG_1(lines, null, 1, 0, 0, 0, -1, 3, false))
              .equals("java.lang.RuntimeException: PLXLinesMesh_setData: a coordinate array is null"),
          "setData over null double arrays");
    delete_PLXLinesMesh(lines);
  }

  private static void arrays() {
    // The height-map data must hold width x height floats.
    long params = new_MVRVector4__SWIG_0();
    check(raised(() -> createHeightmapTexture(4, 4, new float[15], params, null))
              .equals("java.lang.IndexOutOfBoundsException: incorrect array size"), "a short height map");
    check(raised(() -> updateHeightmapTexture(0, null, new float[1], params, null))
              .startsWith("java.lang.RuntimeException: updateHeightmapTexture: no texture"), "an update without texture");
    check(raised(() -> createGradientTexture(16, 0))
              .equals("java.lang.NullPointerException: std::vector< PLXGradientStop > const & reference is null"),
          "a null stops vector");
    long tex = createHeightmapTexture(4, 4, new float[16], params, null);
    check(tex != 0, "a height map from 16 floats");
    check(updateHeightmapTexture(tex, null, new float[16], params, null), "its update");
    delete_MVRTexture(tex);
    delete_MVRVector4(params);
  }

  // A lines mesh from float[] arrays, and the same polyline in the
  // selection ids' colours, which the selection pass reads back.
  private static void lines(GeometryEntity e, long world) {
    float[] x = {20, 80, 140}, y = {60, 60, 60}, z = {100, 100, 100};
    e.lines = new_PLXLinesMesh(6, true, false);
    PLXLinesMesh_setData__SWIG_2(e.lines, null, 7, x, y, z, new int[] {0xFFFF0000, 0xFFFF0000, 0xFFFF0000}, 3, false);
    PLXLinesMesh_freeze(e.lines, null);
    check(raised(() -> PLXLinesMesh_setData__SWIG_2(e.lines, null, 7, x, y, z, new int[2], 3, false))
              .equals("java.lang.IndexOutOfBoundsException: incorrect array size"), "setData with too few colours");

    long manager = MVRSelectionManager_getInstance();
    long helper = MVRSelectionManager_registerHelper(manager, null, PLXSceneEntity_SWIGUpcast(e.swigCPtr), e, 2);
    int[] ids = new int[2];
    int[] colours = new int[3];
    for (int i = 0; i < 2; ++i) {
      ids[i] = MVRSelectionHelper_encodeSelectionID(helper, null, i);
      // The packed word 0xFF000000 | id is the ARGB colour with red and blue exchanged.
      int[] word = {0xFF000000 | ids[i]};
      colours[i] = argbToAbgr(word);
    }
    colours[2] = colours[1];
    e.pickLines = new_PLXLinesMesh(6, false, false);
    // Separate segments: points 0-1 and 1-2, coloured by their first point.
    float[] px = {20, 78, 82, 140}, py = {60, 60, 60, 60}, pz = {100, 100, 100, 100};
    PLXLinesMesh_setData__SWIG_2(e.pickLines, null, 7, px, py, pz,
                                 new int[] {colours[0], colours[0], colours[1], colours[1]}, 4, false);
    PLXLinesMesh_freeze(e.pickLines, null);

    setIsEnabledSelectionPass(true);
    step(e, GeometryEntity.LINES);
    check(near(pixel(50, 60), RED), "the lines mesh's colour: " + hex(pixel(50, 60)));
    checkEq(getSelectionID(40, H - 1 - 60), (7L << 32) | 0, "the pick of the first segment");
    checkEq(getSelectionID(120, H - 1 - 60), (7L << 32) | 1, "the pick of the second segment");
    checkEq(getSelectionID(40, H - 1 - 100), 0, "no pick beside the line");
    setIsEnabledSelectionPass(false);

    MVRSelectionManager_unregisterHelper(manager, null, helper, null);
    delete_PLXLinesMesh(e.lines);
    delete_PLXLinesMesh(e.pickLines);
    e.lines = e.pickLines = 0;
  }

  private static void instances(GeometryEntity e, int bg) {
    step(e, GeometryEntity.INSTANCES);
    check(pixel(40, 60) != bg, "the first cube stands at its place: " + hex(pixel(40, 60)));
    check(pixel(120, 60) != bg, "the second cube stands at its place: " + hex(pixel(120, 60)));
    check(pixel(80, 60) == bg, "nothing between the cubes: " + hex(pixel(80, 60)));
    // A position outside an instances batch adds nothing.
    long p = vector3(80, 60, 100);
    instancePositionSize(p, null, 12);
    delete_MVRVector3(p);
  }

  private static long vertexArray(float[][] xyz, int[] argb, float size) {
    long a = new_sIMVertex_array(xyz.length);
    long v = new_sIMVertex();
    for (int i = 0; i < xyz.length; ++i) {
      long pos = new_MVRVector4__SWIG_1(xyz[i][0], xyz[i][1], xyz[i][2], 1);
      sIMVertex_m_Position_set(v, null, pos, null);
      delete_MVRVector4(pos);
      long uv = new_MVRVector2__SWIG_1(0, size);
      sIMVertex_m_TexCoord_set(v, null, uv, null);
      delete_MVRVector2(uv);
      sIMVertex_m_uiColor_set(v, null, argb[i]);
      sIMVertex_array_setitem(a, null, i, v, null);
    }
    delete_sIMVertex(v);
    return a;
  }

  private static int colourAt(long array, int i) {
    long v = sIMVertex_array_getitem(array, null, i);
    int c = sIMVertex_m_uiColor_get(v, null);
    delete_sIMVertex(v);
    return c;
  }

  private static void points(GeometryEntity e, int bg) {
    int[] argb = {0xFFFF0000, 0xFF0000FF, 0xFF00FF00};
    long a = vertexArray(new float[][] {{30, 60, 100}, {80, 60, 100}, {130, 60, 100}}, argb, 16);
    long first = sIMVertex_array_cast(a, null);
    e.points = new_PLXPointsNonInstancedMesh(16, getTemplateTexture(0), null);
    // One record more than the array holds: refused, nothing swapped.
    check(raised(() -> PLXPointsNonInstancedMesh_setVertices(e.points, null, first, null, 4, false))
              .equals("java.lang.IndexOutOfBoundsException: vertex count beyond the array's length"),
          "setVertices past the array");
    checkEq(colourAt(a, 0), 0xFFFF0000, "a refused setVertices swaps nothing");
    PLXPointsNonInstancedMesh_setVertices(e.points, null, first, null, 3, false);
    // Red and blue of the caller's records were swapped in place...
    checkEq(colourAt(a, 0), 0xFF0000FF, "red and blue swapped in the caller's array (0)");
    checkEq(colourAt(a, 1), 0xFFFF0000, "red and blue swapped in the caller's array (1)");
    checkEq(colourAt(a, 2), 0xFF00FF00, "green stays");
    // ... and a second mesh given the same array swaps them back.
    long second = new_PLXPointsNonInstancedMesh(16, 0, null);
    PLXPointsNonInstancedMesh_setVertices(second, null, first, null, 3, false);
    checkEq(colourAt(a, 0), 0xFFFF0000, "a second mesh swaps back");
    delete_PLXPointsNonInstancedMesh(second);
    check(raised(() -> PLXPointsNonInstancedMesh_setVertex3(e.points, null, 1, 2, 3))
              .equals("java.lang.RuntimeException: This instance is frozen and no further modifications may be made"),
          "a frozen points mesh");

    step(e, GeometryEntity.POINTS);
    check(near(pixel(30, 60), RED), "the red point: " + hex(pixel(30, 60)));
    check(near(pixel(80, 60), BLUE), "the blue point: " + hex(pixel(80, 60)));
    check(near(pixel(130, 60), GREEN), "the green point: " + hex(pixel(130, 60)));
    check(pixel(55, 60) == bg, "between the points: " + hex(pixel(55, 60)));
    delete_PLXPointsNonInstancedMesh(e.points);
    e.points = 0;
    delete_sIMVertex_array(a);
  }

  // An engine mesh made and filled from Java, drawn as instances of the
  // points quad: points on a device with instancing, nothing without.
  private static void engineMesh(GeometryEntity e, boolean es2, int bg) {
    // Packed colours: red in the low byte.
    int[] packed = {0xFF0000FF, 0xFF00FF00};
    long a = vertexArray(new float[][] {{40, 90, 100}, {120, 90, 100}}, packed, 16);
    long mesh = new_MVRMesh__SWIG_2(getDefaultVertexDeclaration());
    checkEq(MVRMesh_m_RenderMode_get(mesh, null), 1, "a declared mesh's render mode");
    checkEq(MVRMesh_m_pVertexDeclaration_get(mesh, null), getDefaultVertexDeclaration(), "its declaration");
    check(raised(() -> MVRMesh_fillRaw(mesh, null, sIMVertex_array_cast(a, null), 2 * 36 + 1))
              .equals("java.lang.IndexOutOfBoundsException: byte count beyond the vertex array's length"),
          "raw bytes past the vertex array");
    MVRMesh_fillRaw(mesh, null, sIMVertex_array_cast(a, null), 2 * 36);
    long quad = getPointsQuadMesh();
    check(raised(() -> MVRIndexedMesh_renderInstances(quad, null, mesh, null, getCompoundPointsVertexDeclaration(), 3))
              .equals("java.lang.IndexOutOfBoundsException: instance count beyond the instance mesh's vertices"),
          "more instances than the mesh holds");
    check(raised(() -> MVRIndexedMesh_renderInstances(quad, null, mesh, null, 0, 2))
              .equals("java.lang.NullPointerException: MVRVertexDeclaration & reference is null"),
          "a null declaration");
    check(raised(() -> MVRIndexedMesh_renderInstances(quad, null, 0, null, 0, 2))
              .equals("java.lang.NullPointerException: MVRMesh & reference is null"), "a null instance mesh first");
    e.engineMesh = mesh;
    e.engineMeshCount = 2;
    e.pointsEffect = getPointsShader(false);
    step(e, GeometryEntity.ENGINE_MESH);
    if (es2) {
      check(pixel(40, 90) == bg && pixel(120, 90) == bg,
            "no instancing: the instanced draw draws nothing: " + hex(pixel(40, 90)));
    } else {
      check(near(pixel(40, 90), RED), "the first instance: " + hex(pixel(40, 90)));
      check(near(pixel(120, 90), GREEN), "the second instance: " + hex(pixel(120, 90)));
      check(pixel(80, 90) == bg, "between the instances: " + hex(pixel(80, 90)));
    }
    e.scene = GeometryEntity.NOTHING;
    e.engineMesh = 0;
    delete_MVRMesh(mesh);
    delete_sIMVertex_array(a);
  }

  // A height map set through the shader-parameter natives lifts a grid:
  // heights 10 along the near edge and 90 along the far one turn the flat
  // grid, seen edge-on, into a surface from y 10 to 90.
  private static void heightMap(GeometryEntity e, int bg) {
    e.packing = new_MVRVector4__SWIG_0();
    e.heightMap = createHeightmapTexture(2, 2, new float[] {10, 10, 90, 90}, e.packing, null);
    step(e, GeometryEntity.HEIGHT_MAP);
    if (!s_bVertexTextures) {
      // The toolkit's grid effects are the device's base effect there: the
      // grid is drawn flat, edge-on.
      check(pixel(80, 50) == bg, "a grid without the grid effect stays flat: " + hex(pixel(80, 50)));
    } else {
      check(pixel(80, 50) != bg, "the grid lifted by the height map: " + hex(pixel(80, 50)));
    }
    check(pixel(80, 105) == bg, "above the highest height: " + hex(pixel(80, 105)));
    check(pixel(10, 50) == bg, "beside the grid: " + hex(pixel(10, 50)));
    // Without a height map the grid stays flat: seen edge-on, nothing.
    long none = e.heightMap;
    e.heightMap = 0;
    float[] zeros = new float[4];
    long flat = createHeightmapTexture(2, 2, zeros, e.packing, null);
    e.heightMap = flat;
    step(e, GeometryEntity.HEIGHT_MAP);
    check(pixel(80, 50) == bg, "a grid of zero heights stays flat: " + hex(pixel(80, 50)));
    e.scene = GeometryEntity.NOTHING;
    e.heightMap = 0;
    setHeightmapTexture(0, null);
    delete_MVRTexture(none);
    delete_MVRTexture(flat);
    delete_MVRVector4(e.packing);
  }

  // Meshes without a vertex buffer, and ranges beyond a mesh.
  private static void meshes() {
    long empty = new_MVRMesh__SWIG_0();
    check(raised(() -> MVRMesh_render(empty, null)).startsWith("java.lang.RuntimeException: MVRMesh_render: the mesh has no"),
          "a default mesh draws nothing");
    delete_MVRMesh(empty);
    check(raised(() -> new_MVRMesh__SWIG_2(0)).equals("java.lang.RuntimeException: new_MVRMesh: no vertex declaration"),
          "a mesh over no declaration");
    long indexed = new_MVRIndexedMesh__SWIG_4(getDefaultVertexDeclaration());
    checkEq(getIndexCount(indexed), 0, "a new indexed mesh has no indices");
    check(raised(() -> MVRIndexedMesh_renderIndexRange(indexed, null, 0, 3, 1))
              .equals("java.lang.IndexOutOfBoundsException: index range beyond the mesh's indices"),
          "an index range beyond the mesh");
    check(raised(() -> MVRMesh_renderRange__SWIG_0(MVRIndexedMesh_SWIGUpcast(indexed), null, 1, 0xFFFFFFFFL))
              .equals("java.lang.IndexOutOfBoundsException: vertex range beyond the mesh's vertices"),
          "a vertex range beyond the mesh");
    delete_MVRIndexedMesh(indexed);
  }

  private static long getIndexCount(long indexed) {
    return MVRIndexedMesh_getIndexCount(indexed, null);
  }
}
