/*
 * Holds the settings of the axis box as plain values: defaults in the constructors, memberwise
 * copying, and setters that replace a whole style or list. Nothing here redraws or checks
 * anything; the axis cube entity reads the values during its own updates.
 */
#include "chart/scene/axis/PLXAxisDescriptors.h"

PLXTickStyle::PLXTickStyle()
    : m_vStrokeColor(1.0f, 1.0f, 1.0f, 1.0f), m_fStrokeThickness(1.0f), m_fStart(0.0f), m_fEnd(10.0f) {}

// The size of 6 passes unchanged through PLXAxisFontPixelSize, so an untouched style asks for a 6
// pixel font.
PLXTextStyle::PLXTextStyle()
    : m_strFont("arial"), m_fSize(6.0f), m_fDpiScaling(1.0f), m_uiARGBColor(0xFFFFFFFFu), m_alignement(0) {}

// The tick and line positions, the labels and the nested styles are not listed, so the lists start
// empty and the styles take their own defaults. An untouched axis therefore has its major lines
// enabled but no positions for them.
PLXAxisDescriptor::PLXAxisDescriptor()
    : m_strTitle(L"unnamed axis"),
      m_fRangeSize(250.0f),
      m_uiLabelStyle(0),
      m_uiAxisBandStyle(1),
      m_bMajorLinesEnabled(true),
      m_bMinorLinesEnabled(true),
      m_bMajorTicksEnabled(true),
      m_bMinorTicksEnabled(false),
      m_bBandsEnabled(true),
      m_bBackgroundEnabled(false),
      m_bLabelsEnabled(true),
      m_bDepthIgnoreEnabled(false),
      m_fTextOffset(25.0f),
      m_fTitleOffset(50.0f),
      m_fVerticalOffset(0.0f),
      m_vBandColor(1.0f, 0.0f, 0.0f, 1.0f),
      m_vBackgroundColor(1.0f, 1.0f, 1.0f, 1.0f),
      m_fBorderThickness(5.0f),
      m_vBorderColor(0.5f, 0.5f, 0.5f, 1.0f),
      m_bSmoothLabelOverlapAvoidance(true),
      m_bIsLabelCullingEnabled(true) {}

// Every field is copied by hand, so a new member must be added here as well; otherwise
// SetDescriptor of the cube would silently keep the old value. The lists and strings are deep
// copies, and the two descriptors share nothing afterwards.
PLXAxisDescriptor& PLXAxisDescriptor::operator=(const PLXAxisDescriptor& o) {
    if (this == &o) return *this;
    m_strTitle = o.m_strTitle;
    m_fRangeSize = o.m_fRangeSize;
    m_afMajors = o.m_afMajors;
    m_afMinors = o.m_afMinors;
    m_astrMajorLabels = o.m_astrMajorLabels;
    m_astrMajorExpLabels = o.m_astrMajorExpLabels;
    m_uiLabelStyle = o.m_uiLabelStyle;
    m_MajorLineStyle = o.m_MajorLineStyle;
    m_MajorTickStyle = o.m_MajorTickStyle;
    m_MinorLineStyle = o.m_MinorLineStyle;
    m_MinorTickStyle = o.m_MinorTickStyle;
    m_uiAxisBandStyle = o.m_uiAxisBandStyle;
    m_bMajorLinesEnabled = o.m_bMajorLinesEnabled;
    m_bMinorLinesEnabled = o.m_bMinorLinesEnabled;
    m_bMajorTicksEnabled = o.m_bMajorTicksEnabled;
    m_bMinorTicksEnabled = o.m_bMinorTicksEnabled;
    m_bBandsEnabled = o.m_bBandsEnabled;
    m_bBackgroundEnabled = o.m_bBackgroundEnabled;
    m_bLabelsEnabled = o.m_bLabelsEnabled;
    m_bDepthIgnoreEnabled = o.m_bDepthIgnoreEnabled;
    m_fTextOffset = o.m_fTextOffset;
    m_fTitleOffset = o.m_fTitleOffset;
    m_fVerticalOffset = o.m_fVerticalOffset;
    m_vBandColor = o.m_vBandColor;
    m_vBackgroundColor = o.m_vBackgroundColor;
    m_TextStyle = o.m_TextStyle;
    m_fBorderThickness = o.m_fBorderThickness;
    m_vBorderColor = o.m_vBorderColor;
    m_bSmoothLabelOverlapAvoidance = o.m_bSmoothLabelOverlapAvoidance;
    m_bIsLabelCullingEnabled = o.m_bIsLabelCullingEnabled;
    return *this;
}

// Copies field by field, so a new member of PLXTextStyle needs a line here too. A changed font
// name or size reaches the screen only when the cube's next Update compares it with the existing
// font.
void PLXAxisDescriptor::SetTextStyle(const PLXTextStyle& style) {
    if (&style == &m_TextStyle) return;
    m_TextStyle.m_strFont = style.m_strFont;
    m_TextStyle.m_fSize = style.m_fSize;
    m_TextStyle.m_fDpiScaling = style.m_fDpiScaling;
    m_TextStyle.m_uiARGBColor = style.m_uiARGBColor;
    m_TextStyle.m_alignement = style.m_alignement;
}

// Vector assignment copes with its own source, so passing the descriptor's
// own vector leaves it as it is.
void PLXAxisDescriptor::SetMajors(const std::vector<float>& afMajors) {
    if (&afMajors != &m_afMajors) m_afMajors = afMajors;
}

void PLXAxisDescriptor::SetMinors(const std::vector<float>& afMinors) {
    if (&afMinors != &m_afMinors) m_afMinors = afMinors;
}

// Replaces only these labels: m_astrMajorExpLabels and the major positions stay, and the number of
// labels is not compared with the number of majors.
void PLXAxisDescriptor::SetMajorLabels(const std::vector<std::wstring>& astrLabels) {
    if (&astrLabels != &m_astrMajorLabels) m_astrMajorLabels = astrLabels;
}

// Mode 0 means that the walls facing the camera are shown, and for the three label modes that both
// axes of the plane are labelled.
PLXAxisCubeDescriptor::PLXAxisCubeDescriptor()
    : m_bIsAxisCubeVisible(true),
      m_ePlaneVisibilityMode(0),
      m_eZxPlaneDrawLabelsMode(0),
      m_eXyPlaneDrawLabelsMode(0),
      m_eZyPlaneDrawLabelsMode(0) {}
