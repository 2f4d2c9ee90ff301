/*
 * Reads a ride recorder file and joins up the records that depend on each other. The constructor
 * registers the records with their selection bits and gives the channels labels and colours.
 * During a parse, ClearForParse resets the state and OnRecordDecoded notes which records came by.
 * FinishParse then decodes the parameter block in the right layout, computes the factors and hands
 * them to the channels. The channel factors and units are therefore settled only after Parse has
 * returned.
 */
#include "tml/CTMLFile.h"

#include "core/LanguageStrings.h"
#include "tml/TMLText.h"

namespace {

// UI string ids of the channel labels and unit texts.
constexpr int kAccelerationLabelId = 169;
constexpr int kVelocityLabelId = 170;
constexpr int kJerkLabelId = 171;
constexpr int kDistanceLabelId = 174;
constexpr int kAccelerationUnitDefaultId = 133;
// Indexed with code - 1; the ids are not in ascending order.
constexpr int kAccelerationUnitIds[] = {135, 134, 136, 137};  // codes 1..4
constexpr int kVelocityUnitIds[] = {138, 139};                // flag 0 (or other), 1
constexpr int kJerkUnitIds[] = {140, 141};

QString PayloadText(const CTMLItem& item) { return tmltext::FromUtf16LE(item.GetData(), item.GetLength()); }

}  // namespace

CTMLFile::CTMLFile() {
  SetParseForm(ParseForm::Open);
  AddRecord(m_Version, TMLFileRecord::Version);
  AddRecord(m_ID, TMLFileRecord::ID_Index);
  AddRecord(m_Parameters, TMLFileRecord::Parameters);
  AddRecord(m_Results, TMLFileRecord::Results);
  AddRecord(m_Distance, TMLFileRecord::Distance);
  AddRecord(m_Jerk, TMLFileRecord::Jerk);
  AddRecord(m_Velocity, TMLFileRecord::Velocity);
  AddRecord(m_XAcceleration, TMLFileRecord::XAcceleration);
  AddRecord(m_YAcceleration, TMLFileRecord::YAcceleration);
  AddRecord(m_ZAcceleration, TMLFileRecord::ZAcceleration);
  AddRecord(m_DateTime, TMLFileRecord::DateTime);
  AddRecord(m_ExtendedIDRecord, TMLFileRecord::ExtendedID);
  // Shares its selection bit with the extended id, so the two are asked for together.
  AddRecord(m_ActiveNameRecord, TMLFileRecord::ExtendedID);
  AddRecord(m_LiftInfo, TMLFileRecord::LiftInfo);
  SetVersionItem(m_Version);

  const QString acceleration = UiTextOfId(kAccelerationLabelId);
  m_Distance.m_strLabel = UiTextOfId(kDistanceLabelId);
  m_Distance.m_crColour = RGB(128, 64, 0);
  m_Distance.m_dScale = 10.0;
  m_Jerk.m_strLabel = UiTextOfId(kJerkLabelId);
  m_Jerk.m_crColour = RGB(242, 162, 13);
  m_Velocity.m_strLabel = UiTextOfId(kVelocityLabelId);
  m_Velocity.m_crColour = RGB(255, 0, 255);
  m_XAcceleration.m_strLabel = QStringLiteral("X-") + acceleration;
  m_XAcceleration.m_crColour = RGB(255, 0, 0);
  m_YAcceleration.m_strLabel = QStringLiteral("Y-") + acceleration;
  m_YAcceleration.m_crColour = RGB(0, 0, 255);
  m_ZAcceleration.m_strLabel = QStringLiteral("Z-") + acceleration;
  m_ZAcceleration.m_crColour = RGB(0, 0, 255);
}

bool CTMLFile::Load(const QString& path, TMLFileRecordFlag flags) {
  // A file still open from before is closed first, since the object reads one file at a time.
  if (IsOpen()) Close();
  if (!OpenRead(path)) {
    SetLastError(ErrorString());
    return false;
  }
  // Set only after the file has opened, so a failed open keeps the earlier path.
  m_strPath = path;
  m_bModified = false;
  const bool ok = Parse(flags);
  Close();
  return ok;
}

bool CTMLFile::Parse(TMLFileRecordFlag flags) {
  // ClearForParse raises this flag from within the base class's Parse. If the base gives up before
  // that, the flag stays down and FinishParse does not touch the earlier contents.
  m_bParsing = false;
  const bool ok = CTMLFileBase::Parse(flags);
  // Also after a record cut short: what was read before it is settled all the same.
  if (m_bParsing) FinishParse();
  m_bParsing = false;
  return ok;
}

