/*
 * Registers a set of typed record members with the file base class, each under a selection mask,
 * and reads decoded values back through their getters. The constructor must run first with the
 * parse form, since it ties the members to the base; a parse through the base then fills them, and
 * Touch() comes last. The only state shared between members is the scale factor, which the channel
 * record reaches through a pointer.
 */
#pragma once
// A file class that reads one record of every generic item kind, so that fuzzed payloads
// reach every Decode, in the device form or the open form.
#include "tml/CTMLFileBase.h"
#include "tml/CTMLItemDateTime.h"
#include "tml/CTMLItemDoubleArrayEx.h"
#include "tml/CTMLItemDoubleEx.h"
#include "tml/CTMLItemFloatArrayEx.h"
#include "tml/CTMLItemIndex.h"
#include "tml/CTMLItemIntEx.h"
#include "tml/CTMLItemLiftInfo.h"
#include "tml/CTMLItemOleDateTime.h"
#include "tml/CTMLItemShort.h"
#include "tml/CTMLItemShortArray.h"
#include "tml/CTMLItemStringEx.h"
#include "tml/CTMLItemUChar.h"
#include "tml/CTMLItemULArrayEx.h"
#include "tml/CTMLItemUShortArray.h"
#include "tml/CTMLItemVersion.h"
#include "tml/CTMLItemXAcceleration.h"
#include "tml/CTMLVR3ItemVersion.h"

class CTMLFuzzFile : public CTMLFileBase {
public:
  // The form is fixed here for the object's life, so covering both forms takes two objects.
  // Members are already constructed when the body runs, so they can be registered.
  explicit CTMLFuzzFile(ParseForm form) {
    SetParseForm(form);
    AddRecord(m_Version, 0x1);
    AddRecord(m_DeviceVersion, 0x1, "DeviceVersion");
    AddRecord(m_Index, 0x2);
    AddRecord(m_DateTime, 0x4);
    AddRecord(m_LiftInfo, 0x8);
    AddRecord(m_Int, 0x10);
    AddRecord(m_Double, 0x10);
    AddRecord(m_Short, 0x10);
    AddRecord(m_UChar, 0x10);
    AddRecord(m_Ole, 0x20);
    // The two text records are the only ones registered with mask 0 instead of a bit.
    AddRecord(m_Wide, 0);
    AddRecord(m_Narrow, 0);
    AddRecord(m_Doubles, 0x40);
    AddRecord(m_Floats, 0x40);
    AddRecord(m_ULs, 0x40);
    AddRecord(m_Shorts, 0x40);
    AddRecord(m_UShorts, 0x40);
    AddRecord(m_Channel, 0x80);
    SetVersionItem(m_Version);
    // Points into this same object: a memberwise copy would go on using the original's factor and
    // dangle once that is gone.
    m_Channel.m_pFactor = &m_dFactor;
  }

  // Uses every decoded value, as a view would after Load.
  void Touch() const {
    (void)m_Version.GetVersion();
    (void)m_Index.GetID();
    (void)m_DateTime.GetDateTime().ToQDateTime();
    for (int i = 0; i < CTMLItemLiftInfo::kTextCount; ++i) (void)m_LiftInfo.GetText(i).size();
    (void)m_Ole.Get().ToQDateTime();
    (void)m_Wide.Get();
    (void)m_Narrow.Get();
    // Starts one before the first entry and ends one past the last, so GetAt() also meets bad
    // indices: with 3 entries it is asked for -1 to 3.
    for (int i = -1; i <= m_Doubles.GetCount(); ++i) (void)m_Doubles.GetAt(i);
    for (int i = -1; i <= m_Shorts.GetCount(); ++i) (void)m_Shorts.GetAt(i);
    // The index is unsigned, so only the far end is overstepped, by one sample.
    for (unsigned i = 0; i <= m_Channel.GetSampleCount(); ++i) (void)m_Channel.GetValue(i);
  }

  CTMLItemVersion m_Version;
  CTMLVR3ItemVersion m_DeviceVersion;
  CTMLItemIndex m_Index;
  CTMLItemDateTime m_DateTime;
  CTMLItemLiftInfo m_LiftInfo;
  CTMLItemIntEx m_Int{"Int"};
  CTMLItemDoubleEx m_Double{"Double"};
  CTMLItemShort m_Short{"Short"};
  CTMLItemUChar m_UChar{"UChar"};
  CTMLItemOleDateTime m_Ole{"Date"};
  CTMLItemStringEx m_Wide{"Comment", true};
  CTMLItemStringEx m_Narrow{"Serial", false};
  CTMLItemDoubleArrayEx m_Doubles{"Doubles"};
  CTMLItemFloatArrayEx m_Floats{"Floats"};
  CTMLItemULArrayEx m_ULs{"ULs"};
  CTMLItemShortArray m_Shorts{"Shorts"};
  CTMLItemUShortArray m_UShorts{"UShorts"};
  CTMLItemXAcceleration m_Channel;
  double m_dFactor = 0.5;
};
