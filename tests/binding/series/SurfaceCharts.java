package com.plexaro.quantoplot.test.series;

import static com.plexaro.quantoplot.interop.Plexaro3DNativeJNI.*;
import static com.plexaro.quantoplot.test.Checks.*;

// The grid surface and the free surface over the same 64 x 64 samples of
// sin(x) cos(z), coloured red (low) to blue (high), seen from above.
final class SurfaceCharts {
    private SurfaceCharts() {}

    static final int N = 64;

    static float sample(int i, int j) {
        return (float) (Math.sin(2 * Math.PI * i / (N - 1)) * Math.cos(2 * Math.PI * j / (N - 1)));
    }
    // World x (or z) of sample i: the surfaces span the world's 300 units.
    static float place(float i) { return -150 + i * 300f / (N - 1); }

    // Each cell whose four corners lie above 0.8 shows more blue than red,
    // each whose corners lie below -0.8 more red than blue.
    static void checkColours(Chart c) {
        int high = 0, low = 0;
        for (int j = 0; j < N - 1; j += 2)
            for (int i = 0; i < N - 1; i += 2) {
                float lo = Math.min(Math.min(sample(i, j), sample(i + 1, j)), Math.min(sample(i, j + 1), sample(i + 1, j + 1)));
                float hi = Math.max(Math.max(sample(i, j), sample(i + 1, j)), Math.max(sample(i, j + 1), sample(i + 1, j + 1)));
                if (lo < 0.8f && hi > -0.8f) continue;
                int[] xy = c.project(place(i + 0.5f), 0, place(j + 0.5f));
                if (xy[1] < 2 || xy[1] >= Chart.H - 2) continue;
                int colour = c.rgba(xy);
                if (lo >= 0.8f) {
                    check(Chart.b(colour) > Chart.r(colour), "high cell (" + i + ", " + j + ") " + Chart.text(colour));
                    ++high;
                } else {
                    check(Chart.r(colour) > Chart.b(colour), "low cell (" + i + ", " + j + ") " + Chart.text(colour));
                    ++low;
                }
            }
        check(high >= 4 && low >= 4, "cells checked: " + high + " high, " + low + " low");
    }

    // A pick on a cell gives that cell through getHeightmapIndices, and the
    // series' id in the selection id. A series with a selection helper (the
    // engine's selection manager gives every surface one) draws the cell
    // index row x (w - 1) + column as its element: getHeightmapIndices
    // hands it over as its two 16-bit halves, from which the cell follows.
    static void checkPicks(Chart c, int id) {
        int[][] cells = {{10, 20}, {33, 31}, {50, 40}, {20, 45}, {3, 8}};
        for (int[] cell : cells) {
            int[] xy = c.project(place(cell[0] + 0.5f), 0, place(cell[1] + 0.5f));
            short[] i = {-1}, j = {-1};
            check(getHeightmapIndices(xy[0], xy[1], i, j), "a pick on cell (" + cell[0] + ", " + cell[1] + ")");
            int index = (i[0] & 0xFFFF) << 16 | (j[0] & 0xFFFF);
            check(index % (N - 1) == cell[0] && index / (N - 1) == cell[1],
                  "cell (" + cell[0] + ", " + cell[1] + ") picked as index " + index);
            long pick = Chart.pick(xy);
            check((pick >>> 32) == id && (int) pick == index, "the series' id and the cell in the pick");
            // The selection record names the cell's column and row directly.
            long info = getSelectionInfo(xy[0], xy[1]);
            check(PLXSelectionInfo_m_uiHeightMapIndexI_get(info, null) == cell[0]
                  && PLXSelectionInfo_m_uiHeightMapIndexJ_get(info, null) == cell[1]
                  && PLXSelectionInfo_m_uiSelectionIndex_get(info, null) == index + 1,
                  "the selection record of cell (" + cell[0] + ", " + cell[1] + ")");
            delete_PLXSelectionInfo(info);
        }
        check(!getHeightmapIndices(1, 1, new short[1], new short[1]) || Chart.pick(new int[] {1, 1}) != 0,
              "nothing picked off the surface");
    }

    // --- grid -------------------------------------------------------------------