void CTMLFile::ClearForParse(TMLRecordFlag flags) {
  CTMLFileBase::ClearForParse(flags);
  m_bParsing = true;
  m_bVersionRead = false;
  m_bParametersRead = false;
  m_bActiveNameRead = false;
  m_strActiveNameRead.clear();
  // Until the whole file is read, the block is read in the current layout without extension.
  m_Parameters.m_fVersion = 0.0f;
  // Neutral multipliers, so that values from a file read earlier do not carry over when this one's
  // results block has none.
  m_Parameters.m_wDistanceMultiplier1 = 1;
  m_Parameters.m_wDistanceMultiplier2 = 1;
}

// Records are told apart by the item's address, not by tag. The version and parameter flags say
// only that the record was met; FinishParse asks separately whether it is valid.
void CTMLFile::OnRecordDecoded(CTMLItem& item, std::string_view, TMLRecordFlag) {
  if (&item == &m_Version) {
    m_bVersionRead = true;
  } else if (&item == &m_Parameters) {
    m_bParametersRead = true;
  } else if (&item == &m_ExtendedIDRecord) {
    m_ID.m_strExtendedID = PayloadText(item);
  } else if (&item == &m_ActiveNameRecord) {
    m_bActiveNameRead = true;
    m_strActiveNameRead = PayloadText(item);
  }
}

void CTMLFile::FinishParse() {
  // The file's version decides the block's layout; a version record that does not decode
  // counts as -1 (the old layout).
  if (m_bVersionRead) {
    m_Parameters.m_fVersion = m_Version.IsValid() ? m_Version.GetVersion() : -1.0f;
    m_Parameters.m_bOldLayout = m_Parameters.m_fVersion < CTMLItemParameters::kOldLayoutBelow;
  } else {
    // Without a version record the block is taken to be in the current layout, whereas one that
    // does not decode selects the old layout.
    m_Parameters.m_fVersion = 0.0f;
    m_Parameters.m_bOldLayout = false;
  }
  // A second decode of the same payload: the first ran when the record was read, before the
  // version was settled. It has to come before the multipliers and factors below.
  if (m_bParametersRead) m_Parameters.Decode();
  // The multipliers of the results block replace those in the parameters and must be in place
  // before ComputeFactors runs.
  if (m_Results.HasDistanceMultipliers()) {
    m_Parameters.m_wDistanceMultiplier1 = m_Results.GetDistanceMultiplier1();
    m_Parameters.m_wDistanceMultiplier2 = m_Results.GetDistanceMultiplier2();
  }

  if (m_bParametersRead && m_Parameters.IsValid()) {
    m_Parameters.ComputeFactors();
    // The channels point at the factors inside m_Parameters and hold no copies, so a later
    // ComputeFactors reaches them without further assignment. The pointers are good only as long
    // as this object lives.
    m_XAcceleration.m_pFactor = &m_Parameters.m_dFactorX;
    m_YAcceleration.m_pFactor = &m_Parameters.m_dFactorY;
    m_ZAcceleration.m_pFactor = &m_Parameters.m_dFactorZ;
    m_Velocity.m_pFactor = &m_Parameters.m_dFactorVelocity;
    m_Jerk.m_pFactor = &m_Parameters.m_dFactorJerk;
    m_Distance.m_pFactor = &m_Parameters.m_dFactorDistance;

    m_Distance.m_strUnit = m_Parameters.m_byDistanceUnit == 1 ? QStringLiteral("ft") : QStringLiteral("m");
    // Only code 1 selects the second unit; every other value falls back to the first, which also
    // keeps the index within the table.
    m_Jerk.m_strUnit = UiTextOfId(kJerkUnitIds[m_Parameters.m_byJerkUnit == 1 ? 1 : 0]);
    m_Velocity.m_strUnit = UiTextOfId(kVelocityUnitIds[m_Parameters.m_byVelocityUnit == 1 ? 1 : 0]);
    const std::uint8_t code = m_Parameters.m_byAccelerationUnit;
    // Code 1 takes entry 0, id 135, and code 2 takes id 134; 0 or anything above 4 takes the
    // default id 133.
    m_ZAcceleration.m_strUnit = UiTextOfId(code >= 1 && code <= 4 ? kAccelerationUnitIds[code - 1] : kAccelerationUnitDefaultId);

    // The id's device codes are typed in the recorder's keyboard layout.
    m_ID.m_nKeyboardLayout = m_Parameters.m_byKeyboardLayout;
    // Decoded again because the layout may not have been known when the id was read; an empty
    // payload is passed over.
    if (m_ID.HasBuffer() && m_ID.GetLength() > 0) m_ID.Decode();
  }
  // Kept aside until now so that the name is set after the block's last decode. It is set even
  // when the block is missing or invalid.
  if (m_bActiveNameRead) m_Parameters.SetActiveName(m_strActiveNameRead);
}
