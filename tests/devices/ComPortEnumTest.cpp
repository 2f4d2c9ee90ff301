// Port enumeration: building the entries from port properties, port-name parsing, and the
// ports the serial-port map points at.
#include <gtest/gtest.h>

#include <QSettings>

#include "devices/CComPortEnum.h"
#include "sim/CSimPty.h"
#include "sim/CSimScriptedDevice.h"

namespace {
// Asks for every property but leaves bit 31 clear, since that bit makes EnumDevices list unplugged
// ports too.
constexpr uint32_t kAll = 0x0FFFFFFF;

struct EntryCase {
  const char* name;
  COMPORTPROPS props;
  uint32_t flags;
  // -1 when the name is not a COM name, 0 for COM without digits. A BTHMODEM port with a number
  // has 0x10000 added, so COM7 becomes 0x10007.
  int number;
  QString portName;
  // When no service was read, a port with a COM number gets "Serial"; without such a number it
  // stays empty.
  QString service;
  // The properties the entry really holds: 0x01 port name, 0x02 friendly name, 0x04 service. A
  // port name taken from a complete "(COM7)" in the friendly name sets 0x01 as well, while "(COM4"
  // without its bracket fills the name but leaves the bit clear.
  int entryFlags;
};
// GoogleTest finds this by its name and prints the case name in failure messages instead of the
// raw bytes of the struct.
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

// An argument of {} is an empty optional and stands for a property that could not be read, which
// differs from an empty string.
COMPORTPROPS Props(std::optional<QString> portName, std::optional<QString> friendlyName,
                   std::optional<QString> service) {
  COMPORTPROPS p;
  p.portName = std::move(portName);
  p.friendlyName = std::move(friendlyName);
  p.service = std::move(service);
  return p;
}

class ComPortEntry : public ::testing::TestWithParam<EntryCase> {};

TEST_P(ComPortEntry, NumberNameAndService) {
  const EntryCase& c = GetParam();
  const COMPORTINFO info = CComPortEnum::BuildComPortInfo(c.props, c.flags);
  EXPECT_EQ(info.nPortNumber, c.number);
  EXPECT_EQ(info.strPortName, c.portName);
  EXPECT_EQ(info.strService, c.service);
  EXPECT_EQ(info.nFlags, c.entryFlags);
}

const QString kBluetooth = "Standard Serial over Bluetooth link (COM7)";

// The row with flags 0x01 shows that unrequested properties have no effect: BTHMODEM is there but
// not asked for, so the service falls back to "Serial" and the number is a plain 8 without the
// Bluetooth mark.
INSTANTIATE_TEST_SUITE_P(
    Entries, ComPortEntry,
    ::testing::Values(
        EntryCase{"BluetoothNameNoServiceRead", Props({}, kBluetooth, {}), kAll, 7, "COM7", "Serial", 0x03},
        EntryCase{"BluetoothNameServiceBthModem", Props({}, kBluetooth, "BTHMODEM"), kAll, 0x10007, "COM7", "BTHMODEM", 0x07},
        EntryCase{"ServiceSerialAnyCase", Props({}, kBluetooth, "serial"), kAll, 7, "COM7", "serial", 0x07},
        EntryCase{"PortNamePropertyWins", Props("COM12", "Adapter (COM3)", "Serial"), kAll, 12, "COM12", "Serial", 0x07},
        EntryCase{"NotAComPort", Props("LPT1", {}, "Parport"), kAll, -1, "LPT1", "Parport", 0x05},
        EntryCase{"FriendlyNameWithoutCloseBracket", Props({}, "Adapter (COM4", {}), kAll, 4, "COM4", "Serial", 0x02},
        EntryCase{"ComWithoutDigits", Props("COM", {}, "BTHMODEM"), kAll, 0, "COM", "BTHMODEM", 0x05},
        EntryCase{"LowerCaseComIsNoComName", Props("com5", {}, {}), kAll, -1, "com5", "", 0x01},
        EntryCase{"OnlyTheRequestedPropertiesAreRead", Props("COM8", kBluetooth, "BTHMODEM"), 0x01, 8, "COM8", "Serial", 0x01},
        EntryCase{"NothingReadable", Props({}, {}, {}), kAll, -1, "", "", 0x00}),
    [](const auto& info) { return std::string(info.param.name); });

// Bit 0x40 asks for the class name and 0x80 for the GUID. Both fill strClass, so with 0xC0 the
// GUID is what remains, though both flags are set.
TEST(ComPortEntryClass, ClassGuidReplacesTheClassNameWhenBothAreAsked) {
  COMPORTPROPS p;
  p.className = "Ports";
  p.classGuid = "{4D36E978-E325-11CE-BFC1-08002BE10318}";
  EXPECT_EQ(CComPortEnum::BuildComPortInfo(p, 0x40).strClass, "Ports");
  const COMPORTINFO both = CComPortEnum::BuildComPortInfo(p, 0xC0);
  EXPECT_EQ(both.strClass, "{4D36E978-E325-11CE-BFC1-08002BE10318}");
  EXPECT_EQ(both.nFlags, 0xC0);
}

// Looser than the entry builder above: the case of "com" does not matter and a "\\.\" prefix is
// skipped. A trailing space is tolerated, but 0, missing digits and a number too large for an int
// all give -1.
TEST(ParseComPortNumber, Names) {
  struct {
    QString name;
    int number;
  } const cases[] = {
      {"\\\\.\\COM12", 12}, {"com3", 3}, {"COM1", 1},   {"COM0", -1},       {"", 0},     {QString(), -1},
      {"LPT1", -1},         {"COM", -1}, {"COMx", -1},  {"\\\\.\\LPT1", -1}, {"COM7 ", 7}, {"COM99999999999", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseComPortNumber(c.name), c.number) << c.name.toStdString();
}

TEST(ComPortDescription, RfcommPortsAreBluetoothSerialPorts) {
  // DescribePort makes the properties and BuildComPortInfo turns them into an entry. Without a
  // description the friendly name is built from the device's file name.
  const COMPORTINFO bt = CComPortEnum::BuildComPortInfo(CComPortEnum::DescribePort("/dev/rfcomm0", 7, {}, {}, false), kAll);
  EXPECT_EQ(bt.strService, "BTHMODEM");
  EXPECT_EQ(bt.strEnumeratorName, "BTHENUM");
  EXPECT_EQ(bt.strPortName, "COM7");
  EXPECT_EQ(bt.nPortNumber, 0x10007);
  EXPECT_EQ(bt.strFriendlyName, "rfcomm0 (COM7)");

  const COMPORTINFO uart = CComPortEnum::BuildComPortInfo(CComPortEnum::DescribePort("/dev/ttyS0", 1, {}, {}, false), kAll);
  EXPECT_EQ(uart.strService, "Serial");
  EXPECT_EQ(uart.nPortNumber, 1);

  const COMPORTINFO usb = CComPortEnum::BuildComPortInfo(
      CComPortEnum::DescribePort("/dev/quillon-test-ttyUSB9", 3, "CP2102 USB to UART", "Silicon Labs", true), kAll);
  EXPECT_EQ(usb.strFriendlyName, "CP2102 USB to UART (COM3)");
  EXPECT_EQ(usb.strManufacturer, "Silicon Labs");
  EXPECT_EQ(usb.strEnumeratorName, "USB");
  EXPECT_EQ(usb.strClass, "{4D36E978-E325-11CE-BFC1-08002BE10318}");
}

// The port map lives in the persistent settings, so it is cleared before and after each test; a
// leftover mapping would turn up in the next listing.
class ComPortListing : public ::testing::Test {
protected:
  void SetUp() override { QSettings().remove("SerialPorts"); }
  void TearDown() override { QSettings().remove("SerialPorts"); }

  static std::vector<COMPORTINFO> List(uint32_t flags) {
    std::vector<COMPORTINFO> list;
    EXPECT_TRUE(CComPortEnum().EnumDevices(flags, [&](const COMPORTINFO& i) { list.push_back(i); }));
    return list;
  }
  // The pointer refers into the caller's list, so keep that list in a variable for as long as the
  // result is used.
  static const COMPORTINFO* Find(const std::vector<COMPORTINFO>& list, const QString& name) {
    for (const auto& i : list)
      if (i.strPortName == name) return &i;
    return nullptr;
  }
};

TEST_F(ComPortListing, MappedTerminalIsListedAndUnpluggedPortsOnlyOnRequest) {
  CSimScriptedDevice device;
  CSimPty pty(device);
  pty.MapToPort(42);
  QSettings().setValue("SerialPorts/COM43", "/dev/quillon-unplugged");

  // The machine's own ports may be listed too, so the test looks for its two ports by name and
  // never counts entries.
  const auto present = List(kAll);
  const COMPORTINFO* port = Find(present, "COM42");
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(port->nPortNumber, 42);
  EXPECT_EQ(port->strService, "Serial");
  EXPECT_EQ(Find(present, "COM43"), nullptr);

  const auto all = List(kAll | 0x80000000u);
  EXPECT_NE(Find(all, "COM42"), nullptr);
  EXPECT_NE(Find(all, "COM43"), nullptr);
}
}  // namespace
