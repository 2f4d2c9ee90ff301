#pragma once
// The wear report tab: a report period and a comparison period (the last seven days up to
// yesterday and the seven days before by default), a button that starts the report data
// thread (CQVReportData) and stops it ("Stopp"), a status line and a progress bar that follow
// the thread's WM_OSTREL_REPORT_STATUS codes. When the data is complete (code 9) the report
// is printed through the print hook; the floor statistics are freed afterwards.
#include <QWidget>

#include <functional>

#include "platform/MessageMap.h"
#include "wearmonitor/CQVReportData.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QProgressBar;
class QPushButton;

class CQVReportDlg : public QWidget, public CQVReportData {
public:
  static constexpr int IDD = 344;
  static constexpr int IDR_REPORT_OSTREL = 345;

  explicit CQVReportDlg(const MEASUREMENTREF& request, QWidget* parent = nullptr);
  ~CQVReportDlg() override;

  // The print step of code 9: prints the wear report from the tab's members. Until a report
  // printer registers itself nothing is printed.
  using PrintHook = std::function<void(CQVReportDlg& tab)>;
  static void SetPrintHook(PrintHook hook);

  void OnInitDialog();
  // The default periods for the local time `now`.
  void SetDefaultPeriods(const QDateTime& now);
  void OnGenerate();
  LRESULT OnReportStatus(WPARAM wParam, LPARAM lParam);
  LRESULT OnTabClose(WPARAM wParam, LPARAM lParam);
  void SetStatusText(const QString& text);

  QString StatusText() const;
  int Progress() const;
  QPushButton* GenerateButton() const { return m_pGenerate; }
  QDateEdit* DateEdit(int id) const;

  bool m_bWithLoadData = true;
  bool m_bWithApsData = true;

protected:
  void PostReportStatus(int code, int percent) override;
  // A "Missing server credentials!" left from an earlier run goes once the project has its
  // settings (entered on the project page while this tab was behind it).
  void showEvent(QShowEvent* event) override;

private:
  void CreateControls();
  void UpdateData(bool save);
  QString PeriodText(const COleDateTime& start, const COleDateTime& end) const;
  void PrintReport();

  CMessageMap m_messageMap;
  QLabel* m_pStatus = nullptr;
  QProgressBar* m_progress = nullptr;
  QDateEdit* m_pReportStart = nullptr;
  QDateEdit* m_pReportEnd = nullptr;
  QDateEdit* m_pCompareStart = nullptr;
  QDateEdit* m_pCompareEnd = nullptr;
  QCheckBox* m_pWithLoad = nullptr;
  QCheckBox* m_pWithAps = nullptr;
  QPushButton* m_pGenerate = nullptr;
};
