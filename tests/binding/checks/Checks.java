package com.plexaro.quantoplot.test;

// The checks of the tests' Java programs. A failed check adds one line to
// the report, and the program hands the report back to its C++ test as its
// answer ("" when every check held); the program goes on after a failed
// check, so that one run reports every failure. There is one report in the
// JVM: a program starts it with startReport() and ends it with report(); a
// second Java thread of the program checks into the same report.
public final class Checks {
  private Checks() {}

  // A call whose exception a check looks at.
  public interface Call {
    void run();
  }

  private static final StringBuilder failures = new StringBuilder();
  private static String prefix = "";

  // A new report, with no prefix.
  public static synchronized void startReport() {
    failures.setLength(0);
    prefix = "";
  }

  // The text put before every line from now on (such as the round of a
  // program that runs its checks twice).
  public static synchronized void prefix(String text) {
    prefix = text;
  }

  // The report so far, one failed check a line; the report starts again.
  public static synchronized String report() {
    String s = failures.toString();
    failures.setLength(0);
    return s;
  }

  // Whether a check failed since the report started.
  public static synchronized boolean failed() {
    return failures.length() != 0;
  }

  // ok, or a line "what".
  public static synchronized boolean check(boolean ok, String what) {
    if (!ok) failures.append(prefix).append(what).append('\n');
    return ok;
  }

  public static boolean checkEq(long actual, long expected, String what) {
    return check(actual == expected, what + ": " + actual + " instead of " + expected);
  }

  // Equal within a relative 1e-6.
  public static boolean checkEq(float actual, float expected, String what) {
    return check(Math.abs(actual - expected) < 1e-6f * Math.max(1.0f, Math.abs(expected)),
                 what + ": " + actual + " instead of " + expected);
  }

  // "class: message" of a throwable.
  public static String describe(Throwable t) {
    return t.getClass().getName() + ": " + t.getMessage();
  }

  // What the call raised as "class: message", or "" when it raised nothing.
  public static String raised(Call call) {
    try {
      call.run();
      return "";
    } catch (Throwable t) {
      return describe(t);
    }
  }

  // The call raises exactly "class: message".
  public static boolean raises(String what, String expected, Call call) {
    String got = raised(call);
    if (got.isEmpty()) return check(false, what + ": nothing raised, expected " + expected);
    return check(got.equals(expected), what + ": " + got);
  }

  // The call raises the class (or a subclass of it) with the message.
  public static boolean raises(Class<? extends Throwable> type, String message, Call call) {
    try {
      call.run();
    } catch (Throwable t) {
      return check(type.isInstance(t) && message.equals(t.getMessage()),
                   "expected " + type.getName() + ": " + message + ", got " + t);
    }
    return check(false, "expected " + type.getName() + ": " + message + ", nothing raised");
  }

  // The call raises the class (or a subclass of it) with a message that
  // starts with the text.
  public static boolean raisesStarting(Class<? extends Throwable> type, String start, Call call) {
    try {
      call.run();
    } catch (Throwable t) {
      return check(type.isInstance(t) && t.getMessage() != null && t.getMessage().startsWith(start),
                   "expected " + type.getName() + ": " + start + "..., got " + t);
    }
    return check(false, "expected " + type.getName() + ": " + start + "..., nothing raised");
  }

  // The call raises nothing.
  public static boolean quiet(String what, Call call) {
    String got = raised(call);
    return check(got.isEmpty(), what + ": " + got);
  }
}
