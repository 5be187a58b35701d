package com.plexaro.quantoplot.test;

import static com.plexaro.quantoplot.interop.Plexaro3DNativeJNI.*;
import static com.plexaro.quantoplot.test.Checks.*;

import java.util.function.LongSupplier;

// What the chart toolkit's getters and picking natives answer while no engine
// runs (before the first init and after a shut-down): every effect,
// declaration, template and quad getter null, the selection pass off, no id,
// a record of zeros, nothing done; and the argument checks that come before
// the engine's: a null reference or BigInteger raises its own exception.
// Each check that fails adds one line to the program's report.
final class ToolkitAnswers {
  private ToolkitAnswers() {}

  static void withoutEngine(String when) {
    // Every getter of the effects, declarations, templates and quads.
    LongSupplier[] getters = {
      () -> getPointsShader(false), () -> getPointsShader(true), () -> getPointsSelectionShader(),
      () -> getPixelPointsShader(false), () -> getPixelPointsShader(true), () -> getLinesShader(),
      () -> getAntiAliasLinesShader(), () -> getColumnsShader(), () -> getColumnsSelectionShader(),
      () -> getInstanceColumnsHeightMapShader(), () -> getColumnsHeightMapShader(),
      () -> getGridMeshShader(false), () -> getGridMeshContoursShader(true), () -> getGridMeshSelectionShader(),
      () -> getGridMeshDepthShader(), () -> getGridMeshSkirtShader(false), () -> getFreeSurfaceShader(true),
      () -> getFreeSurfaceSelectionShader(), () -> getFreeSurfaceDepthShader(), () -> getModelsTexturedColorShader(),
      () -> getModelsTexturedLitColorShader(), () -> getModelsLitShader(), () -> getWaterFallSolidShader(false),
      () -> getWaterFallSolidShader(true), () -> getWaterFallStrokeShader(), () -> getWaterFallTexturedStrokeShader(),
      () -> getWaterFallMarkersShader(), () -> getSelectionShader(), () -> getModelsInstanceShader(),
      () -> getModelsSelectionShader(), () -> getModelsSelectionInstanceShader(),
      () -> getDefaultVertexDeclaration(), () -> getLinesVertexDeclaration(),
      () -> getCompoundLinesVertexDeclaration(), () -> getCompoundPointsVertexDeclaration(),
      () -> getLitVertexDeclaration(), () -> getTemplateTexture(0), () -> getTemplateTexture(3),
      () -> getTemplateTexture(9), () -> getTemplateTexture(-1), () -> getTemplateMesh(0), () -> getTemplateMesh(2),
      () -> getTemplateMesh(7), () -> getLinesQuadMesh(), () -> getPointsQuadMesh(),
    };
    for (int i = 0; i < getters.length; ++i) {
      final int k = i;
      final long[] got = {-1};
      String s = raised(() -> got[0] = getters[k].getAsLong());
      check(s.isEmpty() && got[0] == 0, when + ": toolkit getter " + k + " answers " + got[0] + " " + s);
    }

    // The selection pass: off, and switching it on does nothing.
    String s = raised(() -> setIsEnabledSelectionPass(true));
    check(s.isEmpty(), when + ": setIsEnabledSelectionPass " + s);
    final boolean[] enabled = {true};
    s = raised(() -> enabled[0] = getIsEnabledSelectionPass());
    check(s.isEmpty() && !enabled[0], when + ": getIsEnabledSelectionPass " + enabled[0] + " " + s);
    final long[] id = {-1};
    s = raised(() -> id[0] = getSelectionID(1, 1));
    check(s.isEmpty() && id[0] == 0, when + ": getSelectionID " + id[0] + " " + s);
    final long[] info = {0};
    s = raised(() -> info[0] = getSelectionInfo(2, 3));
    check(s.isEmpty() && info[0] != 0, when + ": getSelectionInfo " + s);
    if (info[0] != 0) {
      check(PLXSelectionInfo_m_pEntity_get(info[0], null) == 0 && PLXSelectionInfo_m_uiSelectionIndex_get(info[0], null) == 0
          && PLXSelectionInfo_m_uiHeightMapIndexI_get(info[0], null) == 0
          && PLXSelectionInfo_m_uiHeightMapIndexJ_get(info[0], null) == 0, when + ": a record of zeros");
      delete_PLXSelectionInfo(info[0]);
    }
    short[] i = {5}, j = {6};
    final boolean[] found = {true};
    s = raised(() -> found[0] = getHeightmapIndices(1, 1, i, j));
    check(s.isEmpty() && !found[0] && i[0] == 0 && j[0] == 0, when + ": getHeightmapIndices " + found[0] + " " + i[0] + " " + j[0] + " " + s);

    // Argument checks first.
    s = raised(() -> gatherSelectionInfoRect(0, 0, 4, 4, 0));
    check(s.equals("java.lang.NullPointerException: std::vector< PLXSelectionInfo > & reference is null"), when + ": gatherSelectionInfoRect(null) " + s);
    s = raised(() -> litMeshSelectionColor(null));
    check(s.equals("java.lang.NullPointerException: BigInteger null"), when + ": litMeshSelectionColor(null) " + s);
    s = raised(() -> litMeshSelectionColor(java.math.BigInteger.ONE));
    check(s.equals(RestartChart.NOT_RUNNING), when + ": litMeshSelectionColor(1) " + s);
    String[][] states = {
      {"MVRRasterizerDescriptor", raised(() -> new_MVRRasterizerState__SWIG_1(0, null))},
      {"MVRDepthStencilDescriptor", raised(() -> new_MVRDepthStencilState__SWIG_1(0, null))},
      {"MVRBlendDescriptor", raised(() -> new_MVRBlendState__SWIG_1(0, null))},
      {"MVRSamplerDescriptor", raised(() -> new_MVRSamplerState__SWIG_1(0, null))},
    };
    for (String[] c : states)
      check(c[1].equals("java.lang.NullPointerException: " + c[0] + " & reference is null"), when + ": a state from a null " + c[0] + ": " + c[1]);
    // With its descriptor the state still needs the device.
    long blend = new_MVRBlendDescriptor();
    s = raised(() -> new_MVRBlendState__SWIG_1(blend, null));
    check(s.equals(RestartChart.NOT_RUNNING), when + ": a blend state from a descriptor " + s);
    delete_MVRBlendDescriptor(blend);
  }
}
