package com.plexaro.quantoplot.test.series;

import static com.plexaro.quantoplot.interop.Plexaro3DNativeJNI.*;
import static com.plexaro.quantoplot.test.Checks.*;

import com.android.malvorn.MalvornJNILIB;

// One session of a chart program: the engine started the way the
// application starts it, the chart callbacks, a world made active, and
// helpers for its pixels and picks (the checks are Checks').
final class Chart {
    static final int W = 320, H = 256;

    final String device;
    long callbacks, world;
    int[] frame;

    // What the program made: deleted in reverse order by cleanUp (entities
    // and records), then the textures, all before the engine stops.
    private final java.util.ArrayList<Runnable> deleters = new java.util.ArrayList<>();
    private final java.util.ArrayList<Long> textures = new java.util.ArrayList<>();

    Chart(String device) { this.device = device; }

    void own(long object, Runnable delete) {
        check(object != 0, "a new_ native gave no object");
        deleters.add(delete);
    }
    void keep(long... made) {
        for (long t : made) {
            check(t != 0, "no texture made");
            textures.add(t);
        }
    }
    void cleanUp() {
        for (int i = deleters.size() - 1; i >= 0; --i) deleters.get(i).run();
        deleters.clear();
        for (long t : textures) delete_MVRTexture(t);
        textures.clear();
        if (clamp != 0) delete_MVRSamplerState(clamp);
        clamp = 0;
    }

    // A 256 x 1 palette from the low to the high colour (ARGB words), made
    // from a direct buffer and sampled clamped; Java owns it (deleted by
    // cleanUp after the series that draw it). The chart's surface and
    // waterfall effects read a palette texel as .bgra (as the texture
    // manager's gradients are laid out), so each texel holds the bytes blue,
    // green, red, alpha of an RGBA8 texture.
    private long clamp;
    long gradient(int low, int high) {
        java.nio.ByteBuffer texels = java.nio.ByteBuffer.allocateDirect(256 * 4);
        for (int i = 0; i < 256; ++i) {
            float t = i / 255f;
            for (int shift : new int[] {0, 8, 16, 24})
                texels.put((byte) Math.round((1 - t) * ((low >>> shift) & 0xFF) + t * ((high >>> shift) & 0xFF)));
        }
        long texture = new_MVRTexture__SWIG_0();
        MVRTexture_create__SWIG_1(texture, null, 256, 1, 1, 2, texels, false);
        if (clamp == 0) {
            long descriptor = new_MVRSamplerDescriptor();
            MVRSamplerDescriptor_m_AddressModeU_set(descriptor, null, 2);
            MVRSamplerDescriptor_m_AddressModeV_set(descriptor, null, 2);
            clamp = new_MVRSamplerState__SWIG_1(descriptor, null);
            delete_MVRSamplerDescriptor(descriptor);
        }
        MVRTexture_setSamplerState(texture, null, clamp, null);
        keep(texture);
        return texture;
    }

    // The direction the chart's main light shines along.
    void light(float x, float y, float z) {
        long light = PLXCallbacks_getMainLight(callbacks, null);
        check(light != 0, "the chart has a main light");
        MVRVector4_assign__SWIG_0(MVRDirectionalLight_m_Direction_get(light, null), null, x, y, z, 0);
    }

    boolean es2() { return !device.equals("ES3"); }

    void start() {
        MalvornJNILIB.init(W, H, "PLXCallbacks");
        Host.disableDither();
        callbacks = PLXCallbacks_getCallBacks();
        check(callbacks != 0, "the engine has no chart callbacks");
        world = new_PLXSceneWorld();
        PLXSceneWorld_init(world, null);
        PLXCallbacks_setActiveWorld(callbacks, null, world, null);
    }

    // The world is deleted after its entities (deleted by the program), then
    // the engine stops.
    void stop() {
        setIsEnabledSelectionPass(false);
        delete_PLXSceneWorld(world);
        world = 0;
        MalvornJNILIB.shutdown();
    }

    // Adds an entity (its PLXSceneEntity address) with its chart id.
    void add(long entity, int id) {
        PLXSceneEntity_setEntityId(entity, null, id);
        PLXSceneWorld_addEntity(world, null, entity, null);
    }

    // Two steps (the first frame settles the camera and the lists), then the
    // frame is read back.
    void draw() {
        MalvornJNILIB.step();
        MalvornJNILIB.step();
        frame = Host.frame();
    }

    // The frame as the chart's PNG, in the last session only (once).
    boolean last, saved;
    void save(String name) {
        if (!last || saved) return;
        check(Host.savePng(name + "_" + device), "the PNG of " + name + " was not written");
        saved = true;
    }

