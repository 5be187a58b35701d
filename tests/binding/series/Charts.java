package com.plexaro.quantoplot.test.series;

import static com.plexaro.quantoplot.interop.Plexaro3DNativeJNI.*;
import static com.plexaro.quantoplot.test.Checks.*;

// Every chart type drawn from Java. Each program runs twice: the engine is
// started, the chart built, drawn, checked and picked, its objects deleted
// and the engine shut down; then the engine starts again and the same
// chart is built anew (the second frame is the one saved as a PNG).
public final class Charts {
    private Charts() {}

    // The report of the program's checks ("" when all held).
    public static String run(String chart, String device) {
        startReport();
        for (int session = 0; session < 2; ++session) {
            Chart c = new Chart(device);
            c.last = session == 1;
            c.start();
            try {
                switch (chart) {
                    case "grid": SurfaceCharts.grid(c); break;
                    case "free": SurfaceCharts.free(c); break;
                    case "waterfall": waterfall(c); break;
                    case "points": PointCharts.points(c); break;
                    case "pie": pie(c); break;
                    case "model": model(c); break;
                    case "overlays": overlays(c); break;
                    default: throw new AssertionError("no chart " + chart);
                }
                // The frame a failed check looked at, for a person to see.
                if (failed()) Host.savePng(chart + "_" + device + "_failed");
                c.save(chart);
                c.cleanUp();
            } catch (RuntimeException | Error e) {
                Host.savePng(chart + "_" + device + "_failed");
                throw e;
            } finally {
                c.stop();
            }
        }
        return report();
    }

    // --- waterfall ------------------------------------------------------------

