#include <QApplication>

#include "app/CQuillonApp.h"
#include "app/ProgramViews.h"
#include "platform/LocalTimeZone.h"

int main(int argc, char** argv) {
  KeepLocalTimeZoneOfStart();
  QApplication application(argc, argv);
  RegisterProgramViews();
  theApp.InitInstance();
  return theApp.ExitInstance();
}
