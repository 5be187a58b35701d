package com.plexaro.quantoplot.test;

import static com.plexaro.quantoplot.test.Checks.*;

import com.plexaro.quantoplot.interop.Plexaro3DNativeJNI;

// What an application whose proxies free their objects in finalizers does:
// objects made on the engine's thread are deleted on another Java thread
// (the finalizer's), while the engine thread goes on stepping.
public class FinalizerDeletes {
  // The kinds made and deleted, one block of count objects each.
  public static final int KINDS = 6;

  // count objects of each kind, made on the calling thread (the engine's).
  public static long[] make(int count) {
    startReport();
    long[] handles = new long[KINDS * count];
    for (int i = 0; i < count; ++i) {
      handles[i] = Plexaro3DNativeJNI.new_MVRBlendState__SWIG_0();
      handles[count + i] = Plexaro3DNativeJNI.new_MVRCamera__SWIG_1();
      handles[2 * count + i] = Plexaro3DNativeJNI.new_PLXSceneEntity();
      handles[3 * count + i] = Plexaro3DNativeJNI.new_MVRTexture__SWIG_0();
      handles[4 * count + i] = Plexaro3DNativeJNI.new_PLXLinesMesh(1.0f, false, false);
      handles[5 * count + i] = Plexaro3DNativeJNI.new_MVRVector3__SWIG_1(1, 2, 3);
    }
    return handles;
  }

  private static void delete(int kind, long handle) {
    switch (kind) {
      case 0: Plexaro3DNativeJNI.delete_MVRBlendState(handle); break;
      case 1: Plexaro3DNativeJNI.delete_MVRCamera(handle); break;
      case 2: Plexaro3DNativeJNI.delete_PLXSceneEntity(handle); break;
      case 3: Plexaro3DNativeJNI.delete_MVRTexture(handle); break;
      case 4: Plexaro3DNativeJNI.delete_PLXLinesMesh(handle); break;
      default: Plexaro3DNativeJNI.delete_MVRVector3(handle); break;
    }
  }

  // A thread, started, that deletes every handle, the kinds interleaved.
  public static Thread deleteOnAnotherThread(final long[] handles) {
    Thread other = new Thread(() -> {
      final int count = handles.length / KINDS;
      for (int i = 0; i < count; ++i)
        for (int kind = 0; kind < KINDS; ++kind) {
          final int k = kind;
          final long handle = handles[kind * count + i];
          quiet("kind " + kind + " deleted on another thread", () -> delete(k, handle));
        }
    });
    other.start();
    return other;
  }

  // What the deleting threads met ("" when nothing was raised), cleared.
  public static String failures() {
    return report();
  }
}