    static void waterfall(Chart c) {
        final int points = 10, slices = 4;
        final float[] x = Chart.floats(points, i -> -135 + 30 * i);
        // Each slice higher than the one in front of it, so that all show.
        final float[] heights = new float[points * slices];
        for (int k = 0; k < slices; ++k)
            for (int i = 0; i < points; ++i) heights[k * points + i] = (float) (40 + 30 * k + 15 * Math.sin(0.7 * i));
        long red = c.gradient(0xFFFF0000, 0xFFFF0000), green = c.gradient(0xFF00FF00, 0xFF00FF00);
        c.perspective(0, 250, -600, 0, 60, 0);
        final long s = new_PLXWaterfallSceneEntity();
        c.own(s, () -> delete_PLXWaterfallSceneEntity(s));
        c.add(PLXWaterfallSceneEntity_SWIGUpcast(s), 11);

        // Before any update: no selection buffer, the conversion gives (0, 0).
        final String tabs = "\t\t\t\t\t\t\t\t";
        final String rest = tabs + " It must be properly initialized by specifying proper number of slices using" + tabs
                            + " PLXWaterfallSceneEntity::UpdateMeshes() method.";
        final String range = "Slice selection buffer isn't initialized or passed index is out of its range." + rest;
        raises(RuntimeException.class, range, () -> PLXWaterfallSceneEntity_selectSlice(s, null, 0));
        raises(RuntimeException.class, "Slice selection buffer isn't initialized." + rest,
               () -> PLXWaterfallSceneEntity_deselectAllSlices(s, null));
        int[] slice = {5}, point = {6};
        PLXWaterfallSceneEntity_convertVertexIdToSliceIndexAndPointIndex(s, null, 37, slice, point);
        check(slice[0] == 0 && point[0] == 0, "conversion before an update");

        PLXWaterfallSceneEntity_setPaletteMode(s, null, 2);
        PLXWaterfallSceneEntity_setClipMode(s, null, 2);
        PLXWaterfallSceneEntity_setStrokeProps(s, null, 0, 0);
        PLXWaterfallSceneEntity_setFillTexture(s, null, red, null);
        PLXWaterfallSceneEntity_setSelectedTexture(s, null, green, null);
        // Counts that do not fit the arrays, or whose product overflows, are
        // refused before anything is pinned.
        raises(IndexOutOfBoundsException.class, "incorrect array size",
               () -> PLXWaterfallSceneEntity_updateMeshes(s, null, x, heights, points, slices + 1, -100, 100, 0));
        raises(IndexOutOfBoundsException.class, "incorrect array size",
               () -> PLXWaterfallSceneEntity_updateMeshes(s, null, x, heights, 65536, 65536, -100, 100, 0));
        raises(NullPointerException.class, "null array",
               () -> PLXWaterfallSceneEntity_updateMeshes(s, null, x, null, points, slices, -100, 100, 0));
        raisesStarting(RuntimeException.class, range, () -> PLXWaterfallSceneEntity_selectSlice(s, null, 0));
        // Markers of an unsupported type are refused by the update that builds them.
        PLXWaterfallSceneEntity_setPointMarkerProps(s, null, 6, 0xFFFFFFFF, 9, 0, null, 0, null);
        raises(RuntimeException.class, "Unexpected point marker type!",
               () -> PLXWaterfallSceneEntity_updateMeshes(s, null, x, heights, points, slices, -100, 100, 0));
        PLXWaterfallSceneEntity_setPointMarkerProps(s, null, 0, 0xFFFFFFFF, 0, 0, null, 0, null);
        PLXWaterfallSceneEntity_updateMeshes(s, null, x, heights, points, slices, -100, 100, 0);
        PLXWaterfallSceneEntity_convertVertexIdToSliceIndexAndPointIndex(s, null, (5L << 32) | 37, slice, point);
        check(slice[0] == 3 && point[0] == 7, "id 37 converts to slice 3, point 7: " + slice[0] + ", " + point[0]);

        setIsEnabledSelectionPass(true);
        c.draw();
        final int[] before = c.frame;
        check(Chart.changed(before, Host.frame()) == 0, "a steady frame");
        int redPixels = 0;
        for (int v : before) redPixels += Chart.r(v) > 200 && Chart.g(v) < 60 ? 1 : 0;
        check(redPixels > 200, "the slices are drawn in the fill palette: " + redPixels);

        PLXWaterfallSceneEntity_selectSlice(s, null, 2);
        check(PLXWaterfallSceneEntity_isSliceSelected(s, null, 2), "slice 2 selected");
        check(!PLXWaterfallSceneEntity_isSliceSelected(s, null, 1), "slice 1 not selected");
        for (int bad : new int[] {4, -1})
            raisesStarting(RuntimeException.class, range, () -> PLXWaterfallSceneEntity_selectSlice(s, null, bad));
        c.draw();
        // Only slice 2 changes: every changed pixel turns from the fill to
        // the selected palette, and picks as slice 2 of this series.
        int changed = 0;
        for (int y = 0; y < Chart.H; ++y)
            for (int xx = 0; xx < Chart.W; ++xx) {
                int was = before[y * Chart.W + xx], now = c.rgba(xx, y);
                if ((was & 0xFFFFFF) == (now & 0xFFFFFF)) continue;
                ++changed;
                check(Chart.r(was) > Chart.g(was) && Chart.g(now) > Chart.r(now),
                      "pixel (" + xx + ", " + y + ") " + Chart.text(was) + " -> " + Chart.text(now));
                if (changed % 7 == 0) {
                    long id = getSelectionID(xx, y);
                    check((id >>> 32) == 11, "a recoloured pixel picks the waterfall: " + Long.toHexString(id));
                }
            }
        check(changed > 100, "slice 2 recoloured: " + changed + " pixels");
        PLXWaterfallSceneEntity_deselectSlice(s, null, 2);
        c.draw();
        check(Chart.changed(before, c.frame) == 0, "deselected, the frame is as before");
        PLXWaterfallSceneEntity_selectSlice(s, null, 2);
        c.draw();
    }

    // --- pie --------------------------------------------------------------------