    static void grid(Chart c) {
        final float[] heights = new float[N * N];
        for (int j = 0; j < N; ++j)
            for (int i = 0; i < N; ++i) heights[j * N + i] = sample(i, j);
        long palette = c.gradient(0xFFFF0000, 0xFF0000FF);
        c.topDown(Chart.W, Chart.H);
        final long s = new_PLXGridMeshEntity();
        c.own(s, () -> { if (!gridDeleted) delete_PLXGridMeshEntity(s); });
        gridDeleted = false;
        c.add(PLXGridMeshEntity_SWIGUpcast(s), 5);
        check(PLXGridMeshEntity_getHeightMap(s, null) == 0, "no height map before an update");
        final long rx = Chart.range(0, 1), ry = Chart.range(-1, 1), rz = Chart.range(0, 1);
        c.own(rx, () -> { delete_PLXAxisRange(rx); delete_PLXAxisRange(ry); delete_PLXAxisRange(rz); });
        PLXGridMeshEntity_setMeshRange(s, null, rx, null, ry, null, rz, null);
        PLXGridMeshEntity_setVisibleRange(s, null, rx, null, ry, null, rz, null);
        raises(NullPointerException.class, "PLXAxisRange const & reference is null",
               () -> PLXGridMeshEntity_setVisibleRange(s, null, rx, null, 0, null, rz, null));
        PLXGridMeshEntity_setHeightmapScaleOffset(s, null, 1.0, 0.0);
        PLXGridMeshEntity_setTexture(s, null, palette, null);
        final long properties = new_PLXGridDrawingProperties();
        c.own(properties, () -> delete_PLXGridDrawingProperties(properties));
        PLXGridMeshEntity_setGridDrawingProperties(s, null, properties, null);

        // Sizes that disagree with the arrays, or whose product overflows an
        // int, are refused before pinning; a null height array is refused.
        raises(IndexOutOfBoundsException.class, "incorrect array size",
               () -> PLXGridMeshEntity_updateMeshes(s, null, heights, null, null, N, N + 1, 1));
        raises(IndexOutOfBoundsException.class, "incorrect array size",
               () -> PLXGridMeshEntity_updateMeshes(s, null, heights, null, null, 65536, 65536, 1));
        raises(IndexOutOfBoundsException.class, "incorrect array size",
               () -> PLXGridMeshEntity_updateMeshes(s, null, heights, null, new int[10], N, N, 1));
        raises(NullPointerException.class, "null array",
               () -> PLXGridMeshEntity_updateMeshes(s, null, null, null, null, N, N, 1));
        check(PLXGridMeshEntity_getHeightMap(s, null) == 0, "nothing made by the refused updates");
        PLXGridMeshEntity_updateMeshes(s, null, heights, null, null, N, N, 1);
        check(PLXGridMeshEntity_getHeightMap(s, null) != 0, "a height map after the update");
        raises(IndexOutOfBoundsException.class, "incorrect array size",
               () -> PLXGridMeshEntity_updateHeightCoordinates(s, null, new float[N], N, N));
        PLXGridMeshEntity_updateHeightCoordinates(s, null, heights, N, N);
        // The vector forms: the same heights through a Vectorf; a null vector
        // is refused by its reference text after the ones before it passed.
        final long vh = new_Vectorf__SWIG_0(), vo = new_Vectorf__SWIG_0(), vc = new_Vectorui__SWIG_0();
        for (float v : heights) Vectorf_add(vh, null, v);
        raises(NullPointerException.class, "std::vector< unsigned int > & reference is null",
               () -> PLXGridMeshEntity_updateMeshesVec(s, null, vh, null, vo, null, 0, null, N, N, 1));
        PLXGridMeshEntity_updateMeshesVec(s, null, vh, null, vo, null, vc, null, N, N, 1);
        PLXGridMeshEntity_updateHeightCoordinatesVec(s, null, vh, null, N, N);
        delete_Vectorf(vh);
        delete_Vectorf(vo);
        delete_Vectorui(vc);

        setIsEnabledSelectionPass(true);
        c.draw();
        checkColours(c);
        checkPicks(c, 5);

        gridMesh(c);
        globalShaderConstants();
        gridKeys();

        // Deleted from Java while the world holds it and its picks are on
        // the screen: the next frame draws the rest, and its cells pick nothing.
        int[] xy = c.project(place(33.5f), 0, place(31.5f));
        c.draw();
        c.save("grid");
        delete_PLXGridMeshEntity(s);
        gridDeleted = true;
        c.draw();
        check(Chart.pick(xy) == 0, "the deleted grid picks nothing");
    }

    static boolean gridDeleted;

