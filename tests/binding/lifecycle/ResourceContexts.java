package com.plexaro.quantoplot.test;

import static com.plexaro.quantoplot.test.Checks.*;

import com.android.malvorn.MalvornJNILIB;
import com.plexaro.quantoplot.interop.Plexaro3DNativeJNI;

// The engine's thread rule for the graphics resources and the axis box, as
// an Android application meets it: records, a font, textures, a shader
// constant, the texture manager, an axis cube and a plane calculator made
// and used across the engine's starts and shut-downs and from a second Java
// thread.
public class ResourceContexts extends LifecycleProgram {
  static final String SPRITE = "textures//CircleSprite.dds";
  static final String CONSTANT = "javaContextProbe";
  static final String STALE_CONSTANT =
      "java.lang.RuntimeException: the shader constant was bound in an earlier engine session: bind it again";

  // Records and objects made before the engine ever ran.
  long raster, light, stop, axis, cubeDescriptor, cube, calculator, emptyTexture, emptyEffect, unbound;
  // Made while the engine runs.
  long font, texture, constant, manager;
  long textureWidth;

  public ResourceContexts(int width, int height) {
    super(width, height);
  }

  private float constantValue() {
    long raw = Plexaro3DNativeJNI.MVRShaderConstant_getRawData(constant, null);
    return raw == 0 ? Float.NaN : Plexaro3DNativeJNI.MVRVector4_x_get(raw, null);
  }

  private long ownAxisX() {
    long own = Plexaro3DNativeJNI.PLXAxisCubeEntity_getDescriptor(cube, null);
    return Plexaro3DNativeJNI.PLXAxisCubeDescriptor_m_xAxisDesc_get(own, null);
  }