    static void pie(Chart c) {
        c.perspective(0, 450, -250, 0, 0, 0);
        c.light(0, -1, 0.3f);
        final long s = new_PLXPieSceneEntity();
        c.own(s, () -> delete_PLXPieSceneEntity(s));
        c.add(PLXPieSceneEntity_SWIGUpcast(s), 12);
        check(PLXPieSceneEntity_getObjectTypeName().equals("PLXPieSceneEntity"), "the pie's type name");
        check(PLXPieSceneEntity_staticClass() == PLXPieSceneEntity_getObjectType(s, null) && PLXPieSceneEntity_staticClass() != 0,
              "one object type");
        PLXPieSceneEntity_forceLink();
        final long mesh = PLXPieSceneEntity_getMesh(s, null);
        check(mesh != 0 && PLXPieSceneEntity_getSectionsCount(s, null) == 0, "a new pie has no sections");
        final float[] sweeps = {0.5f, 0.3f, 0.2f};
        final int[][] colours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
        float start = 0;
        final float[] middles = new float[3];
        for (int i = 0; i < 3; ++i) {
            long colour = new_MVRColor4__SWIG_1(colours[i][0] / 255f, colours[i][1] / 255f, colours[i][2] / 255f, 1);
            PLXPieSceneEntity_createSection(s, null, 0, 120, 0, 120, sweeps[i], start, 30, colour, null);
            delete_MVRColor4(colour);
            middles[i] = start + (float) (Math.PI * sweeps[i]);
            start += (float) (2 * Math.PI * sweeps[i]);
        }
        raises(NullPointerException.class, "Attempt to dereference null MVRColor4 const",
               () -> PLXPieSceneEntity_createSection(s, null, 0, 1, 0, 1, 0.1f, 0, 1, 0, null));
        check(PLXPieSceneEntity_getSectionsCount(s, null) == 3, "three sections");
        check(PLXPieSceneEntity_getMesh(s, null) == mesh, "the same pie mesh");

        setIsEnabledSelectionPass(true);
        c.draw();
        int background = c.rgba(2, Chart.H - 3);
        for (int i = 0; i < 3; ++i) {
            int[] xy = c.project((float) Math.cos(middles[i]) * 70, 15, (float) Math.sin(middles[i]) * 70);
            int colour = c.rgba(xy);
            check((colour & 0xFFFFFF) != (background & 0xFFFFFF), "section " + i + " is drawn");
            int strongest = Math.max(Chart.r(colour), Math.max(Chart.g(colour), Chart.b(colour)));
            int own = i == 0 ? Chart.r(colour) : i == 1 ? Chart.g(colour) : Chart.b(colour);
            check(own == strongest && own > 0, "section " + i + " in its colour: " + Chart.text(colour));
            long id = Chart.pick(xy);
            check(id == ((12L << 32) | i), "section " + i + " picks as " + Long.toHexString(id));
        }
    }

    // --- model ------------------------------------------------------------------

    static void model(Chart c) {
        // One unit a pixel, the origin at the bottom-left corner; the light
        // along the view, onto the faces the camera sees.
        c.light(0, 0, 1);
        c.camera(true, Chart.W, Chart.H, Chart.W / 2f, Chart.H / 2f, 0, Chart.W / 2f, Chart.H / 2f, 1, 0, 1, 0);
        final String name = "models//UnitCube.dae.mvn";
        final long s = new_PLXModelSceneEntity__SWIG_1(name);
        c.own(s, () -> delete_PLXModelSceneEntity(s));
        c.add(PLXModelSceneEntity_SWIGUpcast(s), 13);
        check(PLXModelSceneEntity_getModelName(s, null).equals(name), "the model's name");
        check(PLXModelSceneEntity_getObjectTypeName(s, null).equals("PLXModelSceneEntity"), "the model's type name");
        check(PLXModelSceneEntity_staticClass() == PLXModelSceneEntity_getObjectType(s, null), "one object type");
        long v = Chart.vector(60, 60, 60);
        PLXModelSceneEntity_setScale(s, null, v, null);
        MVRVector3_assign__SWIG_0(v, null, 160, 128, 100);
        PLXModelSceneEntity_setPosition(s, null, v, null);
        delete_MVRVector3(v);
        raises(NullPointerException.class, "MVRVector3 const & reference is null",
               () -> PLXModelSceneEntity_setPosition(s, null, 0, null));
        long red = new_MVRColor4__SWIG_1(1, 0, 0, 1);
        PLXModelSceneEntity_setDiffuseColor(s, null, red, null);
        check(PLXModelSceneEntity_getKind(s, null) == 0, "an opaque model");
        check(PLXModelSceneEntity_m_pTexture_get(s, null) == 0, "no override texture");
        c.draw();
        int centre = c.rgba(c.project(160, 128, 100));
        check(Chart.r(centre) > 40 && Chart.r(centre) > Chart.g(centre) && Chart.r(centre) > Chart.b(centre),
              "the cube in its diffuse colour: " + Chart.text(centre));
        check(Chart.near(c.rgba(10, 10), Chart.r(c.background()), Chart.g(c.background()), Chart.b(c.background()), 0),
              "nothing far from the cube");
        // The kind follows the colour's alpha, set or written through the field.
        MVRColor4_a_set(red, null, 0.5f);
        PLXModelSceneEntity_setDiffuseColor(s, null, red, null);
        check(PLXModelSceneEntity_getKind(s, null) == 1, "a transparent model");
        MVRColor4_a_set(PLXModelSceneEntity_m_vDiffuseColor_get(s, null), null, 1);
        check(PLXModelSceneEntity_getKind(s, null) == 0, "opaque again through the field");
        delete_MVRColor4(red);
        c.draw();
    }

