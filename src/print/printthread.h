#pragma once

#include <functional>

// Where long prints are laid out and drawn: one thread of their own, started on first use and
// kept for the program's lifetime, so everything a print allocates comes from that thread's own
// malloc arena. In the main thread's heap, left fragmented by a large book and the blocks just
// built from it, every one of the many small allocations of laying out a block grew slower the
// larger the book was; the print's own arena stays compact and its cost per block stays flat.
//
// The caller waits, so the work may read the caller's data freely; the work must create the
// Qt objects it uses (text documents, the PDF writer) itself and leave none behind for the
// caller, since they belong to the print thread.
namespace PrintThread {

// Runs the work on the print thread and returns when it is done; called on the print thread,
// it runs the work at once. Calls from several threads take turns.
void run(const std::function<void()> &work);

} // namespace PrintThread
