package com.plexaro.quantoplot.demo;

import static com.plexaro.quantoplot.interop.Plexaro3DNativeJNI.*;

import com.android.malvorn.MalvornJNILIB;
import java.io.BufferedReader;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;
import java.util.Locale;
import java.util.regex.Pattern;

// The demo application: a scatter chart of Seattle's weather built the way a
// Java application builds one, through the engine's class (init, step,
// shutdown) and the chart natives of Plexaro3DNativeJNI. x is the day of the
// year, y the day's maximum temperature, z the year, the colour the day's
// weather. Java places the world's camera and projects the points with it.
// Before one frame goes to a PNG file, the axis box's titles and labels are
// projected with the same camera: each must lie whole inside the frame and
// no label over a title (AxisTexts). A frame with the selection pass on then
// picks the data point nearest the camera at its pixel, by its id and by its
// selection record.
public final class WeatherChart {
    static final int WIDTH = 800;
    static final int HEIGHT = 600;
    static final int ENTITY_ID = 1;
    static final int MARKER_TEXTURED_SPRITE = 1;
    // The chart toolkit's circle sprite, from the texture manager's cache.
    static final String CIRCLE_SPRITE = "textures//CircleSprite.dds";
    static final int MAX_ROWS = 100000;
    static final int CAMERA_PROJECTIONMODE_PERSPECTIVE = 0;

    private WeatherChart() {}

    // One row of "seattle-weather.csv": date,precipitation,temp_max,temp_min,wind,weather.
    static final class Day {
        String date;   // yyyy/mm/dd
        int year, dayOfYear;
        float tempMax;
        String weather;
    }

    private static final Pattern DATE = Pattern.compile("(\\d{1,4})/(\\d{1,2})/(\\d{1,2})");
    private static final Pattern NUMBER = Pattern.compile("-?\\d+(\\.\\d+)?");

    static boolean isLeap(int y) {
        return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    }

    static int dayOfYear(int y, int m, int d) {
        final int[] before = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
        return before[m - 1] + d + (m > 2 && isLeap(y) ? 1 : 0);
    }

    // The rows of the file; a line that is not a well-formed row is reported
    // and skipped. At most MAX_ROWS rows are read.
    static List<Day> readWeather(String path) {
        List<Day> days = new ArrayList<>();
        try (BufferedReader in = Files.newBufferedReader(Paths.get(path), StandardCharsets.UTF_8)) {
            String line;
            int lineNumber = 0;
            while ((line = in.readLine()) != null && days.size() < MAX_ROWS) {
                ++lineNumber;
                if (lineNumber == 1 || line.isEmpty()) continue;   // the header
                Day day = parseRow(line);
                if (day == null) {
                    System.err.printf("mvr_main: %s line %d is not a weather row, skipped%n", path, lineNumber);
                    continue;
                }
                days.add(day);
            }
        } catch (IOException e) {
            System.err.printf("mvr_main: cannot read %s (setup.sh installs python3-vega-datasets)%n", path);
            days.clear();
        }
        return days;
    }

    static Day parseRow(String line) {
        String[] fields = line.split(",", -1);
        if (fields.length != 6) return null;
        java.util.regex.Matcher date = DATE.matcher(fields[0]);
        if (!date.matches() || !NUMBER.matcher(fields[2]).matches()) return null;
        int y = Integer.parseInt(date.group(1)), m = Integer.parseInt(date.group(2)), d = Integer.parseInt(date.group(3));
        float temp = Float.parseFloat(fields[2]);
        if (y < 1900 || y > 2100 || m < 1 || m > 12 || d < 1 || d > 31 || temp <= -100.0f || temp >= 100.0f) return null;
        Day day = new Day();
        day.date = fields[0];
        day.year = y;
        day.dayOfYear = dayOfYear(y, m, d);
        day.tempMax = temp;
        day.weather = fields[5];
        return day;
    }

