package com.plexaro.quantoplot.test;

import static com.plexaro.quantoplot.interop.Plexaro3DNativeJNI.*;

import com.plexaro.quantoplot.interop.PLXSceneEntity;

// A chart entity of Java's own that draws its geometry with the chart
// toolkit every time the library renders it; what it draws is the scene the
// test program (GeometryTest) chose for the next frame.
public class GeometryEntity extends PLXSceneEntity {
  public static final int NOTHING = 0;
  public static final int TRIANGLE = 1;
  public static final int WIREFRAME = 2;
  public static final int CULLING = 3;
  public static final int BRACKET_FAULTS = 4;
  public static final int AFTER_FAULTS = 5;
  public static final int LINES = 6;
  public static final int INSTANCES = 7;
  public static final int POINTS = 8;
  public static final int ENGINE_MESH = 9;
  public static final int HEIGHT_MAP = 10;

  public int scene = NOTHING;
  public int renders;
  public boolean es2;
  // Retained meshes the test program made (addresses).
  public long lines, pickLines, points, engineMesh, pointsEffect;
  public int engineMeshCount;
  // The height map and its packing parameters.
  public long heightMap, packing;

  // Plain colours: the default material, a white diffuse texture, full
  // ambient light.
  private static void plainColours() {
    setDefaultMaterial();
    GeometryTest.whiteDiffuse();
    long rgb = new_MVRVector3__SWIG_1(1, 1, 1);
    setLitAmbientColorConstant(rgb, null);
    delete_MVRVector3(rgb);
  }

  static void triangle(float x0, float y0, float x1, float y1, float x2, float y2) {
    vertex3f(x0, y0, 100);
    vertex3f(x1, y1, 100);
    vertex3f(x2, y2, 100);
  }

  private static void push(long state) {
    pushRasterizerState(state, null);
  }

  // Our triangle: green, counter-clockwise on the screen; the small one of
  // the array forms: blue.
  static void ourTriangles() {
    begin(1);
    color3f(0, 1, 0);
    triangle(20, 20, 140, 20, 80, 100);
    end__SWIG_1();
    begin(1);
    color4fv(new float[] {0, 0, 1, 1});
    vertex3fv(new float[] {130, 100, 100});
    vertex3fv(new float[] {155, 100, 100});
    vertex3fv(new float[] {142, 115, 100});
    end__SWIG_0(0, null);
  }

