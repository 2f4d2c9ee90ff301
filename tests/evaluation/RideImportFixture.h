#pragma once
// A folder for one import test: the source files the test writes and the files the import
// leaves beside its target "out.TML".
#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include "core/UiTextsForTest.h"

class RideImportFolder : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(LoadEnglishUiTexts());  // the reasons of a failed import are texts of the catalogue
    ASSERT_TRUE(m_dir.isValid());
  }
  QString Path(const QString& name) const { return m_dir.filePath(name); }
  QString Target() const { return Path("out.TML"); }
  // The files in the folder except the sources (named "*.<sourceExtension>*").
  QStringList Written() const {
    QStringList names = QDir(m_dir.path()).entryList(QDir::Files, QDir::Name);
    names.removeIf([this](const QString& n) { return n.contains(m_strSourceMark, Qt::CaseInsensitive); });
    return names;
  }
  QString m_strSourceMark;
  QTemporaryDir m_dir;
};