    // Colours (ARGB) of the five kinds of weather; anything else is grey.
    static int weatherColour(String weather) {
        switch (weather) {
            case "sun": return 0xFFFFC21A;
            case "rain": return 0xFF2F6FE0;
            case "drizzle": return 0xFF40D0C8;
            case "fog": return 0xFFA0A0A8;
            case "snow": return 0xFFFFFFFF;
            default: return 0xFF606060;
        }
    }

    // The three components of a vector the binding handed over as a copy, which is then freed.
    static float[] takeVector(long vector) {
        float[] v = {MVRVector3_x_get(vector, null), MVRVector3_y_get(vector, null), MVRVector3_z_get(vector, null)};
        delete_MVRVector3(vector);
        return v;
    }

    // The chart box: 360 along the days of the year, 280 up the temperature,
    // 240 across the four years (the months get the most room, the years the
    // least).
    static final float[] BOX = {360.0f, 280.0f, 240.0f};

    // The world's camera, from the front left and above (28 degrees round
    // from the front, 27 degrees up, 570 away from the point 88 up the
    // middle of the box), sees the whole box with every title and label
    // inside the frame.
    static void placeCamera(long camera) {
        long v;
        MVRCamera_setProjectionMode(camera, null, CAMERA_PROJECTIONMODE_PERSPECTIVE);
        MVRCamera_setLoc(camera, null, v = new_MVRVector3__SWIG_1(-238.0f, 347.0f, -448.0f), null);
        delete_MVRVector3(v);
        MVRCamera_setAt(camera, null, v = new_MVRVector3__SWIG_1(0.0f, 88.0f, 0.0f), null);
        delete_MVRVector3(v);
        MVRCamera_setUp(camera, null, v = new_MVRVector3__SWIG_1(0.0f, 1.0f, 0.0f), null);
        delete_MVRVector3(v);
        MVRCamera_setFovAngle(camera, null, 3.14159265f / 3.2f);
        MVRCamera_setNearClip(camera, null, 10.0f);
        MVRCamera_setFarClip(camera, null, 4000.0f);
    }

    // A colour the binding lends, set in place.
    static void setColour(long colour, float r, float g, float b, float a) {
        MVRColor4_assign(colour, null, r, g, b, a);
    }

    // One axis of the box: its length in world units, the title, how far
    // outside the label edge the title and (past the tick) the labels lie,
    // majors at the given positions with their labels, minors halfway
    // between, a dark red band every other interval, a background on its
    // walls. The vectors are copied into the descriptor, so they go at once.
    static void describeAxis(long axis, float length, String title, float titleOffset, float textOffset,
                             List<Float> majors, List<String> labels) {
        PLXAxisDescriptor_m_fRangeSize_set(axis, null, length);
        PLXAxisDescriptor_m_strTitle_set(axis, null, title);
        PLXAxisDescriptor_m_fTitleOffset_set(axis, null, titleOffset);
        PLXAxisDescriptor_m_fTextOffset_set(axis, null, textOffset);
        long majorsVector = new_Vectorf__SWIG_0();
        long minorsVector = new_Vectorf__SWIG_0();
        long labelsVector = new_Vectorwstr__SWIG_0();
        for (int i = 0; i < majors.size(); ++i) {
            Vectorf_add(majorsVector, null, majors.get(i));
            if (i + 1 < majors.size()) Vectorf_add(minorsVector, null, 0.5f * (majors.get(i) + majors.get(i + 1)));
            Vectorwstr_add(labelsVector, null, labels.get(i));
        }
        PLXAxisDescriptor_setMajors(axis, null, majorsVector, null);
        PLXAxisDescriptor_setMinors(axis, null, minorsVector, null);
        PLXAxisDescriptor_setMajorLabels(axis, null, labelsVector, null);
        delete_Vectorf(majorsVector);
        delete_Vectorf(minorsVector);
        delete_Vectorwstr(labelsVector);
        setColour(PLXAxisDescriptor_m_vBandColor_get(axis, null), 0.30f, 0.10f, 0.10f, 1.0f);
        PLXAxisDescriptor_m_bBackgroundEnabled_set(axis, null, true);
        setColour(PLXAxisDescriptor_m_vBackgroundColor_get(axis, null), 0.13f, 0.14f, 0.19f, 1.0f);
        long minorLines = PLXAxisDescriptor_m_MinorLineStyle_get(axis, null);
        setColour(PLXTickStyle_m_vStrokeColor_get(minorLines, null), 0.35f, 0.35f, 0.4f, 1.0f);
        long text = PLXAxisDescriptor_m_TextStyle_get(axis, null);
        PLXTextStyle_m_fSize_set(text, null, 16.0f);
        PLXTextStyle_m_uiARGBColor_set(text, null, 0xFFF0F0F0);
    }

