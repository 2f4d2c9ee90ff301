// The hand-terminal download import: record checks, sound detection, dating, ids, the
// converted recording as the file classes read it, and what a failed import leaves.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "OlderRideFiles.h"
#include "RideImportFixture.h"
#include "TestTMLFiles.h"
#include "evaluation/DldImport.h"
#include "tml/CSyncFileSet.h"
#include "tml/CTMLFileSound.h"
#include "tml/CTMLFileSync.h"
#include "tml/CTMLFileVR3.h"

using olderride::DLDFILE;
using olderride::DLDSAMPLE;
using tmltest::ReadFile;
using tmltest::WriteFile;

namespace {


// Levels in raw counts (dB = raw x 132 / 4095): 1000 is 32.2 dB, 2000 is 64.5 dB.
auto Constant(std::uint16_t raw) {
  // Returns a function from sample index to level, the form in which DLDFILE::Rest takes its
  // levels.
  return [raw](int) { return raw; };
}
auto Varying(std::uint16_t low, std::uint16_t high) {
  // Even samples get the low level and odd ones the high level, so two samples already span the
  // whole range.
  return [low, high](int i) { return static_cast<std::uint16_t>(i % 2 ? high : low); };
}

// Gives each test a folder in which it writes a .dld source, converts it and looks at the result.
// Written() is compared with lists of output names while the source lies in the same folder, so
// the mark set in the constructor has to keep the sources out of it.
class DldImport : public RideImportFolder {
protected:
  DldImport() { m_strSourceMark = ".dld"; }
  // Writes `file` as `name` and converts it to "out.TML".
  RIDEIMPORTRESULT Convert(const DLDFILE& file, const QString& name = "ride01.dld") {
    // An EXPECT and not an ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a result.
    EXPECT_TRUE(WriteFile(Path(name), file.Bytes()));
    return ConvertDldFile(Path(name), Target());
  }
};

// A recording with sound makes four files: the recording, the sound, and a sync file for each. The
// names are in sorted order, since the test compares the list as a whole.
const QStringList kWithSound = {"out.TML", "out.TML.SNC", "out.TML.SND", "out.TML.SND.SNC"};

TEST_F(DldImport, CountersMustFollowEachOtherAndWrapAfter249) {
  struct CASE {
    const char* what;
    std::vector<int> counters;
    bool accepted;
  };
  // The counter runs through 250 values, 0 to 249, and may start anywhere. From the second record
  // on, each has to be one more than the last, or 0 after 249.
  const CASE cases[] = {
      {"249 then 0", {247, 248, 249, 0, 1}, true},
      {"249 then 250", {248, 249, 250}, false},
      {"5 then 7", {4, 5, 7, 8}, false},
      {"any first counter", {100, 101}, true},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    DLDFILE file;
    for (int counter : c.counters) file.samples.push_back(DLDSAMPLE{counter});
    const RIDEIMPORTRESULT result = Convert(file);
    EXPECT_EQ(result.ok, c.accepted) << result.error.toStdString();
    // The output exists exactly when the import was accepted, so a refused source leaves no
    // partial recording.
    EXPECT_EQ(QFileInfo::exists(Path("out.TML")), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(result.samples, c.counters.size());
    }
    // Without this, a refused case would find the recording of the accepted case before it.
    QFile::remove(Path("out.TML"));
  }
}

TEST_F(DldImport, ABrokenRecordIsSkippedToTheNextCROnlyOnce) {
  DLDFILE file;
  file.samples = DLDFILE::Rest(3, Constant(0));
  // The trailer is cut off so that each case can append its own broken bytes directly after three
  // valid records.
  const QByteArray good = file.Bytes().chopped(4);  // without the trailer
  const auto record = [](int counter) { return DLDFILE::Record(DLDSAMPLE{counter}); };

  struct CASE {
    const char* what;
    QByteArray tail;
    bool accepted;
    std::uint32_t samples;
  };
  // The three good records always count. In the first case record 9 restores the step and is not
  // counted, but record 10 is: 3 + 1 = 4. Up to 33 bytes may be skipped before the CR and 34 are
  // too many. A second broken record ends the import, whereas running out of data while skipping
  // keeps what was read.
  const CASE cases[] = {
      // 17 broken bytes, 10 more and a CR, then a record that is used but not counted.
      {"resynchronised", QByteArray(17, 'x') + QByteArray(10, 'y') + "\r" + record(9) + record(10), true, 4},
      {"33 bytes skipped", QByteArray(17, 'x') + QByteArray(33, 'y') + "\r" + record(9), true, 3},
      {"34 bytes skipped", QByteArray(17, 'x') + QByteArray(34, 'y') + "\r" + record(9), false, 0},
      {"broken twice", QByteArray(17, 'x') + "\r" + QByteArray(17, 'z'), false, 0},
      {"skip reaches the end", QByteArray(17, 'x') + QByteArray(5, 'y'), true, 3},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteFile(Path("r.dld"), good + c.tail));
    const RIDEIMPORTRESULT result = ConvertDldFile(Path("r.dld"), Path("out.TML"));
    EXPECT_EQ(result.ok, c.accepted) << result.error.toStdString();
    // A refused import reports 0 samples, even though three valid records had been read before the
    // error.
    EXPECT_EQ(result.samples, c.samples);
    if (!c.accepted) {
      EXPECT_FALSE(result.error.isEmpty());
    }
    QFile::remove(Path("out.TML"));
  }
}

