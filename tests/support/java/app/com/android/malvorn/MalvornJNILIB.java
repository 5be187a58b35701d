package com.android.malvorn;

import java.util.ArrayList;
import java.util.HashMap;

// The engine's Java class as the tests' application has it. Its natives are
// bound by name from libmalvorn.so (loaded from the path in the system
// property "mvr.library"). RegisterAssetData answers from a table that the
// tests fill through JNI, the way the application answers from its assets.
public class MalvornJNILIB {
    static {
        String library = System.getProperty("mvr.library");
        if (library != null) System.load(library);
    }

    public static native void RegisterAsset(String name, byte[] data, int length);

    // The engine's entry points.
    public static native void init(int width, int height, String callbacksTypeName);
    public static native void step();
    public static native void touchEvent(float x, float y, int action);
    public static native void touchdelta(float dx, float dy);
    public static native void updateOrientation(float x, float y, float z);
    public static native void updateMagneticField(float x, float y, float z);
    public static native void updateAcceleration(float x, float y, float z);
    public static native void updateGyroscope(float x, float y, float z);
    public static native void shutdown();

    private static final HashMap<String, byte[]> s_Assets = new HashMap<>();
    private static final ArrayList<String> s_Requests = new ArrayList<>();
    private static String s_ThrowFor = null;
    private static String s_NullFor = null;

    // Called by the library for a file it has found nowhere.
    public static void RegisterAssetData(String name) {
        s_Requests.add(name);
        // An application that has no bytes for the name may hand over null.
        if (name.equals(s_NullFor)) RegisterAsset(name, null, 0);
        if (name.equals(s_ThrowFor)) throw new IllegalStateException("asset service unavailable for " + name);
        byte[] data = s_Assets.get(name);
        if (data != null) RegisterAsset(name, data, data.length);
    }

    // Test table.
    public static void putAsset(String name, byte[] data) { s_Assets.put(name, data); }
    public static void throwFor(String name) { s_ThrowFor = name; }
    public static void answerNullFor(String name) { s_NullFor = name; }
    public static String[] requests() { return s_Requests.toArray(new String[0]); }
    public static void reset() {
        s_Assets.clear();
        s_Requests.clear();
        s_ThrowFor = null;
        s_NullFor = null;
    }
}