    // --- overlays ---------------------------------------------------------------

    static void overlays(Chart c) {
        c.perspective(0, 100, -600, 0, 100, 0);
        PLXCallbacks_setDrawXyzGizmo(c.callbacks, null, false);
        PLXCallbacks_setDrawFps(c.callbacks, null, false);
        c.draw();
        final int[] empty = c.frame;
        final long gizmo = new_PLXXyzGizmoEntity();
        c.own(gizmo, () -> delete_PLXXyzGizmoEntity(gizmo));
        c.add(PLXXyzGizmoEntity_SWIGUpcast(gizmo), 14);
        check(!PLXXyzGizmoEntity_getOverrideEnableGizmo(gizmo, null), "the override starts off");
        check(PLXXyzGizmoEntity_getLabelXText(gizmo, null).equals("X"), "label X");
        check(PLXXyzGizmoEntity_getLabelsFontSize(gizmo, null) == 8, "labels font size 8");
        check(PLXXyzGizmoEntity_getAxisLength(gizmo, null) == 30, "axis length 30");
        check(PLXXyzGizmoEntity_getKind(gizmo, null) == 3, "a 2D overlay");
        long yellow = new_MVRColor3__SWIG_1(1, 1, 0);
        PLXXyzGizmoEntity_getLabelZColor__SWIG_1(gizmo, null, yellow, null);
        delete_MVRColor3(yellow);
        long z = PLXXyzGizmoEntity_getLabelZColor__SWIG_0(gizmo, null);
        check(MVRColor3_r_get(z, null) == 1 && MVRColor3_g_get(z, null) == 1 && MVRColor3_b_get(z, null) == 0,
              "the Z colour set through the second getLabelZColor");
        delete_MVRColor3(z);
        PLXXyzGizmoEntity_setLabelXText(gizmo, null, new String("east"));
        System.gc();
        check(PLXXyzGizmoEntity_getLabelXText(gizmo, null).equals("east"), "the label keeps its own text");
        PLXXyzGizmoEntity_setAxisLength(gizmo, null, 60);
        PLXXyzGizmoEntity_setLineThickness(gizmo, null, 4);
        c.draw();
        check(Chart.changed(empty, c.frame) == 0, "no gizmo while neither switch is on");
        PLXXyzGizmoEntity_setOverrideEnableGizmo(gizmo, null, true);
        c.draw();
        final int[] withGizmo = c.frame;
        check(Chart.changed(empty, withGizmo) > 100, "the gizmo drawn by its own switch");
        // The callbacks' switch alone draws the same gizmo.
        PLXXyzGizmoEntity_setOverrideEnableGizmo(gizmo, null, false);
        PLXCallbacks_setDrawXyzGizmo(c.callbacks, null, true);
        c.draw();
        check(Chart.changed(withGizmo, c.frame) == 0, "the gizmo drawn by the callbacks' switch");
        PLXCallbacks_setDrawXyzGizmo(c.callbacks, null, false);
        PLXXyzGizmoEntity_setOverrideEnableGizmo(gizmo, null, true);

        final long fps = new_PLXFpsEntity();
        c.own(fps, () -> delete_PLXFpsEntity(fps));
        c.add(PLXFpsEntity_SWIGUpcast(fps), 15);
        check(PLXFpsEntity_getFontName(fps, null).equals("arial") && PLXFpsEntity_getFontSize(fps, null) == 32,
              "the frame counter's font");
        long white = PLXFpsEntity_getTextColor(fps, null);
        check(MVRColor3_r_get(white, null) == 1 && MVRColor3_b_get(white, null) == 1, "white text");
        delete_MVRColor3(white);
        PLXFpsEntity_setTextColor__SWIG_1(fps, null, 1, 0, 1);
        c.draw();
        check(Chart.changed(withGizmo, c.frame) == 0, "no frame counter while its switch is off");
        PLXXyzGizmoEntity_setOverrideEnableGizmo(gizmo, null, false);
        PLXCallbacks_setDrawFps(c.callbacks, null, true);
        c.draw();
        int text = 0;
        for (int v : c.frame) text += Chart.r(v) > 200 && Chart.g(v) < 60 && Chart.b(v) > 200 ? 1 : 0;
        check(text > 20, "the frame rate printed in magenta: " + text + " pixels");
    }
}
