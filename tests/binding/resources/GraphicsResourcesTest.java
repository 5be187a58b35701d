package com.plexaro.quantoplot.test;

import static com.plexaro.quantoplot.interop.Plexaro3DNativeJNI.*;
import static com.plexaro.quantoplot.test.Checks.*;

import com.android.malvorn.MalvornJNILIB;
import com.plexaro.quantoplot.interop.Plexaro3DNativeJNI;
import java.nio.ByteBuffer;
import java.nio.file.Files;
import java.nio.file.Paths;

// Graphics resources made and used from Java through the binding alone:
// descriptors and lights, a texture made from a direct buffer as a scatter
// series' marker (with its own sampler state), the texture manager's cache,
// shader constants reaching the pixels of an effect, a Java entity drawing
// text with a font, and an object saved to XML and loaded back. The engine
// is started, shut down and started again in between.
//
// The test program (test_binding_graphics_resources.cpp) registers the
// natives below: what the binding does not reach yet (render states pushed
// for the overlay's text, a raw quad with the active program, XML elements)
// and the pixels of the frame.
public final class GraphicsResourcesTest {
  private GraphicsResourcesTest() {}

  public static final int W = 320;
  public static final int H = 240;

  // The frame's pixel (x from the left, y from the bottom) as 0xRRGGBBAA.
  static native int pixel(int x, int y);
  // Dithering off, so that drawn colours read back exactly.
  static native void noDither();
  // A quad over the whole target drawn with the program that is bound.
  static native void drawQuad();
  // Both windings and alpha blending pushed for an overlay's text, and popped.
  static native void pushOverlayStates();
  static native void popOverlayStates();
  // An XML element of the test's own, its children and its text.
  static native long newXmlElement();
  static native long xmlChild(long element, int index);
  static native String xmlText(long element);
  static native void deleteXmlElement(long element);

  private static boolean s_bShaderRegistered;

  private static String hex(int rgba) {
    return String.format("%08x", rgba);
  }

  // Colour channels within 2 of each other.
  private static boolean near(int a, int b) {
    for (int shift = 0; shift < 32; shift += 8)
      if (Math.abs(((a >>> shift) & 0xFF) - ((b >>> shift) & 0xFF)) > 2) return false;
    return true;
  }

  public static String run(String shaderCacheFile) throws Exception {
    startReport();
    // The test effect is handed over as the application hands over files
    // (registered once: registered files stay for the process).
    if (!s_bShaderRegistered) {
      byte[] shader = Files.readAllBytes(Paths.get(shaderCacheFile));
      MalvornJNILIB.RegisterAsset("cache/shaders/java_constant.fx.gles2.shader", shader, shader.length);
      s_bShaderRegistered = true;
    }
    descriptorsAndLights();
    enumerationsOutOfRange();
    String early = raised(() -> new_MVRFont__SWIG_1("arial", 16, 0));
    check(early.equals("java.lang.RuntimeException: the engine is not running"), "a font before init: " + early);
    for (int round = 0; round < 2; ++round) {
      MalvornJNILIB.init(W, H, "PLXCallbacks");
      if (round == 0) fontStyleOutOfRange();
      chart(round);
      MalvornJNILIB.shutdown();
    }
    return report();
  }

  // --- records ------------------------------------------------------------