  // What needs the engine and what works without it, while none runs; the
  // axis cube's size stays what the last update under an engine made it.
  private void probeWithoutEngine(String when, float sizeX) {
    raises(when + ": new_MVRFont", NOT_RUNNING, () -> Plexaro3DNativeJNI.new_MVRFont__SWIG_2("arial", 16));
    raises(when + ": new_MVRTexture from a file", NOT_RUNNING,
        () -> Plexaro3DNativeJNI.new_MVRTexture__SWIG_1(SPRITE));
    raises(when + ": MVRTexture_create from a file", NOT_RUNNING,
        () -> Plexaro3DNativeJNI.MVRTexture_create__SWIG_0(emptyTexture, null, SPRITE));
    check(!Plexaro3DNativeJNI.MVRTexture_isLoaded(emptyTexture, null), when + ": the empty texture stays unloaded");
    raises(when + ": new_MVRShaderConstant with a name", NOT_RUNNING,
        () -> Plexaro3DNativeJNI.new_MVRShaderConstant__SWIG_1(CONSTANT));
    raises(when + ": bindToName", NOT_RUNNING,
        () -> Plexaro3DNativeJNI.MVRShaderConstant_bindToName__SWIG_1(unbound, null, CONSTANT));
    raises(when + ": new_MVRTextureManager", NOT_RUNNING, () -> Plexaro3DNativeJNI.new_MVRTextureManager());
    raises(when + ": MVRShaderEffect_activate", NOT_RUNNING,
        () -> Plexaro3DNativeJNI.MVRShaderEffect_activate(emptyEffect, null));
    raises(when + ": axis cube update", NOT_RUNNING,
        () -> Plexaro3DNativeJNI.PLXAxisCubeEntity_update(cube, null, 0.5f));
    raises(when + ": axis cube render", NOT_RUNNING, () -> Plexaro3DNativeJNI.PLXAxisCubeEntity_render(cube, null));
    raises(when + ": axis cube updateVisibility", NOT_RUNNING,
        () -> Plexaro3DNativeJNI.PLXAxisCubeEntity_updateVisibility(cube, null, 0, null, 0));
    final long plane = Plexaro3DNativeJNI.PLXAxisCubeEntity_getPlaneXYEntity(cube, null);
    raises(when + ": axis plane updateVisibility", NOT_RUNNING,
        () -> Plexaro3DNativeJNI.PLXAxisPlaneEntity_updateVisibility(plane, null, 0, null, 0));
    check(Plexaro3DNativeJNI.PLXAxisCubeEntity_getSizeX(cube, null) == sizeX, when + ": the axis cube keeps its size");

    // The records, the cube's descriptor and flags and the calculator work.
    quiet(when + ": rasterizer descriptor", () -> {
      Plexaro3DNativeJNI.MVRRasterizerDescriptor_LineWidth_set(raster, null, 3);
      check(Plexaro3DNativeJNI.MVRRasterizerDescriptor_LineWidth_get(raster, null) == 3, when + ": LineWidth");
      Plexaro3DNativeJNI.MVRRasterizerDescriptor_LineWidth_set(raster, null, 2);
    });
    quiet(when + ": point light", () -> {
      long radius = Plexaro3DNativeJNI.MVRPointLight_m_Radius_get(light, null);
      check(radius != 0, when + ": the light's radius is lent");
    });
    quiet(when + ": gradient stop", () -> {
      check(Plexaro3DNativeJNI.MVRGradientStop_m_fOffset_get(stop, null) == 0.5f, when + ": the stop's offset");
    });
    quiet(when + ": axis descriptor", () -> {
      check(Plexaro3DNativeJNI.PLXAxisDescriptor_m_fRangeSize_get(axis, null) == 300, when + ": range size");
      Plexaro3DNativeJNI.PLXAxisDescriptor_m_fRangeSize_set(ownAxisX(), null, 400);
      check(Plexaro3DNativeJNI.PLXAxisDescriptor_m_fRangeSize_get(ownAxisX(), null) == 400,
          when + ": the cube's own range size");
      Plexaro3DNativeJNI.PLXAxisCubeEntity_setWallVisible(cube, null, 2, false);
      Plexaro3DNativeJNI.PLXAxisCubeEntity_isWallVisible(cube, null, 2);
      check(Plexaro3DNativeJNI.PLXAxisCubeEntity_getKind(cube, null) == 0, when + ": the cube's kind");
    });
    quiet(when + ": plane calculator", () -> {
      Plexaro3DNativeJNI.PLXAxisPlaneCalculator_setSize(calculator, null, 300, 200, 100);
      check(Plexaro3DNativeJNI.PLXAxisPlaneCalculator_getWidthZY(calculator, null) == 100, when + ": calculator width");
    });
    quiet(when + ": constant types",
        () -> check("Matrix3x3".equals(Plexaro3DNativeJNI.MVRShaderConstant_getConstantTypeName(13)),
                    when + ": type name"));
    quiet(when + ": no texture manager", () -> check(Plexaro3DNativeJNI.MVRTextureManager_getInstance() == 0,
        when + ": getInstance is null"));
    quiet(when + ": the manager's registration", () -> check(Plexaro3DNativeJNI.textureManager() != 0,
        when + ": textureManager"));
  }

  // Before the first init: the records are made and filled.
  public String beforeInit() {
    raster = Plexaro3DNativeJNI.new_MVRRasterizerDescriptor();
    Plexaro3DNativeJNI.MVRRasterizerDescriptor_LineWidth_set(raster, null, 2);
    light = Plexaro3DNativeJNI.new_MVRPointLight();
    stop = Plexaro3DNativeJNI.new_MVRGradientStop();
    Plexaro3DNativeJNI.MVRGradientStop_m_fOffset_set(stop, null, 0.5f);
    axis = Plexaro3DNativeJNI.new_PLXAxisDescriptor();
    Plexaro3DNativeJNI.PLXAxisDescriptor_m_fRangeSize_set(axis, null, 300);
    cubeDescriptor = Plexaro3DNativeJNI.new_PLXAxisCubeDescriptor();
    Plexaro3DNativeJNI.PLXAxisCubeDescriptor_setXAxisDesc(cubeDescriptor, null, axis, null);
    cube = Plexaro3DNativeJNI.new_PLXAxisCubeEntity();
    Plexaro3DNativeJNI.PLXAxisCubeEntity_setDescriptor(cube, null, cubeDescriptor, null);
    calculator = Plexaro3DNativeJNI.new_PLXAxisPlaneCalculator();
    emptyTexture = Plexaro3DNativeJNI.new_MVRTexture__SWIG_0();
    emptyEffect = Plexaro3DNativeJNI.new_MVRShaderEffect__SWIG_4();
    unbound = Plexaro3DNativeJNI.new_MVRShaderConstant__SWIG_0();
    check(Plexaro3DNativeJNI.PLXAxisDescriptor_m_fRangeSize_get(ownAxisX(), null) == 300,
        "the cube took the descriptor");
    probeWithoutEngine("before init", 0);
    // The cube's own range back to what Java's descriptor holds.
    Plexaro3DNativeJNI.PLXAxisDescriptor_m_fRangeSize_set(ownAxisX(), null, 300);
    return report();
  }

