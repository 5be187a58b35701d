package com.plexaro.quantoplot.demo;

import static com.plexaro.quantoplot.interop.Plexaro3DNativeJNI.*;

import java.util.ArrayList;
import java.util.List;
import java.util.Locale;

// Where the axis box puts its titles and labels on the screen, found from
// what the binding exposes: the walls the box draws text on
// (PLXAxisCubeEntity_isWallVisible), the box's own copy of the descriptors
// (getDescriptor), the wall transforms and plane sizes of the plane
// calculator, the world's global scale, the camera's projection
// (MVRCamera_transformIntoScreenCoords) and the text widths of a font made
// like the box's own (same face, same pixel size). Each text is placed by
// the box's layout rules for screen-space text drawn unturned (placement 0):
// a label starts at its anchor, the projection of the point the tick end
// and the text offset lie outside its wall's label edge; a title starts
// half its width left of the projection of the point the title offset lies
// outside the middle of that edge, moved away from the wall by the font
// height when it lies below it and past the widest label drawn. A text's
// box runs from its start the width the font reports to the right and one
// glyph cell (the font's pixel size) up.
//
// The label culling's choice (which labels of a crowded axis are left out)
// is the box's own state and is not exposed, so every label of a text wall
// counts as drawn: a superset of what the frame shows. A title is placed
// once past the widest of its axis's labels and once past the narrowest
// (the widest one may be among those left out), and takes the box spanning
// both places.
final class AxisTexts {
    private AxisTexts() {}

    // One text as the frame shows it: a box in pixels, x from the left and y
    // from the bottom edge.
    static final class Text {
        final String text;
        final boolean title;
        final int axis;         // 0 x, 1 y, 2 z
        final String wall;
        final float left, bottom, right, top;

        Text(String text, boolean title, int axis, String wall, float left, float bottom, float right, float top) {
            this.text = text;
            this.title = title;
            this.axis = axis;
            this.wall = wall;
            this.left = left;
            this.bottom = bottom;
            this.right = right;
            this.top = top;
        }

        boolean overlaps(Text o) {
            return left < o.right && o.left < right && bottom < o.top && o.bottom < top;
        }

        String describe() {
            return String.format(Locale.ROOT, "the %s \"%s\" of the %c axis on the %s wall (x %.0f to %.0f, y %.0f to %.0f)",
                                 title ? "title" : "label", text, "xyz".charAt(axis), wall, left, right, bottom, top);
        }
    }

    static final String[] PLANES = {"XY", "ZY", "XZ"};
    // The axes of each plane, first and second.
    static final int[][] PLANE_AXES = {{0, 1}, {2, 1}, {0, 2}};
    // The box's walls (the indexes isWallVisible takes) of each plane: positive, negative.
    static final int[][] PLANE_WALLS = {{2, 3}, {0, 1}, {4, 5}};
    // The wall whose facing puts each axis's labels on the near edge of the plane.
    static final int[][] EDGE_WALLS = {{4, 1}, {4, 2}, {2, 1}};

    // The box's font pixel size for a text style's size.
    static int fontPixelSize(float size) {
        if (!(size >= 1.0f)) return 1;
        if (size >= 256.0f) return 256;
        return (int) size;
    }

    // Projections through the camera; the depth goes through the first element
    // of a scratch matrix, whose address the binding lends.
    static final class Projector {
        final long camera;
        final long scratch = new_MVRMatrix4__SWIG_0();
        final long depth = MVRMatrix4_m_get(scratch, null);
        final int[] sx = new int[1], sy = new int[1];

        Projector(long camera) {
            this.camera = camera;
        }

        // Pixel x and y (y from the bottom) of the plane point (x, y, z) through
        // the wall's text matrix.
        float[] project(long matrix, float x, float y, float z) {
            long p = new_MVRVector3__SWIG_1(x, y, z);
            long q = MVRMatrix4_transformPoint(matrix, null, p, null);
            delete_MVRVector3(p);
            MVRCamera_transformIntoScreenCoords(camera, null, q, null, sx, sy, depth);
            delete_MVRVector3(q);
            return new float[] {sx[0], sy[0]};
        }

        void close() {
            delete_MVRMatrix4(scratch);
        }
    }

    // What the layout needs of one axis of the box's descriptor.
    static final class Axis {
        String title;
        float[] majors;
        String[] labels;        // with their suffixes when every major has one
        float tickEnd, textOffset, titleOffset, verticalOffset;
        boolean labelsEnabled;
        int alignment;
        long font;
        float characterHeight, cellHeight, titleWidth;
        float[] labelWidths;