  private static void descriptorsAndLights() {
    long r = new_MVRRasterizerDescriptor();
    checkEq(MVRRasterizerDescriptor_FillMode_get(r, null), 3, "FillMode");
    checkEq(MVRRasterizerDescriptor_CullMode_get(r, null), 3, "CullMode");
    check(MVRRasterizerDescriptor_DepthClipEnable_get(r, null), "DepthClipEnable");
    check(!MVRRasterizerDescriptor_ScissorEnable_get(r, null), "ScissorEnable");
    check(MVRRasterizerDescriptor_MultisampleEnable_get(r, null), "MultisampleEnable");
    check(MVRRasterizerDescriptor_AntialiasedLineEnable_get(r, null), "AntialiasedLineEnable");
    checkEq(MVRRasterizerDescriptor_LineWidth_get(r, null), 1.0f, "LineWidth");
    checkEq(MVRRasterizerDescriptor_PointSize_get(r, null), 1.0f, "PointSize");
    delete_MVRRasterizerDescriptor(r);

    long ds = new_MVRDepthStencilDescriptor();
    check(MVRDepthStencilDescriptor_DepthEnable_get(ds, null), "DepthEnable");
    checkEq(MVRDepthStencilDescriptor_DepthWriteMask_get(ds, null), 1, "DepthWriteMask");
    checkEq(MVRDepthStencilDescriptor_DepthFunc_get(ds, null), 4, "DepthFunc");
    checkEq(MVRDepthStencilDescriptor_StencilReadMask_get(ds, null), 0, "StencilReadMask");
    MVRDepthStencilDescriptor_StencilReadMask_set(ds, null, (short) 300);
    checkEq(MVRDepthStencilDescriptor_StencilReadMask_get(ds, null), 44, "StencilReadMask of 300");
    long op = new_MVRDepthStencilOpDescriptor();
    MVRDepthStencilOpDescriptor_StencilFunc_set(op, null, 5);
    MVRDepthStencilDescriptor_BackFace_set(ds, null, op, null);
    long back = MVRDepthStencilDescriptor_BackFace_get(ds, null);
    checkEq(MVRDepthStencilOpDescriptor_StencilFunc_get(back, null), 5, "BackFace copied in");
    checkEq(MVRDepthStencilOpDescriptor_StencilFunc_get(MVRDepthStencilDescriptor_FrontFace_get(ds, null), null), 0,
            "FrontFace untouched");
    delete_MVRDepthStencilOpDescriptor(op);
    delete_MVRDepthStencilDescriptor(ds);

    long blend = new_MVRBlendDescriptor();
    long rt0 = MVRBlendDescriptor_RenderTarget_get(blend, null);
    checkEq(MVRRenderTargetBlendDescriptor_RenderTargetWriteMask_get(rt0, null), 0x0F, "write mask");
    check(!MVRRenderTargetBlendDescriptor_BlendEnable_get(rt0, null), "blending off");
    checkEq(MVRRenderTargetBlendDescriptor_SrcBlend_get(rt0, null), 2, "SrcBlend");
    checkEq(MVRRenderTargetBlendDescriptor_DestBlend_get(rt0, null), 2, "DestBlend");
    checkEq(MVRRenderTargetBlendDescriptor_BlendOp_get(rt0, null), 1, "BlendOp");
    long simple = new_MVRSimpleBlendDescriptor();
    MVRRenderTargetBlendDescriptor_BlendEnable_set(rt0, null, true);
    MVRRenderTargetBlendDescriptor_SrcBlend_set(rt0, null, 5);
    MVRSimpleBlendDescriptor_fill(simple, null, blend, null);
    MVRSimpleBlendDescriptor_fill(simple, null, blend, null);
    check(MVRSimpleBlendDescriptor_Enabled_get(simple, null), "fill: Enabled");
    checkEq(MVRSimpleBlendDescriptor_SrcBlend_get(simple, null), 5, "fill: SrcBlend");
    checkEq(MVRSimpleBlendDescriptor_DestBlendAlpha_get(simple, null), 1, "fill: DestBlendAlpha");
    checkEq(raised(() -> MVRSimpleBlendDescriptor_fill(simple, null, 0, null)).length() > 0 ? 1 : 0, 1,
            "fill with null raises");
    // Eight render targets copy from another blend descriptor; a record made
    // on its own is refused instead of read past.
    long other = new_MVRBlendDescriptor();
    MVRBlendDescriptor_RenderTarget_set(other, null, rt0, null);
    checkEq(MVRRenderTargetBlendDescriptor_SrcBlend_get(MVRBlendDescriptor_RenderTarget_get(other, null), null), 5,
            "RenderTarget copied");
    long single = new_MVRRenderTargetBlendDescriptor();
    checkEq(MVRRenderTargetBlendDescriptor_RenderTargetWriteMask_get(single, null), 0, "single target all 0");
    String s = raised(() -> MVRBlendDescriptor_RenderTarget_set(other, null, single, null));
    check(s.startsWith("java.lang.IndexOutOfBoundsException"), "RenderTarget_set from a single record: " + s);
    delete_MVRRenderTargetBlendDescriptor(single);
    delete_MVRBlendDescriptor(other);
    delete_MVRSimpleBlendDescriptor(simple);
    delete_MVRBlendDescriptor(blend);

    long sampler = new_MVRSamplerDescriptor();
    long border = MVRSamplerDescriptor_m_BorderColor_get(sampler, null);
    checkEq(MVRColor4_r_get(border, null) + MVRColor4_g_get(border, null) + MVRColor4_b_get(border, null)
            + MVRColor4_a_get(border, null), 4.0f, "border colour white");
    checkEq(MVRSamplerDescriptor_m_fMinLod_get(sampler, null), -Float.MAX_VALUE, "min lod");
    checkEq(MVRSamplerDescriptor_m_fMaxLod_get(sampler, null), Float.MAX_VALUE, "max lod");
    checkEq(MVRSamplerDescriptor_m_uiMaxAnisotropy_get(sampler, null), 1, "max anisotropy");
    delete_MVRSamplerDescriptor(sampler);

    long vp = new_MVRViewPort__SWIG_0();
    checkEq(MVRViewPort_Width_get(vp, null), 1, "viewport width");
    MVRViewPort_Width_set(vp, null, -1);
    checkEq(MVRViewPort_Width_get(vp, null), 4294967295L, "viewport width of -1");
    delete_MVRViewPort(vp);
    vp = new_MVRViewPort__SWIG_1(1, 2, 3000000000L, 5, 0.25f, 0.75f);
    checkEq(MVRViewPort_Width_get(vp, null), 3000000000L, "viewport width from the constructor");
    checkEq(MVRViewPort_TopLeftY_get(vp, null), 2, "viewport y");
    checkEq(MVRViewPort_MaxDepth_get(vp, null), 0.75f, "viewport max depth");
    delete_MVRViewPort(vp);

    long buf = new_MVRBufferDescriptor();
    checkEq(MVRBufferDescriptor_m_uiSizeInBytes_get(buf, null) + MVRBufferDescriptor_m_Usage_get(buf, null)
            + MVRBufferDescriptor_m_uiStructureByteStride_get(buf, null), 0, "buffer descriptor all 0");
    MVRBufferDescriptor_m_uiBindFlags_set(buf, null, 0x80000001);
    checkEq(MVRBufferDescriptor_m_uiBindFlags_get(buf, null), 0x80000001, "bind flags bit pattern");
    delete_MVRBufferDescriptor(buf);
    long tb = new_MVRTextureBinding();
    checkEq(MVRTextureBinding_m_iTableIndex_get(tb, null), -1, "table index");
    checkEq(MVRTextureBinding_m_iBindSlot_get(tb, null), -1, "bind slot");
    checkEq(MVRTextureBinding_m_iRegisterSpace_get(tb, null), 0, "register space");
    checkEq(MVRTextureBinding_m_iSamplerBindIndex_get(tb, null), -1, "sampler bind index");
    checkEq(MVRTextureBinding_m_uiShaderUsageFlags_get(tb, null), 0, "usage flags");
    delete_MVRTextureBinding(tb);

    // Names longer than 63 bytes are cut (before a character, never inside
    // one) and stay terminated.
    long res = new_MVRShaderResource();
    check(MVRShaderResource_m_acName_get(res, null).isEmpty(), "resource name empty");
    checkEq(MVRShaderResource_m_iParentIndex_get(res, null), -1, "parent index");
    String seventy = "abcdefghij".repeat(7);
    MVRShaderResource_m_acName_set(res, null, seventy);
    check(MVRShaderResource_m_acName_get(res, null).equals(seventy.substring(0, 63)), "70 characters cut to 63");
    String wide = "\u00e9".repeat(40);  // two bytes each
    MVRShaderResource_m_acName_set(res, null, wide);
    check(MVRShaderResource_m_acName_get(res, null).equals(wide.substring(0, 31)), "cut before a character");
    MVRShaderResource_m_acName_set(res, null, null);
    check(MVRShaderResource_m_acName_get(res, null).isEmpty(), "null name empty");
    MVRShaderResource_m_acName_set(0, null, seventy);  // no owner: nothing written
    delete_MVRShaderResource(res);

    long point = new_MVRPointLight();
    long radius = MVRPointLight_m_Radius_get(point, null);
    checkEq(MVRVector2_x_get(radius, null) + MVRVector2_y_get(radius, null), 0.0f, "point light radius 0");
    long v2 = new_MVRVector2__SWIG_1(4.0f, 0.25f);
    MVRPointLight_m_Radius_set(point, null, v2, null);
    checkEq(MVRVector2_x_get(radius, null), 4.0f, "radius");
    checkEq(MVRVector2_y_get(radius, null), 0.25f, "inverse radius");
    checkEq(MVRColor4_a_get(MVRPointLight_m_Color_get(point, null), null), 0.0f, "point light colour 0");
    delete_MVRVector2(v2);
    delete_MVRPointLight(point);
    long spot = new_MVRSpotLight();
    checkEq(MVRVector4_y_get(MVRSpotLight_m_SpotAngles_get(spot, null), null), 0.0f, "spot angles 0");
    delete_MVRSpotLight(spot);
    long dir = new_MVRDirectionalLight();
    checkEq(MVRVector4_w_get(MVRDirectionalLight_m_Direction_get(dir, null), null), 0.0f, "direction 0");
    delete_MVRDirectionalLight(dir);
  }