TEST_F(DldImport, SoundFilesOnlyForALoudVaryingLevel) {
  struct CASE {
    const char* what;
    std::function<std::uint16_t(int)> level;
    bool sound;
  };
  // In dB these levels are a constant 64.5, then 3.2 to 29.0, then 64.47 to 66.47, and last 32.2
  // to 64.5. A loud level alone or a variation alone is not enough: sound files need both.
  const CASE cases[] = {
      {"constant and loud", Constant(2000), false},
      {"varying but quiet", Varying(100, 900), false},
      {"range of 2 dB only", Varying(2000, 2062), false},
      {"loud and varying", Varying(1000, 2000), true},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    // The whole folder goes, because Written() lists what lies in it and files from the case
    // before would be counted again.
    QDir(m_dir.path()).removeRecursively();
    QDir().mkpath(m_dir.path());
    DLDFILE file;
    file.samples = DLDFILE::Rest(20, c.level);
    const RIDEIMPORTRESULT result = Convert(file);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.hasSound, c.sound);
    EXPECT_EQ(Written(), c.sound ? kWithSound : QStringList{"out.TML"});
  }
}

TEST_F(DldImport, NineTrailerBytesDateTheRecordingElseTheFileDoes) {
  DLDFILE file;
  file.samples = DLDFILE::Rest(5, Constant(0));
  // The arguments are hour, minute, day, month and year. There are no seconds, so the date is
  // expected back with 0.
  file.trailer = olderride::DldDateTrailer(14, 35, 21, 9, 2023);
  ASSERT_TRUE(Convert(file).ok);
  CTMLFileVR3 vr3;
  ASSERT_TRUE(vr3.Load(Path("out.TML"), 0xFFFF));
  EXPECT_EQ(vr3.m_DateTime.GetDateTime(), COleDateTime(2023, 9, 21, 14, 35, 0));

  // A trailer of 4 zero bytes, or a date that is none (month 13): the file's own time.
  for (const QByteArray& trailer : {QByteArray(4, '\0'), olderride::DldDateTrailer(14, 35, 21, 13, 2023)}) {
    file.trailer = trailer;
    // Convert writes the source anew, so its file time must lie between the two clock readings.
    // The 2 s on either side allow for times stored more coarsely than the clock.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    ASSERT_TRUE(Convert(file).ok);
    const QDateTime after = QDateTime::currentDateTime().addSecs(2);
    ASSERT_TRUE(vr3.Load(Path("out.TML"), 0xFFFF));
    const QDateTime dated = vr3.m_DateTime.GetDateTime().ToQDateTime();
    EXPECT_GE(dated, before);
    EXPECT_LE(dated, after);
  }

  // A 4- or 5-byte trailer whose number is not 0 marks a broken file.
  for (const QByteArray& trailer : {QByteArray("\1\0\0\0", 4), QByteArray("\0\0\0\1\0", 5)}) {
    file.trailer = trailer;
    // The conversions above left a recording here. It has to go first, or the check that a broken
    // file produces none would fail.
    QFile::remove(Path("out.TML"));
    EXPECT_FALSE(Convert(file).ok);
    EXPECT_FALSE(QFileInfo::exists(Path("out.TML")));
  }
}