    // The grid mesh itself: cell and clip-plane indices outside their ranges
    // are refused with nothing written.
    static void gridMesh(Chart c) {
        final long mesh = new_PLXGridMesh(10, 5, 100, 50, 0, null);
        final long plane = new_MVRPlane__SWIG_0(0, 1, 0, 0);
        PLXGridMesh_setCellColorOverride(mesh, null, 2, 1, 0xFF00FF00L);
        raises(IndexOutOfBoundsException.class, "cell index out of range",
               () -> PLXGridMesh_setCellColorOverride(mesh, null, 10, 0, 0xFF00FF00L));
        raises(IndexOutOfBoundsException.class, "cell index out of range",
               () -> PLXGridMesh_setCellColorOverride(mesh, null, 0, 5, 0xFF00FF00L));
        PLXGridMesh_updateCellInfoMaskTexture(mesh, null);
        PLXGridMesh_setClipPlane(mesh, null, plane, null, 5);
        for (int bad : new int[] {6, -1})
            raises(IndexOutOfBoundsException.class, "clip plane index out of range",
                   () -> PLXGridMesh_setClipPlane(mesh, null, plane, null, bad));
        PLXGridMesh_setOpacity(mesh, null, 0.5f);
        check(PLXGridMesh_getOpacity(mesh, null) == 0.5f, "the grid mesh's opacity");
        final long so = new_PLXGridMeshDataScaleOffset();
        long scale = PLXGridMeshDataScaleOffset_m_vScale_get(so, null);
        check(MVRVector3_x_get(scale, null) == 0 && MVRVector3_y_get(scale, null) == 0, "a zero data scale");
        final long properties = new_PLXGridDrawingProperties();
        raises(NullPointerException.class, "PLXGridMeshDataScaleOffset const & reference is null",
               () -> PLXGridMesh_render__SWIG_1(mesh, null, properties, null, 0, null, 4));
        delete_PLXGridDrawingProperties(properties);
        delete_PLXGridMeshDataScaleOffset(so);
        delete_MVRPlane(plane);
        delete_PLXGridMesh(mesh);
    }

    static void globalShaderConstants() {
        check(PLXGlobalShaderConstants_SHADER_FLAG_LIGHTING_get() == 65536, "the lighting flag");
        check(PLXGlobalShaderConstants_SHADER_FLAG_VERTEXCOLORS_get() == 131072, "the vertex colours flag");
        PLXGlobalShaderConstants_SHADER_FLAG_LIGHTING_set(0x100000005L);
        check(PLXGlobalShaderConstants_SHADER_FLAG_LIGHTING_get() == 5, "the low 32 bits stored");
        PLXGlobalShaderConstants_SHADER_FLAG_LIGHTING_set(0xFFFFFFFFL);
        check(PLXGlobalShaderConstants_SHADER_FLAG_LIGHTING_get() == 0xFFFFFFFFL, "zero-extended");
        PLXGlobalShaderConstants_SHADER_FLAG_LIGHTING_set(65536);
        long facade = new_PLXGlobalShaderConstants();
        check(facade != 0, "an empty facade object");
        delete_PLXGlobalShaderConstants(facade);
        long diffuse = PLXGlobalShaderConstants_getDiffuseTexture();
        check(diffuse != 0 && diffuse == PLXGlobalShaderConstants_getDiffuseTexture(), "one diffuse texture constant");
        raises(NullPointerException.class, "MVRMaterial & reference is null", () -> PLXGlobalShaderConstants_setMaterial(0, null));
    }

    // The grid mesh key: sizes and resolution, world x and z within 0.01.
    static void gridKeys() {
        final long a = new_PLXGridMeshResourceParams(), b = new_PLXGridMeshResourceParams();
        check(equalsNative__SWIG_7(a, null, b, null), "two new keys are equal");
        MVRVector3_assign__SWIG_0(PLXGridMeshResourceParams_m_vWorldDims_get(a, null), null, 0.005f, 7, -0.005f);
        check(equalsNative__SWIG_7(a, null, b, null), "y ignored, x and z within 0.01");
        MVRVector3_assign__SWIG_0(PLXGridMeshResourceParams_m_vWorldDims_get(a, null), null, 0.01f, 0, 0);
        check(!equalsNative__SWIG_7(a, null, b, null), "x 0.01 apart");
        raises(NullPointerException.class, "PLXGridMeshResourceParams const & reference is null",
               () -> equalsNative__SWIG_7(0, null, b, null));
        PLXGridMeshResourceParams_m_pSelectionHelper_set(a, null, 1234, null);
        check(PLXGridMeshResourceParams_m_pSelectionHelper_get(a, null) == 1234, "the helper address stored");
        delete_PLXGridMeshResourceParams(a);
        delete_PLXGridMeshResourceParams(b);
    }

