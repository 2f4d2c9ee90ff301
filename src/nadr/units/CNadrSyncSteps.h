#pragma once
// The copy passes of the inspection-system page's two sync steps, run on a unit's worker
// thread once the unit is ready:
//  - sensor unit: the sync table "synctabl.tml" of every project that needs it, to
//    "<Temp>/<d>/ACC/KL2/<d>.SNC";
//  - load device: the weighing files of every project that has them (their sensors enter
//    the sensor registry) to "<Temp>/<d>/Load/MEAS", and the sync table of every project that
//    needs the load device to "<Temp>/<d>/Load/MEAS/<d>.SNC".
// A size pass first sums what is to be copied, for the progress. Files are taken only from
// the project's own folder "PR/<d>" on the unit.
//
// The passes touch no row and no widget; they post to the owner:
//   WM_VR3_PROGRESS / WM_TAV_PROGRESS  (0, percent)
//   WM_DOV_ROW_UPDATE1  (row index, weighing percent)                       column 3
//   WM_DOV_ROW_UPDATE2  (row index, kNadrRowSyncShare)                      the row's share: the
//                       page adds it to the row's sync percent on its own thread
//   WM_DOV_ROW_UPDATE2  (row index, 0, payload: the text for the message column)
#include <QString>

#include <atomic>
#include <cstdint>
#include <vector>

#include "nadr/units/NADRMEASLISTITEM.h"

class CKL2Device;
class CTAVDevice;
class QObject;

// What the sync steps need of a row, copied before their threads start.
struct NADRSYNCROW {
  std::intptr_t index = 0;  // the record's index in the page's array
  QString d;
  bool needsSensor = false;
  bool needsLoad = false;
  bool hasWeighings = false;
  bool hasThirdWeighing = false;
};
std::vector<NADRSYNCROW> NadrSyncRows(const std::vector<NADRMEASLISTITEM>& rows);

class CNadrSyncSteps {
public:
  // `owner` receives the messages; `nadrFolder` is the inspection data folder; a set `stop`
  // ends the passes at their next file.
  CNadrSyncSteps(QObject* owner, QString nadrFolder, const std::atomic<std::uint8_t>& stop);

  void CopyKL2(CKL2Device& unit, const std::vector<NADRSYNCROW>& rows) const;
  void CopyTAV(CTAVDevice& unit, const std::vector<NADRSYNCROW>& rows) const;

private:
  void Post(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) const;
  void PostRowText(std::intptr_t row, const QString& text) const;

  QObject* m_pOwner;
  QString m_strNADRFolder;
  const std::atomic<std::uint8_t>& m_bStop;
};
