/*
 * Decodes the device's recording from one in-memory copy and answers pass or fail questions about
 * it. Load and ParseBytes each open a source, run Parse and close it again; Parse buffers the
 * bytes and ParseReader walks them front to back, so the order of the read calls is the file
 * layout. Values go straight into the members, so a failed parse can leave some of them filled.
 * For that reason m_bValid turns true only after the last field, and the getters and checks test
 * it first.
 */
#include "tml/CTMLFileCaldrix.h"

#include <cmath>
#include <string_view>

#include "core/AppGlobals.h"
#include "core/SensorRegistry.h"

namespace {

// "%<width>d" as scanf reads it within a fixed field: white space, an optional sign and
// at most `width` characters in all; answers the value or nothing.
bool ScanWidth(std::string_view text, std::size_t& pos, int width, int& out) {
  while (pos < text.size() && (text[pos] == ' ' || (text[pos] >= '\t' && text[pos] <= '\r'))) ++pos;
  // White space skipped above does not count towards the width, but a sign does. With width 2, "
  // 7" gives 7 and "-12" gives -1, leaving the "2" for the next field.
  std::size_t end = pos + static_cast<std::size_t>(width);
  if (end > text.size()) end = text.size();
  std::size_t p = pos;
  bool negative = false;
  if (p < end && (text[p] == '+' || text[p] == '-')) {
    negative = text[p] == '-';
    ++p;
  }
  const std::size_t digits = p;
  long value = 0;
  while (p < end && text[p] >= '0' && text[p] <= '9') value = value * 10 + (text[p++] - '0');
  // No digit means no value: `out` keeps its content, though `pos` has already moved past the
  // white space.
  if (p == digits) return false;
  out = static_cast<int>(negative ? -value : value);
  pos = p;
  return true;
}

// Reads the fixed text `size` bytes long with fields of the given widths; when every
// field reads, `date` takes them (missing time fields are 0). A text that does not read
// leaves `date` as it was.
bool ReadDateField(CByteReader& in, std::size_t size, std::initializer_list<int> widths, COleDateTime& date) {
  // Large enough for both field sizes in use, 8 and 14 bytes; a longer request is refused before
  // anything is read.
  char buffer[16] = {};
  if (size > sizeof(buffer) || !in.ReadBytes(buffer, size)) return false;
  std::string_view text(buffer, size);
  text = text.substr(0, text.find('\0'));
  int values[6] = {0, 0, 0, 0, 0, 0};
  std::size_t pos = 0;
  int n = 0;
  for (int width : widths) {
    // Still true, because the bytes were consumed and the fields behind this one stay aligned.
    // Only too few bytes count as a failure; an unreadable date does not stop the parse. Fields
    // already scanned are dropped, so `date` never gets a mix.
    if (!ScanWidth(text, pos, width, values[n])) return true;
    ++n;
  }
  date.SetDateTime(values[0], values[1], values[2], values[3], values[4], values[5]);
  return true;
}

bool ReadFloats(CByteReader& in, float* out, int count) {
  for (int i = 0; i < count; ++i) {
    if (!in.ReadF32LE(out[i])) return false;
  }
  return true;
}

bool ReadInts(CByteReader& in, std::int32_t* out, int count) {
  for (int i = 0; i < count; ++i) {
    if (!in.ReadI32LE(out[i])) return false;
  }
  return true;
}

}  // namespace

// The same text that the serial format in ParseReader gives for sensor number 0.
CTMLFileCaldrix::CTMLFileCaldrix() : m_strSensorSerial(QStringLiteral("010400000000")) {}

bool CTMLFileCaldrix::Load(const QString& path) {
  if (IsOpen()) Close();
  if (!OpenRead(path)) {
    m_bValid = false;
    m_strLastError = ErrorString();
    return false;
  }
  // The path and the flag change only on success. The answer comes from m_bValid, which Parse
  // clears at its start and sets again only when everything was read.
  if (Parse()) {
    m_strPath = path;
    m_bModified = false;
  }
  Close();
  return m_bValid;
}

bool CTMLFileCaldrix::ParseBytes(const QByteArray& bytes) {
  if (IsOpen()) Close();
  if (!OpenMemory(bytes)) return false;
  const bool ok = Parse();
  Close();
  return ok;
}

