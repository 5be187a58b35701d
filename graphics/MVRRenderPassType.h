#pragma once

// The pass a drawing happens in. Passes hand it to everything they draw;
// effect activation derives shader variants from it (pass types 1, 2 and 7
// add feature bits, see MVREffect::Activate).
enum eMVRRenderPassType : int {
    MVR_RENDER_PASS_DEPTH = 2,
    MVR_RENDER_PASS_FORWARD_LIGHTING = 3,
    MVR_RENDER_PASS_SKYBOX = 5,
    MVR_RENDER_PASS_GUI = 8,
    MVR_RENDER_PASS_SELECTION = 11,
};
