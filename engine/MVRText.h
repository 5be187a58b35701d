#pragma once

// The engine's text system. The graphics device brackets its 2D mode with
// Begin (after entering 2D mode) and End (before leaving it).
class MVRText {
public:
    static void Begin();
    static void End();
};
