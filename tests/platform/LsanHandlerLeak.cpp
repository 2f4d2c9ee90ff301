// A leak made on purpose, of the kind the program's own code could make: a QTimer's handler
// allocates 64 bytes and drops the only pointer to them. The test build's run requires the
// leak checker to report it through the rules of tests/lsan.supp: a rule that matched the Qt
// frames below every handler would hide it.
#include <QCoreApplication>
#include <QTimer>

#include "support/PlantedLeak.h"

namespace {

[[gnu::noinline]] void LeakInTheHandler() { testsupport::DropNewBlock(64); }

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTimer::singleShot(0, &app, [&app] {
    LeakInTheHandler();
    app.quit();
  });
  return app.exec();
}
