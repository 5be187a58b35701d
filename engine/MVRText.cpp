#include "engine/MVRText.h"

// The text system batches nothing yet, so there is nothing to open or flush
// around the 2D mode.
void MVRText::Begin() {}

void MVRText::End() {}
