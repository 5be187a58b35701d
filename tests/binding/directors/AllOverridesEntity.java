package com.plexaro.quantoplot.test;

import com.plexaro.quantoplot.interop.MVRCamera;
import com.plexaro.quantoplot.interop.MVRMaterial;
import com.plexaro.quantoplot.interop.MVRTexture;
import com.plexaro.quantoplot.interop.MVRVector3;
import com.plexaro.quantoplot.interop.PLXSceneEntity;
import com.plexaro.quantoplot.interop.SWIGTYPE_p_MVRBBox;
import com.plexaro.quantoplot.interop.SWIGTYPE_p_MVRObjectType;
import com.plexaro.quantoplot.interop.SWIGTYPE_p_PLXMesh;

// Overrides all nineteen operations (every flag set), doing nothing: the
// tests let it be collected and reach each upcall with no Java object.
public class AllOverridesEntity extends PLXSceneEntity {
  @Override public void onRTU() {}
  @Override public SWIGTYPE_p_MVRObjectType getObjectType() { return null; }
  @Override public void setPosition(MVRVector3 position) {}
  @Override public void setRotation(MVRVector3 axis, float angle) {}
  @Override public void setScale(MVRVector3 scale) {}
  @Override public MVRVector3 getPosition() { return null; }
  @Override public void update(float dt) {}
  @Override public void draw(int pass) {}
  @Override public void drawRaw(int pass) {}
  @Override public void debugRender() {}
  @Override public void updateVisibility(MVRCamera camera, long mask) {}
  @Override public void setMaterial(MVRMaterial material) {}
  @Override public void render() {}
  @Override public void renderRaw() {}
  @Override public void onEngineRestart() {}
  @Override public int getKind() { return 1; }
  @Override public SWIGTYPE_p_MVRBBox getBounds() { return null; }
  @Override public SWIGTYPE_p_PLXMesh getMesh() { return null; }
  @Override public MVRTexture getHeightMap() { return null; }
}
