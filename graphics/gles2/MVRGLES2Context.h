#pragma once

// Which GL context the graphics device draws on. The application owns the
// context: on Android it may destroy it (pause, rotation), make a new one and
// start the engine again. GL names belong to the context that made them, so
// whatever outlives a device (Java's textures and meshes) must know whether
// the next device draws on the same context or on another one.
//
// Each device, when it is made, enters the context that is current then: the
// context of the device before it keeps its generation, any other context
// counts a new one. A context counts as the same only when EGL names the
// same context (eglGetCurrentContext) and a small renderbuffer that the
// library left in it is still there with its odd size: EGL may hand a new
// context the address of a destroyed one.

// Called by the device's construction on the context it probes.
void MVRGLES2EnterContext();

// The generation of the context the device that exists now draws on; 0
// while no device exists.
unsigned MVRGLES2CurrentContext();
