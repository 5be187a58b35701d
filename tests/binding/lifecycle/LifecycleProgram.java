package com.plexaro.quantoplot.test;

// What the lifecycle programs share: the texts of the engine's refusals and
// the size of the target they start the engine on. Each phase of a program
// returns the report of its checks (Checks: one line a failed check, ""
// when all went as expected); the test program reads the frames' pixels
// between the phases.
abstract class LifecycleProgram {
  public static final String NOT_RUNNING = "java.lang.RuntimeException: the engine is not running";
  public static final String WRONG_THREAD =
      "java.lang.IllegalStateException: engine and chart objects are used only on the thread that runs the engine"
      + " (the thread that called MalvornJNILIB.init), or inside a call the library makes into Java";

  protected final int width;
  protected final int height;

  protected LifecycleProgram(int width, int height) {
    this.width = width;
    this.height = height;
    Checks.startReport();
  }
}