    // --- free surface -----------------------------------------------------------

    static void free(Chart c) {
        final float[] x = new float[N * N], y = new float[N * N], z = new float[N * N], d = new float[N * N];
        for (int j = 0; j < N; ++j)
            for (int i = 0; i < N; ++i) {
                x[j * N + i] = place(i);
                y[j * N + i] = 50 * sample(i, j);
                z[j * N + i] = place(j);
            }
        long palette = c.gradient(0xFFFF0000, 0xFF0000FF);
        c.topDown(Chart.W, Chart.H);
        final long s = new_PLXFreeSurfaceSceneEntity();
        c.own(s, () -> delete_PLXFreeSurfaceSceneEntity(s));
        c.add(PLXFreeSurfaceSceneEntity_SWIGUpcast(s), 6);
        final long params = new_PLXFreeSurfaceMeshPaletteParams();
        c.own(params, () -> delete_PLXFreeSurfaceMeshPaletteParams(params));
        check(PLXFreeSurfaceMeshPaletteParams_m_eMinMaxMode_get(params, null) == 0
              && PLXFreeSurfaceMeshPaletteParams_m_fRadialFactor_get(params, null) == 0
              && MVRVector3_z_get(PLXFreeSurfaceMeshPaletteParams_m_vMax_get(params, null), null) == 0,
              "a new palette record is all zeros");
        MVRVector3_assign__SWIG_0(PLXFreeSurfaceMeshPaletteParams_m_vMin_get(params, null), null, -150, -50, -150);
        MVRVector3_assign__SWIG_0(PLXFreeSurfaceMeshPaletteParams_m_vMax_get(params, null), null, 150, 50, 150);
        MVRVector3_assign__SWIG_0(PLXFreeSurfaceMeshPaletteParams_m_vAxialFactor_get(params, null), null, 0, 1, 0);
        PLXFreeSurfaceMeshPaletteParams_m_eMinMaxMode_set(params, null, 1);
        PLXFreeSurfaceSceneEntity_setPaletteParams(s, null, params, null);
        PLXFreeSurfaceSceneEntity_setCoordinatesOffset(s, null, 0, 0, 0);
        PLXFreeSurfaceSceneEntity_setDisplacementPropagation(s, null, 0, 0, 0, false);
        final long properties = new_PLXGridDrawingProperties();
        c.own(properties, () -> delete_PLXGridDrawingProperties(properties));
        checkDrawingDefaults(properties);
        PLXFreeSurfaceSceneEntity_setGridDrawingProperties(s, null, properties, null);
        PLXFreeSurfaceSceneEntity_setTexture(s, null, palette, null);

        raises(IndexOutOfBoundsException.class, "incorrect array size",
               () -> PLXFreeSurfaceSceneEntity_updateMeshes(s, null, x, y, z, d, null, N + 1, N));
        raises(IndexOutOfBoundsException.class, "incorrect array size",
               () -> PLXFreeSurfaceSceneEntity_updateMeshes(s, null, x, y, z, d, null, 65536, 65536));
        raises(IndexOutOfBoundsException.class, "incorrect array size",
               () -> PLXFreeSurfaceSceneEntity_updateMeshes(s, null, x, y, z, d, new int[N], N, N));
        raises(NullPointerException.class, "null array",
               () -> PLXFreeSurfaceSceneEntity_updateMeshes(s, null, x, y, z, null, null, N, N));
        check(PLXFreeSurfaceSceneEntity_getHeightMap(s, null) == 0, "nothing made by the refused updates");
        PLXFreeSurfaceSceneEntity_updateMeshes(s, null, x, y, z, d, null, N, N);
        check(PLXFreeSurfaceSceneEntity_getHeightMap(s, null) != 0, "a displacement map after the update");
        PLXFreeSurfaceSceneEntity_updateDisplacementCoordinates(s, null, d, N, N);

        setIsEnabledSelectionPass(true);
        c.draw();
        checkColours(c);
        checkPicks(c, 6);
        freeSurfaceMesh();
    }

