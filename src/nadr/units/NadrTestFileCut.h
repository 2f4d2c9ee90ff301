#pragma once
// One test's file cut out of a unit's continuous recording. It is first written raw - the
// recording's own header, the sample record holding the window's records as the unit sent
// them, the end record - then reloaded with its file class, its sensors entered into the
// sensor registry, its channels fitted to the test's duration (NadrChannelFit), its start
// time moved to the window's start, and saved again.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

class CFileSaver;

// The raw file, written piece by piece as the records arrive, so that no buffer the size of
// a window is needed.
// It is saved as every file is (CFileSaver): `path` takes the file only when Finish succeeds.
class CNadrWindowFile {
public:
  CNadrWindowFile();
  ~CNadrWindowFile();  // a file not finished is discarded
  // Begins the file for `path`: the header, then the sample record's opening with length 0.
  bool Begin(const QString& path, const QByteArray& header);
  bool Append(const std::uint8_t* data, std::size_t bytes);
  // Writes the record's length and the end record and puts the file under its name; false
  // (nothing written there) when that fails or the records do not fit the 32-bit length.
  bool Finish();
  // Gives the file begun up; what `path` held stays.
  void Discard();
  std::uint64_t RecordBytes() const noexcept { return m_qwBytes; }

private:
  std::unique_ptr<CFileSaver> m_pFile;
  std::uint64_t m_qwBytes = 0;
  bool m_bFailed = false;
};

// What became of a reloaded file.
struct NADRFILEFIX {
  bool saved = false;      // reloaded, corrected and saved
  bool shortened = false;  // a channel was kept as read: it holds fewer samples than the test lasted
};
// The sensor unit's acceleration file at `path`: its four channels fitted to `duration` s
// (the fast channel by whole ticks), the record count the longest of channels 0..2 and the
// fast channel's ticks; its date moved by `firstRecord` (the window's first record counted
// from the recording's first) ÷ the rate of channel 0, in whole seconds.
NADRFILEFIX NadrFixAccelFile(const QString& path, double duration, std::uint64_t firstRecord);
// The load device's load file at `path`: its twelve channels fitted to `duration` s at the
// file's sample rate; its date moved by `firstRecord` ÷ that rate.
NADRFILEFIX NadrFixLoadFile(const QString& path, double duration, std::uint64_t firstRecord);
