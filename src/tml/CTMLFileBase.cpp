/*
 * Reads and writes files made of records: '<', four length bytes, a tag, '>' and the payload. Load
 * and ParseBytes open a source and run Parse, whose loop hands each payload to the item
 * SelectRecord picks. Both ways of saving go through OpenForWriting and WriteRecords; SaveRecords
 * finishes in one call, while BeginStreamingRecords leaves the file open for EndStreamingItems to
 * complete. Those two share the streamed item and the offset where its samples start, so they work
 * only in that order.
 */
#include "tml/CTMLFileBase.h"

#include <QByteArray>

#include <array>

CTMLFileBase::CTMLFileBase() = default;

CTMLFileBase::~CTMLFileBase() = default;

// Only the item's address and a view of the tag are stored, so both must outlive this object. An
// empty tag means the item's own tag is asked for at matching time.
void CTMLFileBase::AddRecord(CTMLItem& item, TMLRecordFlag flag, std::string_view tag) {
  m_records.push_back(Record{&item, flag, tag});
}

void CTMLFileBase::SetLastError(const QString& text) { m_strLastError = text; }

CTMLItem* CTMLFileBase::SelectRecord(std::string_view tag, TMLRecordFlag flags) {
  for (const Record& record : m_records) {
    // A flag of 0 bypasses the word. Otherwise one common bit is enough: flag 4 passes with word
    // 6, but not with word 3. The first match wins, so registration order matters when two entries
    // share a tag.
    if (record.flag != 0 && (flags & record.flag) == 0) continue;
    const std::string_view want = record.tag.empty() ? record.item->GetTag() : record.tag;
    if (want == tag) return record.item;
  }
  return nullptr;
}

void CTMLFileBase::OnRecordDecoded(CTMLItem&, std::string_view, TMLRecordFlag) {}

void CTMLFileBase::ClearForParse(TMLRecordFlag) {
  // In the device form the other items are not cleared here, so an item whose record does not
  // occur keeps what it held before.
  if (m_eForm == ParseForm::Open) {
    for (const Record& record : m_records) record.item->Clear();
  }
  if (m_pVersionItem) {
    // Clear keeps the valid flag; a version decoded from the previous file must not make
    // this one count as having a version.
    m_pVersionItem->Clear();
    m_pVersionItem->SetValid(false);
  }
}

void CTMLFileBase::OnEndOfFile(TMLRecordFlag) {}

bool CTMLFileBase::RequiresVersion(TMLRecordFlag flags) const { return (flags & kTMLVersionRecord) != 0; }

bool CTMLFileBase::Parse(TMLRecordFlag flags) { return ParseRecords(flags, m_eForm); }

