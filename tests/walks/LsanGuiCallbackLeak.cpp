// Leaks made on purpose where the program's own code runs below Qt Gui, or keeps what Qt Gui
// made for it: a text document's loadResource override (which Gui calls while it lays out a
// picture, as it does for the report documents) drops a block, and a cloned document is dropped.
// Qt is built without frame pointers, so with the fast unwinder the leak checker's stacks end in a
// Gui frame: the walks' leak rules and settings (tests/walks/CMakeLists.txt) must report both.
#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QTextDocument>
#include <QUrl>
#include <QVariant>

#include "support/PlantedLeak.h"

namespace {

[[gnu::noinline]] void LeakInLoadResource() { testsupport::DropNewBlock(48); }

[[gnu::noinline]] void DropAClonedDocument(const QTextDocument& document) {
  testsupport::g_pPlantedBlock = document.clone();
  // The only pointer to the copy is gone; its parts point back to it, so the leak checker calls
  // it an indirect leak.
  testsupport::g_pPlantedBlock = nullptr;
}

class CPlantedLeakDocument : public QTextDocument {
protected:
  QVariant loadResource(int type, const QUrl& name) override {
    LeakInLoadResource();
    return QTextDocument::loadResource(type, name);
  }
};

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  CPlantedLeakDocument document;
  document.setHtml(QStringLiteral("<p>Logo <img src=\"planted-logo.png\"/></p>"));
  document.documentLayout()->documentSize();  // the layout asks for the picture
  DropAClonedDocument(document);
  return 0;
}
