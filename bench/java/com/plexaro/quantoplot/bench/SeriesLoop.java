package com.plexaro.quantoplot.bench;

import com.plexaro.quantoplot.interop.Plexaro3DNativeJNI;

// Series updates called from Java the way an application calls them: a
// loop of count updates from the same Java arrays.
public class SeriesLoop {
    public static void gridUpdates(long series, float[] heights, int w, int h, int count) {
        for (int n = 0; n < count; ++n)
            Plexaro3DNativeJNI.PLXGridMeshEntity_updateMeshes(series, null, heights, null, null, w, h, 1);
    }

    public static void waterfallUpdates(long series, float[] x, float[] heights, int points, int slices, int count) {
        for (int n = 0; n < count; ++n)
            Plexaro3DNativeJNI.PLXWaterfallSceneEntity_updateMeshes(series, null, x, heights, points, slices, -100f, 100f, 2f);
    }
}
