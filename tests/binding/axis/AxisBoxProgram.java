package com.plexaro.quantoplot.test;

import static com.plexaro.quantoplot.interop.Plexaro3DNativeJNI.*;
import static com.plexaro.quantoplot.test.Checks.*;

// A Java program that describes and draws an axis box through the binding's
// natives alone, the way an application does: a world made active in the
// engine's chart callbacks, a cube descriptor filled field by field (titles,
// majors through the descriptor's own Vectorf, labels through its
// Vectorwstr, styles copied in from records Java makes and deletes again),
// given to an axis cube entity that copies it, and the cube added to the
// world. Each entry returns "" when every check it makes held, else one line
// per failed check. The test that runs it steps the engine and reads the
// pixels in between.
public final class AxisBoxProgram {
    public static final String TEMPERATURE = "Temperature (\u00B0C)";
    public static final float[] SIZES = {300.0f, 200.0f, 300.0f};
    public static final float[][] MAJORS = {{30, 90, 150, 210, 270}, {40, 80, 120, 160}, {50, 150, 250}};
    static final String[][] LABELS = {{"Jan", "Mar", "May", "Jul", "Sep"}, {"10", "20", "30", "40"},
                                      {"2012", "2013", "2014"}};
    static final String[] TITLES = {"Month", TEMPERATURE, "Year"};

    public static long world, cube;

    private AxisBoxProgram() {}

    private static long axis(long cubeDescriptor, int i) {
        switch (i) {
            case 0: return PLXAxisCubeDescriptor_m_xAxisDesc_get(cubeDescriptor, null);
            case 1: return PLXAxisCubeDescriptor_m_yAxisDesc_get(cubeDescriptor, null);
            default: return PLXAxisCubeDescriptor_m_zAxisDesc_get(cubeDescriptor, null);
        }
    }

    // A colour record lent by the binding, filled in place.
    private static void setColour(long colour, float r, float g, float b, float a) {
        MVRColor4_r_set(colour, null, r);
        MVRColor4_g_set(colour, null, g);
        MVRColor4_b_set(colour, null, b);
        MVRColor4_a_set(colour, null, a);
    }

    // One axis: title, length, majors and labels in the descriptor's own
    // vectors, magenta gridlines, yellow 16-pixel text, nothing else drawn.
    private static void describeAxis(long a, int i) {
        PLXAxisDescriptor_m_strTitle_set(a, null, TITLES[i]);
        PLXAxisDescriptor_m_fRangeSize_set(a, null, SIZES[i]);
        long majors = PLXAxisDescriptor_m_afMajors_get(a, null);
        for (float m : MAJORS[i]) Vectorf_add(majors, null, m);
        long labels = PLXAxisDescriptor_m_astrMajorLabels_get(a, null);
        for (String s : LABELS[i]) Vectorwstr_add(labels, null, s);
        PLXAxisDescriptor_m_bBandsEnabled_set(a, null, false);
        PLXAxisDescriptor_m_bBackgroundEnabled_set(a, null, false);
        PLXAxisDescriptor_m_bMinorLinesEnabled_set(a, null, false);
        PLXAxisDescriptor_m_bMajorTicksEnabled_set(a, null, false);
        PLXAxisDescriptor_m_fBorderThickness_set(a, null, 0.0f);
        PLXAxisDescriptor_m_bIsLabelCullingEnabled_set(a, null, false);
        PLXAxisDescriptor_m_bSmoothLabelOverlapAvoidance_set(a, null, false);

        // Styles made by Java are copied in, so they can go at once.
        long line = new_PLXTickStyle();
        setColour(PLXTickStyle_m_vStrokeColor_get(line, null), 1.0f, 0.0f, 1.0f, 1.0f);
        PLXTickStyle_m_fStrokeThickness_set(line, null, 2.0f);
        PLXAxisDescriptor_m_MajorLineStyle_set(a, null, line, null);
        delete_PLXTickStyle(line);
        long text = new_PLXTextStyle();
        PLXTextStyle_m_fSize_set(text, null, 16.0f);
        PLXTextStyle_m_uiARGBColor_set(text, null, 0xFFFFFF00);
        PLXAxisDescriptor_setTextStyle(a, null, text, null);
        delete_PLXTextStyle(text);
    }

    // The world, made active, and the axis box in it.
    public static String build() {
        startReport();
        long callbacks = PLXCallbacks_getCallBacks();
        check(callbacks != 0, "no chart callbacks");
        world = new_PLXSceneWorld();
        PLXSceneWorld_init(world, null);
        PLXCallbacks_setActiveWorld(callbacks, null, world, null);

        long descriptor = new_PLXAxisCubeDescriptor();
        for (int i = 0; i < 3; ++i) describeAxis(axis(descriptor, i), i);
        long xMajors = PLXAxisDescriptor_m_afMajors_get(axis(descriptor, 0), null);
        check(Vectorf_size(xMajors, null) == MAJORS[0].length, "the majors vector is the descriptor's own");

        cube = new_PLXAxisCubeEntity();
        check(PLXAxisCubeEntity_getKind(cube, null) == 0, "kind 0");
        check(PLXAxisCubeEntity_getSizeX(cube, null) == 0.0f, "no size before the first update");
        PLXAxisCubeEntity_setDescriptor(cube, null, descriptor, null);
        // The cube copied it: Java's descriptor may go now.
        delete_PLXAxisCubeDescriptor(descriptor);
        PLXSceneWorld_addEntity(world, null, PLXAxisCubeEntity_SWIGUpcast(cube), null);
        return report();
    }