TEST_F(DldImport, IdComesFromTheFileNameAndDeviceIdFromTheSerial) {
  // The id is the file name without its extension in capitals, so the case of the name on disk
  // makes no difference.
  for (const QString& name : {QString("ride01.dld"), QString("Ride01.DLD")}) {
    EXPECT_EQ(DldRecordingId(m_dir.filePath(name)), "RIDE01");
  }
  struct CASE {
    std::uint32_t serial;
    RIDEIMPORTDEVICEID id;
    int variant;
  };
  // The device id is the serial written as twelve decimal digits and read in pairs as hex bytes.
  // Up to eight digits are padded with zeros behind "0036": 1005 becomes 003600001005, so the last
  // bytes are 0x10 and 0x05. A ten-digit serial gets "00" in front. Variant 0 appears here with a
  // third byte of 0x01.
  const CASE cases[] = {
      {3612345678u, {0x00, 0x36, 0x12, 0x34, 0x56, 0x78}, 1},
      {12345678u, {0x00, 0x36, 0x12, 0x34, 0x56, 0x78}, 1},
      {3601000005u, {0x00, 0x36, 0x01, 0x00, 0x00, 0x05}, 0},
      {1005u, {0x00, 0x36, 0x00, 0x00, 0x10, 0x05}, 1},
      // Nine digits do not fit: the twelve characters "003612345678" of "0036123456789".
      {123456789u, {0x00, 0x36, 0x12, 0x34, 0x56, 0x78}, 1},
      // Negative as a signed number: "0036-294967296" reads as far as its digits go.
      {4000000000u, {0x00, 0x36, 0x00, 0x00, 0x00, 0x00}, 1},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.serial);
    EXPECT_EQ(DldDeviceId(c.serial), c.id);
    DLDFILE file;
    file.serial = c.serial;
    file.samples = DLDFILE::Rest(2, Constant(0));
    ASSERT_TRUE(Convert(file, "Ride01.DLD").ok);
    CTMLFileVR3 vr3;
    ASSERT_TRUE(vr3.Load(Path("out.TML"), 0xFFFF));
    EXPECT_EQ(vr3.m_Parameters.m_Block.bySerial, c.id);
    EXPECT_EQ(vr3.m_ID.GetID().trimmed(), "RIDE01");
    // The variant as stored; loading fixes the type from the serial's third byte.
    const QByteArray bytes = ReadFile(Path("out.TML"));
    // The tag is 2 + 3 + 11 = 16 bytes long, so adding 16 leads to the first byte of the block. If
    // the tag is not found, indexOf gives -1 and block becomes 15, which the next check catches.
    const qsizetype block = bytes.indexOf(QByteArray("<\xBF", 2) + QByteArray(3, '\0') + "Parameters>") + 16;
    ASSERT_GT(block, 16);
    EXPECT_EQ(static_cast<int>(static_cast<std::uint8_t>(bytes[block + 91])), c.variant);
  }
}

