package com.android.other;

// The class path of an application without the engine's Java class.
public class Unrelated {
    public static int value() { return 1; }
}
