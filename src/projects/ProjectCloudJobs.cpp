/*
 * Holds the one shared factory in a function-local static, built on first use, so that even a
 * registration during static initialisation finds it constructed.
 */
#include "projects/ProjectCloudJobs.h"

#include <utility>

namespace {
ProjectCloudJobsFactory& CloudJobsFactory() {
  static ProjectCloudJobsFactory factory;
  return factory;
}
}  // namespace

void SetProjectCloudJobsFactory(ProjectCloudJobsFactory factory) { CloudJobsFactory() = std::move(factory); }

std::unique_ptr<IProjectCloudJobs> MakeProjectCloudJobs(CProjectDlg& page) {
  const ProjectCloudJobsFactory& factory = CloudJobsFactory();
  return factory ? factory(page) : nullptr;
}
