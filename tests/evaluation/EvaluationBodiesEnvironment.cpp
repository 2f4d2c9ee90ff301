// Installs the evaluation modes' worker bodies before the tests of a program start engines,
// as the program does at start-up.
#include <gtest/gtest.h>

#include "evaluation/EvaluationThreads.h"

namespace {

class EvaluationBodiesEnvironment : public ::testing::Environment {
public:
  void SetUp() override { InstallEvaluationBodies(); }
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new EvaluationBodiesEnvironment);

}  // namespace