  // The engine runs: the engine's resources are made and used.
  public String start() {
    quiet("init", () -> MalvornJNILIB.init(width, height, "PLXCallbacks"));
    quiet("the engine's resources", () -> {
      manager = Plexaro3DNativeJNI.MVRTextureManager_getInstance();
      check(manager != 0, "the engine's texture manager");
      font = Plexaro3DNativeJNI.new_MVRFont__SWIG_2("arial", 16);
      check(Plexaro3DNativeJNI.MVRFont_getTextWidth__SWIG_0(font, null, "abc") > 0, "the font measures");
      texture = Plexaro3DNativeJNI.new_MVRTexture__SWIG_1(SPRITE);
      textureWidth = Plexaro3DNativeJNI.MVRTexture_getWidth(texture, null);
      check(textureWidth > 1, "the texture has its width");
      constant = Plexaro3DNativeJNI.new_MVRShaderConstant__SWIG_1(CONSTANT);
      Plexaro3DNativeJNI.MVRShaderConstant_set__SWIG_0(constant, null, 4.5f);
      check(constantValue() == 4.5f, "the constant holds 4.5");
      Plexaro3DNativeJNI.PLXAxisCubeEntity_update(cube, null, 0.5f);
      check(Plexaro3DNativeJNI.PLXAxisCubeEntity_getSizeX(cube, null) == 300, "the axis cube takes its size");
    });
    return report();
  }

