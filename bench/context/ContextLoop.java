package com.plexaro.quantoplot.interop;

// The Java loops of bench_native_context: n calls of one native of each
// context. Loads the benchmark's library of ContextBenchJNI's natives.
public class ContextLoop {
  public static void load(String path) {
    System.load(path);
  }

  // kind 0: value (no check), 1: object, 2: engine.
  public static float getSizes(int kind, long s, int n) {
    float f = 0;
    switch (kind) {
      case 0: for (int i = 0; i < n; ++i) f += ContextBenchJNI.valueGetPointSize(s, null); break;
      case 1: for (int i = 0; i < n; ++i) f += ContextBenchJNI.objectGetPointSize(s, null); break;
      default: for (int i = 0; i < n; ++i) f += ContextBenchJNI.engineGetPointSize(s, null); break;
    }
    return f;
  }

  public static void setSizes(int kind, long s, int n) {
    switch (kind) {
      case 0: for (int i = 0; i < n; ++i) ContextBenchJNI.valueSetPointSize(s, null, i); break;
      case 1: for (int i = 0; i < n; ++i) ContextBenchJNI.objectSetPointSize(s, null, i); break;
      default: for (int i = 0; i < n; ++i) ContextBenchJNI.engineSetPointSize(s, null, i); break;
    }
  }

  public static void adds(int kind, long s, long a, long b, int n) {
    switch (kind) {
      case 0: for (int i = 0; i < n; ++i) ContextBenchJNI.valueAdd(s, null, a, null, b, null); break;
      case 1: for (int i = 0; i < n; ++i) ContextBenchJNI.objectAdd(s, null, a, null, b, null); break;
      default: for (int i = 0; i < n; ++i) ContextBenchJNI.engineAdd(s, null, a, null, b, null); break;
    }
  }
}
