#pragma once

// What the natives of Java's own geometry (engine meshes, the chart
// toolkit's immediate batches and state stacks, the retained chart meshes)
// check before they call down:
//
// - Batches begun from Java. The toolkit keeps one plain, one lit, one lines
//   and one instances builder, which its own drawing (series, axes,
//   overlays) starts again whenever it needs one; the plain builder also
//   carries the lines and points batches. A batch Java begins is open from
//   that begin to its end and only while nobody has started its builder
//   again and no frame has ended since. Vertices outside an open batch are
//   dropped, an end without one draws nothing, a second begin drops the
//   batch that was open; each with a log line, so that nothing is drawn from
//   vertices another batch left behind and the next frame starts clean.
// - State stacks. Java pops only what it pushed in the same frame.
// - Meshes: the engine floor's checks (binding/engine/MeshChecks.h), which
//   this header brings along.
// - Vertex records. A count of sIMVertex records read from or written to an
//   address lies within the array the address starts (its length when a
//   new_sIMVertex_array native made it, else one record).
//
// Everything here runs on the engine's thread, as the natives do.

#include <cstdint>

#include "binding/engine/MeshChecks.h"

struct sIMVertex;

namespace mvrgeom {

// The batches Java brackets with begin and end natives.
enum class Batch { Plain, Lit, Lines, Points, Instances };

// Java's begin of a batch, after the toolkit call: the batch is open. Any
// batch that shares its builder and was still open is dropped with a line.
void Open(Batch eBatch, const char* pNative);
// True while the batch begun from Java is open; otherwise false (logged
// once until the next begin or end) and the native adds nothing.
bool InBatch(Batch eBatch, const char* pNative);
// Java's end of a batch (or its freezing into a mesh): true when the batch
// was open, which it no longer is; otherwise false after a log line, and the
// native draws or makes nothing.
bool Close(Batch eBatch, const char* pNative);

// The chart toolkit is set up (its builders, declarations and effects
// exist from the engine's start to its shut-down): std::logic_error
// otherwise, for the natives that make meshes over them.
void RequireToolkit(const char* pNative);

// The toolkit's three state stacks.
enum class Stack { Blend, Rasterizer, DepthStencil };
// A push from Java (counted per frame).
void Pushed(Stack eStack);
// A pop from Java: true when Java pushed a state of this kind in this frame
// that is still on the stack; otherwise false after a log line (nothing is
// popped).
bool Pop(Stack eStack, const char* pNative);
// Java's beginScene pushed one state of each kind, its endScene emptied them.
void SceneBegun();
void SceneEnded();

// iCount records from p lie within the array p starts (null or a count of
// 0 or less reads nothing); std::out_of_range otherwise.
void CheckVertexSpan(const sIMVertex* p, int iCount);

// Raw bytes read from an opaque address: when the address starts a vertex
// array a new_sIMVertex_array native made, uiBytes lie within it
// (std::out_of_range otherwise); other addresses are the caller's to size.
void CheckRawBytes(const void* p, unsigned uiBytes);

}  // namespace mvrgeom