  // A second Java thread while the engine runs: the natives of records,
  // resources and the axis box are refused and change nothing (deletions are
  // queued for the engine's thread); the plane
  // calculator (a value) and the constant types work.
  public String fromAnotherThread() throws InterruptedException {
    final long spareAxis = Plexaro3DNativeJNI.new_PLXAxisDescriptor();
    final long spareTexture = Plexaro3DNativeJNI.new_MVRTexture__SWIG_0();
    Thread other = new Thread(() -> {
      raises("other thread: rasterizer LineWidth_set", WRONG_THREAD,
          () -> Plexaro3DNativeJNI.MVRRasterizerDescriptor_LineWidth_set(raster, null, 7));
      raises("other thread: gradient stop offset", WRONG_THREAD,
          () -> Plexaro3DNativeJNI.MVRGradientStop_m_fOffset_set(stop, null, 0.25f));
      raises("other thread: axis range size", WRONG_THREAD,
          () -> Plexaro3DNativeJNI.PLXAxisDescriptor_m_fRangeSize_set(axis, null, 7));
      raises("other thread: axis cube setDescriptor", WRONG_THREAD,
          () -> Plexaro3DNativeJNI.PLXAxisCubeEntity_setDescriptor(cube, null, cubeDescriptor, null));
      raises("other thread: axis cube update", WRONG_THREAD,
          () -> Plexaro3DNativeJNI.PLXAxisCubeEntity_update(cube, null, 0.5f));
      raises("other thread: new axis cube", WRONG_THREAD, () -> Plexaro3DNativeJNI.new_PLXAxisCubeEntity());
      // Deletions (a finalizer's) wait for the engine's next step instead.
      quiet("other thread: delete axis descriptor", () -> Plexaro3DNativeJNI.delete_PLXAxisDescriptor(spareAxis));
      raises("other thread: new font", WRONG_THREAD, () -> Plexaro3DNativeJNI.new_MVRFont__SWIG_2("arial", 16));
      raises("other thread: font getTextWidth", WRONG_THREAD,
          () -> Plexaro3DNativeJNI.MVRFont_getTextWidth__SWIG_0(font, null, "abc"));
      raises("other thread: texture getWidth", WRONG_THREAD,
          () -> Plexaro3DNativeJNI.MVRTexture_getWidth(texture, null));
      quiet("other thread: delete texture", () -> Plexaro3DNativeJNI.delete_MVRTexture(spareTexture));
      raises("other thread: constant set", WRONG_THREAD,
          () -> Plexaro3DNativeJNI.MVRShaderConstant_set__SWIG_0(constant, null, 9));
      raises("other thread: aquire", WRONG_THREAD,
          () -> Plexaro3DNativeJNI.MVRTextureManager_aquire__SWIG_2(manager, null, SPRITE));
      raises("other thread: getInstance", WRONG_THREAD, () -> Plexaro3DNativeJNI.MVRTextureManager_getInstance());
      quiet("other thread: plane calculator", () -> {
        long own = Plexaro3DNativeJNI.new_PLXAxisPlaneCalculator();
        Plexaro3DNativeJNI.PLXAxisPlaneCalculator_setSize(own, null, 300, 200, 100);
        check(Plexaro3DNativeJNI.PLXAxisPlaneCalculator_getWidthXY(own, null) == 300, "other thread: calculator width");
        Plexaro3DNativeJNI.delete_PLXAxisPlaneCalculator(own);
      });
      quiet("other thread: constant types",
          () -> check(Plexaro3DNativeJNI.MVRShaderConstant_getConstantByteSize(14) == 64,
                      "other thread: byte size of Matrix4x4"));
    });
    other.start();
    other.join();
    // Nothing changed.
    check(Plexaro3DNativeJNI.MVRRasterizerDescriptor_LineWidth_get(raster, null) == 2, "LineWidth kept");
    check(Plexaro3DNativeJNI.MVRGradientStop_m_fOffset_get(stop, null) == 0.5f, "offset kept");
    check(Plexaro3DNativeJNI.PLXAxisDescriptor_m_fRangeSize_get(axis, null) == 300, "range size kept");
    check(Plexaro3DNativeJNI.PLXAxisCubeEntity_getSizeX(cube, null) == 300, "the cube's size kept");
    check(Plexaro3DNativeJNI.MVRTexture_getWidth(texture, null) == textureWidth, "the texture is there");
    check(constantValue() == 4.5f, "the constant kept its value");
    check(Plexaro3DNativeJNI.MVRTextureManager_getInstance() == manager, "the engine's manager is still registered");
    return report();
  }

  // The engine shuts down; Java keeps everything.
  public String shutDown() {
    quiet("shutdown", () -> MalvornJNILIB.shutdown());
    probeWithoutEngine("after shutdown", 300);
    raises("after shutdown: font getTextWidth", NOT_RUNNING,
        () -> Plexaro3DNativeJNI.MVRFont_getTextWidth__SWIG_0(font, null, "abc"));
    raises("after shutdown: font renderText", NOT_RUNNING,
        () -> Plexaro3DNativeJNI.MVRFont_renderText__SWIG_0(font, null, 0xFFFFFFFFL, 1, 1, "abc"));
    raises("after shutdown: font getTexture", NOT_RUNNING,
        () -> Plexaro3DNativeJNI.MVRFont_getTexture(font, null, 0));
    raises("after shutdown: texture getWidth", NOT_RUNNING,
        () -> Plexaro3DNativeJNI.MVRTexture_getWidth(texture, null));
    raises("after shutdown: constant set", NOT_RUNNING,
        () -> Plexaro3DNativeJNI.MVRShaderConstant_set__SWIG_0(constant, null, 9));
    raises("after shutdown: constant getRawData", NOT_RUNNING,
        () -> Plexaro3DNativeJNI.MVRShaderConstant_getRawData(constant, null));
    // The engine's manager is gone with the engine: refused before its
    // address is used.
    raises("after shutdown: the old manager's getWhite", NOT_RUNNING,
        () -> Plexaro3DNativeJNI.MVRTextureManager_getWhite(manager, null));
    raises("after shutdown: the old manager's aquire", NOT_RUNNING,
        () -> Plexaro3DNativeJNI.MVRTextureManager_aquire__SWIG_2(manager, null, SPRITE));
    quiet("after shutdown: the font's own values", () -> {
      check(Plexaro3DNativeJNI.MVRFont_getSize(font, null) == 16, "after shutdown: font size");
      check("arial".equals(Plexaro3DNativeJNI.MVRFont_getFaceName(font, null)), "after shutdown: face name");
    });
    quiet("after shutdown: texture isLoaded",
        () -> check(Plexaro3DNativeJNI.MVRTexture_isLoaded(texture, null), "after shutdown: the texture is loaded"));
    return report();
  }

