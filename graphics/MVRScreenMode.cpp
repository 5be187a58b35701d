/*
 * Registers the display settings of MVRScreenMode with the reflection system, giving each a public
 * name, a description and a type name.
 */
#include "graphics/MVRScreenMode.h"

#include "reflection/MVRRegistration.h"

MVR_BEGIN_DEFINE_MEMBERS(MVRScreenMode, MVRScreenMode)
    MVR_MEMBER(m_bIsWindowed, "Windowed", "Is the engine going to run windowed?", "bool");
    MVR_MEMBER(m_uiWidth, "Width", "Width of main display", "unsigned int");
    MVR_MEMBER(m_uiHeight, "Height", "Height of main display", "unsigned int");
    // The public name differs from the member's, so a search for one does not find the other.
    MVR_MEMBER(m_uiSamplesCountForMSAA, "NumSamples", "Multisampling size", "unsigned int");
    MVR_MEMBER(m_bBackBufferUsesDesktopResolution, "BackBufferUsesDesktopResolution", "", "bool");
MVR_END_DEFINE_MEMBERS()
MVR_REGISTER_CLASS(MVRScreenMode, MVR_INIT_ORDER_MVRScreenMode)
