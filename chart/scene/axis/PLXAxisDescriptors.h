#pragma once

#include <string>
#include <vector>

#include "foundation/MVRColor.h"

// The value records that configure the axis box. Java fills them field by
// field through the binding, so the field names, types and order are part of
// that interface. Colours are four floats r, g, b, a.

// One family of gridlines or ticks.
struct PLXTickStyle {
    PLXTickStyle();
    ~PLXTickStyle() {}

    MVRColor4 m_vStrokeColor;
    float m_fStrokeThickness;
    float m_fStart;   // ticks only: distance from the wall edge where a tick starts
    float m_fEnd;     // ticks only: where it ends; the major tick end also places the labels
};

// The font and colour of one axis' title and labels.
struct PLXTextStyle {
    PLXTextStyle();
    ~PLXTextStyle() {}

    void SetAlignment(int iAlignment) { m_alignement = iAlignment; }
    int GetAlignment() const { return m_alignement; }

    std::string m_strFont;
    float m_fSize;          // the font is made with the integer part as its pixel size
    float m_fDpiScaling;    // stored and copied only; starts at 1
    unsigned m_uiARGBColor; // handed unchanged to the font
    int m_alignement;       // 0 screen, 1 screen rotated, 2 in the wall's plane, 3 billboard
};

// One axis of the box.
struct PLXAxisDescriptor {
    PLXAxisDescriptor();
    PLXAxisDescriptor(const PLXAxisDescriptor&) = default;
    ~PLXAxisDescriptor() {}

    PLXAxisDescriptor& operator=(const PLXAxisDescriptor& other);

    void SetTextStyle(const PLXTextStyle& style);
    void SetMajors(const std::vector<float>& afMajors);
    void SetMinors(const std::vector<float>& afMinors);
    void SetMajorLabels(const std::vector<std::wstring>& astrLabels);

    std::wstring m_strTitle;
    float m_fRangeSize;
    std::vector<float> m_afMajors;
    std::vector<float> m_afMinors;
    std::vector<std::wstring> m_astrMajorLabels;
    std::vector<std::wstring> m_astrMajorExpLabels;
    unsigned m_uiLabelStyle;
    PLXTickStyle m_MajorLineStyle;
    PLXTickStyle m_MajorTickStyle;
    PLXTickStyle m_MinorLineStyle;
    PLXTickStyle m_MinorTickStyle;
    unsigned m_uiAxisBandStyle;
    bool m_bMajorLinesEnabled;
    bool m_bMinorLinesEnabled;
    bool m_bMajorTicksEnabled;
    bool m_bMinorTicksEnabled;
    bool m_bBandsEnabled;
    bool m_bBackgroundEnabled;
    bool m_bLabelsEnabled;
    bool m_bDepthIgnoreEnabled;
    float m_fTextOffset;
    float m_fTitleOffset;
    float m_fVerticalOffset;
    MVRColor4 m_vBandColor;
    MVRColor4 m_vBackgroundColor;
    PLXTextStyle m_TextStyle;
    float m_fBorderThickness;
    MVRColor4 m_vBorderColor;
    bool m_bSmoothLabelOverlapAvoidance;
    bool m_bIsLabelCullingEnabled;
};

// The whole box.
struct PLXAxisCubeDescriptor {
    PLXAxisCubeDescriptor();
    ~PLXAxisCubeDescriptor() {}

    void SetXAxisDesc(const PLXAxisDescriptor& desc) { m_xAxisDesc = desc; }
    void SetYAxisDesc(const PLXAxisDescriptor& desc) { m_yAxisDesc = desc; }
    void SetZAxisDesc(const PLXAxisDescriptor& desc) { m_zAxisDesc = desc; }

    bool m_bIsAxisCubeVisible;
    PLXAxisDescriptor m_xAxisDesc;
    PLXAxisDescriptor m_yAxisDesc;
    PLXAxisDescriptor m_zAxisDesc;
    int m_ePlaneVisibilityMode;     // 0 facing flags, 1 screen winding test, other: set by hand
    int m_eZxPlaneDrawLabelsMode;   // 0 both axes, 2 first only, 3 second only, other: neither
    int m_eXyPlaneDrawLabelsMode;
    int m_eZyPlaneDrawLabelsMode;
};