    // After the engine stepped: the box's size, the wide title, the walls.
    public static String afterFrames() {
        check(PLXAxisCubeEntity_getSizeX(cube, null) == 300.0f, "getSizeX " + PLXAxisCubeEntity_getSizeX(cube, null));
        check(PLXAxisCubeEntity_getSizeY(cube, null) == 200.0f, "getSizeY");
        check(PLXAxisCubeEntity_getSizeZ(cube, null) == 300.0f, "getSizeZ");
        long own = PLXAxisCubeEntity_getDescriptor(cube, null);
        check(own == PLXAxisCubeEntity_getDescriptorPtr(cube, null), "getDescriptor and getDescriptorPtr agree");
        String title = PLXAxisDescriptor_m_strTitle_get(axis(own, 1), null);
        check(TEMPERATURE.equals(title), "the title came back as " + title);
        long labels = PLXAxisDescriptor_m_astrMajorLabels_get(axis(own, 0), null);
        check(Vectorwstr_size(labels, null) == LABELS[0].length, "the cube's labels");
        check("Jan".equals(Vectorwstr_get(labels, null, 0)), "first label");
        // Walls and labels outside their range are refused; nothing changes.
        for (int wall : new int[] {-1, 6}) {
            try {
                PLXAxisCubeEntity_isWallVisible(cube, null, wall);
                check(false, "wall " + wall + " was not refused");
            } catch (IndexOutOfBoundsException e) {
                check(e.getMessage() != null, "a message for wall " + wall);
            }
        }
        try {
            Vectorwstr_set(labels, null, LABELS[0].length, "x");
            check(false, "a label past the end was not refused");
        } catch (IndexOutOfBoundsException e) {
            check("vector index out of range".equals(e.getMessage()), e.getMessage());
        }
        check(Vectorwstr_size(labels, null) == LABELS[0].length, "nothing was added");
        return report();
    }

    // The world's camera in perspective at (x, y, z), looking at the middle
    // of the box's height.
    public static void look(float x, float y, float z) {
        long camera = PLXSceneWorld_getMainCamera(world, null);
        MVRCamera_setProjectionMode(camera, null, 0);
        long v = new_MVRVector3__SWIG_1(x, y, z);
        MVRCamera_setLoc(camera, null, v, null);
        MVRVector3_assign__SWIG_0(v, null, 0.0f, 100.0f, 0.0f);
        MVRCamera_setAt(camera, null, v, null);
        MVRVector3_assign__SWIG_0(v, null, 0.0f, 1.0f, 0.0f);
        MVRCamera_setUp(camera, null, v, null);
        delete_MVRVector3(v);
        MVRCamera_setFovAngle(camera, null, (float) (Math.PI / 3.0));
        MVRCamera_setClipPlanes(camera, null, 10.0f, 4000.0f);
    }

    // The pixel (x from the left, y from the bottom) of a point of the box
    // frame, as the world's camera projects it.
    public static int[] project(float x, float y, float z) {
        long camera = PLXSceneWorld_getMainCamera(world, null);
        long point = new_MVRVector3__SWIG_1(x, y, z);
        // The depth goes into the first float of a scratch vector.
        long depth = new_MVRVector3__SWIG_0();
        int[] px = new int[1], py = new int[1];
        MVRCamera_transformIntoScreenCoords(camera, null, point, null, px, py, depth);
        delete_MVRVector3(depth);
        delete_MVRVector3(point);
        return new int[] {px[0], py[0]};
    }

    public static boolean wallVisible(int wall) {
        return PLXAxisCubeEntity_isWallVisible(cube, null, wall);
    }

    public static void setWallVisible(int wall, boolean visible) {
        PLXAxisCubeEntity_setWallVisible(cube, null, wall, visible);
    }

    // Empties the X labels in the cube's own descriptor: the next frame draws none.
    public static void clearXLabels() {
        long labels = PLXAxisDescriptor_m_astrMajorLabels_get(axis(PLXAxisCubeEntity_getDescriptor(cube, null), 0), null);
        for (int i = 0; i < Vectorwstr_size(labels, null); ++i) Vectorwstr_set(labels, null, i, "");
    }

    public static void destroy() {
        PLXSceneWorld_removeEntity(world, null, PLXAxisCubeEntity_SWIGUpcast(cube), null);
        delete_PLXAxisCubeEntity(cube);
        PLXCallbacks_setActiveWorld(PLXCallbacks_getCallBacks(), null, 0, null);
        delete_PLXSceneWorld(world);
        cube = 0;
        world = 0;
    }
}
