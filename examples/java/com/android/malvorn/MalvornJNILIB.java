package com.android.malvorn;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;

// The engine's Java class as the demo application has it. Its natives are
// bound by name from libmalvorn.so (loaded from the path in the system
// property "mvr.library"). RegisterAssetData answers with the bytes of the
// file of that name in the folder named by "mvr.assets" (the packages the
// build made), the way an Android application answers from its assets.
public class MalvornJNILIB {
    static {
        String library = System.getProperty("mvr.library");
        if (library != null) System.load(library);
    }

    public static native void RegisterAsset(String name, byte[] data, int length);

    public static native void init(int width, int height, String callbacksTypeName);
    public static native void step();
    public static native void touchEvent(float x, float y, int action);
    public static native void touchdelta(float dx, float dy);
    public static native void updateOrientation(float x, float y, float z);
    public static native void updateMagneticField(float x, float y, float z);
    public static native void updateAcceleration(float x, float y, float z);
    public static native void updateGyroscope(float x, float y, float z);
    public static native void shutdown();

    // Called by the library for a file it has found nowhere. Only plain file
    // names inside the asset folder are answered.
    public static void RegisterAssetData(String name) {
        String folder = System.getProperty("mvr.assets");
        if (folder == null || name == null || name.isEmpty() || name.contains("/") || name.contains("\\")
                || name.startsWith(".")) {
            return;
        }
        Path path = Paths.get(folder, name);
        try {
            byte[] data = Files.readAllBytes(path);
            RegisterAsset(name, data, data.length);
        } catch (IOException e) {
            // Not an asset of this application: the library logs the miss.
        }
    }
}
