package com.plexaro.quantoplot.interop;

// Loads the test library of KindsTestJNI's natives into the application's
// class loader, as the application loads libmalvorn.so.
public class KindsLoader {
    public static void load(String path) {
        System.load(path);
    }
}
