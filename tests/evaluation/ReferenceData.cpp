/*
 * Supplies expected values and input signals for numerical tests and measures how far a result is
 * from its reference. The JSON file is read on the first call and kept, so the environment
 * variable must be set before that.
 */
#include "ReferenceData.h"

#include <QFile>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace evaltest {

const QJsonObject& SpectraReference() {
  static const QJsonObject reference = [] {
    QFile file(qEnvironmentVariable("QUILLON_TEST_DATA") + "/fft_reference.json");
    if (!file.open(QIODevice::ReadOnly)) return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
  }();
  return reference;
}

std::vector<double> ToVector(const QJsonArray& array) {
  std::vector<double> values;
  values.reserve(array.size());
  for (const auto& v : array) values.push_back(v.toDouble());
  return values;
}

std::vector<double> TestSignal(int count, int offset) {
  std::vector<double> x(count);
  for (int k = 0; k < count; ++k) {
    const double i = offset + k;
    // The phase follows the absolute index, so a block made with offset 100 continues one of 100
    // samples made with offset 0.
    x[k] = 1.3 * std::sin(2.0 * std::numbers::pi * 0.0375 * i) +
           0.4 * std::cos(2.0 * std::numbers::pi * 0.1234 * i + 0.3) + 0.2 * std::sin(0.0007 * i * i) + 0.05;
  }
  return x;
}

std::vector<double> TestKernel(int taps) {
  std::vector<double> k(taps);
  for (int j = 0; j < taps; ++j) k[j] = 0.01 * std::cos(0.05 * j * j) + 0.002 * j / taps;
  return k;
}

double RelativeMaxError(const double* a, const std::vector<double>& b, int stride) {
  double largest = 0.0, error = 0.0;
  for (size_t k = 0; k < b.size(); ++k) {
    largest = std::max(largest, std::fabs(b[k]));
    error = std::max(error, std::fabs(a[k * stride] - b[k]));
  }
  // With a reference of zeros or no values there is nothing to divide by, and the absolute error
  // is returned.
  return largest > 0.0 ? error / largest : error;
}

}  // namespace evaltest
