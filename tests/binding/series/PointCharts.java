package com.plexaro.quantoplot.test.series;

import static com.plexaro.quantoplot.interop.Plexaro3DNativeJNI.*;
import static com.plexaro.quantoplot.test.Checks.*;

// A point-line, an impulse and a column series side by side, seen from the
// front: each one's pixels stand at its data's projected places, and each
// picks back as its own id and point.
final class PointCharts {
    private PointCharts() {}

    static final int RED = 0xFFFF0000, GREEN = 0xFF00FF00, BLUE = 0xFF0000FF, MAGENTA = 0xFFFF00FF;

    static void points(Chart c) {
        c.perspective(0, 100, -350, 0, 100, 0);
        // The light travels along the view, onto the faces the camera sees:
        // the instanced spheres and columns are lit as a model series is.
        c.light(0, 0, 1);

        // Point-line: red markers joined by a green line.
        final long pl = new_PLXPointLine3DSceneEntity();
        c.own(pl, () -> delete_PLXPointLine3DSceneEntity(pl));
        c.add(PLXPointLine3DSceneEntity_SWIGUpcast(pl), 7);
        final long scatter = PLXPointLine3DSceneEntity_getPointEntity(pl, null);
        check(scatter != 0 && scatter == PLXPointLine3DSceneEntity_getPointEntity(pl, null), "one scatter child");
        check(PLXPointLine3DSceneEntity_getLineEntity(pl, null) != 0, "a line child");
        PLXPointLine3DSceneEntity_setStrokeColor(pl, null, GREEN);
        check(PLXPoint3DSceneEntity_getPointColor(scatter, null) == GREEN, "the stroke colour reaches the points");
        // The child's own natives change the composite's points.
        PLXPoint3DSceneEntity_setPointSize(scatter, null, 14);
        check(PLXPointLine3DSceneEntity_getPointSize(pl, null) == 14, "the point size through the child");
        PLXPointLine3DSceneEntity_setLineStrokeThickness(pl, null, 3);
        PLXPointLine3DSceneEntity_setIsLineStrips(pl, null, true);
        final float[] plx = {30, 75, 120}, ply = {150, 150, 150}, plz = {150, 150, 150};
        final int[] plColours = {RED, RED, RED};
        raises(IndexOutOfBoundsException.class, "incorrect array size",
               () -> PLXPointLine3DSceneEntity_updateMeshes(pl, null, plx, ply, plz, plColours, null, null, 4));
        raises(NullPointerException.class, "null array",
               () -> PLXPointLine3DSceneEntity_updateMeshes(pl, null, plx, null, plz, plColours, null, null, 3));
        // An unsupported marker type comes out of the update as the scatter
        // child raises it; with a supported one the update goes through.
        PLXPointLine3DSceneEntity_setPointMarkerType(pl, null, 7);
        raises(RuntimeException.class, "Unexpected point marker type!",
               () -> PLXPointLine3DSceneEntity_updateMeshes(pl, null, plx, ply, plz, plColours, null, null, 3));
        PLXPointLine3DSceneEntity_setPointMarkerType(pl, null, 0);
        check(PLXPointLine3DSceneEntity_getPointMarkerType(pl, null) == 0, "sprite markers");
        PLXPointLine3DSceneEntity_updateMeshes(pl, null, plx, ply, plz, plColours, null, null, 3);

        // Impulse: blue spheres on magenta cylinders.
        final long im = new_PLXImpulseSceneEntity();
        c.own(im, () -> { if (!impulseDeleted) delete_PLXImpulseSceneEntity(im); });
        impulseDeleted = false;
        c.add(PLXImpulseSceneEntity_SWIGUpcast(im), 8);
        check(PLXImpulseSceneEntity_getColumnColor(im, null) == -1, "white columns on a new impulse series");
        PLXImpulseSceneEntity_setPointColor(im, null, BLUE);
        PLXImpulseSceneEntity_setColumnColor(im, null, MAGENTA);
        PLXImpulseSceneEntity_setPointSize(im, null, 30);
        PLXImpulseSceneEntity_setColumnSize(im, null, 6);
        final float[] imx = {170, 215}, imy = {70, 110}, imz = {150, 150};
        PLXImpulseSceneEntity_updateMeshes(im, null, imx, imy, imz, null, null, null, 2);

        // Columns: green cubes of the toolkit's template.
        final long co = new_PLXColumnsSceneEntity(false);
        c.own(co, () -> delete_PLXColumnsSceneEntity(co));
        c.add(PLXColumnsSceneEntity_SWIGUpcast(co), 9);
        check(PLXColumnsSceneEntity_getKind(co, null) == 0, "columns are opaque");
        final float[] cox = {260}, coy = {100}, coz = {150}, scales = {1};
        PLXColumnsSceneEntity_updateMeshes(co, null, cox, coy, coz, scales, new int[] {GREEN}, 1);
        check(PLXColumnsSceneEntity_getMesh(co, null) == 0, "no instances without an instance mesh");
        PLXColumnsSceneEntity_setInstanceMesh(co, null, Host.templateMesh(0), null);
        check(PLXColumnsSceneEntity_getInstanceMesh(co, null) == Host.templateMesh(0), "the template borrowed");
        PLXColumnsSceneEntity_setInstanceSize(co, null, 30);
        raises(IndexOutOfBoundsException.class, "incorrect array size",
               () -> PLXColumnsSceneEntity_updateMeshes(co, null, cox, coy, coz, new float[0], null, 1));
        PLXColumnsSceneEntity_updateMeshes(co, null, cox, coy, coz, scales, new int[] {GREEN}, 1);
        check(PLXColumnsSceneEntity_getMesh(co, null) != 0, "an instances mesh");
        raises(NullPointerException.class, "null array", () -> PLXColumnsSceneEntity_updateHeightMap(co, null, 4, null));
        raises(IndexOutOfBoundsException.class, "incorrect array size",
               () -> PLXColumnsSceneEntity_updateHeightMap(co, null, 65536, new float[16]));

        setIsEnabledSelectionPass(true);
        c.draw();
        final int background = c.background();
        for (int i = 0; i < 3; ++i) {
            int[] xy = c.projectData(plx[i], ply[i], plz[i]);
            int[] above = {xy[0], xy[1] - 4};
            check(Chart.near(c.rgba(above), 255, 0, 0, 0), "marker " + i + ": " + Chart.text(c.rgba(above)));
            check(Chart.pick(above) == ((7L << 32) | i), "marker " + i + " picks as " + Long.toHexString(Chart.pick(above)));
        }
        int[] line = c.projectData((plx[0] + plx[1]) / 2, 150, 150);
        check(Chart.near(c.rgba(line), 0, 255, 0, 0), "the line between the markers: " + Chart.text(c.rgba(line)));
        final int[][] spheres = new int[2][];
        for (int i = 0; i < 2; ++i) {
            spheres[i] = c.projectData(imx[i], imy[i], imz[i]);
            // Lit spheres (their shade depends on the light): drawn where the
            // point lies, and picked as the impulse series' point.
            check((c.rgba(spheres[i]) & 0xFFFFFF) != (background & 0xFFFFFF), "sphere " + i + " drawn");
            // Beside the column through its centre, the sphere in its colour.
            int side = c.rgba(spheres[i][0] + 6, spheres[i][1]);
            check(Chart.b(side) > 2 * Chart.r(side) && Chart.b(side) > 2 * Chart.g(side), "sphere " + i + ": " + Chart.text(side));
            // Its near side faces the light: brighter than the ambient light alone.
            check(Chart.b(side) > 150, "sphere " + i + " lit: " + Chart.text(side));
            check(Chart.pick(spheres[i]) == ((8L << 32) | i), "sphere " + i + " picks as " + Long.toHexString(Chart.pick(spheres[i])));
        }
        int[] box = c.projectData(cox[0], coy[0], coz[0]);
        int boxColour = c.rgba(box);
        check(Chart.g(boxColour) > Chart.r(boxColour) && Chart.g(boxColour) > Chart.b(boxColour), "the column: " + Chart.text(boxColour));
        check(Chart.g(boxColour) > 150, "the column's near face lit: " + Chart.text(boxColour));
        check(Chart.pick(box) == (9L << 32), "the column picks as " + Long.toHexString(Chart.pick(box)));
        check((c.rgba(5, Chart.H - 5) & 0xFFFFFF) == (background & 0xFFFFFF), "the corner is background");

        // The impulse series deleted from Java while it is in the world and
        // its ids are on the screen: the next frame draws the rest.
        c.save("points");
        delete_PLXImpulseSceneEntity(im);
        impulseDeleted = true;
        c.draw();
        for (int i = 0; i < 2; ++i) {
            check((c.rgba(spheres[i]) & 0xFFFFFF) == (c.background() & 0xFFFFFF), "deleted sphere " + i + " gone");
            check(Chart.pick(spheres[i]) == 0, "deleted sphere " + i + " picks nothing");
        }
        int[] above = c.projectData(plx[1], ply[1], plz[1]);
        above[1] -= 4;
        check(Chart.near(c.rgba(above), 255, 0, 0, 0), "the point-line still drawn");
        check(Chart.pick(above) == ((7L << 32) | 1), "and picked");
        check(Chart.pick(box) == (9L << 32), "the column still picked");
    }

    static boolean impulseDeleted;
}
