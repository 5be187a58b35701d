package com.plexaro.quantoplot.test;

import static com.plexaro.quantoplot.interop.Plexaro3DNativeJNI.*;
import static com.plexaro.quantoplot.test.Checks.*;

import com.android.malvorn.MalvornJNILIB;
import java.nio.ByteBuffer;

// Engine objects an Android application keeps across a shut-down and the
// next start, made once: an engine mesh over the toolkit's default
// declaration, one the toolkit made from a batch and a points mesh (drawn by
// a Java entity), a font, a texture and a sprite made from Java's bytes, and
// two scatter series, one drawing the sprite as its marker. Between the phases the test
// program reads the frames, and may replace the GL context (destroy it and
// make a new one), as the application's view does when it loses it. Each
// phase returns what went otherwise than expected, one line each.
public class RestartObjects {
  // The texture's texels, row by row from its first row: a pattern in
  // which neighbours differ.
  public static int texel(int x, int y) {
    return (((x * 37 + y * 11) & 0xFF) << 24) | (((y * 53 + x) & 0xFF) << 16) | ((((x + y) * 7) & 0xFF) << 8) | 0xFF;
  }

  static final int YELLOW = 0xFFFFFF00;
  static final String LOST = " was made on a GL context that no longer exists: create it again";

  private final int width;
  private final int height;
  public long world, callbacks, textured, plain, texture, sprite;
  public RestartEntity entity;

  public RestartObjects(int width, int height) {
    this.width = width;
    this.height = height;
  }

  // The refusal of a texture of a context that is gone.
  public static String lost(long texture) {
    return "java.lang.RuntimeException: the texture 0x" + Long.toHexString(texture) + LOST;
  }

