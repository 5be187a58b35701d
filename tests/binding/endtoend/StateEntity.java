package com.plexaro.quantoplot.test;

import com.plexaro.quantoplot.interop.PLXSceneEntity;

// A Java entity of the chart world that brackets the entities drawn after
// it: in the forward pass the opening one pushes the state it is given onto
// the chart toolkit's stack of that kind, the closing one pops what the
// opening one pushed. The rasterizer case also records the culling the
// device has while the state is on top.
public class StateEntity extends PLXSceneEntity {
  public static final int NONE = 0;
  public static final int BLEND = 1;
  public static final int DEPTH = 2;
  public static final int RASTERIZER = 3;
  static final int FORWARD_PASS = 3;

  private final StateEntity opening;   // null: this one opens
  public int kind = NONE;
  public long state;
  public boolean pushed;
  public int cullFaceSeen = -1;

  public StateEntity(StateEntity opening) {
    this.opening = opening;
  }

  @Override
  public void draw(int pass) {
    if (pass != FORWARD_PASS) return;
    if (opening == null) {
      pushed = kind != NONE && state != 0;
      if (!pushed) return;
      switch (kind) {
        case BLEND: E2EHost.pushBlendState(state); break;
        case DEPTH: E2EHost.pushDepthStencilState(state); break;
        default:
          E2EHost.pushRasterizerState(state);
          cullFaceSeen = E2EHost.cullFace();
          break;
      }
      return;
    }
    if (!opening.pushed) return;
    switch (opening.kind) {
      case BLEND: E2EHost.popBlendState(); break;
      case DEPTH: E2EHost.popDepthStencilState(); break;
      default: E2EHost.popRasterizerState(); break;
    }
    opening.pushed = false;
  }
}
