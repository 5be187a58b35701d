package com.plexaro.quantoplot.bench;

import com.plexaro.quantoplot.interop.Plexaro3DNativeJNI;

// Picks made from Java: the selection record at a pixel (a copy Java owns).
public class PickLoop {
  // One getSelectionInfo a pick; the records are kept for readAndFree.
  public static void picks(int[] xs, int[] ys, long[] records) {
    for (int n = 0; n < records.length; ++n) {
      int k = n % xs.length;
      records[n] = Plexaro3DNativeJNI.getSelectionInfo(xs[k], ys[k]);
    }
  }

  // The index of each record, summed; the records freed.
  public static long readAndFree(long[] records) {
    long sum = 0;
    for (int n = 0; n < records.length; ++n) {
      sum += Plexaro3DNativeJNI.PLXSelectionInfo_m_uiSelectionIndex_get(records[n], null);
      Plexaro3DNativeJNI.delete_PLXSelectionInfo(records[n]);
      records[n] = 0;
    }
    return sum;
  }
}