    static void checkDrawingDefaults(long p) {
        check(PLXGridDrawingProperties_m_eDrawMeshAs_get(p, null) == 1 && PLXGridDrawingProperties_m_bUseGradient_get(p, null)
              && !PLXGridDrawingProperties_m_bUseSolidCells_get(p, null)
              && PLXGridDrawingProperties_m_fContourInterval_get(p, null) == 20
              && PLXGridDrawingProperties_m_fContourOffset_get(p, null) == 0.1f
              && PLXGridDrawingProperties_m_fLightingAmount_get(p, null) == 0.8f
              && PLXGridDrawingProperties_m_bDrawBackSide_get(p, null)
              && MVRVector4_w_get(PLXGridDrawingProperties_m_vWireframeStroke_get(p, null), null) == 1,
              "the drawing defaults");
        PLXGridDrawingProperties_setDrawMeshAsInteger(p, null, 6);
        check(PLXGridDrawingProperties_m_eDrawMeshAs_get(p, null) == 6, "setDrawMeshAsInteger");
        PLXGridDrawingProperties_setDrawMeshAsInteger(0, null, 6);
        PLXGridDrawingProperties_m_eDrawMeshAs_set(p, null, 1);
    }

    // The free surface mesh itself: its arrays are read for its own w x h
    // points; cell and clip-plane indices outside their ranges are refused.
    static void freeSurfaceMesh() {
        final long mesh = new_PLXFreeSurfaceMesh(3, 2, 0, null);
        final float[] six = {0, 1, 2, 0, 1, 2}, flat = new float[6], five = new float[5];
        raises(IndexOutOfBoundsException.class, "incorrect array size",
               () -> PLXFreeSurfaceMesh_fillMesh(mesh, null, six, flat, five));
        PLXFreeSurfaceMesh_fillMesh(mesh, null, six, flat, new float[] {0, 0, 0, 1, 1, 1});
        PLXFreeSurfaceMesh_fillMesh(mesh, null, six, null, flat);
        // Drawn with no surface (a null array built none): nothing, no fault.
        final long properties = new_PLXGridDrawingProperties(), palette = new_PLXFreeSurfaceMeshPaletteParams();
        PLXFreeSurfaceMesh_render(mesh, null, properties, null, palette, null, 11);
        PLXFreeSurfaceMesh_render(mesh, null, properties, null, palette, null, 4);
        raises(NullPointerException.class, "PLXFreeSurfaceMeshPaletteParams const & reference is null",
               () -> PLXFreeSurfaceMesh_render(mesh, null, properties, null, 0, null, 4));
        delete_PLXFreeSurfaceMeshPaletteParams(palette);
        delete_PLXGridDrawingProperties(properties);
        PLXFreeSurfaceMesh_setCellColorOverride(mesh, null, 1, 0, 0xFF00FF00L);
        raises(IndexOutOfBoundsException.class, "cell index out of range",
               () -> PLXFreeSurfaceMesh_setCellColorOverride(mesh, null, 2, 0, 1));
        raises(IndexOutOfBoundsException.class, "cell index out of range",
               () -> PLXFreeSurfaceMesh_setCellColorOverride(mesh, null, 0, 1, 1));
        final long plane = new_MVRPlane__SWIG_0(0, 1, 0, 0);
        raises(IndexOutOfBoundsException.class, "clip plane index out of range",
               () -> PLXFreeSurfaceMesh_setClipPlane(mesh, null, plane, null, 6));
        PLXFreeSurfaceMesh_setClipPlane(mesh, null, plane, null, 0);
        delete_MVRPlane(plane);
        PLXFreeSurfaceMesh_setOpacity(mesh, null, 0.25f);
        check(PLXFreeSurfaceMesh_getOpacity(mesh, null) == 0.25f, "the free surface mesh's opacity");
        delete_PLXFreeSurfaceMesh(mesh);
        // The free-surface key compares the sizes only.
        long a = new_PLXFreeSurfaceMeshResourceParams(), b = new_PLXFreeSurfaceMeshResourceParams();
        PLXFreeSurfaceMeshResourceParams_m_pSelectionHelper_set(a, null, 99, null);
        check(equalsNative__SWIG_5(a, null, b, null), "helpers take no part");
        PLXFreeSurfaceMeshResourceParams_m_iWidth_set(a, null, 3);
        check(!equalsNative__SWIG_5(a, null, b, null), "widths differ");
        delete_PLXFreeSurfaceMeshResourceParams(a);
        delete_PLXFreeSurfaceMeshResourceParams(b);
    }
}