    static final int[] MONTH_STARTS = {1, 60, 121, 182, 244, 305};
    static final String[] MONTHS = {"Jan", "Mar", "May", "Jul", "Sep", "Nov"};

    // How the planes of the box draw their labels: the two back walls only
    // the temperature (on both, next to the data on either side), the floor
    // the months and the years, each once, along its front edges. Titles go
    // with their labels.
    static final int LABELS_SECOND_AXIS_ONLY = 3;
    static final int LABELS_BOTH_AXES = 0;

    // The axis box over the chart box: months along x, the temperature every
    // 10 degrees along y, the years along z. The month title lies further
    // out than the default 50, clear of the month labels running along the
    // slanting front edge of the floor; the year labels (and so their title)
    // lie a little further out than the default 25, so that the last year
    // ends before the corner where the floor meets the left wall. The cube
    // copies the descriptor.
    static long newAxisBox(float[] box, float tempMin, float tempRange, int firstYear, int lastYear) {
        long descriptor = new_PLXAxisCubeDescriptor();
        List<Float> majors = new ArrayList<>();
        List<String> labels = new ArrayList<>();
        for (int i = 0; i < MONTH_STARTS.length; ++i) {
            majors.add((float) (MONTH_STARTS[i] - 1) / 365.0f * box[0]);
            labels.add(MONTHS[i]);
        }
        describeAxis(PLXAxisCubeDescriptor_m_xAxisDesc_get(descriptor, null), box[0], "Day of the year", 75.0f, 25.0f,
                     majors, labels);
        majors.clear();
        labels.clear();
        for (int t = (int) Math.ceil(tempMin / 10.0f) * 10; t <= tempMin + tempRange; t += 10) {
            majors.add(((float) t - tempMin) / tempRange * box[1]);
            labels.add(Integer.toString(t));
        }
        describeAxis(PLXAxisCubeDescriptor_m_yAxisDesc_get(descriptor, null), box[1], "Maximum temperature (C)", 50.0f,
                     25.0f, majors, labels);
        majors.clear();
        labels.clear();
        float years = lastYear > firstYear ? (float) (lastYear - firstYear) : 1.0f;
        for (int y = firstYear; y <= lastYear; ++y) {
            majors.add((float) (y - firstYear) / years * box[2]);
            labels.add(Integer.toString(y));
        }
        describeAxis(PLXAxisCubeDescriptor_m_zAxisDesc_get(descriptor, null), box[2], "Year", 60.0f, 35.0f, majors, labels);
        PLXAxisCubeDescriptor_m_eXyPlaneDrawLabelsMode_set(descriptor, null, LABELS_SECOND_AXIS_ONLY);
        PLXAxisCubeDescriptor_m_eZyPlaneDrawLabelsMode_set(descriptor, null, LABELS_SECOND_AXIS_ONLY);
        PLXAxisCubeDescriptor_m_eZxPlaneDrawLabelsMode_set(descriptor, null, LABELS_BOTH_AXES);
        long cube = new_PLXAxisCubeEntity();
        PLXAxisCubeEntity_setDescriptor(cube, null, descriptor, null);
        delete_PLXAxisCubeDescriptor(descriptor);
        return cube;
    }