  @Override
  public void render() {
    ++renders;
    if (scene == NOTHING) return;
    plainColours();
    long noCulling = PLXRasterizerStates_getFillDoubleSideState();
    switch (scene) {
      case TRIANGLE:
        push(noCulling);
        ourTriangles();
        popRasterizerState();
        break;
      case WIREFRAME:
        push(PLXRasterizerStates_getWireframeState());
        ourTriangles();
        popRasterizerState();
        break;
      case CULLING: {
        // Under no culling: one triangle of each winding with back faces
        // culled, the same two after the pop.
        push(noCulling);
        push(PLXRasterizerStates_getCullBackFacesState());
        begin(1);
        color3f(1, 0, 0);
        triangle(10, 10, 40, 10, 25, 40);   // counter-clockwise
        triangle(50, 10, 65, 40, 80, 10);   // clockwise
        end__SWIG_1();
        popRasterizerState();
        begin(1);
        color3f(1, 0, 0);
        triangle(90, 10, 120, 10, 105, 40);
        triangle(125, 10, 140, 40, 155, 10);
        end__SWIG_1();
        popRasterizerState();
        break;
      }
      case BRACKET_FAULTS:
        push(noCulling);
        end__SWIG_1();                       // no batch: nothing drawn
        color3f(1, 1, 0);
        vertex3f(0, 0, 100);                 // outside a batch: dropped
        begin(1);
        triangle(10, 10, 50, 10, 30, 50);    // dropped by the second begin
        begin(1);
        triangle(60, 10, 100, 10, 80, 50);   // drawn
        end__SWIG_1();
        begin(1);
        triangle(110, 10, 150, 10, 130, 50); // left open at the end of the frame
        popRasterizerState();
        popRasterizerState();                // nothing of Java's left to pop
        break;
      case AFTER_FAULTS:
        // The batch left open in the last frame is gone: these vertices
        // and this end draw nothing.
        push(noCulling);
        color3f(1, 1, 0);
        triangle(110, 10, 150, 10, 130, 50);
        end__SWIG_1();
        // A batch whose builder other drawing starts again (the unit quad
        // rebuilds the plain batch) is dropped: its end draws nothing.
        begin(1);
        triangle(60, 10, 100, 10, 80, 50);
        renderUnitQuad(0, null);
        vertex3f(70, 40, 100);
        end__SWIG_1();
        popRasterizerState();
        break;
      case LINES:
        PLXLinesMesh_draw__SWIG_0(lines, null);
        break;
      case INSTANCES: {
        push(noCulling);
        beginInstances();
        instanceColorARGB(0xFFFF8000);
        long p = new_MVRVector3__SWIG_1(40, 60, 100);
        instancePositionSize(p, null, 12);
        MVRVector3_assign__SWIG_0(p, null, 120, 60, 100);
        instancePositionSize(p, null, 12);
        delete_MVRVector3(p);
        long cube = getTemplateMesh(0);
        if (es2) endInstances(cube, null, getModelsLitShader(), null, true);
        else endInstances(cube, null, getModelsInstanceShader(), null, false);
        popRasterizerState();
        break;
      }
      case POINTS:
        PLXPointsNonInstancedMesh_draw__SWIG_0(points, null);
        break;
      case ENGINE_MESH: {
        push(noCulling);
        MVRShaderEffect_activate(pointsEffect, null);
        long quad = getPointsQuadMesh();
        MVRIndexedMesh_renderInstances(quad, null, engineMesh, null, getCompoundPointsVertexDeclaration(),
                                       engineMeshCount);
        popRasterizerState();
        break;
      }
      case HEIGHT_MAP:
        heightMapGrid();
        break;
      default:
        break;
    }
  }

  // A flat grid of 120 x 100 in the x-z plane (seen edge-on) drawn with
  // the grid effect, which lifts each vertex by the height map.
  private void heightMapGrid() {
    push(PLXRasterizerStates_getFillDoubleSideState());
    setHeightmapTexture(heightMap, null);
    setHeightmapOffsetsTexture(0, null);
    setTextureDimensions(2, 2);
    setHeightmapMeshSize(120, 100);
    long position = new_MVRVector4__SWIG_1(1, 1, 80, 100), texCoord = new_MVRVector4__SWIG_1(1, 1, 0, 0);
    setHeightmapOffsetScale(position, null, texCoord, null);
    delete_MVRVector4(position);
    delete_MVRVector4(texCoord);
    setHeightmapHeightsScaleAndOffset(1, 0);
    setPackedFloatParams(packing, null);
    setGradientYMinMax(0, 100);
    long grid = new_PLXGridParams();
    MVRVector4_y_set(PLXGridParams_m_vParams_get(grid, null), null, 1);   // filled
    setGridParams(grid, null);
    delete_PLXGridParams(grid);
    begin(1);
    color3f(1, 1, 1);
    triangle3(-60, -50, 60, -50, -60, 50);
    triangle3(60, -50, 60, 50, -60, 50);
    end__SWIG_0(getGridMeshShader(false), null);
    popRasterizerState();
  }

  // A triangle in the x-z plane at y 0 (mesh coordinates).
  static void triangle3(float x0, float z0, float x1, float z1, float x2, float z2) {
    vertex3f(x0, 0, z0);
    vertex3f(x1, 0, z1);
    vertex3f(x2, 0, z2);
  }

  // The selection pass: the pick lines, whose colours are the selection ids.
  @Override
  public void renderRaw() {
    if (scene == LINES && pickLines != 0) PLXLinesMesh_draw__SWIG_0(pickLines, null);
  }
}
