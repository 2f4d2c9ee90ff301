#pragma once
// The record "ProjectData" of the inspection-system test file: the 72-byte project record
// of the test-control unit (DOVProjectData.h). A shorter record stays invalid; bytes
// behind the 72 are kept and written back.
//
// The two names are device-coded: one byte per character, the code of the key in the
// unit's keyboard layout (m_nCharLayout), 0xFF for a blank.
#include <QString>

#include "tml/CTMLItem.h"
#include "tml/DOVProjectData.h"

class CTMLDOVItemProjectdata : public CTMLItem {
public:
  CTMLDOVItemProjectdata() : CTMLItem("ProjectData") {}

  // Valid with 72 bytes or more; fills m_ProjectData.
  bool Decode() override;
  // The payload becomes the 72 bytes of `data`; valid. m_nCharLayout and the project-name
  // text are not touched. False when no buffer can be had.
  bool SetProjectData(const DOVPROJECTDATA& data);

  // The project name: the project-name text when one is set, else the text of bytes
  // 4..19 (a blank for 0xFF; a code the layout has no character for ends the text;
  // trailing blanks removed). Empty when the item is not valid and no text is set.
  QString GetProjectName() const;
  // Stores `name` in bytes 4..19: cut to 16 characters or padded with blanks, each
  // character as its key code in m_nCharLayout, 0xFF for a blank or a character without a
  // key. False when the item is not valid.
  bool SetProjectName(const QString& name);
  // The lift serial number of bytes 20..35, converted as the coded project name.
  QString GetLiftSerialNo() const;
  // Stores bytes 20..35 as SetProjectName stores bytes 4..19.
  bool SetLiftSerialNo(const QString& serial);
  // A project-name text (the campaign name) that GetProjectName answers instead of the
  // coded name.
  void SetProjectNameText(const QString& text) { m_strProjectNameText = text; }
  // Byte 44, the option bits; 0 when not valid.
  std::uint8_t GetFlags() const noexcept { return m_bValid ? m_ProjectData.byFlags : 0; }

  DOVPROJECTDATA m_ProjectData;
  // Keyboard layout of the coded names; set from the unit's parameter block.
  int m_nCharLayout = 0;
  QString m_strProjectNameText;

private:
  QString CodedText(std::size_t offset) const;
  bool SetCodedText(std::size_t offset, const QString& text);
};
