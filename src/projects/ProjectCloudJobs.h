#pragma once
// The project page's wear-monitor jobs (connection settings, sensor status, cloud file list,
// download queue) belong to the wear-monitor subsystem, which sits above the projects. It
// registers a factory at start; every project page then builds its jobs object with it and
// hands it the wear-monitor messages the page receives. Without a factory the page ignores
// those messages and has no cloud workers.
#include <functional>
#include <memory>

#include "platform/ProgramMessage.h"

class CProjectDlg;

class IProjectCloudJobs {
public:
  virtual ~IProjectCloudJobs() = default;

  // One of the page's wear-monitor messages (WM_OSTREL_SETTINGS, WM_OSTREL_FILE_LIST,
  // WM_OSTREL_CLOUD_RESULT, WM_ADD_OSTREL_FILE, WM_OSTREL_QUEUE_ADD, WM_OSTREL_QUEUE_REMOVE,
  // WM_OSTREL_STATUS_REFRESH), on the user-interface thread.
  virtual LRESULT OnMessage(PROGRAMMESSAGE& msg) = 0;
  // Every job and the download worker stop at once; requests in progress are aborted.
  virtual void StopWorkers() = 0;
  // Takes a StopWorkers back (a close that was refused): the jobs and downloads run again.
  virtual void ResumeWorkers() = 0;
  // True when no job and no download worker runs.
  virtual bool WorkersFinished() const = 0;
};

using ProjectCloudJobsFactory = std::function<std::unique_ptr<IProjectCloudJobs>(CProjectDlg& page)>;

// Set once at start (and by tests); an empty factory takes it back.
void SetProjectCloudJobsFactory(ProjectCloudJobsFactory factory);
// The jobs of a new page; null without a factory.
std::unique_ptr<IProjectCloudJobs> MakeProjectCloudJobs(CProjectDlg& page);
