package com.plexaro.quantoplot.test;

import static com.plexaro.quantoplot.test.Checks.*;

import com.android.malvorn.MalvornJNILIB;
import com.plexaro.quantoplot.interop.Plexaro3DNativeJNI;

// A chart the way an Android application keeps it across a lost GL context:
// its Java objects stay while the engine shuts down and starts again.
public class RestartChart extends LifecycleProgram {
  // Three points: red, green and blue; a yellow line through them.
  public static final float[] X = {150, 50, 250};
  public static final float[] Y = {100, 40, 170};
  public static final float[] Z = {150, 100, 200};
  static final int[] COLOURS = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
  static final int YELLOW = 0xFFFFFF00;

  public long world, callbacks, series, line;

  public RestartChart(int width, int height) {
    super(width, height);
  }

  private void fill(float dx) {
    float[] x = new float[3];
    for (int i = 0; i < 3; ++i) x[i] = X[i] + dx;
    Plexaro3DNativeJNI.PLXPoint3DSceneEntity_updateMeshes(series, null, x, Y, Z, COLOURS, new float[] {1, 1, 1}, 3);
    Plexaro3DNativeJNI.PLXLine3DSceneEntity_updateMeshes(line, null, x, Y, Z, null, 3);
  }

  // Every kind of series native while no engine runs: what needs the engine
  // raises and changes nothing, what works on the objects alone works.
  private void probeWithoutEngine(String when) {
    final long meshBefore = Plexaro3DNativeJNI.PLXPoint3DSceneEntity_getMesh(series, null);
    check(meshBefore == 0, when + ": the scatter answers no mesh of a device that is gone");
    check(Plexaro3DNativeJNI.PLXLine3DSceneEntity_getMesh(line, null) == 0,
        when + ": the line answers no mesh of a device that is gone");
    raises(when + ": scatter updateMeshes", NOT_RUNNING, () -> fill(10));
    // A null vector is refused for what it is before the engine is looked at.
    raises(when + ": scatter updateMeshesVec", "java.lang.NullPointerException: vector< double > & reference is null",
        () -> Plexaro3DNativeJNI.PLXPoint3DSceneEntity_updateMeshesVec(series, null, 0, 0, 0, 0, 0, 0));
    raises(when + ": scatter render", NOT_RUNNING, () -> Plexaro3DNativeJNI.PLXPoint3DSceneEntity_render(series, null));
    raises(when + ": scatter renderRaw", NOT_RUNNING,
        () -> Plexaro3DNativeJNI.PLXPoint3DSceneEntity_renderRaw(series, null));
    raises(when + ": line updateMeshes", NOT_RUNNING,
        () -> Plexaro3DNativeJNI.PLXLine3DSceneEntity_updateMeshes(line, null, X, Y, Z, null, 3));
    raises(when + ": line render", NOT_RUNNING, () -> Plexaro3DNativeJNI.PLXLine3DSceneEntity_render(line, null));
    raises(when + ": world drawEntities", NOT_RUNNING,
        () -> Plexaro3DNativeJNI.PLXSceneWorld_drawEntities(world, null, 3, 0, null));
    raises(when + ": world renderObjects", NOT_RUNNING,
        () -> Plexaro3DNativeJNI.PLXSceneWorld_renderObjects(world, null, 0, null));
    // The toolkit's getters and picking answer without an engine.
    ToolkitAnswers.withoutEngine(when);
    // The objects' own records and the frame's update work without a device.
    quiet(when + ": scatter setPointSize", () -> Plexaro3DNativeJNI.PLXPoint3DSceneEntity_setPointSize(series, null, 8));
    check(Plexaro3DNativeJNI.PLXPoint3DSceneEntity_getPointSize(series, null) == 8, when + ": scatter getPointSize");
    quiet(when + ": scatter update", () -> Plexaro3DNativeJNI.PLXPoint3DSceneEntity_update(series, null, 0.5f));
    quiet(when + ": world update", () -> Plexaro3DNativeJNI.PLXSceneWorld_update(world, null, 0.5f));
    quiet(when + ": step", () -> MalvornJNILIB.step());
    check(Plexaro3DNativeJNI.PLXPoint3DSceneEntity_getMesh(series, null) == meshBefore,
        when + ": the scatter's mesh is unchanged");
    check(Plexaro3DNativeJNI.encodeSelectionId(7, 2) == ((7L << 32) | 2), when + ": pure id computations work");
  }

  // The chart's objects made before the engine ever ran.
  public String beforeInit() {
    world = Plexaro3DNativeJNI.new_PLXSceneWorld();
    Plexaro3DNativeJNI.PLXSceneWorld_init(world, null);
    series = Plexaro3DNativeJNI.new_PLXPoint3DSceneEntity();
    line = Plexaro3DNativeJNI.new_PLXLine3DSceneEntity();
    long seriesBase = Plexaro3DNativeJNI.PLXPoint3DSceneEntity_SWIGUpcast(series);
    long lineBase = Plexaro3DNativeJNI.PLXLine3DSceneEntity_SWIGUpcast(line);
    Plexaro3DNativeJNI.PLXSceneEntity_setEntityId(seriesBase, null, 7);
    Plexaro3DNativeJNI.PLXSceneEntity_setEntityId(lineBase, null, 8);
    Plexaro3DNativeJNI.PLXSceneWorld_addEntity(world, null, seriesBase, null);
    Plexaro3DNativeJNI.PLXSceneWorld_addEntity(world, null, lineBase, null);
    Plexaro3DNativeJNI.PLXLine3DSceneEntity_setLineColor(line, null, YELLOW);
    Plexaro3DNativeJNI.PLXLine3DSceneEntity_setStrokeThickness(line, null, 3);
    probeWithoutEngine("before init");
    return report();
  }

