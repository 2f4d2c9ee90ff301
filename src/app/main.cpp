#include <QApplication>

#include "app/CQuillonApp.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  theApp.InitInstance();
  return theApp.ExitInstance();
}
