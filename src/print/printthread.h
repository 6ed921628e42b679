#pragma once

#include <functional>

class QObject;

// Where long prints are laid out and drawn: one thread of their own, started on first use and
// kept for the program's lifetime, so everything a print allocates comes from that thread's own
// malloc arena. In the main thread's heap, left fragmented by a large book and the blocks just
// built from it, every one of the many small allocations of laying out a block grew slower the
// larger the book was; the print's own arena stays compact and its cost per block stays flat.
//
// Work is done in the order it arrives. The work must create the Qt objects it uses (text
// documents, the PDF writer) itself and leave none behind for the caller, since they belong to
// the print thread.
namespace PrintThread {

// Runs the work on the print thread and returns when it is done, so the work may read the
// caller's data freely; called on the print thread, it runs the work at once. Work submitted
// before is done first. The caller's progress hook (see ProgressScope) holds for the work.
void run(const std::function<void()> &work);

// Queues the work and returns at once. When it is done, `done` is called on the thread of
// `context` through its event loop; not at all when `context` is gone by then.
void submit(std::function<void()> work, QObject *context, std::function<void()> done);

// Whether the print thread is at work or has work waiting.
bool busy();

// How the work on this thread tells how far it has come and learns whether to go on: the
// innermost hook installed on the thread answers. Without one, work always goes on.
class ProgressScope
{
public:
    // `hook` gets the share done (0 to 1) and answers false when the work is to stop.
    explicit ProgressScope(std::function<bool(double)> hook);
    ~ProgressScope();
    ProgressScope(const ProgressScope &) = delete;
    ProgressScope &operator=(const ProgressScope &) = delete;

    // Asks the hook; while it runs, progress() reaches the scope outside this one.
    bool report(double share);

private:
    std::function<bool(double)> m_hook;
    ProgressScope *m_outer;
};

// Reports the share done to the hook of this thread; false when the work is to stop (it then
// returns what it has, which its caller throws away).
bool progress(double share);
// Whether the work on this thread is to stop, without reporting anything.
bool stopped();

} // namespace PrintThread
