// Makes what was written to the persistent data directory durable where writing the file is not
// enough: in the browser the directory is a copy in memory of the page's own store (IndexedDB),
// and a file reaches the store only when the copy is flushed to it. On the desktop, where the
// file system itself is durable, no flusher is set and Flush does nothing.
#pragma once

#include <functional>

namespace engine::DataSync {

// After a file of the data directory has been written: start copying it to the durable store now.
void Flush();
// Sets what Flush does (the browser's host sets it at start-up); an empty function: nothing.
void SetFlusher(std::function<void()> flusher);

}  // namespace engine::DataSync
