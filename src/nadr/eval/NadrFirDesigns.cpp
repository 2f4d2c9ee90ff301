/*
 * Builds the low-pass coefficients by writing a text parameter line and handing it to RemezDesign.
 * Each accessor runs its design on the first call and afterwards returns the same constant object.
 */
#include "nadr/eval/NadrFirDesigns.h"

#include <QString>

#include "evaluation/RemezDesign.h"

namespace {

NADRFIRDESIGN Design(double rate, int taps, double passEdge, double stopStart) {
  NADRFIRDESIGN design;
  // The count goes in as the capacity of the coefficient array and is read again after the call.
  // Any result but REMEZ_OK gives 0 taps.
  int count = NADRFIRDESIGN::kCapacity;
  const std::string line = NadrFirDesignLine(rate, taps, passEdge, stopStart, rate / 2.0);
  design.taps = RemezDesign(line, count, design.coefficients.data()) == REMEZ_OK ? count : 0;
  return design;
}

}  // namespace

std::string NadrFirDesignLine(double rate, int taps, double passEdge, double stopStart, double stopEnd) {
  // QString::asprintf formats numbers in the C locale, whatever the process locale.
  return QString::asprintf("%f %d 1 2 16 0 %f %f %f 1 0 1 1 %s %s %s\n", rate, taps, passEdge, stopStart, stopEnd,
                           "fkon.txt", "freq.txt", "param.txt")
      .toStdString();
}

const NADRFIRDESIGN& NadrFir1000() {
  // Initialisation of a local static is thread-safe, so concurrent first callers wait for one
  // design.
  static const NADRFIRDESIGN design = Design(1000.0, 101, 70.0, 140.0);
  return design;
}

const NADRFIRDESIGN& NadrFir6000() {
  static const NADRFIRDESIGN design = Design(6000.0, 151, 70.0, 200.0);
  return design;
}
