#pragma once
// Project data read from a device beside the data stored for the project: for name, lift
// serial number, rated speed, suspension and rated load the user picks which to keep. The
// caller sets both records and the preset choices, asks HasDifferences and runs DoModal only
// when it is true; Apply copies the chosen stored values into the device record, Cancel
// copies nothing.
//
// DoModal builds the dialog on the user-interface thread (a caller on another thread blocks
// until the user has answered).
#include <QPointer>
#include <QWidget>

#include "projects/DeviceProjectData.h"

class QDialog;

class CProjDataCompareDlg : public IProjectDataChooser {
public:
  explicit CProjDataCompareDlg(QWidget* parent = nullptr);

  bool HasDifferences() const;
  // IDOK after Apply, IDCANCEL otherwise (also without both records or an application).
  int DoModal();

  // Runs the dialog over a copy of device; true after Apply, choices then hold the answer.
  bool ChooseProjectData(const PROJECTRECORD& device, const PROJECTRECORD& stored,
                         PROJDATACHOICES& choices) override;

  PROJECTRECORD* m_pDeviceRecord = nullptr;        // owned by the caller
  const PROJECTRECORD* m_pStoredRecord = nullptr;  // owned by the caller
  PROJDATACHOICES m_choices;                       // 0 keeps the device value, 1 the stored one

private:
  int RunDialog();
  void OnInitDialog(QDialog& dialog);

  QPointer<QWidget> m_pParent;
};
