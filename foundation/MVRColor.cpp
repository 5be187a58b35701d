/*
 * Defines the shared named colours of both colour structs, the four-component set repeating the
 * three-component one with alpha 1.
 */
#include "foundation/MVRColor.h"

// The constexpr constructor makes these constant-initialised, so other files' static initialisers
// can already read them.
const MVRColor3 MVRColor3::Black(0.0f, 0.0f, 0.0f);
// Packs to 127 per channel, since 127.5 truncates: MakeWord gives 0xFF7F7F7F.
const MVRColor3 MVRColor3::Gray(0.5f, 0.5f, 0.5f);
const MVRColor3 MVRColor3::White(1.0f, 1.0f, 1.0f);
const MVRColor3 MVRColor3::Red(1.0f, 0.0f, 0.0f);
const MVRColor3 MVRColor3::Green(0.0f, 1.0f, 0.0f);
const MVRColor3 MVRColor3::Blue(0.0f, 0.0f, 1.0f);
const MVRColor3 MVRColor3::Magenta(1.0f, 0.0f, 1.0f);
const MVRColor3 MVRColor3::Cyan(0.0f, 1.0f, 1.0f);
const MVRColor3 MVRColor3::Yellow(1.0f, 1.0f, 0.0f);

const MVRColor4 MVRColor4::Black(0.0f, 0.0f, 0.0f, 1.0f);
const MVRColor4 MVRColor4::Gray(0.5f, 0.5f, 0.5f, 1.0f);
const MVRColor4 MVRColor4::White(1.0f, 1.0f, 1.0f, 1.0f);
// MakeWord gives 0xFFFF0000, MakeRGBAWord 0xFF0000FF.
const MVRColor4 MVRColor4::Red(1.0f, 0.0f, 0.0f, 1.0f);
const MVRColor4 MVRColor4::Green(0.0f, 1.0f, 0.0f, 1.0f);
const MVRColor4 MVRColor4::Blue(0.0f, 0.0f, 1.0f, 1.0f);
const MVRColor4 MVRColor4::Magenta(1.0f, 0.0f, 1.0f, 1.0f);
const MVRColor4 MVRColor4::Cyan(0.0f, 1.0f, 1.0f, 1.0f);
const MVRColor4 MVRColor4::Yellow(1.0f, 1.0f, 0.0f, 1.0f);