  private static void enumerationsOutOfRange() {
    check(MVRShaderConstant_getConstantTypeName(13).equals("Matrix3x3"), "type name 13");
    check(MVRShaderConstant_getConstantTypeName(2).equals("Unknown"), "type name 2");
    checkEq(MVRShaderConstant_getConstantByteSize(14), 64, "byte size 14");
    checkEq(MVRShaderConstant_getConstantByteSize(2), 0, "byte size 2");
    // A type without a name is "Unknown", of size 0.
    for (int other : new int[] {-1, 26, 99, 1 << 30}) {
      String s = raised(() -> check(MVRShaderConstant_getConstantTypeName(other).equals("Unknown"), "type name of " + other));
      check(s.equals(""), "type name of " + other + " raised " + s);
      s = raised(() -> checkEq(MVRShaderConstant_getConstantByteSize(other), 0, "byte size of " + other));
      check(s.equals(""), "byte size of " + other + " raised " + s);
    }
  }

  // A font is made while the engine runs (it reads its face through the
  // engine's files); before, it is refused as every engine native is. The
  // style is passed on and not used: any style makes the same font.
  private static void fontStyleOutOfRange() {
    long regular = new_MVRFont__SWIG_1("arial", 16, 0);
    float width = MVRFont_getTextWidth__SWIG_0(regular, null, "Style");
    check(width > 0, "a regular font measures its text: " + width);
    for (int style : new int[] {1, 3, -2, 1 << 20}) {
      final long[] font = {0};
      String s = raised(() -> font[0] = new_MVRFont__SWIG_1("arial", 16, style));
      check(s.equals("") && font[0] != 0, "font style " + style + ": " + s);
      if (font[0] == 0) continue;
      checkEq(MVRFont_getTextWidth__SWIG_0(font[0], null, "Style"), width, "font style " + style + " measures");
      delete_MVRFont(font[0]);
    }
    delete_MVRFont(regular);
  }