bool CTMLFileBase::ParseRecords(TMLRecordFlag flags, ParseForm form) {
  m_strLastError.clear();
  if (!IsOpen() || IsWriting()) {
    SetLastError(QStringLiteral("the file is not open for reading"));
    return false;
  }
  ClearForParse(flags);

  // A class that named no version item counts as having a valid version.
  const auto versionValid = [this] { return m_pVersionItem == nullptr || m_pVersionItem->IsValid(); };
  // The open form's answer wherever its loop ends: the version's valid flag when it was asked for.
  const auto openAnswer = [&] { return (flags & kTMLVersionRecord) == 0 || versionValid(); };
  const auto fail = [this](std::int64_t offset, const QString& what) {
    SetLastError(QStringLiteral("offset %1: %2").arg(offset).arg(what));
    return false;
  };
  // A record that claims more bytes than the file holds: a device file fails; an open-form
  // file (a recording cut off by a power loss or a full card) keeps the records before it.
  const auto cutOff = [&](std::int64_t offset, const QString& tagName, std::uint32_t length) {
    // The false from fail is dropped on purpose: the error text is set even where the open form
    // goes on to answer true.
    fail(offset, QStringLiteral("record \"%1\": payload of %2 bytes, only %3 left in the file")
                     .arg(tagName)
                     .arg(length)
                     .arg(Remaining()));
    return form == ParseForm::Open && openAnswer();
  };
  // A file that ends inside a record's header: the same, for a recording cut off there.
  const auto headerCut = [&](std::int64_t offset) {
    fail(offset, QStringLiteral("record header cut short"));
    return form == ParseForm::Open && openAnswer();
  };

  std::uint8_t byte = 0;
  if (!ReadByte(byte)) {
    if (form == ParseForm::Open) return openAnswer();
    return fail(0, QStringLiteral("empty file"));
  }
  std::array<char, CTMLItem::kMaxReadTag> tag{};
  while (byte == '<') {
    // ReadByte has already moved past the '<', so one is subtracted to report the offset of the
    // record itself.
    const std::int64_t start = GetPosition() - 1;
    // uint32 payload length, then the tag up to '>'.
    std::uint8_t lengthBytes[4];
    if (!ReadExact(lengthBytes, 4) || !ReadByte(byte)) return headerCut(start);
    // The lowest byte comes first: 10 01 00 00 in hex gives 16 + 256 = 272. Each byte is widened
    // before the shift so that the top one cannot reach a sign bit.
    const std::uint32_t length = static_cast<std::uint32_t>(lengthBytes[0]) |
                                 (static_cast<std::uint32_t>(lengthBytes[1]) << 8) |
                                 (static_cast<std::uint32_t>(lengthBytes[2]) << 16) |
                                 (static_cast<std::uint32_t>(lengthBytes[3]) << 24);
    std::size_t tagLength = 0;
    while (byte != '>') {
      // Tested before storing, so a tag that exactly fills the buffer is still accepted when '>'
      // follows it.
      if (tagLength == tag.size()) return fail(start, QStringLiteral("tag longer than 255 characters"));
      tag[tagLength++] = static_cast<char>(byte);
      if (!ReadByte(byte)) return headerCut(start);
    }
    const std::string_view tagText(tag.data(), tagLength);
    const QString tagName = QString::fromLatin1(tag.data(), static_cast<qsizetype>(tagLength));

    // Registered items are asked before the end tag is looked at, so an item registered under that
    // tag would take the record and the loop would run on.
    if (CTMLItem* item = SelectRecord(tagText, flags)) {
      // With 500 bytes left, a claimed length of 800 stops here, before the item sees it. Clear
      // does not touch the valid flag, hence the separate SetValid.
      if (length > Remaining()) {
        item->Clear();
        item->SetValid(false);
        return cutOff(start, tagName, length);
      }
      // Unlike a record that is cut off, a payload that cannot be read or decoded fails the open
      // form too.
      if (!item->ReadAndDecode(*this, length)) {
        item->SetValid(false);
        return fail(start, QStringLiteral("record \"%1\": payload could not be read").arg(tagName));
      }
      OnRecordDecoded(*item, tagText, flags);
    } else if (form == ParseForm::Device && tagText == kTMLEndOfFileTag) {
      if (RequiresVersion(flags) && !versionValid()) {
        return fail(start, QStringLiteral("end record without a valid version record"));
      }
      OnEndOfFile(flags);
      // Bytes behind the end record are not looked at.
      return true;
    } else if (!SkipForward(length)) {
      return cutOff(start, tagName, length);
    }
    if (!ReadByte(byte)) {
      if (form == ParseForm::Open) return openAnswer();
      return fail(GetPosition(), QStringLiteral("no end record"));
    }
  }
  // Any byte other than '<' where a record should start ends the loop. The open form treats that
  // like the end of the file; the device form reports the offset of that byte.
  if (form == ParseForm::Open) return openAnswer();
  return fail(GetPosition() - 1, QStringLiteral("no record starts here"));
}

bool CTMLFileBase::Load(const QString& path, TMLRecordFlag flags) {
  if (IsOpen()) Close();
  if (!OpenRead(path)) {
    SetLastError(ErrorString());
    return false;
  }
  // Parse is virtual, so a derived class's own form and flags apply here. The version is then
  // checked again, because Parse may succeed without one when the word does not ask for it.
  bool ok = Parse(flags);
  if (ok) {
    m_strPath = path;
    ok = m_pVersionItem == nullptr || m_pVersionItem->IsValid();
    m_bModified = false;
  }
  Close();
  return ok;
}

bool CTMLFileBase::ParseBytes(const QByteArray& bytes, TMLRecordFlag flags) {
  if (IsOpen()) Close();
  if (!OpenMemory(bytes)) return false;
  // The answer is that of Parse alone, without Load's additional version check, and the modified
  // flag stays as it was.
  const bool ok = Parse(flags);
  Close();
  return ok;
}

bool CTMLFileBase::Save(const QString&) {
  SetLastError(QStringLiteral("this file kind is not saved"));
  return false;
}

bool CTMLFileBase::BeginStreamingSave(const QString&) {
  SetLastError(QStringLiteral("this file kind is not streamed"));
  return false;
}

bool CTMLFileBase::EndStreamingSave(std::uint32_t bytes) { return EndStreamingItems(bytes); }

std::vector<CTMLFileBase::SaveRecord> CTMLFileBase::InOrder(std::initializer_list<CTMLItem*> mandatory,
                                                             std::initializer_list<CTMLItem*> optional) {
  std::vector<SaveRecord> records;
  records.reserve(mandatory.size() + optional.size());
  for (CTMLItem* item : mandatory) records.push_back(SaveRecord{item, true});
  for (CTMLItem* item : optional) records.push_back(SaveRecord{item, false});
  return records;
}

