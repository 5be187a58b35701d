package com.plexaro.quantoplot.test;

import static com.plexaro.quantoplot.interop.Plexaro3DNativeJNI.*;

import com.plexaro.quantoplot.interop.PLXSceneEntity;

// A chart entity of Java's own that draws, each time the library renders it,
// what the program (RestartObjects) chose: its two engine meshes with the
// toolkit's plain effect and its points mesh, its texture over the whole
// frame, or a line of text in its font.
public class RestartEntity extends PLXSceneEntity {
  public static final int NOTHING = 0;
  public static final int MESHES = 1;
  public static final int BACKGROUND = 2;
  public static final int TEXT = 3;

  public int scene = NOTHING;
  public long mesh, built, points, texture, font;

  // The text is one of the world's screen overlays (kind 3), drawn after
  // the 3D passes; the rest is drawn with the 3D scene.
  @Override
  public int getKind() {
    return scene == TEXT ? 3 : 0;
  }

  @Override
  public void render() {
    if (scene == MESHES) {
      // Plain colours: the default material, the white template texture,
      // full ambient light; both windings drawn.
      setDefaultMaterial();
      MVRShaderConstant_setTexture__SWIG_0(PLXGlobalShaderConstants_getDiffuseTexture(), null, getTemplateTexture(0), null);
      long rgb = new_MVRVector3__SWIG_1(1, 1, 1);
      setLitAmbientColorConstant(rgb, null);
      delete_MVRVector3(rgb);
      pushRasterizerState(PLXRasterizerStates_getFillDoubleSideState(), null);
      MVRShaderEffect_activate(getModelsTexturedColorShader(), null);
      MVRMesh_render(mesh, null);
      MVRMesh_render(built, null);
      popRasterizerState();
      PLXPointsNonInstancedMesh_draw__SWIG_0(points, null);
    } else if (scene == BACKGROUND) {
      renderBackgroundTexture(texture, null);
    } else if (scene == TEXT) {
      pushRasterizerState(PLXRasterizerStates_getFillDoubleSideState(), null);
      pushBlendState(PLXBlendStates_getAlphaBlendState(), null);
      MVRFont_enterScreenSpaceMode();
      MVRFont_begin__SWIG_1(font, null);
      MVRFont_renderText__SWIG_0(font, null, 0xFFFFFFFFL, 20, 40, "Restart");
      MVRFont_end(font, null);
      MVRFont_exitScreenSpaceMode();
      popBlendState();
      popRasterizerState();
    }
  }
}
