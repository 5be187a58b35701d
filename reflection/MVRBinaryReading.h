#pragma once

// What the readers of binary object files share: the bound on every count
// they take from a stream, and whether the read in progress was refused.

#include <cstdint>

class MVRFileStream;

// The bytes the stream still holds from its cursor (its size when it cannot
// tell its cursor); 0 for null.
uint64_t MVRStreamBytesLeft(MVRFileStream* pStream);

// True when the last binary read met a count its stream could not hold (and
// stopped there).
bool MVRBinaryReadWasRefused();

// The pending references queued so far, and dropping those queued from a
// position on (the references into an object that was refused and freed).
#include <cstddef>
size_t MVRPendingReferenceCount();
void MVRDropPendingReferences(size_t uiFrom);