  private ByteBuffer pixels() {
    ByteBuffer b = ByteBuffer.allocateDirect(width * height * 4);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) b.putInt(texel(x, y));
    b.rewind();
    return b;
  }

  private void createTexture() {
    MVRTexture_create__SWIG_1(texture, null, width, height, 1, 2, pixels(), false);
  }

  // An 8 x 8 cyan sprite, opaque.
  private void createSprite() {
    ByteBuffer b = ByteBuffer.allocateDirect(8 * 8 * 4);
    for (int i = 0; i < 64; ++i) b.putInt(0x00FFFFFF);
    b.rewind();
    MVRTexture_create__SWIG_1(sprite, null, 8, 8, 1, 2, b, false);
  }

  // Six vertices of a quad (two triangles) at z 0 in one packed colour
  // (red in the low byte), as a vertex array; its first vertex serves as a
  // point.
  private static long quad(float x0, float y0, float x1, float y1, int packed) {
    float[][] xy = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}};
    long a = new_sIMVertex_array(6);
    long v = new_sIMVertex();
    for (int i = 0; i < 6; ++i) {
      long pos = new_MVRVector4__SWIG_1(xy[i][0], xy[i][1], 0, 1);
      sIMVertex_m_Position_set(v, null, pos, null);
      delete_MVRVector4(pos);
      sIMVertex_m_uiColor_set(v, null, packed);
      // Read by a points mesh as the point's size.
      long uv = new_MVRVector2__SWIG_1(0, 16);
      sIMVertex_m_TexCoord_set(v, null, uv, null);
      delete_MVRVector2(uv);
      sIMVertex_array_setitem(a, null, i, v, null);
    }
    delete_sIMVertex(v);
    return a;
  }

  // A series of one yellow point, its marker the sprite (0: none); the
  // marker takes the sprite at the update.
  private long scatter(int id, float x, long marker) {
    long s = new_PLXPoint3DSceneEntity();
    long base = PLXPoint3DSceneEntity_SWIGUpcast(s);
    PLXSceneEntity_setEntityId(base, null, id);
    PLXSceneWorld_addEntity(world, null, base, null);
    PLXPoint3DSceneEntity_setPointMarkerType(s, null, 1);
    PLXPoint3DSceneEntity_setPointMarkerTexture(s, null, marker, null);
    PLXPoint3DSceneEntity_updateMeshes(s, null, new float[] {x}, new float[] {100}, new float[] {150},
                                       new int[] {YELLOW}, new float[] {12}, 1);
    return s;
  }

  // The engine starts; everything is made and filled once.
  public String start() {
    quiet("init", () -> MalvornJNILIB.init(width, height, "PLXCallbacks"));
    quiet("the objects", () -> {
      callbacks = PLXCallbacks_getCallBacks();
      world = new_PLXSceneWorld();
      PLXSceneWorld_init(world, null);
      PLXCallbacks_setActiveWorld(callbacks, null, world, null);
      entity = new RestartEntity();
      PLXSceneEntity_setEntityId(entity.swigCPtr, entity, 5);
      PLXSceneWorld_addEntity(world, null, entity.swigCPtr, entity);

      // Red: an engine mesh over the toolkit's default declaration.
      long red = quad(-200, 50, -100, 150, 0xFF0000FF);
      entity.mesh = new_MVRMesh__SWIG_2(getDefaultVertexDeclaration());
      check(MVRMesh_m_pVertexDeclaration_get(entity.mesh, null) == getDefaultVertexDeclaration(), "the mesh borrows the default declaration");
      MVRMesh_fillRaw(entity.mesh, null, sIMVertex_array_cast(red, null), 6 * 36);
      delete_sIMVertex_array(red);
      // Blue: a mesh the toolkit made of a batch.
      begin(1);
      color3f(0, 0, 1);
      for (float[] p : new float[][] {{100, 50}, {200, 50}, {200, 150}, {100, 50}, {200, 150}, {100, 150}})
        vertex3f(p[0], p[1], 0);
      entity.built = createMesh();
      check(entity.built != 0, "the toolkit made a mesh");
      // Magenta: a points mesh of one point (it binds a shader constant of
      // its own).
      long point = quad(0, 30, 0, 30, 0xFFFF00FF);
      entity.points = new_PLXPointsNonInstancedMesh(16, 0, null);
      PLXPointsNonInstancedMesh_setVertices(entity.points, null, sIMVertex_array_cast(point, null), null, 1, false);
      delete_sIMVertex_array(point);

      entity.font = new_MVRFont__SWIG_2("arial", 16);
      texture = new_MVRTexture__SWIG_0();
      createTexture();
      entity.texture = texture;
      sprite = new_MVRTexture__SWIG_0();
      createSprite();
      // Two yellow points: at x -40 with the cyan sprite, at x 40 without.
      textured = scatter(7, 150 - 40, sprite);
      plain = scatter(8, 150 + 40, 0);
    });
    return report();
  }

  // A frame of a scene: the meshes with both series, or the texture alone.
  public String frame(int scene) {
    entity.scene = scene;
    boolean series = scene == RestartEntity.MESHES;
    PLXSceneEntity_setVisible(PLXPoint3DSceneEntity_SWIGUpcast(textured), null, series);
    PLXSceneEntity_setVisible(PLXPoint3DSceneEntity_SWIGUpcast(plain), null, series);
    quiet("step", () -> MalvornJNILIB.step());
    entity.scene = RestartEntity.NOTHING;
    return report();
  }

  public String shutDown() {
    quiet("shutdown", () -> MalvornJNILIB.shutdown());
    return report();
  }

  public String restart() {
    quiet("init again", () -> MalvornJNILIB.init(width, height, "PLXCallbacks"));
    callbacks = PLXCallbacks_getCallBacks();
    quiet("the world again", () -> PLXCallbacks_setActiveWorld(callbacks, null, world, null));
    return report();
  }

  // On the context they were made on, both textures are taken as before.
  public String keptTextures() {
    quiet("the sprite again", () -> PLXPoint3DSceneEntity_setPointMarkerTexture(textured, null, sprite, null));
    quiet("the texture to a constant",
          () -> MVRShaderConstant_setTexture__SWIG_0(PLXGlobalShaderConstants_getDiffuseTexture(), null, texture, null));
    return report();
  }

  // Both textures were made on a context that is gone: every native that
  // would hand one to the library refuses it, the texture's own upload too;
  // what only reads the handle works.
  public String lostTextures() {
    raises("the background", lost(texture), () -> renderBackgroundTexture(texture, null));
    raises("the marker", lost(sprite), () -> PLXPoint3DSceneEntity_setPointMarkerTexture(textured, null, sprite, null));
    raises("a constant", lost(texture),
           () -> MVRShaderConstant_setTexture__SWIG_0(PLXGlobalShaderConstants_getDiffuseTexture(), null, texture, null));
    raises("the height map", lost(texture), () -> setHeightmapTexture(texture, null));
    raises("the upload", lost(texture),
           () -> MVRTexture_fillPixelData(texture, null, width, height, 2, 0));
    raises("a copy from it", lost(texture), () -> MVRTexture_copyToTexture(sprite, null, texture, null));
    check(MVRTexture_getWidth(texture, null) == width, "the width is still known");
    check(PLXPoint3DSceneEntity_getPointMarkerTexture(textured, null) == sprite, "the series keeps the sprite");
    return report();
  }

  // Made again from Java's bytes: drawn again.
  public String createAgain() {
    quiet("create the texture again", this::createTexture);
    quiet("the background", () -> renderBackgroundTexture(texture, null));
    return report();
  }

  // The last shut-down, then everything Java owns is deleted.
  public String finish() {
    quiet("shutdown", () -> MalvornJNILIB.shutdown());
    quiet("deletes", () -> {
      PLXSceneWorld_removeEntity(world, null, entity.swigCPtr, entity);
      PLXSceneWorld_removeEntity(world, null, PLXPoint3DSceneEntity_SWIGUpcast(textured), null);
      PLXSceneWorld_removeEntity(world, null, PLXPoint3DSceneEntity_SWIGUpcast(plain), null);
      delete_PLXPoint3DSceneEntity(textured);
      delete_PLXPoint3DSceneEntity(plain);
      delete_MVRMesh(entity.mesh);
      delete_MVRMesh(entity.built);
      delete_PLXPointsNonInstancedMesh(entity.points);
      delete_MVRTexture(texture);
      delete_MVRFont(entity.font);
      delete_MVRTexture(sprite);
      delete_PLXSceneWorld(world);
    });
    return report();
  }
}