  // The engine starts; the chart is filled.
  public String start() {
    quiet("init", () -> MalvornJNILIB.init(width, height, "PLXCallbacks"));
    callbacks = Plexaro3DNativeJNI.PLXCallbacks_getCallBacks();
    check(callbacks != 0, "the engine has the chart's callbacks");
    Plexaro3DNativeJNI.PLXCallbacks_setActiveWorld(callbacks, null, world, null);
    quiet("first data update", () -> fill(0));
    check(Plexaro3DNativeJNI.PLXPoint3DSceneEntity_getMesh(series, null) != 0, "the scatter has a mesh");
    return report();
  }

  public String frame(boolean selection) {
    quiet("setIsEnabledSelectionPass", () -> Plexaro3DNativeJNI.setIsEnabledSelectionPass(selection));
    quiet("step", () -> MalvornJNILIB.step());
    return report();
  }

  public long pick(int x, int y) {
    return Plexaro3DNativeJNI.getSelectionID(x, y);
  }

  // The GL context goes: the engine shuts down, Java keeps its objects.
  public String shutDown() {
    quiet("shutdown", () -> MalvornJNILIB.shutdown());
    probeWithoutEngine("after shutdown");
    return report();
  }

  // A new context: the engine starts again; the chart's objects are handed
  // to the new callbacks and draw again at the next frame, without a new
  // data update.
  public String restart() {
    quiet("init again", () -> MalvornJNILIB.init(width, height, "PLXCallbacks"));
    callbacks = Plexaro3DNativeJNI.PLXCallbacks_getCallBacks();
    check(callbacks != 0, "the new engine has the chart's callbacks");
    Plexaro3DNativeJNI.PLXCallbacks_setActiveWorld(callbacks, null, world, null);
    return report();
  }

  public String update(float dx) {
    quiet("data update", () -> fill(dx));
    return report();
  }

  // Another Java thread while the engine runs: every native of the engine
  // and chart objects, and the engine's own entries, are refused and change
  // nothing, but for deletions, which are queued; value natives work.
  public String fromAnotherThread() throws InterruptedException {
    final long entity = Plexaro3DNativeJNI.new_PLXSceneEntity();
    Thread other = new Thread(() -> {
      raises("other thread: setPointSize", WRONG_THREAD,
          () -> Plexaro3DNativeJNI.PLXPoint3DSceneEntity_setPointSize(series, null, 2));
      raises("other thread: getPointSize", WRONG_THREAD,
          () -> Plexaro3DNativeJNI.PLXPoint3DSceneEntity_getPointSize(series, null));
      raises("other thread: updateMeshes", WRONG_THREAD, () -> fill(40));
      raises("other thread: world update", WRONG_THREAD,
          () -> Plexaro3DNativeJNI.PLXSceneWorld_update(world, null, 0.5f));
      raises("other thread: entity update", WRONG_THREAD,
          () -> Plexaro3DNativeJNI.PLXSceneEntity_update(entity, null, 0.5f));
      raises("other thread: getSelectionID", WRONG_THREAD, () -> Plexaro3DNativeJNI.getSelectionID(1, 1));
      raises("other thread: new world", WRONG_THREAD, () -> Plexaro3DNativeJNI.new_PLXSceneWorld());
      // A deletion (a finalizer's) is not refused: it waits for the
      // engine's next step.
      quiet("other thread: delete entity", () -> Plexaro3DNativeJNI.delete_PLXSceneEntity(entity));
      raises("other thread: step", WRONG_THREAD, () -> MalvornJNILIB.step());
      raises("other thread: init", WRONG_THREAD, () -> MalvornJNILIB.init(width, height, "PLXCallbacks"));
      raises("other thread: touchEvent", WRONG_THREAD, () -> MalvornJNILIB.touchEvent(1, 1, 0));
      raises("other thread: shutdown", WRONG_THREAD, () -> MalvornJNILIB.shutdown());
      quiet("other thread: vectors", () -> {
        long v = Plexaro3DNativeJNI.new_MVRVector3__SWIG_1(1, 2, 3);
        check(Plexaro3DNativeJNI.MVRVector3_x_get(v, null) == 1, "other thread: a vector's x");
        Plexaro3DNativeJNI.delete_MVRVector3(v);
      });
      quiet("other thread: containers", () -> {
        long d = Plexaro3DNativeJNI.new_Vectord__SWIG_0();
        Plexaro3DNativeJNI.Vectord_add(d, null, 2.5);
        Plexaro3DNativeJNI.delete_Vectord(d);
      });
      check(Plexaro3DNativeJNI.encodeSelectionId(1, 2) == ((1L << 32) | 2), "other thread: ids");
    });
    other.start();
    other.join();
    // Nothing changed: the scatter lives with its size, the engine runs.
    check(Plexaro3DNativeJNI.PLXPoint3DSceneEntity_getPointSize(series, null) == 8, "the scatter kept its size");
    check(Plexaro3DNativeJNI.PLXCallbacks_getCallBacks() == callbacks, "the engine runs on");
    return report();
  }

  // The objects are deleted after the engine has gone (deletion works at
  // any time).
  public String finish() {
    quiet("shutdown", () -> MalvornJNILIB.shutdown());
    quiet("delete scatter", () -> Plexaro3DNativeJNI.delete_PLXPoint3DSceneEntity(series));
    quiet("delete line", () -> Plexaro3DNativeJNI.delete_PLXLine3DSceneEntity(line));
    quiet("delete world", () -> Plexaro3DNativeJNI.delete_PLXSceneWorld(world));
    series = line = world = callbacks = 0;
    return report();
  }
}
