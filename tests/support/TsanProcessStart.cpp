// Linked into every test program of the ThreadSanitizer build (scripts/tsan).
//
// Qt starts a QProcess's child with clone(CLONE_VM | CLONE_VFORK): until it calls exec, the
// child runs in the very memory of the test program, on the stack of a thread of its own but
// with the thread-local storage of the thread that started it. ThreadSanitizer's wrapper of
// clone takes every clone for a fork and, in the child, resets its books for a forked copy: in
// that shared memory it forgets the program's other threads, makes the starting thread ignore
// every lock and every access from then on, and marks the program forked, so that its next
// thread start ends it ("starting new threads after multi-threaded fork is not supported"). After
// the first QProcess a test program's reports were therefore false (locked reads reported as
// races) or the program died. ThreadSanitizer turns a vfork into a fork for the same reason; this
// does the same for such a clone: without CLONE_VM and CLONE_VFORK the child runs in a copy of the
// memory (ThreadSanitizer's fork handling applies to the copy alone), and Qt, which learns of the
// child's exec or its failure through a pipe, goes on as after a fork. Every other clone goes to
// ThreadSanitizer's wrapper unchanged.
#include <dlfcn.h>
#include <sched.h>
#include <sys/types.h>

#include <cstdarg>

extern "C" int clone(int (*fn)(void*), void* stack, int flags, void* arg, ...) noexcept {
  va_list rest;
  va_start(rest, arg);
  pid_t* parentTid = va_arg(rest, pid_t*);
  void* tls = va_arg(rest, void*);
  pid_t* childTid = va_arg(rest, pid_t*);
  va_end(rest);
  using CLONEFN = int (*)(int (*)(void*), void*, int, void*, ...);
  static const auto next = reinterpret_cast<CLONEFN>(dlsym(RTLD_NEXT, "clone"));
  constexpr int kSharedUntilExec = CLONE_VM | CLONE_VFORK;
  if ((flags & kSharedUntilExec) == kSharedUntilExec && (flags & CLONE_THREAD) == 0) flags &= ~kSharedUntilExec;
  return next(fn, stack, flags, arg, parentTid, tls, childTid);
}
