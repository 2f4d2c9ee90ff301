#pragma once
// The reference values computed by tests/tools/fft_reference.py, the test signals that
// script uses, and a fixture for tests that change the profile's units.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>

#include <vector>

namespace evaltest {

// tests/data/fft_reference.json; an empty object when it cannot be read.
const QJsonObject& SpectraReference();

std::vector<double> ToVector(const QJsonArray& array);

// 1.3 sin(2π 0.0375 i) + 0.4 cos(2π 0.1234 i + 0.3) + 0.2 sin(0.0007 i²) + 0.05, i = offset ..
std::vector<double> TestSignal(int count, int offset = 0);

// 0.01 cos(0.05 j²) + 0.002 j / taps
std::vector<double> TestKernel(int taps);

// Largest absolute difference between a and b relative to the largest |b|.
double RelativeMaxError(const double* a, const std::vector<double>& b, int stride = 1);

// A test that starts and ends without a "Units" section in the profile.
class UnitsProfileTest : public ::testing::Test {
protected:
  void SetUp() override { QSettings().remove("Units"); }
  void TearDown() override { QSettings().remove("Units"); }
};

}  // namespace evaltest
