#pragma once
// The force-device file: force samples with the force sensor's serial number and
// conversion values, the start of the recording, the device id and a comment.
//
// The file has no record-selection word: Load and Parse read every record and need the
// end record and a decoded version. Save writes "Version", "DateTime" (both mandatory),
// then the valid ones of "ConverterConstants", "Serial", "Factor", "Tare", "Range",
// "Comment", "ID_Index", "Measurement", and the end record.
//
// The recording thread writes the file as a stream: BeginStreamingSave writes the header
// records and the header of "Measurement"; the caller appends one float64 per sample,
// rewrites the header records it changed, patches the length of "Measurement" with the
// byte count, calls WriteEndOfFile and closes the file. Close replaces the target only
// then; a recording cut off before has no end record and does not load.
#include <array>

#include "tml/CTMLBRKForceItemContinousData.h"
#include "tml/CTMLFileBase.h"
#include "tml/CTMLItemDoubleArrayEx.h"
#include "tml/CTMLItemDoubleEx.h"
#include "tml/CTMLItemStringEx.h"
#include "tml/CTMLItemVersion.h"
#include "tml/CTMLVR3ItemDateTime.h"
#include "tml/CTMLVR3ItemIDChars.h"

class CTMLFileBRKForce : public CTMLFileBase {
public:
  static constexpr int kConverterConstants = 3;

  CTMLFileBRKForce();

  // Reads every record of the file at `path`.
  bool Load(const QString& path);
  // Reads every record of the open file.
  bool Parse();
  bool Save(const QString& path) override;
  bool BeginStreamingSave(const QString& path) override;
  // Writes the end record at the file's position; false when the file is not open for
  // writing or the write fails.
  bool WriteEndOfFile();

  // The file has no selection word; the word of the shared interface is not used.
  bool Load(const QString& path, TMLRecordFlag) override { return Load(path); }
  bool Parse(TMLRecordFlag) override { return Parse(); }

  CTMLItemDoubleArrayEx m_ConverterConstants{"ConverterConstants"};
  CTMLItemVersion m_Version;
  CTMLVR3ItemDateTime m_DateTime;
  CTMLItemStringEx m_Serial{"Serial", true};
  CTMLItemDoubleEx m_Factor{"Factor"};
  CTMLItemDoubleEx m_Tare{"Tare"};
  CTMLItemDoubleEx m_Range{"Range"};
  CTMLBRKForceItemContinousData m_Measurement;
  CTMLVR3ItemIDChars m_ID;
  CTMLItemStringEx m_Comment{"Comment", true};

protected:
  // A decoded version is needed whatever the word says.
  bool RequiresVersion(TMLRecordFlag) const override { return true; }

private:
  std::array<SaveRecord, 10> RecordsInOrder();
};