TEST_F(DldImport, TheRecordingReadsBackWithGravityOnZAndTheParametersOfTheTerminal) {
  DLDFILE file;
  file.text = "V 1.20";
  file.samples = DLDFILE::Rest(10, Constant(0));
  // One count is 2 g / 32768. Sample 5 moves +0.5 g on X and down by 0.25 g on Z.
  file.samples[5].x = 32768 + 8192;
  file.samples[5].z = 32768 + 4096;
  file.samples[5].fast1 = 32768 + 4096;
  ASSERT_TRUE(Convert(file).ok);
  CTMLFileVR3 vr3;
  ASSERT_TRUE(vr3.Load(Path("out.TML"), 0xFFFF));
  // The version comes from the number in the text "V 1.20" of the download's header.
  EXPECT_FLOAT_EQ(vr3.m_Version.GetVersion(), 1.20f);
  const VR3CONFIGBLOCK& b = vr3.m_Parameters.m_Block;
  EXPECT_EQ(b.wOffset, (std::array<std::uint16_t, 4>{0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF}));
  EXPECT_EQ(b.wGain, (std::array<std::uint16_t, 4>{32767, 32767, 32767, 13107}));
  // The fourth channel holds six fast words per sample, hence 6 x 1000.
  EXPECT_EQ(b.wRate, (std::array<std::uint16_t, 4>{1000, 1000, 1000, 6000}));
  // The identity matrix, so the axes are neither turned nor mixed and the values below can be
  // checked one axis at a time.
  EXPECT_EQ(b.fAxis, (std::array<float, 9>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
  EXPECT_EQ(b.byCalibDate, (std::array<std::uint8_t, 3>{15, 3, 23}));
  EXPECT_EQ(b.byProdDate, (std::array<std::uint8_t, 3>{1, 1, 1}));
  EXPECT_EQ(b.byReserved79, (std::array<std::uint8_t, 4>{2, 2, 2, 5}));
  EXPECT_EQ(b.wReserved64, 0x0207);
  ASSERT_EQ(vr3.m_Measurement.GetSampleCount(0), 10);

  // The means over the recording (here 1/10 of the step) are removed; Z gets gravity back
  // and its sign turned.
  const auto at = [&](int i, int axis) {
    // Takes all three raw words whatever the axis, because the conversion works on the whole
    // vector.
    const auto& m = vr3.m_Measurement;
    return vr3.m_Parameters.RawToAcceleration(static_cast<std::uint8_t>(axis), m.GetValue(i, 0), m.GetValue(i, 1),
                                              m.GetValue(i, 2), 0, false);
  };
  constexpr double kCount = 2.0 * kImportGravity / 32767.0;  // tolerance: one stored count
  // The step of 0.5 g raises the mean of ten samples by 0.05 g. Sample 5 keeps 0.45 g and the
  // others go to -0.05 g.
  EXPECT_NEAR(at(5, 0), 0.9 * 0.5 * kImportGravity, kCount);
  EXPECT_NEAR(at(4, 0), -0.1 * 0.5 * kImportGravity, kCount);
  // The same on Z with 0.25 g: the mean is 0.025 g, which leaves 0.225 g, and the turned sign
  // makes it -0.225 g. The neighbours become +0.025 g.
  EXPECT_NEAR(at(5, 2), -0.9 * 0.25 * kImportGravity, kCount);
  EXPECT_NEAR(at(4, 2), 0.1 * 0.25 * kImportGravity, kCount);
  EXPECT_NEAR(at(4, 1), 0.0, kCount);
}

TEST_F(DldImport, WordsBeyondTheRangeAreHeldAndCounted) {
  DLDFILE file;
  file.samples = DLDFILE::Rest(4, Constant(0));
  // With a gain of 16384 one count is 4 g / 32768: 65535 is about +4 g, 0 is -4 g; the
  // means are +1 g on X and -1 g on Y, so the two samples lie 3 g from them.
  file.gain = 16384.0f;
  // Four samples with one at +4 g have a mean of 1 g, so 3 g remain after it is removed. That is
  // more than the 2 g a stored word can hold.
  file.samples[1].x = 65535;
  file.samples[2].y = 0;
  const RIDEIMPORTRESULT result = Convert(file);
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(result.clippedSamples, 2u);
  CTMLFileVR3 vr3;
  ASSERT_TRUE(vr3.Load(Path("out.TML"), 0xFFFF));
  // The word stops at the end of its range. Without the limit it would wrap round and turn a
  // strong positive peak into a negative value.
  EXPECT_EQ(vr3.m_Measurement.GetValue(1, 0), 65535);
  EXPECT_EQ(vr3.m_Measurement.GetValue(2, 1), 0);
  // Their neighbours lie 1 g from the means: within the range, nothing wrapped round.
  EXPECT_EQ(vr3.m_Measurement.GetValue(0, 0), 16383);
  EXPECT_EQ(vr3.m_Measurement.GetValue(0, 1), 49150);
}

TEST_F(DldImport, SoundMapsOntoTheRecordingThroughItsSyncFiles) {
  DLDFILE file;
  file.serial = 3612345678u;
  // 1500 samples at 1 ms are 1.5 s of recording, with levels that vary enough for the sound files
  // to be written.
  file.samples = DLDFILE::Rest(1500, Varying(1000, 2000));
  ASSERT_TRUE(Convert(file).ok);

  CTMLFileSound sound;
  ASSERT_TRUE(sound.Load(Path("out.TML.SND"), 0xFFFF));
  ASSERT_EQ(sound.m_Measurement.GetSampleCount(), 1500u);
  double t = -1, level = -1;
  // Sample 3 is odd and so carries the high level of 2000. Its time is 3 x 1 ms.
  ASSERT_TRUE(sound.m_Measurement.GetSample(3, t, level));
  EXPECT_DOUBLE_EQ(t, 0.003);
  EXPECT_NEAR(level, 64.4, 1e-5);  // 2000 x 132 / 4095 = 64.47, tenths truncated
  EXPECT_EQ(sound.m_ID.GetID().trimmed(), "RIDE01");

  CTMLFileSync recorder;
  ASSERT_TRUE(recorder.Load(Path("out.TML.SNC"), 0xFFFF));
  std::uint16_t rate = 0;
  ASSERT_TRUE(recorder.m_CounterRate.GetRate(rate));
  EXPECT_EQ(rate, 1000);
  ASSERT_EQ(recorder.m_SyncTable.GetCount(), 6u);
  const RIDEIMPORTDEVICEID device{0x00, 0x36, 0x12, 0x34, 0x56, 0x78};
  const RIDEIMPORTDEVICEID meter{'A', 'Z', '8', '9', '2', '2'};
  // Entries of both devices share one table. The sender index counts per device, 0 to 3 for the
  // recorder and 0 to 1 for the meter, while the running number goes through all six.
  const SYNCITEMDEF expected[6] = {{0, device, 0, 0, 1000}, {1, meter, 0, 0, 2000}, {2, device, 1, 0, 3000},
                                   {3, device, 2, 0, 1500}, {4, meter, 1, 0, 3000}, {5, device, 3, 0, 4500}};
  for (std::uint32_t i = 0; i < 6; ++i) {
    SYNCITEMDEF entry;
    std::uint16_t number = 0;
    // The running number is returned apart from the entry and has to equal the position in the
    // table.
    ASSERT_TRUE(recorder.m_SyncTable.GetEntry(i, entry, number));
    EXPECT_EQ(entry.bySenderID, expected[i].bySenderID);
    EXPECT_EQ(entry.nSenderIndex, expected[i].nSenderIndex);
    EXPECT_EQ(entry.dwCounter, expected[i].dwCounter);
    EXPECT_EQ(number, i);
  }
  RIDEIMPORTDEVICEID own{};
  ASSERT_TRUE(recorder.m_Itself.GetID(own));
  EXPECT_EQ(own, device);

  // In a project: the recording and its sync file under ACC/VR3, the sound's under Sound.
  const QString project = Path("projdt3");
  QDir().mkpath(project + "/ACC/VR3");
  QDir().mkpath(project + "/Sound");
  // The four copies share the number 00000001, and the sync files lose the .TML in their names.
  // The set below is given just the recording's path, so it has to find the others by folder and
  // number.
  ASSERT_TRUE(QFile::copy(Path("out.TML"), project + "/ACC/VR3/00000001.TML"));
  ASSERT_TRUE(QFile::copy(Path("out.TML.SNC"), project + "/ACC/VR3/00000001.SNC"));
  ASSERT_TRUE(QFile::copy(Path("out.TML.SND"), project + "/Sound/00000001.TML"));
  ASSERT_TRUE(QFile::copy(Path("out.TML.SND.SNC"), project + "/Sound/00000001.SNC"));
  CSyncFileSet set(project + "/ACC/VR3/00000001.TML");
  const SYNCTIMEMAPPING& mapping = set.GetMapping(CSyncFileSet::Acceleration, CSyncFileSet::Sound);
  ASSERT_TRUE(mapping.bValid);
  // Recorder events at 2 s and 3 s, the meter's at 2 s and 2.998 s (its last record at
  // 1.499 s): recorder time = factor x meter time + offset.
  EXPECT_NEAR(mapping.dFactor, 1.0 / 0.998, 1e-9);
  EXPECT_NEAR(2.0 * mapping.dFactor + mapping.dOffset, 2.0, 1e-9);
  EXPECT_NEAR(2.998 * mapping.dFactor + mapping.dOffset, 3.0, 1e-9);
}

TEST_F(DldImport, AFileWrittenByTheRecordingsExportImports) {
  CTMLFileVR3 ride;
  VR3CONFIGBLOCK block{};
  // The offset equals the words stored below, so the whole ride lies at the zero level.
  block.wOffset.fill(0x7FFF);
  block.wGain.fill(32767);
  block.fAxis = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  block.bySerial = {0x00, 0x36, 0x01, 0x00, 0x00, 0x42};
  std::vector<std::int16_t> words(300, static_cast<std::int16_t>(0x7FFF));
  // Six fast words for each of the 300 samples.
  std::vector<std::int16_t> fast(300 * 6, static_cast<std::int16_t>(0x7FFF));
  // The chain stops at the first step that fails, so Save runs only on a recording that was filled
  // completely.
  ASSERT_TRUE(ride.m_Version.SetVersion(1.0f) && ride.m_Parameters.SetParameters(block) &&
              ride.m_DateTime.SetDateTime(COleDateTime(2024, 5, 6, 7, 8, 0)) &&
              ride.m_Measurement.SetData(words.data(), words.data(), words.data(), fast.data(), 300) &&
              ride.Save(Path("ride.tml")));
  // Loaded again before the export, so the download is made from what is stored on disk and not
  // from the values just set.
  ASSERT_TRUE(ride.Load(Path("ride.tml"), 0xFFFF));
  ASSERT_TRUE(ride.ExportDld(Path("ride.dld"), QString()));

  const RIDEIMPORTRESULT result = ConvertDldFile(Path("ride.dld"), Path("out.TML"));
  ASSERT_TRUE(result.ok) << result.error.toStdString();
  EXPECT_EQ(result.samples, 300u);
  CTMLFileVR3 back;
  ASSERT_TRUE(back.Load(Path("out.TML"), 0xFFFF));
  EXPECT_EQ(back.m_Measurement.GetSampleCount(0), 300);
  // The export took place just now, so a date in 2024 can come only from the trailer it wrote and
  // not from the time of the file.
  EXPECT_EQ(back.m_DateTime.GetDateTime(), COleDateTime(2024, 5, 6, 7, 8, 0));
}

TEST_F(DldImport, AReadOnlySourceImportsAndStaysAsItWas) {
  DLDFILE file;
  file.samples = DLDFILE::Rest(30, Varying(1000, 2000));
  // Kept to show at the end that the import left the source's contents untouched.
  const QByteArray bytes = file.Bytes();
  ASSERT_TRUE(WriteFile(Path("ro.dld"), bytes));
  // No write bit at all: the import must open its source for reading only.
  const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup;
  ASSERT_TRUE(QFile::setPermissions(Path("ro.dld"), readOnly));
  ASSERT_TRUE(ImportDldFile(Path("ro.dld"), Path("out.TML")));
  // The mode bits (the "user" bits say what this process may do, and root may write).
  const QFileDevice::Permissions mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
  EXPECT_EQ(QFile::permissions(Path("ro.dld")) & mode, readOnly);
  EXPECT_EQ(ReadFile(Path("ro.dld")), bytes);
}

TEST_F(DldImport, AFailedImportLeavesNoFileBehind) {
  DLDFILE loud;
  loud.samples = DLDFILE::Rest(20, Varying(1000, 2000));
  const QByteArray whole = loud.Bytes();
  struct CASE {
    const char* what;
    QByteArray bytes;
  };
  // Byte 6 has to be a D and byte 135 a CR. Both lie in the header, which is why cutting the file
  // at 100 bytes ends inside it.
  QByteArray noD = whole;
  noD[6] = 'X';
  QByteArray noCR = whole;
  noCR[135] = '\n';
  DLDFILE jump = loud;
  // The jump comes at sample 12 of 20 with a loud, varying level, so the error turns up after
  // valid records have been read, and sound output must vanish as well.
  jump.samples[12].counter = 99;
  DLDFILE zeroGain = loud;
  // A gain of 0 gives the counts no scale, so such a file is refused.
  zeroGain.gain = 0.0f;
  const CASE cases[] = {
      {"empty", QByteArray()},
      {"cut in the header", whole.left(100)},
      {"header without D", noD},
      {"header without CR", noCR},
      {"counter jump late in a loud recording", jump.Bytes()},
      {"gain of 0", zeroGain.Bytes()},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteFile(Path("bad.dld"), c.bytes));
    const RIDEIMPORTRESULT result = ConvertDldFile(Path("bad.dld"), Path("out.TML"));
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.isEmpty());
    // Checks the whole folder and not just the recording, so a sound or sync file left behind
    // would show as well.
    EXPECT_TRUE(Written().isEmpty()) << Written().join(", ").toStdString();
  }
  // A source that does not exist is reported as a failure in the same way.
  EXPECT_FALSE(ImportDldFile(Path("missing.dld"), Path("out.TML")));

  // The recording itself cannot be written (a folder has its name): the sound and sync
  // files finished before are removed again.
  ASSERT_TRUE(QDir().mkpath(Path("out.TML")));
  ASSERT_TRUE(WriteFile(Path("loud.dld"), whole));
  const RIDEIMPORTRESULT result = ConvertDldFile(Path("loud.dld"), Path("out.TML"));
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(Written().isEmpty()) << Written().join(", ").toStdString();
}

}  // namespace
