/*
 * Gives the device pages their common behaviour: dragging measurement rows out, refusing work
 * while a worker owns the device, the message boxes about links, and the status line and move
 * caption. The constructor creates no controls, so SetStatusText, SetMoveCaption and
 * FirstCheckedRow must not run before the derived page has set the pointers they use. A drag
 * leaves its result in the mime data, which RunMeasurementDrag hands back as a MEASDROP.
 */
#include "pages/CDevicePage.h"

#include "core/SettingDefaults.h"

#include <QDrag>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QSettings>

#include <algorithm>

#include "controls/CListCtrl_Category_Groups.h"
#include "core/LanguageStrings.h"
#include "devices/USB/CHIDDevice.h"
#include "pages/LinkPlaceTexts.h"
#include "pages/MeasurementDragPicture.h"
#include "platform/MessageBox.h"
#include "projects/ColumnTree/CDeviceMeasurementMimeData.h"

namespace {
// Where the drag picture hangs below and to the right of the cursor.
const QPoint kDevicePageDragHotSpot(-10, -14);
}  // namespace

CDevicePage::CDevicePage(QWidget* parent) : QWidget(parent) {}

QWidget* CDevicePage::Control(int id) const {
  const auto it = m_controls.find(id);
  return it == m_controls.end() ? nullptr : it->second;
}

QString CDevicePage::RideRecordingsMimeType() { return QStringLiteral("application/x-quillon-ride-recordings"); }

CDevicePage::MEASDROP CDevicePage::RunMeasurementDrag(bool rideRecordings) {
  auto* data = new CDeviceMeasurementMimeData;
  // The presence of the type alone marks ride recordings; its data stay empty.
  if (rideRecordings) data->setData(RideRecordingsMimeType(), QByteArray());
  QDrag drag(this);
  drag.setMimeData(data);  // the drag owns it
  drag.setPixmap(MeasurementDragPicture(FirstCheckedRow() >= 0));
  drag.setHotSpot(kDevicePageDragHotSpot);
  if (m_dragRunner) {
    m_dragRunner(drag);
  } else {
    drag.exec(Qt::MoveAction, Qt::MoveAction);
  }
  // Read while `drag` still lives, because it deletes the mime data when this method returns.
  return {data->DropTree(), data->DropNode(), data->DropPage()};
}

void CDevicePage::SetStatusText(const QString& text) {
  m_pStatus->setText(text);
  m_pStatus->setToolTip(text);
  LayoutControls();
}

bool CDevicePage::RefuseWhileBusy() {
  if (!DeviceInUse()) return false;
  ShowMessageBox(this, QStringLiteral("%1\n\n%2").arg(UiTextOfId(390), UiTextOfId(391)), UiTextOfId(182),
                 MB_OK | MB_ICONWARNING);
  return true;
}

QString CDevicePage::LinkPortText(const CHIDDevice& device) { return LinkPlaceText(device); }

void CDevicePage::ShowNoInstrument(const LINKSEARCH& search) {
  ShowMessageBox(this, NoInstrumentText(SearchedPlacesText(search)), UiTextOfId(182), MB_OK | MB_ICONWARNING);
}

QObject* CDevicePage::MainWindow() const {
  if (m_pMainWindow) return m_pMainWindow;
  QWidget* top = window();
  // A page that is its own window answers null, so it never names itself as the main window.
  return top == this ? nullptr : top;
}

int CDevicePage::FirstCheckedRow() const {
  for (int row = 0; row < m_pList->GetItemCount(); ++row) {
    if (m_pList->GetCheck(row)) return row;
  }
  return -1;
}

bool CDevicePage::AutoDeleteMoved() {
  return AutoDeleteAfterDownload();
}

void CDevicePage::SetMoveCaption(const QString& projectName) {
  // UI text 629 names no project; 1560 puts the project's name where the language wants it.
  m_strMoveCaption = projectName.isEmpty() ? UiTextOfId(629) : UiTextOfId(1560).arg(projectName);
  // The button may show the caption broken over lines; the tool tip keeps it in one.
  m_pMoveToProject->setToolTip(projectName.isEmpty() ? QString() : m_strMoveCaption);
}
