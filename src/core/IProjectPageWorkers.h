#pragma once
// What the main window's close check needs of the project page: stopping its workers (tree
// loader, cloud jobs, cloud downloads) and learning when they have finished.
//
// Both are called on the user-interface thread while the workers run, so the flags behind
// them must be atomic.
class IProjectPageWorkers {
public:
  virtual ~IProjectPageWorkers() = default;

  // Clears the page's run flag: every worker ends at its next check.
  virtual void StopWorkers() = 0;
  // True when no cloud job and no download runs any more.
  virtual bool WorkersFinished() const = 0;
};
