package com.android.malvorn;

// An application class without RegisterAssetData(String): the library must
// pass over it silently. The overload of another signature must not be
// called either.
public class MalvornJNILIB {
    public static int s_WrongOverloadCalls = 0;

    public static void RegisterAssetData(byte[] name) { ++s_WrongOverloadCalls; }
}
