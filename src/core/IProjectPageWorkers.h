#pragma once
// What the main window's close check needs of the project page: stopping its workers (tree
// loader, cloud jobs, cloud downloads, an archive export or import) and learning when they
// have finished.
//
// All are called on the user-interface thread while the workers run, so the flags behind
// them must be atomic.
class IProjectPageWorkers {
public:
  virtual ~IProjectPageWorkers() = default;

  // Clears the page's run flag: every worker ends at its next check; a running archive export
  // or import ends as its Cancel does.
  virtual void StopWorkers() = 0;
  // Takes a StopWorkers back after a close that was refused: the page takes exports, imports
  // and cloud downloads again, and a tree load that the stop ended is made anew.
  virtual void ResumeWorkers() {}
  // The program ends without the workers that have not finished: the page, when it goes,
  // leaves them running instead of waiting for them.
  virtual void AbandonWorkers() {}
  // True when no cloud job and no download runs any more.
  virtual bool WorkersFinished() const = 0;
  // True while work runs whose progress box holds an event loop of its own on the
  // user-interface thread: every call on that thread comes from inside that loop, so such
  // work ends only after the caller has returned, and waiting for it there is in vain.
  virtual bool RunsNestedWork() const { return false; }
};
