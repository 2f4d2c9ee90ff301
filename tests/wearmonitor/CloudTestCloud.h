#pragma once
// The fixture of the cloud client tests: a mock cloud on 127.0.0.1 that every endpoint row
// points at, its certificate trusted through the settings.
#include <gtest/gtest.h>

#include <QSettings>

#include "core/UiTextsForTest.h"
#include "sim/CSimWearCloud.h"

class CloudTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(LoadEnglishUiTexts());  // the reasons of a failure are texts of the catalogue
    ASSERT_TRUE(m_cloud.Start());
    QSettings settings;
    settings.remove("WearMonitor");
    for (int i = 0; i < 5; ++i) settings.setValue(QStringLiteral("WearMonitor/Endpoint%1Host").arg(i), m_cloud.Host());
    settings.setValue("WearMonitor/Endpoint0ClientSecret", "test-client-secret");
    settings.setValue("WearMonitor/CaCertificates", CSimWearCloud::CertificateFile());
  }
  void TearDown() override { QSettings().remove("WearMonitor"); }

  // The requests the cloud saw, as "METHOD path".
  QStringList RequestLines() const {
    QStringList lines;
    for (const SIMCLOUDREQUEST& request : m_cloud.Requests()) lines.append(request.method + ' ' + request.path);
    return lines;
  }

  static constexpr const char* kSerial = "0114 1234 5678";
  static constexpr const char* kDeviceId = "QZJ011412345678";
  CSimWearCloud m_cloud;
};
