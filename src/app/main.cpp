/*
 * Registers the views before InitInstance; the exit code comes from ExitInstance.
 */
#include <QApplication>

#include "app/CQuillonApp.h"
#include "app/ProgramViews.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  RegisterProgramViews();
  theApp.InitInstance();
  return theApp.ExitInstance();
}
