package com.plexaro.quantoplot.test;

// A Java object with none of the proxy's methods (no swigDirectorDisconnect
// either), connected to a director by the native directly.
public class BareObject {
  public int unused;
}
