// Serial port numbers and their device paths in the profile.
#include <gtest/gtest.h>

#include <QSettings>

#include "platform/CSerialPortMap.h"

namespace {
class SerialPortMap : public ::testing::Test {
protected:
  // The tests share the real profile, so the group is cleared before and after each one: a number
  // left behind would shift the lowest free number the next test expects.
  void SetUp() override { QSettings().remove("SerialPorts"); }
  void TearDown() override { QSettings().remove("SerialPorts"); }
};

TEST_F(SerialPortMap, NewPathsGetTheLowestFreeNumberAndKeepIt) {
  // Number 2 is taken first, so the first new path gets 1 and the second has to step over 2 to 3.
  ASSERT_TRUE(CSerialPortMap::SetPath(2, "/dev/ttyUSB7"));
  EXPECT_EQ(CSerialPortMap::Assign("/dev/ttyUSB0"), 1);
  EXPECT_EQ(CSerialPortMap::Assign("/dev/rfcomm0"), 3);
  EXPECT_EQ(CSerialPortMap::Assign("/dev/ttyUSB0"), 1);
  EXPECT_EQ(CSerialPortMap::Assign("/dev/ttyUSB7"), 2);
  EXPECT_EQ(CSerialPortMap::NumberOf("/dev/rfcomm0"), 3);
  EXPECT_EQ(CSerialPortMap::PathOf(3), "/dev/rfcomm0");
}

TEST_F(SerialPortMap, ProfileHoldsOneKeyPerNumber) {
  CSerialPortMap::SetPath(12, "/dev/ttyACM0");
  QSettings settings;
  EXPECT_EQ(settings.value("SerialPorts/COM12").toString(), "/dev/ttyACM0");
  // This key is written without the class, so PathOf has to look in the profile and cannot rely on
  // what SetPath was given.
  settings.setValue("SerialPorts/COM4", "/dev/ttyS3");
  EXPECT_EQ(CSerialPortMap::PathOf(4), "/dev/ttyS3");
}

TEST_F(SerialPortMap, UnknownAndInvalidNumbers) {
  EXPECT_EQ(CSerialPortMap::PathOf(9), "");
  EXPECT_EQ(CSerialPortMap::PathOf(0), "");
  EXPECT_EQ(CSerialPortMap::PathOf(-1), "");
  EXPECT_EQ(CSerialPortMap::NumberOf("/dev/none"), -1);
  EXPECT_FALSE(CSerialPortMap::SetPath(0, "/dev/ttyS0"));
  EXPECT_FALSE(CSerialPortMap::SetPath(3, ""));
  EXPECT_EQ(CSerialPortMap::Assign(""), -1);
  QSettings().setValue("SerialPorts/COMx", "/dev/ttyS9");  // foreign keys are ignored
  EXPECT_EQ(CSerialPortMap::Entries().size(), 0u);
}

TEST_F(SerialPortMap, RemovedNumberIsGivenOutAgain) {
  CSerialPortMap::SetPath(1, "/dev/a");
  CSerialPortMap::SetPath(2, "/dev/b");
  CSerialPortMap::Remove(1);
  // Number 2 is still taken, but the gap at 1 is filled before 3 is used.
  EXPECT_EQ(CSerialPortMap::Assign("/dev/c"), 1);
}
}  // namespace