bool CTMLFileBase::OpenForWriting(const QString& path, std::span<const SaveRecord> records) {
  m_strLastError.clear();
  if (IsOpen()) Close();
  m_strPath = path;
  // Forgetting the streamed item first means that a start which fails leaves nothing for
  // EndStreamingItems to finish.
  m_pStreamItem = nullptr;
  // All mandatory records are checked before OpenCreate, so a missing one is reported before any
  // writing begins.
  for (const SaveRecord& record : records) {
    if (record.mandatory && !record.item->IsValid()) {
      const std::string_view tag = record.item->GetTag();
      SetLastError(QStringLiteral("record \"%1\" is not set").arg(QString::fromLatin1(tag.data(), static_cast<qsizetype>(tag.size()))));
      return false;
    }
  }
  if (!OpenCreate(path)) {
    SetLastError(ErrorString());
    return false;
  }
  return true;
}

bool CTMLFileBase::WriteRecords(std::span<const SaveRecord> records) {
  for (const SaveRecord& record : records) {
    const bool write = record.mandatory || record.item->IsValid() || (record.whenHeld && record.item->GetLength() > 0);
    if (write && !record.item->Write(*this)) return false;
  }
  return true;
}

bool CTMLFileBase::SaveRecords(const QString& path, std::span<const SaveRecord> records) {
  if (!OpenForWriting(path, records)) return false;
  if (!WriteRecords(records) || !TMLWriteEndOfFile(*this)) {
    // The error text is fetched before Abort, so that it describes the write that failed.
    SetLastError(ErrorString());
    Abort();
    return false;
  }
  if (!Close()) {
    SetLastError(ErrorString());
    return false;
  }
  return true;
}

bool CTMLFileBase::BeginStreamingRecords(const QString& path, std::span<const SaveRecord> records, CTMLItem& data) {
  if (!OpenForWriting(path, records)) return false;
  if (!WriteRecords(records) || !data.WriteHeaderOnly(*this)) {
    SetLastError(ErrorString());
    Abort();
    return false;
  }
  // Set only once the header is written. The position is then the first payload byte, from which
  // EndStreamingItems measures the samples.
  m_pStreamItem = &data;
  m_nStreamDataStart = GetPosition();
  return true;
}

bool CTMLFileBase::SaveItems(const QString& path, std::initializer_list<CTMLItem*> mandatory,
                             std::initializer_list<CTMLItem*> optional) {
  // The vector from InOrder is a temporary that lives until the full expression ends, so the span
  // stays valid during the call but must not be kept.
  return SaveRecords(path, std::span<const SaveRecord>(InOrder(mandatory, optional)));
}

bool CTMLFileBase::SaveRecords(const QString& path, std::initializer_list<SaveRecord> records) {
  return SaveRecords(path, std::span<const SaveRecord>(records.begin(), records.size()));
}

bool CTMLFileBase::BeginStreamingItems(const QString& path, std::initializer_list<CTMLItem*> mandatory,
                                       std::initializer_list<CTMLItem*> optional, CTMLItem& data) {
  return BeginStreamingRecords(path, std::span<const SaveRecord>(InOrder(mandatory, optional)), data);
}

bool CTMLFileBase::BeginStreamingRecords(const QString& path, std::initializer_list<SaveRecord> records,
                                         CTMLItem& data) {
  return BeginStreamingRecords(path, std::span<const SaveRecord>(records.begin(), records.size()), data);
}

bool CTMLFileBase::EndStreamingItems(std::uint32_t bytes) {
  if (!IsOpen() || !IsWriting() || m_pStreamItem == nullptr) {
    SetLastError(QStringLiteral("no streaming save is open"));
    return false;
  }
  CTMLItem* data = m_pStreamItem;
  // Cleared before the checks, so a second call is refused whether this one succeeds or not.
  m_pStreamItem = nullptr;
  // The count must be what follows the data record's header, or the record's length
  // would not lead to the end record.
  const std::int64_t appended = GetLength() - m_nStreamDataStart;
  // If the samples start at offset 120 and the file is 144 bytes long, 24 were appended: three
  // float64 values. Announcing 16 would abort the save.
  if (appended != static_cast<std::int64_t>(bytes)) {
    SetLastError(QStringLiteral("record \"%1\": %2 bytes announced, %3 appended")
                     .arg(QString::fromLatin1(data->GetTag().data(), static_cast<qsizetype>(data->GetTag().size())))
                     .arg(bytes)
                     .arg(appended));
    Abort();
    return false;
  }
  // The caller may have moved the position back to rewrite a header record, so it is set to the
  // end of the file first. The length is patched before the end record completes the file.
  if (!Seek(GetLength()) || !data->PatchLength(*this, bytes) || !TMLWriteEndOfFile(*this)) {
    SetLastError(ErrorString());
    Abort();
    return false;
  }
  // A failing Close makes the whole save fail, even though every record was written.
  if (!Close()) {
    SetLastError(ErrorString());
    return false;
  }
  return true;
}
