// The shared handle of document objects (slides, layers, runtime objects, audio files): the last
// handle to go deletes the object through its virtual destructor.
#pragma once

#include <memory>

template <class T>
using CountedPtr = std::shared_ptr<T>;
