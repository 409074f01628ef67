// The allocator's handling of picture memory: decoded pictures, the driver's textures and the decoders'
// buffers are megabytes each and come and go slide by slide, among small blocks that live on (shader
// programs, the show's objects).
#pragma once

// Set once at the start of a process (before any thread), here and nowhere else. Blocks from 1 MiB up
// are each mapped on their own and handed back whole when freed, so that the heap holds small blocks
// only. By default glibc raises that threshold to the size of the largest such block freed (up to
// 32 MiB): pictures then come and go in the heap and leave holes between the small blocks that stay,
// and the heap grew by a few MiB with every loop through a document. All threads share one arena, so
// that the decoder thread's small blocks are not kept in a heap of their own (without it, the long run
// without resets held 2 % more from its second loop to its third).
void SetUpPictureMemory();

// Hands the heap's free pages back to the system: call when a picture is on the device or a batch of
// pictures has loaded, not every frame. With the pictures mapped on their own the heap holds small
// blocks only, and this takes a millisecond or two.
void ReleaseFreedPictureMemory();