        static Axis read(long desc) {
            Axis a = new Axis();
            a.title = PLXAxisDescriptor_m_strTitle_get(desc, null);
            long majors = PLXAxisDescriptor_m_afMajors_get(desc, null);
            a.majors = new float[(int) Vectorf_size(majors, null)];
            for (int i = 0; i < a.majors.length; ++i) a.majors[i] = Vectorf_get(majors, null, i);
            long labels = PLXAxisDescriptor_m_astrMajorLabels_get(desc, null);
            long suffixes = PLXAxisDescriptor_m_astrMajorExpLabels_get(desc, null);
            int n = (int) Vectorwstr_size(labels, null);
            boolean withSuffixes = n == Vectorwstr_size(suffixes, null);
            a.labels = new String[n];
            for (int i = 0; i < n; ++i)
                a.labels[i] = Vectorwstr_get(labels, null, i) + (withSuffixes ? Vectorwstr_get(suffixes, null, i) : "");
            a.tickEnd = PLXTickStyle_m_fEnd_get(PLXAxisDescriptor_m_MajorTickStyle_get(desc, null), null);
            a.textOffset = PLXAxisDescriptor_m_fTextOffset_get(desc, null);
            a.titleOffset = PLXAxisDescriptor_m_fTitleOffset_get(desc, null);
            a.verticalOffset = PLXAxisDescriptor_m_fVerticalOffset_get(desc, null);
            a.labelsEnabled = PLXAxisDescriptor_m_bLabelsEnabled_get(desc, null);
            long style = PLXAxisDescriptor_m_TextStyle_get(desc, null);
            a.alignment = PLXTextStyle_m_alignement_get(style, null);
            a.font = new_MVRFont__SWIG_0(PLXTextStyle_m_strFont_get(style, null),
                                         fontPixelSize(PLXTextStyle_m_fSize_get(style, null)), 0, 0);
            a.characterHeight = MVRFont_getCharacterHeight__SWIG_0(a.font, null, '0');
            // A glyph cell is the font's pixel size high, from the text's y up;
            // a suffix is raised by half a cell.
            a.cellHeight = MVRFont_getSize(a.font, null) * (withSuffixes && n > 0 ? 1.5f : 1.0f);
            a.titleWidth = MVRFont_getTextWidth__SWIG_0(a.font, null, a.title);
            a.labelWidths = new float[n];
            for (int i = 0; i < n; ++i) a.labelWidths[i] = MVRFont_getTextWidth__SWIG_0(a.font, null, a.labels[i]);
            return a;
        }
    }

    // One axis on one wall: the box's rules for its edge points, anchors and
    // projections.
    static final class WallAxis {
        Projector projector;
        long matrix;
        boolean second, far;
        float mirror, width, height, z0;
        Axis axis;

        // The plane point at distance a outside the label edge, fraction b along the axis.
        float[] edgePoint(float a, float b) {
            if (!second) return new float[] {-mirror * width * b, far ? height + a : -a};
            return new float[] {far ? -mirror * (a + width) : mirror * a, height * b};
        }

        // The anchor of the label of the major at t.
        float[] labelAnchor(float t) {
            float off = axis.tickEnd + axis.textOffset;
            if (!second) return new float[] {-mirror * t, far ? height + off : -off};
            return new float[] {far ? -mirror * (width + off) : mirror * off, t};
        }

        float[] project(float[] p) {
            return projector.project(matrix, p[0], p[1], z0);
        }

        // The title's start for a widest drawn label of the given width.
        float[] titleStart(float widest) {
            float[] t = project(edgePoint(axis.titleOffset, 0.5f));
            float[] mid = project(edgePoint(0.0f, 0.5f));
            float dx = t[0] - mid[0], dy = t[1] - mid[1];
            float len = (float) Math.sqrt(dx * dx + dy * dy);
            if (len > 0.0f) {
                dx /= len;
                dy /= len;
            }
            float c = axis.characterHeight;
            float x = t[0], y = t[1];
            // Below its wall the title moves away by the font height.
            if (dy < 0.0f) {
                x += dx * c;
                y += dy * c;
            }
            if (widest > 0.0f) {
                float[] l0 = project(edgePoint(axis.textOffset, 0.5f));
                float lx = l0[0] + dx * (widest + c * 0.5f), ly = l0[1] + dy * (widest + c * 0.5f);
                float dL2 = (mid[0] - lx) * (mid[0] - lx) + (mid[1] - ly) * (mid[1] - ly);
                float dT2 = (mid[0] - t[0]) * (mid[0] - t[0]) + (mid[1] - t[1]) * (mid[1] - t[1]);
                if (dT2 <= dL2) {
                    float e = (float) Math.sqrt(dL2 - dT2);
                    x += dx * e;
                    y += dy * e;
                }
            }
            return new float[] {x - axis.titleWidth * 0.5f, y};
        }
    }

