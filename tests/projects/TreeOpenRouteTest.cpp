// What a double-click on a node of the project tree does, by the node's kind: the route table
// with its names, the ".cal" test on the file's own extension, and the nodes that open nothing.
#include <gtest/gtest.h>

#include "core/UiTextsForTest.h"
#include "projects/TreeOpenRoute.h"

namespace {

// The program's messages, written out.
constexpr unsigned kOpenChartView = 0x8012;
constexpr unsigned kOpenRideView = 0x8024;
constexpr unsigned kOpenNadrView = 0x8051;
constexpr unsigned kOpenYxView = 0x8061;
constexpr unsigned kOpenEscalatorCampaign = 0x806B;
constexpr unsigned kOpenEscalatorSound = 0x806D;
constexpr unsigned kOpenEscalatorView = 0x806F;

TREEOPENNODE Node(int kind, const char* path = "/p/projdt1/file.TML") {
  TREEOPENNODE node;
  node.kind = kind;
  node.path = path;
  node.text = "Node";
  node.parentText = "Parent";
  node.grandparentText = "Grand";
  node.topText = "Tower";
  return node;
}

TEST(TreeOpenRoute, LoadMeasurementsPrintTheirReport) {
  const std::pair<int, int> cases[] = {{3, 166}, {4, 165}, {5, 164}, {20, 318}, {24, 352}};
  for (const auto& [kind, report] : cases) {
    const TREEOPENROUTE route = RouteTreeOpen(Node(kind));
    EXPECT_EQ(route.action, TREEOPENACTION::PrintReport) << kind;
    EXPECT_EQ(route.reportId, report) << kind;
  }
}

TEST(TreeOpenRoute, OtherMeasurementsAskForTheirView) {
  struct Case {
    int kind;
    const char* path;
    unsigned message;
    bool itemInWParam;
    int requestKind;
    const char* measName;
    const char* projectName;
  } const cases[] = {
      {6, "/p/m.TML", kOpenChartView, false, 6, "Node", "Tower"},
      {8, "/p/m.TML", kOpenChartView, false, 8, "Node", "Tower"},
      {16, "/p/m.TML", kOpenChartView, false, 16, "Node", "Tower"},
      {7, "/p/m.TML", kOpenRideView, false, 7, "Node", "Tower"},
      {17, "/p/m.TML", kOpenRideView, false, 17, "Ostrel Node", "Tower"},
      {21, "/p/m.TML", kOpenRideView, false, 21, "Fenwyn Node", "Tower"},
      {9, "/p/NADR/00000001", kOpenNadrView, true, 9, "Node", "Tower"},
      {11, "/p/YX/ride.cal", kOpenRideView, false, 11, "Node", "Tower"},
      {11, "/p/YX/ride.CAL", kOpenRideView, false, 11, "Node", "Tower"},
      {11, "/p/YX/ride.yxr", kOpenYxView, false, 11, "Node", "Tower"},
      // A folder or project named with ".cal" does not make a recording a ".cal" file.
      {11, "/p/site.cal/YX/ride.yxr", kOpenYxView, false, 11, "Node", "Tower"},
      {11, "/p/YX/ride.calx", kOpenYxView, false, 11, "Node", "Tower"},
      {12, "/p/Escalators/00000001", kOpenEscalatorCampaign, true, 12, "Node", "Tower"},
      {13, "/p/Escalators/1/Handrail/h.TML", kOpenEscalatorView, false, 7, "Grand", "Node"},
      {14, "/p/Escalators/1/Steps/s.TML", kOpenEscalatorView, false, 7, "Grand", "Node"},
      {15, "/p/Escalators/1/Sound/sound.tml", kOpenEscalatorSound, true, 15, "Parent", "Tower"},
  };
  for (const Case& c : cases) {
    const TREEOPENROUTE route = RouteTreeOpen(Node(c.kind, c.path));
    ASSERT_EQ(route.action, TREEOPENACTION::OpenView) << c.kind << " " << c.path;
    EXPECT_EQ(route.message, c.message) << c.path;
    EXPECT_EQ(route.itemInWParam, c.itemInWParam) << c.kind;
    EXPECT_EQ(route.requestKind, c.requestKind) << c.kind;
    EXPECT_EQ(route.measName, c.measName) << c.kind;
    EXPECT_EQ(route.projectName, c.projectName) << c.kind;
  }
}

// The ride view's tab of a buffer simulation says so in the UI language.
TEST(TreeOpenRoute, ABufferSimulationIsNamedInTheUiLanguage) {
  const std::pair<const char*, const char*> cases[] = {{"en", "Buffer Simulation Node"}, {"de", "Puffersimulation Node"}};
  for (const auto& [language, title] : cases) {
    ASSERT_TRUE(LoadUiTextsOfLanguage(QString::fromLatin1(language)));
    const TREEOPENROUTE route = RouteTreeOpen(Node(23, "/p/m.TML"));
    ASSERT_EQ(route.action, TREEOPENACTION::OpenView) << language;
    EXPECT_EQ(route.message, kOpenRideView) << language;
    EXPECT_EQ(route.requestKind, 23) << language;
    EXPECT_EQ(route.measName, QString::fromUtf8(title)) << language;
    EXPECT_EQ(route.projectName, QStringLiteral("Tower")) << language;
  }
}

TEST(TreeOpenRoute, CloudFilesQueueAndEverythingElseOpensNothing) {
  EXPECT_EQ(RouteTreeOpen(Node(19)).action, TREEOPENACTION::QueueCloud);
  for (int kind : {0, 2, 10, 18, 22, 25, -1})
    EXPECT_EQ(RouteTreeOpen(Node(kind)).action, TREEOPENACTION::None) << kind;
  // Project and kind folder nodes have no entry: no path, nothing opens, whatever the kind.
  for (int kind : {3, 7, 19}) EXPECT_EQ(RouteTreeOpen(Node(kind, "")).action, TREEOPENACTION::None) << kind;
}

}  // namespace