    // Draws the chart of the rows of csvPath into pngPath and checks a pick;
    // 0 when all went well.
    public static int run(String csvPath, String pngPath) {
        List<Day> days = readWeather(csvPath);
        if (days.isEmpty()) return 1;

        MalvornJNILIB.init(WIDTH, HEIGHT, "PLXCallbacks");
        long callbacks = PLXCallbacks_getCallBacks();
        if (callbacks == 0) {
            System.err.println("mvr_main: the engine did not start the chart callbacks");
            MalvornJNILIB.shutdown();
            return 1;
        }

        // The world (the chart box) and a camera looking at it from the front
        // left and above.
        long world = new_PLXSceneWorld();
        PLXSceneWorld_init(world, null);
        long dimensions = new_MVRVector3__SWIG_1(BOX[0], BOX[1], BOX[2]);
        PLXSceneWorld_setWorldDimensions(world, null, dimensions, null);
        delete_MVRVector3(dimensions);
        long camera = PLXSceneWorld_getMainCamera(world, null);
        placeCamera(camera);
        PLXCallbacks_setActiveWorld(callbacks, null, world, null);
        long pipeline = PLXCallbacks_getRenderingPipeline(callbacks, null);
        if (pipeline != 0) ChartHost.setClearColor(pipeline, 0.08f, 0.09f, 0.13f, 1.0f);

        float[] box = takeVector(PLXSceneWorld_getWorldDimensions(world, null));
        float tempMin = Float.MAX_VALUE, tempMax = -Float.MAX_VALUE;
        int firstYear = days.get(0).year, lastYear = days.get(0).year;
        for (Day d : days) {
            tempMin = Math.min(tempMin, d.tempMax);
            tempMax = Math.max(tempMax, d.tempMax);
            firstYear = Math.min(firstYear, d.year);
            lastYear = Math.max(lastYear, d.year);
        }
        float tempRange = tempMax > tempMin ? tempMax - tempMin : 1.0f;
        float years = lastYear > firstYear ? (float) (lastYear - firstYear) : 1.0f;
        int n = days.size();
        float[] x = new float[n], y = new float[n], z = new float[n];
        int[] colours = new int[n];
        for (int i = 0; i < n; ++i) {
            Day d = days.get(i);
            x[i] = (float) (d.dayOfYear - 1) / 365.0f * box[0];
            y[i] = (d.tempMax - tempMin) / tempRange * box[1];
            z[i] = (float) (d.year - firstYear) / years * box[2];
            colours[i] = weatherColour(d.weather);
        }

        long series = new_PLXPoint3DSceneEntity();
        long seriesEntity = PLXPoint3DSceneEntity_SWIGUpcast(series);
        PLXSceneEntity_setEntityId(seriesEntity, null, ENTITY_ID);
        PLXPoint3DSceneEntity_setPointSize(series, null, 9.0f);
        PLXPoint3DSceneEntity_setPointMarkerType(series, null, MARKER_TEXTURED_SPRITE);
        // The circle sprite is the texture manager's: borrowed, never deleted here.
        long circle = MVRTextureManager_aquire__SWIG_2(MVRTextureManager_getInstance(), null, CIRCLE_SPRITE);
        PLXPoint3DSceneEntity_setPointMarkerTexture(series, null, circle, null);
        // The axis box first: its walls lie behind the data.
        long axes = newAxisBox(box, tempMin, tempRange, firstYear, lastYear);
        long axesEntity = PLXAxisCubeEntity_SWIGUpcast(axes);
        PLXSceneWorld_addEntity(world, null, axesEntity, null);
        PLXSceneWorld_addEntity(world, null, seriesEntity, null);
        PLXPoint3DSceneEntity_updateMeshes(series, null, x, y, z, colours, null, n);

        boolean ok = true;
        try {
            // The axis box sizes itself to its ranges in its first update:
            // the second frame shows it whole.
            MalvornJNILIB.step();
            MalvornJNILIB.step();
            // Every title and label this frame shows whole inside it, and no
            // label over a title.
            List<AxisTexts.Text> texts = AxisTexts.layout(axes, world, camera);
            ok = texts != null && AxisTexts.check(texts, WIDTH, HEIGHT);
            // The frame is written also when a text is out of place, to be looked at.
            if (!ChartHost.writePNG(pngPath, WIDTH, HEIGHT)) {
                System.err.printf("mvr_main: the chart could not be drawn or written to %s%n", pngPath);
                ok = false;
            } else {
                System.out.println(pngPath);
                if (!pick(world, camera, seriesEntity, x, y, z, days)) ok = false;
            }
        } finally {
            PLXSceneWorld_removeEntity(world, null, seriesEntity, null);
            PLXSceneWorld_removeEntity(world, null, axesEntity, null);
            delete_PLXPoint3DSceneEntity(series);
            delete_PLXAxisCubeEntity(axes);
            PLXCallbacks_setActiveWorld(callbacks, null, 0, null);
            delete_PLXSceneWorld(world);
            MalvornJNILIB.shutdown();
        }
        return ok ? 0 : 1;
    }

