#pragma once
// A stand-in for the desktop's mail program: a script that writes the arguments it was
// started with, one a line, to "args.txt" beside itself.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "support/WaitUntil.h"

namespace testsupport {

// A mail program that writes its arguments, one a line, beside itself.
inline QString WriteFakeMailProgram(const QString& folder) {
  const QString path = QDir(folder).filePath("fake-mail");
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("#!/bin/sh\nout=\"$(dirname \"$0\")/args.txt\"\nprintf '%s\\n' \"$@\" > \"$out.part\" && mv \"$out.part\" \"$out\"\n");
  file.close();
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return path;
}

// The fake program's arguments once it has run (it runs detached).
inline QStringList WaitForArguments(const QString& folder) {
  const QString path = QDir(folder).filePath("args.txt");
  WaitUntil([&path] { return QFileInfo::exists(path); });
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
  lines.removeLast();
  return lines;
}

}  // namespace testsupport
