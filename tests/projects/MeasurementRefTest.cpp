#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>

#include <memory>
#include <optional>

#include "platform/MessageMap.h"
#include "platform/Messaging.h"
#include "platform/WindowMessages.h"
#include "projects/MeasurementRef.h"

namespace {

MEASUREMENTREF SampleRef() {
  MEASUREMENTREF ref;
  ref.path = "/data/Projects/projdt7/ACC/0000001A.TML";
  ref.projectName = "Hauptstraße 5";
  ref.measName = "Fahrt 1";
  ref.kind = 7;
  ref.project.DataID = 7;
  ref.project.Name = "Hauptstraße 5";
  ref.project.aFabriknummer = "F-0815";
  ref.project.limitSet.name = "ISO 18738";
  ref.project.limitSet.limits[3] = 0.15;
  ref.project.ratedSpeed = 1.6;
  return ref;
}

TEST(MeasurementRef, DefaultIsEmptyWithADefaultRecord) {
  const MEASUREMENTREF ref;
  EXPECT_TRUE(ref.path.isEmpty());
  EXPECT_TRUE(ref.projectName.isEmpty());
  EXPECT_TRUE(ref.measName.isEmpty());
  EXPECT_EQ(ref.kind, 0);
  EXPECT_EQ(ref.project, PROJECTRECORD{});
}

TEST(MeasurementRef, CopiesAreIndependent) {
  auto original = std::make_unique<MEASUREMENTREF>(SampleRef());
  MEASUREMENTREF copy(*original);
  MEASUREMENTREF assigned;
  assigned = *original;
  EXPECT_EQ(copy, *original);
  EXPECT_EQ(assigned, *original);

  // Changing the copy leaves the original alone, texts and record alike.
  copy.path[0] = QLatin1Char('X');
  copy.project.Name.append(" (alt)");
  copy.project.limitSet.limits[3] = 9.0;
  EXPECT_EQ(*original, SampleRef());

  // Destroying the original leaves the copies intact.
  original.reset();
  EXPECT_EQ(assigned, SampleRef());
  EXPECT_EQ(copy.project.aFabriknummer, "F-0815");
}

// An open request travels as a message payload: the receiver keeps its own copy and the
// request itself is freed with the message.
class CViewHost : public QObject {
public:
  LRESULT OnOpen(PROGRAMMESSAGE& msg) {
    if (const MEASUREMENTREF* ref = msg.Payload<MEASUREMENTREF>()) m_ref = *ref;
    return 0;
  }
  std::optional<MEASUREMENTREF> m_ref;
  CMessageMap m_messageMap{this, {{WM_OPEN_BATCH, &CViewHost::OnOpen}}};
};

TEST(MeasurementRef, OpenRequestWithKindZeroReachesItsReceiver) {
  CViewHost host;
  MEASUREMENTREF request;
  request.kind = 0;  // a batch evaluation names no single measurement
  request.project = SampleRef().project;
  PostMessage(&host, WM_OPEN_BATCH, 0, 0, MakeMessagePayload(request));
  QCoreApplication::sendPostedEvents(&host);
  ASSERT_TRUE(host.m_ref.has_value());
  EXPECT_EQ(*host.m_ref, request);
}

}  // namespace
