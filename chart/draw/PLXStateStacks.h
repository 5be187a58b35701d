#pragma once

// Letting go of a state that is being deleted while the toolkit's state
// stacks still hold it: every entry of it falls back to the device's default
// state of its kind, so that a later pop re-applies the default, never the
// freed state. The top of the stack is applied again when it changed.
// Returns the number of entries that fell back.

class MVRBlendState;
class MVRRasterizerState;
class MVRDepthStencilState;

int PLXForgetStackedState(const MVRBlendState* pState);
int PLXForgetStackedState(const MVRRasterizerState* pState);
int PLXForgetStackedState(const MVRDepthStencilState* pState);
