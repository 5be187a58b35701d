package com.plexaro.quantoplot.test;

import static com.plexaro.quantoplot.interop.Plexaro3DNativeJNI.*;

import com.plexaro.quantoplot.interop.PLXSceneEntity;

// A chart entity of Java's own that draws, each time the library renders it,
// what the program (RestartObjects) chose: its two engine meshes with the
// toolkit's plain effect and its points mesh, or its texture over the whole
// frame.
public class RestartEntity extends PLXSceneEntity {
  public static final int NOTHING = 0;
  public static final int MESHES = 1;
  public static final int BACKGROUND = 2;

  public int scene = NOTHING;
  public long mesh, built, points, texture;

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
    }
  }
}