  // --- the chart ----------------------------------------------------------

  // A 16 x 16 RGBA disc of radius 6 around the centre, alpha 0 outside.
  static ByteBuffer disc(int rgba) {
    ByteBuffer b = ByteBuffer.allocateDirect(16 * 16 * 4);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        double dx = x + 0.5 - 8.0, dy = y + 0.5 - 8.0;
        boolean in = dx * dx + dy * dy <= 36.0;
        b.putInt(in ? rgba : 0);
      }
    b.rewind();
    return b;
  }

  private static void chart(int round) {
    long cb = PLXCallbacks_getCallBacks();
    long world = new_PLXSceneWorld();
    PLXSceneWorld_init(world, null);
    PLXCallbacks_setActiveWorld(cb, null, world, null);
    ChartBox.placeCamera(world);
    noDither();

    // The disc texture: bad buffers are refused before anything is read.
    long tex = new_MVRTexture__SWIG_0();
    check(!MVRTexture_isLoaded(tex, null), "a new texture is not loaded");
    final int orange = 0xFF8000FF;
    ByteBuffer pixels = disc(orange);
    String[][] refusals = {
        {"heap", "java.lang.NullPointerException: direct buffer is null or not direct"},
        {"null", "java.lang.NullPointerException: direct buffer is null or not direct"},
        {"short", "java.lang.IndexOutOfBoundsException: buffer holds fewer bytes than the call reads"},
        {"mips", "java.lang.IndexOutOfBoundsException: buffer holds fewer bytes than the call reads"},
        {"huge", "java.lang.IndexOutOfBoundsException: buffer size out of range"},
        {"negative", "java.lang.IndexOutOfBoundsException: buffer size out of range"},
        {"format", "java.lang.IndexOutOfBoundsException: buffer holds fewer bytes than the call reads"},
    };
    for (String[] c : refusals) {
      String s = raised(() -> {
        switch (c[0]) {
          case "heap": MVRTexture_create__SWIG_1(tex, null, 16, 16, 1, 2, ByteBuffer.allocate(4096), false); break;
          case "null": MVRTexture_create__SWIG_1(tex, null, 16, 16, 1, 2, null, false); break;
          case "short": MVRTexture_create__SWIG_1(tex, null, 16, 16, 1, 2, ByteBuffer.allocateDirect(1023), false); break;
          case "mips": MVRTexture_create__SWIG_1(tex, null, 16, 16, 5, 2, pixels, false); break;
          case "huge": MVRTexture_create__SWIG_1(tex, null, 65536, 65536, 1, 2, pixels, false); break;
          case "negative": MVRTexture_create__SWIG_1(tex, null, -16, 16, 1, 2, pixels, false); break;
          // A format the engine does not name counts 4 bytes a pixel.
          default: MVRTexture_create__SWIG_1(tex, null, 16, 16, 1, 99, ByteBuffer.allocateDirect(1023), false); break;
        }
      });
      check(s.equals(c[1]), "create from a " + c[0] + " buffer: " + s);
    }
    check(!MVRTexture_isLoaded(tex, null) && MVRTexture_getWidth(tex, null) == 0, "refused: no texture made");
    // The same 4 bytes a pixel under a format without a name: made, and its
    // format kept as given.
    long other = new_MVRTexture__SWIG_0();
    String made = raised(() -> MVRTexture_create__SWIG_1(other, null, 16, 16, 1, 99, pixels, false));
    check(made.equals("") && MVRTexture_isLoaded(other, null), "format 99 from 1024 bytes: " + made);
    checkEq(MVRTexture_getFormat(other, null), 99, "format 99 kept");
    checkEq(MVRTexture_getWidth(other, null), 16, "format 99 width");
    delete_MVRTexture(other);
    MVRTexture_create__SWIG_1(tex, null, 16, 16, 1, 2, pixels, false);
    check(MVRTexture_isLoaded(tex, null), "created: loaded");
    checkEq(MVRTexture_getWidth(tex, null), 16, "width");
    checkEq(MVRTexture_getHeight(tex, null), 16, "height");
    checkEq(MVRTexture_getFormat(tex, null), 2, "format");
    long samplerDesc = new_MVRSamplerDescriptor();
    MVRSamplerDescriptor_m_MinFilter_set(samplerDesc, null, 1);
    MVRSamplerDescriptor_m_MagFilter_set(samplerDesc, null, 1);
    MVRSamplerDescriptor_m_MipFilter_set(samplerDesc, null, 1);
    long sampler = new_MVRSamplerState__SWIG_1(samplerDesc, null);
    MVRTexture_setSamplerState(tex, null, sampler, null);
    MVRTexture_setSamplerState(tex, null, 0, null);  // null keeps the state

    long series = new_PLXPoint3DSceneEntity();
    long seriesEntity = PLXPoint3DSceneEntity_SWIGUpcast(series);
    PLXSceneEntity_setEntityId(seriesEntity, null, 3);
    PLXSceneWorld_addEntity(world, null, seriesEntity, null);
    PLXPoint3DSceneEntity_setPointSize(series, null, 48.0f);
    PLXPoint3DSceneEntity_setPointMarkerType(series, null, 1);
    PLXPoint3DSceneEntity_setPointMarkerTexture(series, null, tex, null);
    PLXPoint3DSceneEntity_updateMeshes(series, null, new float[] {150}, new float[] {100}, new float[] {150},
                                       new int[] {-1}, new float[] {1}, 1);

    // A Java entity drawing text in its render().
    long font = new_MVRFont__SWIG_2("arial", 24);
    checkEq(MVRFont_getSize(font, null), 24, "font size");
    check(MVRFont_getFaceName(font, null).equals("arial"), "face name");
    TextEntity text = new TextEntity(font, 24.0f, 40.0f);
    PLXSceneWorld_addEntity(world, null, text.swigCPtr, text);

    MalvornJNILIB.step();
    MalvornJNILIB.step();
    int[] p = ChartBox.project(world, 150, 100, 150);
    int background = pixel(2, 2);
    check(near(pixel(p[0], p[1]), orange), "disc colour at the point: " + hex(pixel(p[0], p[1])));
    // Radius 6 of 16 texels on a 48-pixel sprite: 18 pixels; the square's
    // corner lies outside the disc, and so does the background beyond it.
    check(pixel(p[0] + 20, p[1] + 20) == background, "outside the disc's radius: " + hex(pixel(p[0] + 20, p[1] + 20)));
    check(near(pixel(p[0] + 12, p[1]), orange), "inside the radius: " + hex(pixel(p[0] + 12, p[1])));
    check(text.renders > 0, "the Java entity rendered");
    checkText(background, text);

    // While the series draws the texture, deleting it is refused (the
    // series keeps drawing it); after the series is gone it is deleted.
    delete_MVRTexture(tex);
    MalvornJNILIB.step();
    check(near(pixel(p[0], p[1]), orange), "still drawn after a refused delete");
    checkEq(MVRTexture_getWidth(tex, null), 16, "refused delete: the texture lives");

    textureManagerCache();
    if (round == 0) {
      shaderConstants();
      persistence(series);
    }

    PLXSceneWorld_removeEntity(world, null, text.swigCPtr, text);
    PLXSceneWorld_removeEntity(world, null, seriesEntity, null);
    delete_PLXPoint3DSceneEntity(series);
    delete_MVRTexture(tex);
    delete_MVRSamplerState(sampler);  // after the texture that draws with it
    delete_MVRSamplerDescriptor(samplerDesc);
    text.delete();
    delete_MVRFont(font);
    PLXCallbacks_setActiveWorld(cb, null, 0, null);
    delete_PLXSceneWorld(world);
  }

  // Green text pixels lie right of and above (x, y), and nowhere in the
  // mirrored box on the right half of the frame.
  private static void checkText(int background, TextEntity text) {
    int inside = 0, mirrored = 0;
    for (int y = -8; y < 32; ++y)
      for (int x = 0; x < 100; ++x) {
        int glY = (int) text.y + y;
        int a = pixel((int) text.x + x, glY), b = pixel(W - 1 - x, glY);
        if (((a >>> 16) & 0xFF) > 128 && (a >>> 24) < 64) ++inside;
        if (b != background) ++mirrored;
      }
    check(inside > 40, "text pixels at the text's place: " + inside);
    check(mirrored == 0, "no text pixels elsewhere: " + mirrored);
  }

  private static void textureManagerCache() {
    long tm = MVRTextureManager_getInstance();
    check(tm != 0, "a texture manager");
    check(Plexaro3DNativeJNI.textureManager() != 0 && Plexaro3DNativeJNI.textureManager() == Plexaro3DNativeJNI.textureManager(),
          "the singleton's address");
    String name = "textures//CircleSprite.dds";
    long a = MVRTextureManager_aquire__SWIG_2(tm, null, name);
    long b = MVRTextureManager_aquire__SWIG_0(tm, null, name, 0, false);
    long c = MVRTextureManager_aquire__SWIG_1(tm, null, name, 0);
    check(a != 0 && a == b && b == c, "one name, one texture");
    check(MVRTextureManager_aquire__SWIG_2(tm, null, "textures//circlesprite.dds") != a, "names differ in case");
    check(MVRTexture_getWidth(a, null) > 1, "the sprite is loaded: " + MVRTexture_getWidth(a, null));
    // The manager owns its textures: a delete from Java is refused.
    delete_MVRTexture(a);
    delete_MVRTexture(MVRTextureManager_getWhite(tm, null));
    check(MVRTextureManager_aquire__SWIG_2(tm, null, name) == a, "the cache keeps the texture");
    checkEq(MVRTexture_getWidth(MVRTextureManager_getWhite(tm, null), null), 1, "white stays");
    delete_MVRTextureManager(tm);
    check(MVRTextureManager_getInstance() == tm, "the engine's manager is not Java's to delete");

    // Grids and their arrays: the arrays must hold width x height values.
    long params = new_MVRVector4__SWIG_0();
    MVRTextureManager_calculatePackedFloatParams(tm, null, 2, 2, new float[] {2, 2, 2, 2}, params, null);
    checkEq(MVRVector4_x_get(params, null), 2.0f, "packed params min");
    String s = raised(() -> MVRTextureManager_calculatePackedFloatParams(tm, null, 3, 3, new float[4], params, null));
    check(s.equals("java.lang.IndexOutOfBoundsException: incorrect array size"), "short grid: " + s);
    s = raised(() -> MVRTextureManager_createHeightmapTexture(tm, null, 65536, 65536, new float[4], params, null));
    check(s.startsWith("java.lang.IndexOutOfBoundsException"), "grid too large: " + s);
    long hm = MVRTextureManager_createHeightmapTexture(tm, null, 2, 2, new float[] {0, 1, 2, 3}, params, null);
    checkEq(MVRTexture_getWidth(hm, null), 2, "height map width");
    check(MVRTextureManager_updateHeightmapTexture(tm, null, hm, null, new float[] {3, 2, 1, 0}, params, null),
          "height map updated");
    delete_MVRTexture(hm);  // made for the caller: Java may delete it
    delete_MVRVector4(params);
    long stop = new_MVRGradientStop();
    checkEq(MVRGradientStop_m_fOffset_get(stop, null), 0.0f, "gradient stop offset");
    delete_MVRGradientStop(stop);
    long layer = new_MVRTextureLayer();
    check(MVRTextureLayer_m_strFileName_get(layer, null).isEmpty() && MVRTextureLayer_m_pucBitmapData_get(layer, null) == 0,
          "texture layer empty");
    delete_MVRTextureLayer(layer);
  }

  // Shader constants set from Java reach the pixels of the effect that
  // reads "JavaColor", at once while the effect is active.
  private static void shaderConstants() {
    long effect = new_MVRShaderEffect__SWIG_3("java_constant.fx");
    long color = new_MVRShaderConstant__SWIG_1("JavaColor");
    long scratch = new_MVRShaderConstant__SWIG_0();
    MVRShaderConstant_bindToName__SWIG_0(scratch, null, "JavaScratch", 16);
    long same = new_MVRShaderConstant__SWIG_1("JavaColor");
    MVRShaderEffect_activate(effect, null);
    long v = new_MVRVector4__SWIG_1(0.2f, 0.4f, 0.6f, 1.0f);
    MVRShaderConstant_set__SWIG_1(color, null, v, null);
    drawQuad();
    check(near(pixel(W / 2, H / 2), 0x336699FF), "setVector4 reaches the pixels: " + hex(pixel(W / 2, H / 2)));
    check(MVRShaderConstant_getRawData(same, null) == MVRShaderConstant_getRawData(color, null), "one entry per name");
    MVRShaderConstant_set__SWIG_0(same, null, 1.0f);
    drawQuad();
    check(near(pixel(W / 2, H / 2), 0xFF6699FF), "setFloat reaches the pixels: " + hex(pixel(W / 2, H / 2)));
    long green = new_MVRVector4__SWIG_1(0.0f, 1.0f, 0.0f, 1.0f);
    MVRShaderConstant_set__SWIG_1(scratch, null, green, null);
    MVRShaderConstant_setRaw(color, null, MVRShaderConstant_getRawData(scratch, null), 16);
    drawQuad();
    check(near(pixel(W / 2, H / 2), 0x00FF00FF), "setRaw reaches the pixels: " + hex(pixel(W / 2, H / 2)));
    MVRShaderConstant_setZeros(color, null, 8);
    drawQuad();
    check(near(pixel(W / 2, H / 2), 0x000000FF), "setZeros reaches the pixels: " + hex(pixel(W / 2, H / 2)));
    String s = raised(() -> MVRShaderConstant_setRaw(color, null, 0, 16));
    check(s.startsWith("java.lang.RuntimeException"), "setRaw from 0: " + s);
    long unbound = new_MVRShaderConstant__SWIG_0();
    check(MVRShaderConstant_getRawData(unbound, null) == 0, "unbound: no raw data");
    s = raised(() -> MVRShaderConstant_set__SWIG_0(unbound, null, 1.0f));
    check(s.equals("java.lang.RuntimeException: the shader constant is not bound to a name"), "unbound set: " + s);
    delete_MVRShaderConstant(unbound);
    delete_MVRVector4(green);
    delete_MVRVector4(v);
    delete_MVRShaderConstant(same);
    delete_MVRShaderConstant(scratch);
    delete_MVRShaderConstant(color);
    delete_MVRShaderEffect(effect);  // the active effect: the device forgets it
    long empty = new_MVRShaderEffect__SWIG_3("no_such_effect.fx");
    MVRShaderEffect_activate(empty, null);
    delete_MVRShaderEffect(empty);
    delete_MVRShaderEffect(getPointsShader(false));  // the toolkit's: refused
    MalvornJNILIB.step();
  }

  // An object saved into an XML element and loaded back into another.
  private static void persistence(long series) {
    long entity = PLXPoint3DSceneEntity_SWIGUpcast(series);
    long object = MVRSceneEntity_SWIGUpcast(PLXSceneEntity_SWIGUpcast(entity));
    check(MVRExposedObject_getObjectType(object, null) != 0, "object type");
    long other = new_PLXPoint3DSceneEntity();
    long otherEntity = PLXPoint3DSceneEntity_SWIGUpcast(other);
    long otherObject = MVRSceneEntity_SWIGUpcast(PLXSceneEntity_SWIGUpcast(otherEntity));
    long root = newXmlElement();

    long at = new_MVRVector3__SWIG_1(10.0f, 20.0f, 30.0f);
    PLXSceneEntity_setPosition(entity, null, at, null);
    MVRExposedObject_setName(object, null, "scatter");
    check(MVRExposedObject_getName(object, null).equals("scatter"), "name");
    MVRExposedObject_save__SWIG_0(object, null, root);            // child 0
    MVRExposedObject_save__SWIG_0(otherObject, null, root);       // child 1: not moved
    MVRExposedObject_load__SWIG_0(otherObject, null, xmlChild(root, 0));
    MVRExposedObject_save__SWIG_0(otherObject, null, root);       // child 2: loaded back
    MVRExposedObject_load__SWIG_1(otherObject, null);             // no element: nothing changes
    MVRExposedObject_save__SWIG_0(otherObject, null, root);       // child 3
    String saved = xmlText(xmlChild(root, 0)), fresh = xmlText(xmlChild(root, 1));
    String back = xmlText(xmlChild(root, 2)), after = xmlText(xmlChild(root, 3));
    check(!saved.isEmpty() && saved.equals(back), "saved and loaded back compare equal:\n" + saved + "\n" + back);
    check(!saved.equals(fresh), "an object elsewhere saves differently:\n" + fresh);
    check(back.equals(after), "load without an element changes nothing");
    // Without an element the object goes to the file its name names; an
    // Android device writes no files, and nothing is raised.
    MVRExposedObject_save__SWIG_1(object, null);
    deleteXmlElement(root);
    delete_MVRVector3(at);
    delete_PLXPoint3DSceneEntity(other);
  }
}