    // A row-major matrix for row vectors.
    static long matrix(float[] m) {
        return new_MVRMatrix4__SWIG_1(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9], m[10], m[11], m[12],
                                      m[13], m[14], m[15]);
    }

    // a times b, a new matrix.
    static long product(long a, long b) {
        long r = new_MVRMatrix4__SWIG_0();
        MVRMatrix4_multiply(r, null, a, null, b, null);
        return r;
    }

    // The titles and labels the axis box draws for this camera, after the
    // frames that laid it out. Null, with a line, when a text style is one
    // this check does not measure.
    static List<Text> layout(long cube, long world, long camera) {
        List<Text> texts = new ArrayList<>();
        long cubeDesc = PLXAxisCubeEntity_getDescriptor(cube, null);
        if (!PLXAxisCubeDescriptor_m_bIsAxisCubeVisible_get(cubeDesc, null)) return texts;
        Axis[] axes = {Axis.read(PLXAxisCubeDescriptor_m_xAxisDesc_get(cubeDesc, null)),
                       Axis.read(PLXAxisCubeDescriptor_m_yAxisDesc_get(cubeDesc, null)),
                       Axis.read(PLXAxisCubeDescriptor_m_zAxisDesc_get(cubeDesc, null))};
        int[] labelModes = {PLXAxisCubeDescriptor_m_eXyPlaneDrawLabelsMode_get(cubeDesc, null),
                            PLXAxisCubeDescriptor_m_eZyPlaneDrawLabelsMode_get(cubeDesc, null),
                            PLXAxisCubeDescriptor_m_eZxPlaneDrawLabelsMode_get(cubeDesc, null)};
        long calc = new_PLXAxisPlaneCalculator();
        PLXAxisPlaneCalculator_setSize(calc, null, PLXAxisCubeEntity_getSizeX(cube, null),
                                       PLXAxisCubeEntity_getSizeY(cube, null), PLXAxisCubeEntity_getSizeZ(cube, null));
        float[] widths = {PLXAxisPlaneCalculator_getWidthXY(calc, null), PLXAxisPlaneCalculator_getWidthZY(calc, null),
                          PLXAxisPlaneCalculator_getWidthXZ(calc, null)};
        float[] heights = {PLXAxisPlaneCalculator_getHeightXY(calc, null), PLXAxisPlaneCalculator_getHeightZY(calc, null),
                           PLXAxisPlaneCalculator_getHeightXZ(calc, null)};
        float[] gs = WeatherChart.takeVector(PLXSceneWorld_getGlobalScale(world, null));
        long scale = matrix(new float[] {gs[0], 0, 0, 0, 0, gs[1], 0, 0, 0, 0, gs[2], 0, 0, 0, 0, 1});
        long mirror = matrix(new float[] {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
        Projector projector = new Projector(camera);
        boolean measured = true;
        try {
            for (int plane = 0; plane < 3; ++plane) {
                Axis first = axes[PLANE_AXES[plane][0]], second = axes[PLANE_AXES[plane][1]];
                if (!first.labelsEnabled && !second.labelsEnabled) continue;
                for (int side = 0; side < 2; ++side) {
                    int wallIndex = PLANE_WALLS[plane][side];
                    if (!PLXAxisCubeEntity_isWallVisible(cube, null, wallIndex)) continue;
                    if (first.alignment != 0 || second.alignment != 0) {
                        System.err.printf("mvr_main: the %s wall's texts are not screen-space text drawn unturned; the layout check measures only those%n",
                                          PLANES[plane]);
                        measured = false;
                        continue;
                    }
                    // The wall's text matrix: mirror where the text would read
                    // backwards, the corner frame, the wall, the global scale.
                    float signA = (plane == 0 ? -1.0f : 1.0f) * (side == 0 ? 1.0f : -1.0f);
                    float signB = plane == 1 ? -1.0f : 1.0f;
                    float w = widths[plane], h = heights[plane];
                    long wall = new_MVRMatrix4__SWIG_0();
                    switch (wallIndex) {
                        case 0: PLXAxisPlaneCalculator_applyTransformPositiveZY(calc, null, wall, null); break;
                        case 1: PLXAxisPlaneCalculator_applyTransformNegativeZY(calc, null, wall, null); break;
                        case 2: PLXAxisPlaneCalculator_applyTransformPositiveXY(calc, null, wall, null); break;
                        case 3: PLXAxisPlaneCalculator_applyTransformNegativeXY(calc, null, wall, null); break;
                        case 4: PLXAxisPlaneCalculator_applyTransformPositiveXZ(calc, null, wall, null); break;
                        default: PLXAxisPlaneCalculator_applyTransformNegativeXZ(calc, null, wall, null); break;
                    }
                    long corner = matrix(new float[] {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -w * 0.5f, -h * 0.5f, 0, 1});
                    long wallScaled = product(wall, scale);
                    long m = product(corner, wallScaled);
                    if (signA * signB > 0.0f) {
                        long mirrored = product(mirror, m);
                        delete_MVRMatrix4(m);
                        m = mirrored;
                    }
                    String wallName = PLANES[plane] + (side == 0 ? " positive" : " negative");
                    for (int basis = 0; basis < 2; ++basis) {
                        Axis a = basis == 0 ? first : second;
                        int mode = labelModes[plane];
                        boolean drawn = mode == 0 || mode == (basis == 0 ? 2 : 3);
                        if (!a.labelsEnabled || !drawn) continue;
                        WallAxis wa = new WallAxis();
                        wa.projector = projector;
                        wa.matrix = m;
                        wa.second = basis == 1;
                        wa.far = !PLXAxisCubeEntity_isWallVisible(cube, null, EDGE_WALLS[plane][basis]);
                        wa.mirror = signA * signB;
                        wa.width = w;
                        wa.height = h;
                        wa.z0 = signA * a.verticalOffset;
                        wa.axis = a;
                        addTexts(texts, wa, PLANE_AXES[plane][basis], wallName);
                    }
                    delete_MVRMatrix4(m);
                    delete_MVRMatrix4(wallScaled);
                    delete_MVRMatrix4(corner);
                    delete_MVRMatrix4(wall);
                }
            }
        } finally {
            projector.close();
            delete_MVRMatrix4(mirror);
            delete_MVRMatrix4(scale);
            delete_PLXAxisPlaneCalculator(calc);
            for (Axis a : axes) delete_MVRFont(a.font);
        }
        return measured ? texts : null;
    }

    // The title of one axis on one wall and its labels.
    static void addTexts(List<Text> texts, WallAxis wa, int axisIndex, String wall) {
        Axis a = wa.axis;
        float widest = 0.0f, narrowest = Float.MAX_VALUE;
        for (int i = 0; i < a.majors.length && i < a.labels.length; ++i) {
            widest = Math.max(widest, a.labelWidths[i]);
            if (a.labelWidths[i] > 0.0f) narrowest = Math.min(narrowest, a.labelWidths[i]);
        }
        if (narrowest > widest) narrowest = widest;
        float[] t0 = wa.titleStart(widest), t1 = wa.titleStart(narrowest);
        texts.add(new Text(a.title, true, axisIndex, wall, Math.min(t0[0], t1[0]), Math.min(t0[1], t1[1]),
                           Math.max(t0[0], t1[0]) + a.titleWidth, Math.max(t0[1], t1[1]) + a.cellHeight));
        if (a.majors.length == 0 || a.labels.length != a.majors.length) return;
        for (int i = 0; i < a.majors.length; ++i) {
            float[] p = wa.project(wa.labelAnchor(a.majors[i]));
            texts.add(new Text(a.labels[i], false, axisIndex, wall, p[0], p[1], p[0] + a.labelWidths[i], p[1] + a.cellHeight));
        }
    }

    // Every text whole inside the frame and no label over a title; a line for
    // each text that is not.
    static boolean check(List<Text> texts, int width, int height) {
        boolean ok = true;
        for (Text t : texts) {
            if (t.left < 0.0f || t.bottom < 0.0f || t.right > width || t.top > height) {
                System.err.printf("mvr_main: %s leaves the %d x %d frame%n", t.describe(), width, height);
                ok = false;
            }
        }
        for (Text label : texts) {
            if (label.title) continue;
            for (Text title : texts) {
                if (title.title && label.overlaps(title)) {
                    System.err.printf("mvr_main: %s overlaps %s%n", label.describe(), title.describe());
                    ok = false;
                }
            }
        }
        return ok;
    }
}