    // A frame with the selection pass on, then the id and the selection record
    // at the pixel of the point nearest the camera: they must name that point
    // of the series.
    static boolean pick(long world, long camera, long seriesEntity, float[] x, float[] y, float[] z, List<Day> days) {
        setIsEnabledSelectionPass(true);
        MalvornJNILIB.step();
        float[] box = takeVector(PLXSceneWorld_getWorldDimensions(world, null));
        float[] scale = takeVector(PLXSceneWorld_getGlobalScale(world, null));
        // The depth of a projection goes through a float address, which Java
        // cannot make: the first element of a scratch matrix lends its own.
        long scratch = new_MVRMatrix4__SWIG_0();
        long depth = MVRMatrix4_m_get(scratch, null);
        int[] sx = new int[1], sy = new int[1];
        int nearest = -1, pickX = 0, pickY = 0;
        float nearestDepth = Float.MAX_VALUE;
        for (int i = 0; i < x.length; ++i) {
            long p = new_MVRVector3__SWIG_1((x[i] - box[0] / 2) * scale[0], y[i] * scale[1], (z[i] - box[2] / 2) * scale[2]);
            MVRCamera_transformIntoScreenCoords(camera, null, p, null, sx, sy, depth);
            delete_MVRVector3(p);
            int px = sx[0], py = sy[0];
            float d = MVRMatrix4__11_get(scratch, null);
            if (px < 0 || py < 0 || px >= WIDTH || py >= HEIGHT) continue;
            if (d < nearestDepth) {
                nearestDepth = d;
                nearest = i;
                pickX = px;
                pickY = py;
            }
        }
        delete_MVRMatrix4(scratch);
        // The selection pass counts y from the top edge.
        int pickYFromTop = HEIGHT - 1 - pickY;
        long id = getSelectionID(pickX, pickYFromTop);
        int[] entity = new int[1], index = new int[1];
        splitSelectionId(id, entity, index);
        // The record names the entity itself; its index counts from 1.
        long info = getSelectionInfo(pickX, pickYFromTop);
        long pickedEntity = PLXSelectionInfo_m_pEntity_get(info, null);
        int pickedIndex = PLXSelectionInfo_m_uiSelectionIndex_get(info, null) - 1;
        delete_PLXSelectionInfo(info);
        StringBuilder line = new StringBuilder(String.format(Locale.ROOT,
                "pick at pixel (%d, %d): id 0x%016x, entity %d, index %d", pickX, pickY, id, entity[0], index[0]));
        if (index[0] >= 0 && index[0] < days.size()) {
            Day d = days.get(index[0]);
            line.append(String.format(Locale.ROOT, ", %s (%s, %.1f C)", d.date, d.weather, d.tempMax));
        }
        System.out.println(line);
        if (nearest < 0 || index[0] != nearest || entity[0] != ENTITY_ID) {
            System.err.printf("mvr_main: the pick gave entity %d index %d, the nearest point is index %d of entity %d%n",
                              entity[0], index[0], nearest, ENTITY_ID);
            return false;
        }
        if (pickedEntity != seriesEntity || pickedIndex != nearest) {
            System.err.printf("mvr_main: the selection record names entity 0x%x index %d, the nearest point is index %d of the series at 0x%x%n",
                              pickedEntity, pickedIndex, nearest, seriesEntity);
            return false;
        }
        return true;
    }
}