bool CTMLFileCaldrix::Parse() {
  m_bValid = false;
  m_strLastError.clear();
  // Emptied before the first check that can fail, so no sensor of an earlier file remains after a
  // failed parse.
  m_arrSensorItems.RemoveAll();
  if (!IsOpen() || IsWriting()) {
    m_strLastError = QStringLiteral("the file is not open");
    return false;
  }
  // The whole rest of the file is read once; its size bounds every count in it.
  QByteArray bytes(static_cast<qsizetype>(Remaining()), Qt::Uninitialized);
  if (!ReadExact(bytes.data(), bytes.size())) {
    m_strLastError = ErrorString();
    return false;
  }
  // The reader works on the buffer's pointer, so `bytes` has to live until ParseReader returns.
  CByteReader in(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  return ParseReader(in);
}

// Records the field and the reader's current offset, then answers false so that callers can return
// the call directly.
bool CTMLFileCaldrix::Fail(const CByteReader& in, const char* field) {
  m_strLastError = QStringLiteral("version %1: field \"%2\" at offset %3 cannot be read")
                       .arg(m_nVersion)
                       .arg(QLatin1String(field))
                       .arg(in.Position());
  return false;
}

bool CTMLFileCaldrix::ParseReader(CByteReader& in) {
  if (!in.ReadI32LE(m_nVersion)) return Fail(in, "version");
  // 101 and everything from 103 up pass; 102, 100 and negative numbers stop here, before any
  // layout-dependent read.
  if (m_nVersion != kVersion101 && m_nVersion < kFirstLaterVersion) {
    m_strLastError = QStringLiteral("version %1 is not a known layout").arg(m_nVersion);
    return false;
  }
  const bool later = m_nVersion >= kFirstLaterVersion;
  if (later) {
    std::int32_t number = 0;
    if (!in.ReadI32LE(m_nSensorVersion)) return Fail(in, "sensor version");
    if (!in.ReadI32LE(number)) return Fail(in, "sensor number");
    // The number is padded to eight digits behind the fixed prefix: 1234 becomes "010400001234".
    m_strSensorSerial = QString::asprintf("0104%08d", number);
    if (!ReadDateField(in, 8, {4, 2, 2}, m_ProdDate)) return Fail(in, "production date");
    if (!ReadDateField(in, 14, {4, 2, 2, 2, 2, 2}, m_CalibDate)) return Fail(in, "calibration date");
  }
  if (!ReadCommonFields(in)) return false;
  if (later) {
    if (!ReadFloats(in, m_fA95, 3)) return Fail(in, "A95");
    if (!ReadInts(in, m_nReserved3, 3)) return Fail(in, "reserved");
    if (!in.ReadF32LE(m_fSpeed)) return Fail(in, "speed");
  }
  // The || chain runs left to right and stops at the first failure, which keeps the reads in file
  // order: X, Y, Z, then samples. These methods have already set the error text, so no Fail is
  // needed here.
  if (!ReadViolations(in, 0, m_pViolX) || !ReadViolations(in, 1, m_pViolY) || !ReadViolations(in, 2, m_pViolZ) ||
      !ReadSamples(in)) {
    return false;
  }
  if (later) {
    if (!ReadFloats(in, m_fTotalPk2Pk, 3)) return Fail(in, "total peak-to-peak");
    // The version test guards the read itself. Versions 103 and 104 have the travel distance
    // directly after the three totals; reading three more integers there would run past it.
    if (m_nVersion >= kFirstVersionWithReserved4 && !ReadInts(in, m_nReserved4, 3)) return Fail(in, "reserved");
    if (!in.ReadF32LE(m_fTravelDistance)) return Fail(in, "travel distance");
  }
  // Bytes left after the last known field are not looked at and do not make the file invalid.
  m_bValid = true;
  // A version-101 file carries no sensor: its serial and dates are only the defaults, and a
  // sensor made of them would show in the sensor list as calibrated on the zero date and
  // thousands of weeks overdue.
  if (later) {
    // The stored sensor version is in hundredths, so 215 is passed on as 2.15.
    AddSensorReportItemFloatVersion(m_arrSensorItems, m_strSensorSerial, m_CalibDate.ToQDateTime(),
                                    m_ProdDate.ToQDateTime(), m_Time.ToQDateTime(),
                                    static_cast<float>(m_nSensorVersion) / 100.0f, g_nDefaultCalibDays);
  }
  return true;
}

bool CTMLFileCaldrix::ReadCommonFields(CByteReader& in) {
  char name[kNameSize];
  if (!in.ReadBytes(name, sizeof(name))) return Fail(in, "name");
  // A name that fills all 50 bytes has no terminating zero. find then gives npos and substr keeps
  // the whole field, so the view never runs beyond the array.
  std::string_view nameText(name, sizeof(name));
  nameText = nameText.substr(0, nameText.find('\0'));
  // Each byte is one character.
  m_strName = QString::fromLatin1(nameText.data(), static_cast<qsizetype>(nameText.size()));
  if (!in.ReadI32LE(m_nReserved1) || !in.ReadI32LE(m_nReserved2)) return Fail(in, "reserved");
  if (!ReadDateField(in, 14, {4, 2, 2, 2, 2, 2}, m_Time)) return Fail(in, "measurement time");
  if (!in.ReadI32LE(m_nSampleRate)) return Fail(in, "sample rate");
  if (!ReadFloats(in, m_fA95Limit, 3)) return Fail(in, "A95 limits");
  if (!in.ReadF32LE(m_fNominalSpeed)) return Fail(in, "nominal speed");
  if (!in.ReadI32LE(m_nSpeedTolLow) || !in.ReadI32LE(m_nSpeedTolHigh)) return Fail(in, "speed tolerance");
  if (!ReadFloats(in, m_fPk2PkLimit, 3)) return Fail(in, "peak-to-peak limits");
  return true;
}

// Reads one axis's count and records. List and count are emptied before the count is checked, and
// the count is set only after the last record, so a failure leaves it at 0.
bool CTMLFileCaldrix::ReadViolations(CByteReader& in, int axis, std::vector<CALDRIXVIOLATION>& out) {
  static const char* const kNames[3] = {"violations X", "violations Y", "violations Z"};
  std::int32_t count = 0;
  if (!in.ReadI32LE(count)) return Fail(in, kNames[axis]);
  out.clear();
  m_nViolCount[axis] = 0;
  // The sign is tested first because a negative count would turn into a huge unsigned one.
  // Dividing the bytes left, rather than multiplying the count, cannot overflow: with 30 bytes
  // left, 30 / 12 allows 2 records and a count of 3 is refused.
  if (count < 0 || static_cast<std::size_t>(count) > in.Remaining() / kViolationSize) {
    Fail(in, kNames[axis]);
    // Fail has to run first since it replaces the text this line extends. The offset it reports
    // lies just behind the four count bytes.
    m_strLastError += QStringLiteral(": count %1 does not fit the file").arg(count);
    return false;
  }
  out.resize(static_cast<std::size_t>(count));
  for (CALDRIXVIOLATION& v : out) {
    if (!in.ReadI32LE(v.nReserved) || !in.ReadF32LE(v.fPk2Pk) || !in.ReadF32LE(v.fPosition)) {
      return Fail(in, kNames[axis]);
    }
  }
  m_nViolCount[axis] = count;
  return true;
}

bool CTMLFileCaldrix::ReadSamples(CByteReader& in) {
  std::int32_t count = 0;
  if (!in.ReadI32LE(count)) return Fail(in, "samples");
  m_pSamples.clear();
  m_nSampleCount = 0;
  // The same bound as for violations, with 16 bytes per sample: 40 bytes left allow 2 samples. It
  // holds the resize below to what the file can really contain.
  if (count < 0 || static_cast<std::size_t>(count) > in.Remaining() / kSampleSize) {
    Fail(in, "samples");
    m_strLastError += QStringLiteral(": count %1 does not fit the file").arg(count);
    return false;
  }
  m_pSamples.resize(static_cast<std::size_t>(count));
  for (CALDRIXSAMPLE& s : m_pSamples) {
    if (!in.ReadI32LE(s.nReserved) || !in.ReadF32LE(s.fX) || !in.ReadF32LE(s.fY) || !in.ReadF32LE(s.fZ)) {
      return Fail(in, "samples");
    }
  }
  m_nSampleCount = count;
  return true;
}

QString CTMLFileCaldrix::GetName() const { return m_bValid ? m_strName : QString(); }

COleDateTime CTMLFileCaldrix::GetDateTime() const { return m_bValid ? m_Time : COleDateTime(0.0); }

bool CTMLFileCaldrix::GetSpeedTolerance(int& low, int& high) const {
  if (!m_bValid) return false;
  low = m_nSpeedTolLow;
  high = m_nSpeedTolHigh;
  return true;
}

QString CTMLFileCaldrix::GetSensorSerial() const { return m_bValid ? m_strSensorSerial : QString(); }

bool CTMLFileCaldrix::IsSpeedOK() const {
  if (!m_bValid) return false;
  // With a nominal speed of 1.6 m/s and tolerances of 90 and 105 percent, the bounds are 1.44 and
  // 1.68. A measured -1.5 passes, because the direction of travel is removed from all three
  // values. A NaN fails both comparisons and so is not OK.
  const float low = static_cast<float>(m_nSpeedTolLow) * m_fNominalSpeed / 100.0f;
  const float high = static_cast<float>(m_nSpeedTolHigh) * m_fNominalSpeed / 100.0f;
  const double measured = std::fabs(static_cast<double>(m_fSpeed));
  return std::fabs(static_cast<double>(low)) <= measured && measured <= std::fabs(static_cast<double>(high));
}

// A value equal to its limit passes. A NaN on either side makes the comparison false, so it counts
// as not OK.
bool CTMLFileCaldrix::IsA95XOK() const { return m_bValid && m_fA95Limit[0] >= m_fA95[0]; }
bool CTMLFileCaldrix::IsA95YOK() const { return m_bValid && m_fA95Limit[1] >= m_fA95[1]; }
bool CTMLFileCaldrix::IsA95ZOK() const { return m_bValid && m_fA95Limit[2] >= m_fA95[2]; }
// The verdict rests on the number of stored violation records alone; m_fPk2PkLimit and
// m_fTotalPk2Pk are not compared here.
bool CTMLFileCaldrix::IsPk2PkXOK() const { return m_bValid && m_nViolCount[0] == 0; }
bool CTMLFileCaldrix::IsPk2PkYOK() const { return m_bValid && m_nViolCount[1] == 0; }
bool CTMLFileCaldrix::IsPk2PkZOK() const { return m_bValid && m_nViolCount[2] == 0; }