  // A new start: the constant's registry of the first session is gone, so the
  // constant is bound again before it is written; the cube takes the range
  // that Java set while no engine ran.
  public String restart() {
    quiet("init again", () -> MalvornJNILIB.init(width, height, "PLXCallbacks"));
    raises("a constant of the gone registry", STALE_CONSTANT,
        () -> Plexaro3DNativeJNI.MVRShaderConstant_set__SWIG_0(constant, null, 6));
    check(Plexaro3DNativeJNI.MVRShaderConstant_getRawData(constant, null) == 0,
        "a constant of the gone registry answers no data");
    quiet("bound again", () -> {
      Plexaro3DNativeJNI.MVRShaderConstant_bindToName__SWIG_1(constant, null, CONSTANT);
      Plexaro3DNativeJNI.MVRShaderConstant_set__SWIG_0(constant, null, 6);
      check(constantValue() == 6, "the constant holds 6");
    });
    quiet("axis cube update", () -> Plexaro3DNativeJNI.PLXAxisCubeEntity_update(cube, null, 0.5f));
    check(Plexaro3DNativeJNI.PLXAxisCubeEntity_getSizeX(cube, null) == 400, "the axis cube takes its new size");
    check(Plexaro3DNativeJNI.MVRTextureManager_getInstance() != 0, "a new manager");
    return report();
  }

  // The last shut-down, then everything Java owns is deleted.
  public String finish() {
    quiet("shutdown", () -> MalvornJNILIB.shutdown());
    quiet("delete rasterizer descriptor", () -> Plexaro3DNativeJNI.delete_MVRRasterizerDescriptor(raster));
    quiet("delete light", () -> Plexaro3DNativeJNI.delete_MVRPointLight(light));
    quiet("delete gradient stop", () -> Plexaro3DNativeJNI.delete_MVRGradientStop(stop));
    quiet("delete axis cube", () -> Plexaro3DNativeJNI.delete_PLXAxisCubeEntity(cube));
    quiet("delete cube descriptor", () -> Plexaro3DNativeJNI.delete_PLXAxisCubeDescriptor(cubeDescriptor));
    quiet("delete axis descriptor", () -> Plexaro3DNativeJNI.delete_PLXAxisDescriptor(axis));
    quiet("delete calculator", () -> Plexaro3DNativeJNI.delete_PLXAxisPlaneCalculator(calculator));
    quiet("delete font", () -> Plexaro3DNativeJNI.delete_MVRFont(font));
    quiet("delete texture", () -> Plexaro3DNativeJNI.delete_MVRTexture(texture));
    quiet("delete empty texture", () -> Plexaro3DNativeJNI.delete_MVRTexture(emptyTexture));
    quiet("delete empty effect", () -> Plexaro3DNativeJNI.delete_MVRShaderEffect(emptyEffect));
    quiet("delete constant", () -> Plexaro3DNativeJNI.delete_MVRShaderConstant(constant));
    quiet("delete unbound constant", () -> Plexaro3DNativeJNI.delete_MVRShaderConstant(unbound));
    raster = light = stop = cube = cubeDescriptor = axis = calculator = 0;
    font = texture = emptyTexture = emptyEffect = constant = unbound = manager = 0;
    return report();
  }
}