    // The world's main camera: orthographic over orthoW x orthoH units, or
    // perspective (60 degrees); from the eye to the target, with the up vector.
    void camera(boolean ortho, float orthoW, float orthoH, float ex, float ey, float ez, float ax, float ay, float az,
                float ux, float uy, float uz) {
        long camera = PLXSceneWorld_getMainCamera(world, null);
        check(camera != 0, "the world has a main camera");
        MVRCamera_m_ProjectionMode_set(camera, null, ortho ? 1 : 0);
        MVRCamera_m_fOrthoWidth_set(camera, null, orthoW);
        MVRCamera_m_fOrthoHeight_set(camera, null, orthoH);
        MVRVector3_assign__SWIG_0(MVRCamera_m_Loc_get(camera, null), null, ex, ey, ez);
        MVRVector3_assign__SWIG_0(MVRCamera_m_At_get(camera, null), null, ax, ay, az);
        MVRVector3_assign__SWIG_0(MVRCamera_m_Up_get(camera, null), null, ux, uy, uz);
        MVRCamera_m_fFovAngle_set(camera, null, (float) (Math.PI / 3));
        MVRCamera_m_fNearClip_set(camera, null, 1);
        MVRCamera_m_fFarClip_set(camera, null, 4000);
    }
    // Views: straight down on the XZ plane (x to the right, z up the screen),
    // orthographic over w x h units; or in perspective from the eye.
    void topDown(float w, float h) { camera(true, w, h, 0, 1000, 0, 0, 0, 0, 0, 0, 1); }
    void perspective(float ex, float ey, float ez, float ax, float ay, float az) {
        camera(false, 0, 0, ex, ey, ez, ax, ay, az, 0, 1, 0);
    }

    // The pixel {x from the left, y from the top} of a point of the world's
    // space (the world's global scale applied, as its draws apply it), and
    // of a data point (the series place their data with the world's centre
    // at x 150, z 150).
    int[] project(float x, float y, float z) {
        long camera = PLXSceneWorld_getMainCamera(world, null);
        long scale = PLXSceneWorld_getGlobalScale(world, null);
        long point = new_MVRVector3__SWIG_1(x * MVRVector3_x_get(scale, null), y * MVRVector3_y_get(scale, null),
                                            z * MVRVector3_z_get(scale, null));
        // The depth goes to a native float: the first element of a scratch matrix.
        long scratch = new_MVRMatrix4__SWIG_0();
        int[] px = {0}, py = {0};
        MVRCamera_transformIntoScreenCoords(camera, null, point, null, px, py, MVRMatrix4_m_get(scratch, null));
        delete_MVRMatrix4(scratch);
        delete_MVRVector3(point);
        delete_MVRVector3(scale);
        return new int[] {px[0], H - 1 - py[0]};
    }
    int[] projectData(float x, float y, float z) { return project(x - 150, y, z - 150); }

    int rgba(int x, int y) {
        check(x >= 0 && y >= 0 && x < W && y < H, "pixel (" + x + ", " + y + ") outside the frame");
        return frame[y * W + x];
    }
    int rgba(int[] xy) { return rgba(xy[0], xy[1]); }
    static int r(int c) { return c & 0xFF; }
    static int g(int c) { return (c >> 8) & 0xFF; }
    static int b(int c) { return (c >> 16) & 0xFF; }
    static String text(int c) { return "(" + r(c) + ", " + g(c) + ", " + b(c) + ")"; }
    static boolean near(int c, int rr, int gg, int bb, int tolerance) {
        return Math.abs(r(c) - rr) <= tolerance && Math.abs(g(c) - gg) <= tolerance && Math.abs(b(c) - bb) <= tolerance;
    }
    int background() { return rgba(1, 1); }

    // The pixels that differ between two frames.
    static int changed(int[] a, int[] b) {
        int n = 0;
        for (int i = 0; i < a.length; ++i) n += (a[i] & 0xFFFFFF) != (b[i] & 0xFFFFFF) ? 1 : 0;
        return n;
    }

    // The 64-bit selection id under a pixel (y from the top) of the frame
    // that the selection pass drew.
    static long pick(int[] xy) { return getSelectionID(xy[0], xy[1]); }

    static float[] floats(int n, java.util.function.IntToDoubleFunction f) {
        float[] a = new float[n];
        for (int i = 0; i < n; ++i) a[i] = (float) f.applyAsDouble(i);
        return a;
    }

    static long vector(float x, float y, float z) { return new_MVRVector3__SWIG_1(x, y, z); }
    static long range(float min, float max) { return new_PLXAxisRange__SWIG_1(min, max, max - min); }
}
